"""The program in a real terminal (tmux, UTF-8): the screens of opening and
the main menu, the help command's pages, and the ends of a run by signal
and hang-up."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir, program_pid  # noqa: E402

MENU = ["Jäsenrekisteri", "==============", "", None, "", "Valitse:",
        "   ?  = avustus", "   0  = lopetus", "   1  = lisää uusi jäsen",
        "   2  = etsi jäsenen tiedot", "   3  = tulosteet", "   4  = tietojen korjailu",
        "   5  = päivitä jäsenmaksuja", "   :"]
RECORDS = ["3|Kettu Ari" + "|" * 12, "5|Susi Sami" + "|" * 12]


def running(pid):
    """True while the process runs (a zombie left unreaped has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def menu(count_line):
    return [count_line if l is None else l for l in MENU]


class Screens(unittest.TestCase):
    def test_menu_screen_in_both_sizes_and_ignored_keys(self):
        for height, full_name in ((25, "Mäkelän Öljy ja Åke"), (50, "")):
            with self.subTest(height=height), Workdir() as w:
                w.write_register("jasenet.dat", full_name, 10, RECORDS)
                with w.tmux(["jasenet"], height=height) as t:
                    t.wait_for("   :")
                    rows = t.lines()
                    expected = menu("Vornassa %s on 2 jäsentä." % full_name)
                    start = rows.index("Jäsenrekisteri")
                    self.assertEqual(rows[start:start + len(expected)], expected, rows)
                    self.assertEqual(t.cursor(), (4, start + len(expected) - 1))
                    if height == 50:  # nothing scrolled: the banner from row 1
                        self.assertEqual(rows[0], "")
                        self.assertEqual(rows[2], "      #   J Ä S E N R E K I S T E R I   #")
                        self.assertEqual(rows[7], "Tällä ohjelmalla ylläpidetään vornan "
                                                  "jäsenrekisteriä.")
                    before = t.wait_stable()
                    t.send_keys("6", "x", "Enter", "Escape", "Up", "F1")
                    self.assertEqual(t.wait_stable(quiet=0.5), before)
                    t.send_keys("0")
                    self.assertEqual(t.wait_exit(), 0)

    def test_creating_after_a_no_brings_back_the_previous_name(self):
        with Workdir() as w:
            with w.tmux([]) as t:
                t.wait_for("Anna vornan nimi>")
                t.send_text("uusi")
                t.send_keys("Enter")
                t.wait_for("Luodaanko uusi tiedosto? (K/e):")
                t.send_keys("e")
                t.wait_for(lambda s: s.count("Anna vornan nimi>") == 2)
                rows = t.lines()
                row = max(i for i, r in enumerate(rows) if r.startswith("Anna vornan nimi>"))
                self.assertEqual(rows[row], "Anna vornan nimi>uusi.dat")
                t.send_keys("Enter")
                t.wait_for(lambda s: s.count("Tiedostoa uusi.dat ei ole!") == 2)
                t.send_keys("k")
                t.wait_for("Anna vornan koko nimi    >")
                t.send_text("Kerho")
                t.send_keys("Enter")
                t.wait_for("Anna vornan maksimi koko >0")
                t.send_keys("Enter")
                t.wait_for("Vornassa Kerho on 0 jäsentä.")
                rows = t.lines()
                koko = [r for r in rows if r.startswith("Anna vornan ")][-2:]
                self.assertEqual(koko, ["Anna vornan koko nimi    >Kerho",
                                        "Anna vornan maksimi koko >0"])
                t.send_keys("0")
                self.assertEqual(t.wait_exit(), 0)
                screen = t.capture()
                self.assertIn("Tiedot talletettu tiedostoon uusi.dat", screen)
                self.assertNotIn("Vanhat tiedot", screen)
                self.assertIn("KIITOS KÄYTÖSTÄ JA TERVETULOA UUDELLEEN", screen)
            self.assertEqual(w.read("uusi.dat"), "Kerho\n0\n")


    def test_esc_at_the_name_prompt_answers_q(self):
        with Workdir() as w:
            with w.tmux([]) as t:
                t.wait_for("Anna vornan nimi>")
                t.send_keys("Escape")
                t.wait_for("Tiedostoa q.dat ei ole!")
                t.send_keys("e")
                t.wait_for(lambda s: s.rstrip().endswith("Anna vornan nimi>q.dat"))
                # A space replaces the name and is tidied away: no name.
                t.send_keys("Space", "Enter")
                t.wait_for("Tiedoston nimeä ei annettu")
                t.wait_for("Paina jotakin!")
                self.assertIsNone(t.exit_status())  # waits for the key
                t.send_keys("x")
                self.assertEqual(t.wait_exit(), 1)
            self.assertEqual(sorted(os.listdir(w.path)), ["vorna.hlp"])


class Help(unittest.TestCase):
    def test_missing_help_file_pauses_before_the_screen_is_cleared(self):
        with Workdir(help=False) as w:
            w.write_register("jasenet.dat", "Kerho", 10)
            with w.tmux(["jasenet"]) as t:
                t.wait_for("Jatka RETURN >")
                self.assertEqual(t.wait_stable(quiet=0.5).split("\n")[0],
                                 "Ei löydy help-tiedostoa!")
                t.send_keys("Enter")
                t.wait_for("Valitse:")
                self.assertNotIn("Ei löydy", t.capture())
                t.send_keys("?")
                t.wait_for("Help-tiedostoa ei ole alustettu!")
                t.wait_for("Jatka RETURN >")
                t.send_keys("Enter")
                t.wait_for(lambda s: "Help-tiedostoa" in s and s.endswith("   :"))
                t.send_keys("0")
                self.assertEqual(t.wait_exit(), 0)

    def test_help_command_pages_with_a_pause_and_q_ends(self):
        for height in (25, 50):
            with self.subTest(height=height), Workdir() as w:
                w.write_register("jasenet.dat", "Kerho", 10)
                with w.tmux(["jasenet"], height=height) as t:
                    t.wait_for("Valitse:")
                    t.send_keys("?")
                    t.wait_for("Valitse aihe (voi olla myös *) >")
                    screen = t.capture()
                    self.assertIn("JÄSENREKISTERIN OHJEET", screen)
                    self.assertIn("    Lisäys        uuden jäsenen lisääminen (valinta 1)",
                                  screen)
                    # "*" shows every topic, with a pause between topics.
                    t.send_text("*")
                    t.send_keys("Enter")
                    t.wait_for(lambda s: s.rstrip().endswith("Jatka RETURN >"))
                    t.send_keys("Enter")
                    t.wait_for("UUDEN JÄSENEN LISÄYS")
                    t.wait_for(lambda s: s.rstrip().endswith("Jatka RETURN >"))
                    self.assertNotIn("JÄSENEN TIETOJEN ETSIMINEN", t.capture())
                    # q at the pause ends the whole help command.
                    t.send_keys("q", "Enter")
                    t.wait_for(lambda s: s.rstrip().endswith("   :"))
                    self.assertNotIn("JÄSENEN TIETOJEN ETSIMINEN", t.capture())
                    t.send_keys("0")
                    self.assertEqual(t.wait_exit(), 0)


class Ends(unittest.TestCase):
    def add_member(self, t):
        t.wait_for("Valitse:")
        t.send_keys("1")
        t.wait_for("Jäsenen nimi      >")
        t.send_text("Mäki Liisa")
        t.send_keys("Enter")
        t.wait_for("Hetu              >")
        t.send_text(".")
        t.send_keys("Enter")
        t.wait_for("(K/e):")
        t.send_keys("k")
        t.wait_for(lambda s: s.count("Jäsenen nimi      >") == 2)
        t.send_keys("Enter")
        t.wait_for("Vornassa Kerho on 3 jäsentä.")

    def test_signal_saves_unsaved_changes_and_exits_with_128_plus_n(self):
        for sig in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(sig=sig), Workdir() as w:
                w.write_register("jasenet.dat", "Kerho", 10, RECORDS)
                with w.tmux(["jasenet"]) as t:
                    self.add_member(t)
                    os.kill(program_pid(t), sig)
                    self.assertEqual(t.wait_exit(), 128 + sig)
                saved = w.read("jasenet.dat").split("\n")
                self.assertEqual(saved[:4], ["Kerho", "10"] + RECORDS)
                self.assertTrue(saved[4].startswith("6|Mäki Liisa|"), saved)
                self.assertEqual(w.read("jasenet.bak").split("\n")[2:4], RECORDS)

    def test_closing_the_terminal_saves_unsaved_changes(self):
        with Workdir() as w:
            w.write_register("jasenet.dat", "Kerho", 10, RECORDS)
            t = w.tmux(["jasenet"])
            try:
                self.add_member(t)
                pid = program_pid(t)
            finally:
                t.kill()  # the terminal goes away: hang-up
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and running(pid):
                time.sleep(0.05)
            if running(pid):
                self.fail("the program did not end after the hang-up")
            self.assertIn("6|Mäki Liisa|", w.read("jasenet.dat"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
