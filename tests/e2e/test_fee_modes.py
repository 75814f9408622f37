"""The fee work of the real program: the command-line modes --payments,
--unpaid and --fees on files the test writes, and command 5 in a real
terminal under tmux (new season, a payment by hand with a decimal comma, the
unpaid list paging at 80 x 25, a bank import)."""

import csv
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir, first_fee_settings, leave_fee_menu_and_end  # noqa: E402

MEMBERS = [
    "1|Aho Into|||||||||30.00|||",
    "2|Susi Sanna|||||||||30.00|10.00||",
    "3|Karhu Kalle|||||||||20.00|20.00||",
]
LEDGER = ("vorna-maksut\t1\nsaaja\tKerho\niban\tFI2112345600000785\nbic\t\nvuosi\t2026\n"
          "erapaiva\t2026-03-31\nrf\t0\n"
          "maksu\t2\t10.00\t2026-01-02\tkasi\t\t0\nmaksu\t3\t20.00\t2026-01-02\tkasi\t\t0\n")
BANK = ("Kirjauspäivä;Määrä;Saaja/Maksaja;Viite;Arkistointitunnus\n"
        "15.01.2026;30,00;Aho Into;10016;A1\n"
        "15.01.2026;5,50;Susi Sanna;1 00 29;A2\n"
        "16.01.2026;12,00;Outo Olli;10043;A3\n")


def folder_state(w):
    """Every file of the workdir: name, bytes and modification time."""
    state = {}
    for name in sorted(os.listdir(w.path)):
        st = os.stat(w.file(name))
        with open(w.file(name), "rb") as f:
            state[name] = (f.read(), st.st_mtime_ns, st.st_mode)
    return state


def run_leaving_folder(test, w, args):
    """Runs the program and requires every file of the workdir to be as it
    was (the register's lock file left by a run that took it aside)."""
    before = folder_state(w)
    r = w.run(args)
    after = folder_state(w)
    after.pop("j.dat.lock", None)
    test.assertEqual(after, before)
    return r


def fee_register(w, members=MEMBERS, ledger=LEDGER):
    w.write_register("j.dat", "Kerho", 10, members)
    if ledger is not None:
        with open(w.file("j.maksut"), "w", encoding="utf-8") as f:
            f.write(ledger)


class PaymentsMode(unittest.TestCase):
    def test_dry_run_changes_no_byte_and_no_modification_time(self):
        with Workdir() as w:
            fee_register(w)
            w.write("pankki.csv", BANK)
            before = folder_state(w)
            r = w.run(["--payments", "pankki.csv", "j", "--dry-run"])
            self.assertEqual(r.status, 0, r)
            self.assertIn("maksettu kokonaan: 1", r.text)
            self.assertIn("maksettu osittain: 1", r.text)
            self.assertIn("Outo Olli, 12.00, viite 10043: viite ei vastaa ketään", r.text)
            self.assertIn("Kirjattaisiin 2 maksua; mitään ei kirjoitettu.", r.text)
            self.assertEqual(folder_state(w), before)

    def test_the_same_file_twice_records_nothing_the_second_time(self):
        with Workdir() as w:
            fee_register(w)
            w.write("pankki.csv", BANK)
            r = w.run(["--payments", "pankki.csv", "j"])
            self.assertEqual(r.status, 0, r)
            self.assertIn("Kirjattiin 2 maksua.", r.text)
            self.assertIn("2|Susi Sanna|||||||||30.00|15.50||", w.read("j.dat"))
            self.assertTrue(w.exists("j.bak"))
            self.assertTrue(w.exists("j.maksut.bak"))
            ledger = w.read("j.maksut")
            self.assertIn("maksu\t2\t5.50\t2026-01-15\tpankki\tA2\t1\n", ledger)
            after_first = {n: w.read(n) for n in ("j.dat", "j.maksut")}
            r = w.run(["--payments", "pankki.csv", "j"])
            self.assertEqual(r.status, 0, r)
            self.assertIn("jo kirjattu aiemmin: 2", r.text)
            self.assertIn("Kirjattiin 0 maksua.", r.text)
            self.assertEqual({n: w.read(n) for n in ("j.dat", "j.maksut")}, after_first)

    def test_refusals_leave_every_file_as_it_was(self):
        cases = [
            ("no settings", None, BANK, 1),
            ("same payment twice", LEDGER, BANK + "17.01.2026;30,00;Aho Into;10016;A1\n", 1),
            ("not a bank file", LEDGER, "hei\n", 1),
        ]
        for name, ledger, bank, status in cases:
            with self.subTest(name), Workdir() as w:
                fee_register(w, ledger=ledger)
                w.write("pankki.csv", bank)
                r = run_leaving_folder(self, w, ["--payments", "pankki.csv", "j"])
                self.assertEqual(r.status, status, r)

    def test_another_run_holding_the_register_is_refused(self):
        with Workdir() as w:
            fee_register(w)
            w.write("pankki.csv", BANK)
            holder = w.start(["j"])
            try:
                holder.wait_for("   :")
                r = w.run(["--payments", "pankki.csv", "j"])
                self.assertEqual(r.status, 1, r)
                self.assertIn("Rekisteri on jo käytössä", r.text)
            finally:
                holder.send("0")
                holder.finish()
            self.assertNotIn("15.50", w.read("j.dat"))


def ktl_line(text):
    return text.ljust(90)


KTL_BATCH = ktl_line("02601160645121234567891")
KTL_PAYMENTS = [
    "312345600000785260115260114260114ABCD00000100000000000000010016AHO INTO    1A00000030000A ",
    "312345600000785260115260115260115ABCD00000200000000000000010029SUSI SANNA  1J00000005500J ",
    "312345600000785260115260113260113ABCD00000300000000000000010043OUTO OLLI   1K00000012000K ",
]
KTL_TOTALS = ktl_line("9000003000000047500000000000000000000000000000000000")
KTL = "\n".join([KTL_BATCH] + KTL_PAYMENTS + [KTL_TOTALS]) + "\n"
# A letter in the amount of the second payment.
KTL_BAD = KTL.replace("1J00000005500J", "1J000x0005500J")


class KtlPayments(unittest.TestCase):
    """A KTL file is read while the register opens: the messages, their
    order and the statuses are those of reading one after the other."""

    def test_messages_and_statuses_when_the_file_or_the_register_is_bad(self):
        bad_file = ("Tiedostoa ei voi lukea: pankki.ktl: Rivi 3: merkki, joka ei ole numero, "
                    "sarakkeissa 78-87\nvorna: Mitään ei kirjattu.\n")
        damaged = ("vorna: Maksutiedosto j.maksut on vioittunut (rivi 2: tuntematon tietue: roska); "
                   "maksuja ei voi muuttaa\n")
        cases = [
            # name, register's ledger (None: no register), bank file, arguments, status, output
            ("no register, a bad file", LEDGER, KTL_BAD, ["puuttuu", "--dry-run"], 1,
             "vorna: Tiedostoa puuttuu.dat ei ole!\n"),
            ("a bad file, dry run", LEDGER, KTL_BAD, ["j", "--dry-run"], 1, bad_file),
            ("a bad file", LEDGER, KTL_BAD, ["j"], 1, bad_file),
            ("a damaged ledger, a bad file", "vorna-maksut\t1\nroska\n", KTL_BAD, ["j"], 1, damaged),
            ("a damaged ledger, dry run", "vorna-maksut\t1\nroska\n", KTL_BAD, ["j", "--dry-run"], 1,
             damaged + "vorna: Rekisterillä ei ole maksuasetuksia; anna ne komennolla 5\n"),
            ("no file", LEDGER, None, ["j", "--dry-run"], 1,
             "Tiedostoa ei voi lukea: pankki.ktl: No such file or directory\nvorna: Mitään ei kirjattu.\n"),
            ("a good file, dry run", LEDGER, KTL, ["j", "--dry-run"], 0,
             "KTL-tiedosto, 3 maksua\n  maksettu kokonaan: 1\n  maksettu osittain: 1\n"
             "  viite ei vastaa ketään: 1\n"
             "  OUTO OLLI, 12.00, viite 00000000000000010043: viite ei vastaa ketään\n"
             "Kirjattava summa 35.50\nKirjattaisiin 2 maksua; mitään ei kirjoitettu.\n"),
        ]
        for name, ledger, bank, args, status, output in cases:
            with self.subTest(name), Workdir() as w:
                fee_register(w, ledger=ledger)
                if bank is not None:
                    w.write("pankki.ktl", bank)
                r = run_leaving_folder(self, w, ["--payments", "pankki.ktl"] + args)
                self.assertEqual((r.status, r.text), (status, output))

    def test_a_good_file_is_recorded_once(self):
        with Workdir() as w:
            fee_register(w)
            w.write("pankki.ktl", KTL)
            r = w.run(["--payments", "pankki.ktl", "j"])
            self.assertEqual(r.status, 0, r)
            self.assertIn("Kirjattiin 2 maksua.", r.text)
            self.assertIn("maksu\t1\t30.00\t2026-01-15\tpankki\t260114ABCD000001\t1\n", w.read("j.maksut"))
            self.assertIn("2|Susi Sanna|||||||||30.00|15.50||", w.read("j.dat"))
            r = w.run(["--payments", "pankki.ktl", "j"])
            self.assertIn("jo kirjattu aiemmin: 2", r.text)
            self.assertIn("Kirjattiin 0 maksua.", r.text)


class UnpaidAndFees(unittest.TestCase):
    def test_unpaid_by_name_as_text_and_csv(self):
        with Workdir() as w:
            fee_register(w)
            r = w.run(["--unpaid", "j"])
            self.assertEqual(r.status, 0, r)
            lines = r.text.splitlines()
            self.assertEqual([l.split("  ")[0] for l in lines[1:3]], ["Aho Into", "Susi Sanna"])
            self.assertIn("10016", lines[1])
            self.assertTrue(lines[3].startswith("Yhteensä 2 maksamatonta"), lines)
            self.assertTrue(lines[3].endswith("60.00      10.00      50.00"), lines)
            r = w.run(["--unpaid", "j", "--csv"])
            self.assertEqual(r.status, 0, r)
            self.assertIn(b"\r\n", r.raw)
            rows = list(csv.reader(io.StringIO(r.raw.decode("utf-8"), newline="")))
            self.assertEqual(rows[0], ["Jäsenen nimi", "Viitenumero", "Jäsenmaksu", "Maksettu",
                                       "Maksamatta"])
            self.assertEqual(rows[2], ["Susi Sanna", "10029", "30.00", "10.00", "20.00"])

    def test_fees_summary_and_a_hand_edited_ledger(self):
        with Workdir() as w:
            fee_register(w, ledger=LEDGER.replace("maksu\t2\t10.00", "maksu\t2\t12.00"))
            r = w.run(["--fees", "j"])
            self.assertEqual(r.status, 0, r)
            self.assertIn("Jäsenmaksut yhteensä 80.00, maksettu 30.00, maksamatta 50.00", r.text)
            self.assertIn("Maksanut kokonaan 1, osittain 1, ei mitään 1", r.text)
            self.assertIn("eroavat 1 jäsenellä", r.text)
            self.assertIn("#2 Susi Sanna", r.text)
            w.write_register("k.dat", "Kerho", 10, MEMBERS)
            self.assertEqual(w.run(["--fees", "k"]).status, 1)


class DamagedLedger(unittest.TestCase):
    def test_named_at_opening_register_opens_and_fees_stay_read_only(self):
        with Workdir() as w:
            damaged = LEDGER.replace("maksu\t2\t10.00", "maksu\t2\tkymppi")
            fee_register(w, ledger=damaged)
            w.write("pankki.csv", BANK)
            # 1, 2 and 6 are refused at once, before any question.
            r = w.run(["j"], "x5x1x2x6x00")
            self.assertEqual(r.status, 0, r)
            self.assertEqual(r.text.count("maksuja ei voi kirjata"), 3, r.text)
            for question in ("Maksuvuosi", "Maksun saaja", "Nimi tai viite"):
                self.assertNotIn(question, r.text)
            self.assertIn("Maksutiedosto j.maksut on vioittunut (rivi 8", r.text)
            self.assertIn("Vornassa Kerho on 3 jäsentä.", r.text)
            self.assertIn("maksuja voi vain katsoa", r.text)
            self.assertIn("Jäsenmaksut (maksutiedosto vioittunut, vain katselu)", r.text)
            self.assertEqual(w.read("j.maksut"), damaged)
            self.assertFalse(w.exists("j.maksut.bak"))
            r = w.run(["--payments", "pankki.csv", "j"])
            self.assertEqual(r.status, 1, r)
            self.assertEqual(w.read("j.maksut"), damaged)


class FeeMenuTmux(unittest.TestCase):
    def test_season_payment_unpaid_pages_and_import(self):
        with Workdir() as w:
            members = ["%d|Jasen %02d|||||||||30.00|||" % (i, i) for i in range(1, 31)]
            fee_register(w, members=members, ledger=None)
            w.write("pankki.csv", "Kirjauspäivä;Määrä;Viite;Arkistointitunnus\n"
                                  "15.01.2026;30,00;10029;B1\n")
            with w.tmux(["j"]) as t:
                t.wait_for("   :")
                first_fee_settings(t, "Kerho")
                # A new season for all: 2027 and 35,00.
                t.send_keys("1")
                t.wait_for("Maksuvuosi           >2027")
                t.send_keys("Enter")
                t.wait_for("Jäsenmaksu           >30,00")
                t.send_text("35,00")
                t.send_keys("Enter")
                t.wait_for("Kaikille jäsenille? (K/e):")
                t.send_keys("k")
                t.wait_for("Asetetaanko 30 jäsenelle jäsenmaksu 35.00 ja maksettu 0.00? (K/e):")
                t.send_keys("k")
                t.wait_for("Jäsenmaksut 2027")
                # A payment by hand with a decimal comma.
                t.send_keys("2")
                t.wait_for("Nimi tai viite       >")
                t.send_text("jasen 07")
                t.send_keys("Enter")
                t.wait_for("Maksettu summa       >35,00")
                t.send_text("12,50")
                t.send_keys("Enter")
                t.send_keys("Enter")
                t.wait_for("(K/e):")
                t.send_keys("k")
                # The unpaid list pauses at a full page; q stops it.
                t.send_keys("3")
                t.wait_for("Jatka RETURN >")
                screen = t.capture()
                self.assertIn("Jasen 07", screen)
                self.assertIn("35.00      12.50      22.50", screen)
                self.assertNotIn("Jasen 25", screen)
                t.send_text("q")
                t.send_keys("Enter")
                t.wait_for("   6  = maksuasetukset")
                # The bank file offered as the newest CSV.
                t.send_keys("4")
                t.wait_for("Tiedoston nimi       >pankki.csv")
                t.send_keys("Enter")
                t.wait_for("Kirjataanko 1 maksua? (K/e):")
                t.send_keys("k")
                t.wait_for("   6  = maksuasetukset")
                self.assertEqual(leave_fee_menu_and_end(t), 0)
            register = w.read("j.dat")
            self.assertIn("7|Jasen 07|||||||||35.00|12.50||", register)
            self.assertIn("2|Jasen 02|||||||||35.00|30.00||", register)
            ledger = w.read("j.maksut")
            # A new ledger gets the register's permission bits.
            self.assertEqual(os.stat(w.file("j.maksut")).st_mode, os.stat(w.file("j.dat")).st_mode)
            self.assertIn("historia\t2026\t7\t30.00\t0.00\n", ledger)
            self.assertIn("\tpankki\tB1\t1\n", ledger)

    def test_season_for_the_members_a_search_finds(self):
        with Workdir() as w:
            members = ["%d|Jasen %02d|||||||||30.00|||" % (i, i) for i in range(1, 31)]
            fee_register(w, members=members)
            with w.tmux(["j"]) as t:
                t.wait_for("   :")
                t.send_keys("5")
                t.wait_for("   6  = maksuasetukset")
                t.send_keys("1")
                t.wait_for("Maksuvuosi           >2027")
                t.send_keys("Enter")
                t.wait_for("Jäsenmaksu           >30,00")
                t.send_keys("Enter")
                t.wait_for("Kaikille jäsenille? (K/e):")
                t.send_keys("e")
                # The browse screen's field choice: '?' lists the fields.
                t.wait_for("Valitse kenttä jonka mukaan etsitään (?=kenttälista uudel.) :")
                t.send_text("?")
                t.wait_for("1 = Jäsenen nimi")
                t.send_text("1")
                t.wait_for("Jäsenen nimi      >")
                t.send_text("Jasen 1*")
                t.send_keys("Enter")
                t.wait_for("Asetetaanko 10 jäsenelle jäsenmaksu 30.00 ja maksettu 0.00? (K/e):")
                t.send_keys("k")
                t.wait_for("   6  = maksuasetukset")
                # A mask that finds nobody changes nothing.
                t.send_keys("1")
                t.wait_for("Maksuvuosi           >2028")
                t.send_keys("Enter")
                t.wait_for("Jäsenmaksu           >")
                t.send_keys("Enter")
                t.wait_for("Kaikille jäsenille? (K/e):")
                t.send_keys("e")
                t.wait_for("(?=kenttälista uudel.) :")
                t.send_text("1")
                t.wait_for("Jäsenen nimi      >")
                t.send_text("Ei ketaan*")
                t.send_keys("Enter")
                t.wait_for("Hakuhedolla ei löytynyt yhtään jäsentä!")
                t.send_keys("Enter")
                t.wait_for("   6  = maksuasetukset")
                self.assertEqual(leave_fee_menu_and_end(t), 0)
            ledger = w.read("j.maksut")
            # Only the ten members found got the new year; their 2026 is history.
            self.assertEqual(ledger.count("historia\t2026\t"), 10)
            self.assertIn("historia\t2026\t12\t30.00\t0.00\n", ledger)
            self.assertNotIn("historia\t2026\t2\t", ledger)


if __name__ == "__main__":
    unittest.main()
