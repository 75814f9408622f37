"""The money unit of a register in the real program: "mk" on every screen
and file of a register without fee settings, "€" once command 5 has saved
them (at once, and in every later run), in a UTF-8 terminal under tmux and
in the CSV files, which import back in either unit."""

import csv
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir, first_fee_settings  # noqa: E402

MEMBERS = ["1|Aho Into|||||||||30.00|10.00||"]


def to_money_field(t, unit):
    """In the Tmux t at the main menu: command 1 with a new member's name,
    then Enter past the fields up to the fee's prompt. Returns the screen's
    name and fee prompts (each up to its '>')."""
    t.send_keys("1")
    t.wait_for("Jäsenen nimi      >")
    t.send_text("Uusi Urho")
    t.send_keys("Enter")
    t.wait_for("Hetu")
    for _ in range(8):  # Hetu .. Liittymisvuosi
        t.send_keys("Enter")
    screen = t.wait_for("Jäsenmaksu " + unit)
    lines = screen.split("\n")
    name = next(l for l in lines if l.startswith("Jäsenen nimi"))
    fee = next(l for l in lines if l.startswith("Jäsenmaksu"))
    return name[:name.index(">") + 1], fee[:fee.index(">") + 1]


def cancel_entry(t):
    t.send_text("q")
    t.send_keys("Enter")
    t.wait_for("   :")


class EntryScreen(unittest.TestCase):
    def test_marks_without_settings_euros_from_the_first_settings_on(self):
        with Workdir() as w:
            w.write_register("j.dat", "Kerho", 10, MEMBERS)
            with w.tmux(["j"]) as t:
                t.wait_for("   :")
                name, fee = to_money_field(t, "mk")
                self.assertEqual(fee, "Jäsenmaksu mk     >")
                self.assertEqual(len(fee), len(name))
                cancel_entry(t)
                # The first fee settings: the form says euros at once.
                first_fee_settings(t, "Kerho")
                t.send_keys("0")
                t.wait_for("   5  = päivitä jäsenmaksuja")
                name, fee = to_money_field(t, "€")
                self.assertEqual(fee, "Jäsenmaksu €      >")
                self.assertEqual(len(fee), len(name))  # '>' in the same column
                cancel_entry(t)
                t.send_keys("0")
                self.assertEqual(t.wait_exit(), 0)
            self.assertTrue(w.exists("j.maksut"))
            # A later run: euros from the start, in the browse form too.
            with w.tmux(["j"]) as t:
                t.wait_for("   :")
                t.send_keys("2")
                t.wait_for("etsitään")
                t.send_text("1")
                t.wait_for("Jäsenen nimi      >")
                t.send_text("aho*")
                t.send_keys("Enter")
                screen = t.wait_for("Liittynyt")
                self.assertIn("  Liittynyt .  Jäsenmaksu 30.00 €.  Maksettu 10.00 €.", screen)
                t.send_keys("Escape")
                t.wait_for("   :")
                t.send_keys("0")
                self.assertEqual(t.wait_exit(), 0)


class CsvFiles(unittest.TestCase):
    def export(self, w, name, *extra):
        r = w.run(["--export", "j", name] + list(extra))
        self.assertEqual(r.status, 0, r)
        with open(w.file(name), "rb") as f:
            return f.read()

    def test_labels_follow_the_register_and_import_back(self):
        with Workdir() as w:
            w.write_register("j.dat", "Kerho", 10, MEMBERS)
            marks = self.export(w, "mk.csv")
            self.assertEqual(marks.split(b"\r\n")[0].split(b",")[10:12],
                             [b"J\xc3\xa4senmaksu mk", b"Maksettu maksu mk"])
            with open(w.file("j.maksut"), "w", encoding="utf-8") as f:
                f.write("vorna-maksut\t1\nsaaja\tKerho\niban\tFI2112345600000785\nbic\t\n"
                        "vuosi\t2026\nerapaiva\t\nrf\t0\nmaksu\t1\t10.00\t2026-01-02\tkasi\t\t0\n")
            utf8 = self.export(w, "eur.csv")
            latin1 = self.export(w, "eur1.csv", "--encoding=latin1", "--separator=;")
            rows = list(csv.reader(io.StringIO(utf8.decode("utf-8"), newline="")))
            self.assertEqual(rows[0][10:12], ["Jäsenmaksu €", "Maksettu maksu €"])
            self.assertEqual(rows[1][10:12], ["30.00", "10.00"])
            # Latin-1 has no euro sign: the Windows code page's, as spreadsheets read it.
            rows = list(csv.reader(io.StringIO(latin1.decode("cp1252"), newline=""), delimiter=";"))
            self.assertEqual(rows[0][10:12], ["Jäsenmaksu €", "Maksettu maksu €"])
            # Every file into the euro register and into a new one in marks.
            for source in ("mk.csv", "eur.csv", "eur1.csv"):
                for target, args in (("j", []), ("uusi-" + source[:-4], ["--name=Uusi"])):
                    with self.subTest(source=source, target=target):
                        r = w.run(["--import", source, target] + args)
                        self.assertEqual(r.status, 0, r)
                        self.assertIn("|Aho Into|||||||||30.00|10.00||", w.read(target + ".dat"))
            self.assertFalse(w.exists("uusi-eur.maksut"))
            r = w.run(["--export", "uusi-eur"])
            self.assertEqual(r.status, 0, r)
            self.assertIn(b"J\xc3\xa4senmaksu mk,Maksettu maksu mk", r.raw)


if __name__ == "__main__":
    unittest.main()
