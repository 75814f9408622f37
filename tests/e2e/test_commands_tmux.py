"""Menu commands 1, 2 and 4 in a real terminal (tmux): the defaults shown at
the prompts, the Up arrow and Esc, field help, and the browse screen's key
line, editing and deleting; the register file is checked at the end."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir  # noqa: E402

KETTU = [  # table order is not name order: kettu* gives ids 3, 4, 1
    "1|Kettunen Liisa||Kettukuja 6|33100|TAMPERE||||||||",
    "2|Aho Into||Ahotie 1|00100|HELSINKI||||||||",
    "3|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA||||||||",
    "4|Kettula Ville||Kuja 2|00200|HELSINKI||||||||",
]
# Tall enough that nothing of one scenario scrolls away.
HEIGHT = 150
PROMPT = "Valitse kenttä jonka mukaan etsitään (?=kenttälista uudel.) "


def register(records):
    return "".join(l + "\n" for l in ["Kerho", "10"] + list(records))


def last_row(t, start):
    """The last screen row that begins with start."""
    rows = [r for r in t.lines() if r.startswith(start)]
    return rows[-1] if rows else None


def count(text, n):
    """A wait condition: text shown at least n times."""
    return lambda screen: screen.count(text) >= n


class Session:
    """Typing into the program, waiting for what it shows."""

    def __init__(self, test, t):
        self.test, self.t = test, t

    def answer(self, text):
        self.t.send_text(text)
        self.t.send_keys("Enter")

    def play(self, steps):
        """Plays steps of (what to send, the row then shown, how many rows
        begin with that row's label by then): a str is typed and answered
        with Enter, a tuple holds tmux key names."""
        for send, row, times in steps:
            if isinstance(send, str):
                self.answer(send)
            else:
                self.t.send_keys(*send)
            self.expect_row(row[:row.index(">")].rstrip(), row, times)

    def expect_row(self, start, row, times=1):
        """Waits until `start` begins `times` rows, then checks the last one."""
        self.t.wait_for(lambda s: sum(r.startswith(start) for r in s.split("\n")) >= times)
        self.test.assertEqual(last_row(self.t, start), row, self.t.capture())


class Adding(unittest.TestCase):
    def test_household_defaults_up_arrow_and_esc(self):
        with Workdir() as w:
            w.write("j.dat", register([]))
            with w.tmux(["j"], height=HEIGHT) as t:
                s = Session(self, t)
                t.wait_for("   :")
                t.send_keys("1")
                t.wait_for("Jäsenen nimi      >")
                for a in ["kettu ari", "131052-308T", "kettukuja 6", "12345", "kettula",
                          "12-1234", "98-7654", "040-1", "1996", "50", "30", "velkaa"]:
                    s.answer(a)
                t.wait_for("(K/e):")
                t.send_keys("k")
                t.wait_for("Jäseniä on nyt 1.")
                s.answer("kettu liisa")
                s.play([
                    # The address of the first member is the default.
                    (("Enter",), "Katuosoite        >Kettukuja 6", 2),
                    # Up goes back to the identity code, "^" there to the
                    # name, which still holds what was typed.
                    (("Up",), "Hetu              >", 3),
                    ("^", "Jäsenen nimi      >Kettu Liisa", 3),
                    (("Enter",), "Hetu              >", 4),
                    (("Enter",), "Katuosoite        >Kettukuja 6", 3),
                    (("Enter",), "Postinumero       >12345", 2),
                    (("Enter",), "Postiosoite       >KETTULA", 2),
                ])
                s.answer(".")
                t.wait_for(count("(K/e):", 2))
                rows = t.lines()
                at = max(i for i, r in enumerate(rows) if r == "Lisätäänkö")
                self.assertEqual(rows[at + 1:at + 8], [
                    "#2", "  Kettu Liisa", "  Kettukuja 6  12345 KETTULA",
                    "  k: 12-1234 t: 98-7654 a:",
                    "  Liittynyt 1996.  Jäsenmaksu 50.00 mk.  Maksettu 30.00 mk.", "",
                    " (K/e):"], rows)
                t.send_keys("k")
                t.wait_for("Jäseniä on nyt 2.")
                # Esc cancels the third member after some typing.
                t.send_text("susi")
                t.wait_for(lambda scr: last_row(t, "Jäsenen nimi") == "Jäsenen nimi      >Susi")
                t.send_keys("Escape")
                t.wait_for("Vornassa Kerho on 2 jäsentä.")
                t.send_keys("0")
                self.assertEqual(t.wait_exit(), 0)
            self.assertEqual(w.read("j.dat"), register([
                "1|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|98-7654|040-1|1996|"
                "50.00|30.00|velkaa|",
                "2|Kettu Liisa||Kettukuja 6|12345|KETTULA|12-1234|98-7654||1996|50.00|30.00||"]))

    def test_refused_values_come_back_normalised_and_field_help(self):
        with Workdir() as w:
            w.write("j.dat", register([]))
            with w.tmux(["j"], height=HEIGHT) as t:
                s = Session(self, t)
                t.wait_for("   :")
                t.send_keys("1")
                t.wait_for("Jäsenen nimi      >")
                s.answer("kettu ari")
                s.answer("?")
                t.wait_for("  HENKILÖTUNNUS")
                s.expect_row("Hetu", "Hetu              >", 2)
                s.answer("131052-308a")
                t.wait_for("Tarkistusmerkki muutettu!")
                s.expect_row("Hetu", "Hetu              >131052-308T", 3)
                t.send_keys("Enter")
                t.wait_for("Katuosoite        >")
                t.send_keys("Enter")
                s.answer("00 10")
                t.wait_for("Postinumerossa täytyy olla 5 numeroa!")
                s.expect_row("Postinumero", "Postinumero       >0010", 2)
                t.send_keys("End", "0", "Enter")
                t.wait_for("Postiosoite       >")
                s.answer(",")
                t.wait_for("(K/e):")
                t.send_keys("k")
                t.wait_for("Jäseniä on nyt 1.")
                t.send_keys("Enter")
                t.wait_for("Vornassa Kerho on 1 jäsentä.")
                t.send_keys("0")
                self.assertEqual(t.wait_exit(), 0)
            self.assertEqual(w.read("j.dat"),
                             register(["1|Kettu Ari|131052-308T||00100" + "|" * 9]))


class Browsing(unittest.TestCase):
    def test_search_step_delete_and_edit(self):
        with Workdir() as w:
            w.write("j.dat", register(KETTU))
            with w.tmux(["j"], height=HEIGHT) as t:
                s = Session(self, t)
                t.wait_for("   :")
                t.send_keys("2")
                t.wait_for(PROMPT + ":")  # no browse keys for a single member
                self.assertIn("  Kettunen Liisa", t.capture())
                t.send_keys("1")
                t.wait_for("Jäsenen nimi      >")
                s.answer("kettu*")
                t.wait_for("+ = seuraava (2):")
                t.send_keys("+")
                t.wait_for("+ = seuraava (1), - = edellinen (1):")
                # A new screen begins right after the ':' of the one before,
                # as the key pressed is not echoed.
                rows = t.lines()
                at = max(i for i, r in enumerate(rows) if r.endswith("Nykyinen henkilö:"))
                self.assertEqual(rows[at + 2:at + 4], ["#4", "  Kettula Ville"], rows)
                t.send_keys("Escape")
                t.wait_for(count("Vornassa Kerho on 4 jäsentä.", 2))
                # Command 4 starts on the member shown last, with a mask of
                # its own.
                t.send_keys("4")
                t.wait_for(PROMPT.rstrip() + "\nP = poisto, K = korjailu:")  # trailing space cut
                t.send_keys("1")
                s.expect_row("Jäsenen nimi", "Jäsenen nimi      >", 2)
                s.answer("kettu*")
                t.wait_for("P = poisto, K = korjailu, + = seuraava (2):")
                t.send_keys("P")
                t.wait_for("Poistetaanko jäsen (K/e):")
                t.send_keys("k")
                # Kettu Ari is gone; the same place shows Kettula Ville.
                t.wait_for("P = poisto, K = korjailu, + = seuraava (1):")
                rows = t.lines()
                at = max(i for i, r in enumerate(rows) if r.endswith("Nykyinen henkilö:"))
                self.assertEqual(rows[at + 2:at + 4], ["#4", "  Kettula Ville"], rows)
                t.send_keys("K")
                s.expect_row("Jäsenen nimi", "Jäsenen nimi      >Kettula Ville", 3)
                t.send_keys("Enter", "Enter")
                t.wait_for("Katuosoite        >Kuja 2")
                s.answer("kuja 3")
                t.wait_for("Postinumero       >00200")
                s.answer(".")
                t.wait_for("  Kuja 3  00200 HELSINKI")
                t.wait_for(count("P = poisto, K = korjailu, + = seuraava (1):", 2))
                t.send_keys("Enter")
                t.wait_for("Vornassa Kerho on 3 jäsentä.")
                t.send_keys("0")
                self.assertEqual(t.wait_exit(), 0)
            self.assertEqual(w.read("j.dat"), register(
                [KETTU[0], KETTU[1], "4|Kettula Ville||Kuja 3|00200|HELSINKI||||||||"]))
            self.assertEqual(w.read("j.bak"), register(KETTU))


if __name__ == "__main__":
    unittest.main()
