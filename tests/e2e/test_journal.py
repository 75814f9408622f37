"""The journal of confirmed changes: a run killed with SIGKILL loses none
of them, the next run asks about them and K brings back exactly those,
e keeps the journal aside; a journal of another version of the register is
never replayed; a full journal (the file size limit) is told at once with
an offer to save, and the final save still works; --import and --payments
refuse and --list warns while a journal waits."""

import os
import random
import re
import resource
import signal
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir, keys_bytes, program_pid  # noqa: E402

KETTU = [
    "1|Kettunen Liisa||Kettukuja 6|33100|TAMPERE||||||||",
    "2|Aho Into||Ahotie 1|00100|HELSINKI||||||||",
    "3|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa|",
    "4|Kettula Ville||Kuja 2|00200|HELSINKI||||||||",
]
# (keys, text the screen shows once the step is done): three members added,
# Kettu Ari's street changed, Kettula Ville deleted, each confirmed.
STEPS = [
    ("1Aalto Aino\r.\rK", "Jäseniä on nyt 5."),
    ("Berg Bo\r.\rK", "Jäseniä on nyt 6."),
    ("Ceder Cia\r.\rK", "Jäseniä on nyt 7."),
    ("q\r", "on 7 jäsentä."),
    ("41kettu*\rK\r\ruusikatu 1\r.\r", "Uusikatu 1  12345 KETTULA"),
    ("+P", "Poistetaanko jäsen"),
    ("K", "P = poisto, K = korjailu, - = edellinen (1):"),
]
QUESTION = ("Tallentamattomia muutoksia 5 (3 lisäystä, 1 korjaus, 1 poisto). "
            "Palautetaanko ne? (K/e):")


def register_text(records, full_name="Kerho", capacity=10):
    return "".join(l + "\n" for l in [full_name, str(capacity)] + list(records))


def one_line(t):
    """The screen of the Tmux t with its rows joined, so a long line
    wrapped at the edge reads whole."""
    return "".join(r.ljust(80) for r in t.lines())


def run_steps(t):
    for keys, done in STEPS:
        t.send_text(keys)
        t.wait_for(done)


def kill_during_steps(w):
    """The session of STEPS in tmux, killed with SIGKILL after its last
    change was confirmed."""
    with w.tmux(["j"], height=40) as t:
        t.wait_for("Valitse:")
        run_steps(t)
        os.kill(program_pid(t), signal.SIGKILL)
        t.wait_exit()


class KilledRun(unittest.TestCase):
    def test_k_brings_back_the_five_changes_as_a_run_that_ended_normally_saved_them(self):
        with Workdir() as normal:
            normal.write_register("j.dat", "Kerho", 10, KETTU)
            with normal.tmux(["j"], height=40) as t:
                t.wait_for("Valitse:")
                run_steps(t)
                t.send_keys("Enter")
                t.wait_for("on 6 jäsentä.")
                t.send_text("0")
                self.assertEqual(t.wait_exit(), 0)
            self.assertFalse(normal.exists("j.dat.journal"))
            expected = normal.read("j.dat")
        self.assertIn("|Uusikatu 1|", expected)

        with Workdir() as w:
            w.write_register("j.dat", "Kerho", 10, KETTU)
            os.chmod(w.file("j.dat"), 0o640)
            kill_during_steps(w)
            self.assertEqual(w.read("j.dat"), register_text(KETTU))
            self.assertEqual(stat.S_IMODE(os.stat(w.file("j.dat.journal")).st_mode), 0o640)
            with w.tmux(["j"], height=40) as t:
                t.wait_for(lambda s: QUESTION in one_line(t))
                self.assertRegex(one_line(t), r"Edellinen ajo päättyi kesken \d+\.\d+\.\d{4} klo \d+\.\d\d\. ")
                t.send_text("K")
                t.wait_for("Vornassa Kerho on 6 jäsentä.")
                t.send_text("0")
                self.assertEqual(t.wait_exit(), 0)
            self.assertEqual(w.read("j.dat"), expected)
            self.assertEqual(w.read("j.bak"), register_text(KETTU))
            self.assertFalse(w.exists("j.dat.journal"))

    def test_e_keeps_the_journal_aside_and_the_register_unchanged(self):
        with Workdir() as w:
            w.write_register("j.dat", "Kerho", 10, KETTU)
            kill_during_steps(w)
            journal = w.read("j.dat.journal")
            with w.tmux(["j"], height=40) as t:
                t.wait_for(lambda s: QUESTION in one_line(t))
                t.send_text("e")
                t.wait_for("Vornassa Kerho on 4 jäsentä.")
                shown = re.search(r"Muutokset jätettiin tiedostoon (\S+)", one_line(t))
                t.send_text("0")
                self.assertEqual(t.wait_exit(), 0)
            aside = [n for n in os.listdir(w.path) if n.startswith("j.dat.journal.")]
            self.assertEqual(len(aside), 1)
            self.assertRegex(aside[0], r"^j\.dat\.journal\.\d{8}-\d{6}$")
            self.assertEqual(shown.group(1), aside[0])
            self.assertEqual(w.read(aside[0]), journal)
            self.assertEqual(stat.S_IMODE(os.stat(w.file(aside[0])).st_mode), 0o600)
            self.assertEqual(w.read("j.dat"), register_text(KETTU))
            self.assertFalse(w.exists("j.dat.journal"))
            self.assertFalse(w.exists("j.bak"))

    def test_a_journal_of_another_version_is_kept_aside_and_not_replayed(self):
        with Workdir() as w:
            w.write_register("j.dat", "Kerho", 10, KETTU)
            kill_during_steps(w)
            # Another run (or an editor) saved the register since.
            w.write_register("j.dat", "Kerho", 10, KETTU[:2])
            r = w.run(["j"], "0")
            self.assertEqual(r.status, 0, r)
            self.assertNotIn("Palautetaanko", r.text)
            self.assertIn("muutokset on tehty rekisterin toiseen versioon. "
                          "Muutokset jätettiin tiedostoon ", r.text)
            self.assertIn("on 2 jäsentä.", r.text)
            self.assertEqual(w.read("j.dat"), register_text(KETTU[:2]))
            self.assertFalse(w.exists("j.dat.journal"))
            self.assertEqual(len([n for n in os.listdir(w.path) if n.startswith("j.dat.journal.")]), 1)

    def test_import_refuses_and_list_warns_while_a_journal_waits(self):
        with Workdir() as w:
            w.write_register("j.dat", "Kerho", 10, KETTU)
            kill_during_steps(w)
            w.write("uudet.csv", "Jäsenen nimi\nUusi Uuno\n")
            r = w.run(["--import", "uudet.csv", "j"])
            self.assertEqual(r.status, 1, r)
            self.assertIn("j.dat.journal", r.text)
            self.assertIn("Rekisteriin ei lisätty mitään.", r.text)
            self.assertEqual(w.read("j.dat"), register_text(KETTU))
            w.write("pankki.csv", "x\n")
            r = w.run(["--payments", "pankki.csv", "j"])
            self.assertEqual(r.status, 1, r)
            self.assertIn("tallentamattomia muutoksia tiedostossa j.dat.journal", r.text)
            self.assertEqual(w.read("j.dat"), register_text(KETTU))
            r = w.run(["--list", "j"])
            self.assertEqual(r.status, 0, r)
            self.assertIn("Varoitus: j.dat: tallentamattomia muutoksia tiedostossa", r.text)
            self.assertIn("Kettula Ville", r.text)  # as saved: the deletion not in it


class NoChange(unittest.TestCase):
    def test_a_run_without_changes_and_a_saved_run_leave_no_journal(self):
        with Workdir() as w:
            w.write_register("j.dat", "Kerho", 10, KETTU)
            before = sorted(os.listdir(w.path))
            r = w.run(["j"], "24*\r+\r0")
            self.assertEqual(r.status, 0, r)
            self.assertEqual(sorted(os.listdir(w.path)), sorted(before + ["j.dat.lock"]))
            r = w.run(["j"], "1Aalto Aino\r.\rKq\r0")
            self.assertEqual(r.status, 0, r)
            self.assertFalse(w.exists("j.dat.journal"))
            self.assertIn("|Aalto Aino|", w.read("j.dat"))


class FullJournal(unittest.TestCase):
    def test_the_file_size_limit_is_told_with_an_offer_and_the_final_save_works(self):
        # The offer taken (the register saved at once) and declined (the
        # save at the end writes it).
        for answer in ("K", "e"):
            with self.subTest(answer=answer), Workdir() as w:
                w.write_register("j.dat", "Kerho", 10, KETTU[:1])
                limit = 600  # the register stays far below it, the journal passes it

                def limit_file_size():
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                # Kettunen Liisa's additional information changed again and
                # again, each confirmed; the journal grows, the register not.
                p = w.start(["j"], preexec_fn=limit_file_size)
                for i in range(10):
                    p.send("41kettu*\rK" + "\r" * 11 + "tieto %d\r" % i)
                    deadline = time.monotonic() + 10
                    while ("  tieto %d\n\nValitse" % i not in p.text()
                           and "ovat tallessa? (K/e):" not in p.text()):
                        self.assertLess(time.monotonic(), deadline, p.text()[-1500:])
                        time.sleep(0.02)
                    if "ovat tallessa? (K/e):" in p.text():
                        break
                    p.send("\r")
                self.assertGreater(i, 0)  # the first changes went into the journal
                self.assertIn("\nMuutosta ei voitu kirjoittaa tiedostoon j.dat.journal "
                              "(tiedosto on liian suuri)!\nTalletetaanko rekisteri nyt, niin "
                              "tähänastiset muutokset ovat tallessa? (K/e):", p.text())
                p.send(answer)
                if answer == "K":
                    p.wait_for("\nTiedot talletettu tiedostoon j.dat\n")
                    self.assertIn("|tieto %d|" % i, w.read("j.dat"))
                p.send("\r0")
                r = p.finish()
                self.assertEqual(r.status, 0, r)
                self.assertEqual(r.text.count("Tiedot talletettu tiedostoon j.dat"), 1, r)
                self.assertIn("|tieto %d|" % i, w.read("j.dat"))
                self.assertEqual(w.read("j.bak"), register_text(KETTU[:1]))
                self.assertFalse(w.exists("j.dat.journal"))


FEE_MEMBERS = [
    "1|Aho Into|||||||||30.00|||",
    "2|Susi Sanna|||||||||30.00|10.00||",
]
FEE_LEDGER = ("vorna-maksut\t1\nsaaja\tKerho\niban\tFI2112345600000785\nbic\t\nvuosi\t2026\n"
              "erapaiva\t\nrf\t0\nmaksu\t2\t10.00\t2026-01-02\tkasi\t\t0\n")
FEE_QUESTION = "Tallentamaton muutos 1 (1 maksumuutos). Palautetaanko se? (K/e):"


class KilledFeeRun(unittest.TestCase):
    """A payment recorded by hand in the fee menu, then SIGKILL."""

    def killed_after_payment(self, w):
        w.write_register("j.dat", "Kerho", 10, FEE_MEMBERS)
        w.write("j.maksut", FEE_LEDGER)
        with w.tmux(["j"], height=40) as t:
            t.wait_for("Valitse:")
            t.send_keys("5")
            t.wait_for("   6  = maksuasetukset")
            t.send_keys("2")
            t.wait_for("Nimi tai viite       >")
            t.send_text("aho*")
            t.send_keys("Enter")
            t.wait_for("Maksettu summa       >30,00")
            t.send_text("12,50")
            t.send_keys("Enter")
            t.send_keys("Enter")
            t.wait_for("(K/e):")
            t.send_keys("k")
            t.wait_for("   6  = maksuasetukset")
            os.kill(program_pid(t), signal.SIGKILL)
            t.wait_exit()
        self.assertEqual(w.read("j.dat"), register_text(FEE_MEMBERS))
        self.assertEqual(w.read("j.maksut"), FEE_LEDGER)

    def test_k_brings_the_payment_back_into_the_field_and_the_ledger(self):
        with Workdir() as w:
            self.killed_after_payment(w)
            with w.tmux(["j"], height=40) as t:
                t.wait_for(lambda s: FEE_QUESTION in one_line(t))
                t.send_text("K")
                t.wait_for("Vornassa Kerho on 2 jäsentä.")
                t.send_text("0")
                self.assertEqual(t.wait_exit(), 0)
            self.assertIn("1|Aho Into|||||||||30.00|12.50||\n", w.read("j.dat"))
            ledger = w.read("j.maksut")
            self.assertRegex(ledger, r"\nmaksu\t1\t12\.50\t\d{4}-\d\d-\d\d\tkasi\t\t0\n")
            self.assertEqual(ledger.count("\nmaksu\t"), 2)
            self.assertFalse(w.exists("j.dat.journal"))

    def test_e_keeps_neither(self):
        with Workdir() as w:
            self.killed_after_payment(w)
            with w.tmux(["j"], height=40) as t:
                t.wait_for(lambda s: FEE_QUESTION in one_line(t))
                t.send_text("e")
                t.wait_for("Vornassa Kerho on 2 jäsentä.")
                t.send_text("0")
                self.assertEqual(t.wait_exit(), 0)
            self.assertEqual(w.read("j.dat"), register_text(FEE_MEMBERS))
            self.assertEqual(w.read("j.maksut"), FEE_LEDGER)
            self.assertFalse(w.exists("j.dat.journal"))


if __name__ == "__main__":
    unittest.main()
