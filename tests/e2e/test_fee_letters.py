"""--letters and --labels of the real program, read back with programs
nobody here wrote: pdftoppm renders the pages, zbarimg decodes the bank
barcode and the payment QR code, pdftotext and pdfinfo read the text and
the page count. The expected codes are worked out here from the banks'
rules, not with the program's own functions."""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir  # noqa: E402

TOOLS = ["pdftoppm", "pdftotext", "pdfinfo", "zbarimg"]
IBAN = "FI2112345600000785"
BIC = "NDEAFIHH"
PAYEE = "Kettulan kerho ry"
DUE = "2026-03-31"


def member(id_, name, hetu, street, code, town, fee, paid):
    return f"{id_}|{name}|{hetu}|{street}|{code}|{town}||||2001|{fee}|{paid}||"


# id, record, fee in cents, owed in cents. Id 9 makes the reference 10090,
# whose check digit is 0; 1999999999 the longest reference an id gives.
MEMBERS = [
    (5, member(5, "Kettu Ari", "131052-308T", "Kettukuja 6", "12345", "KETTULA", "30.50", "0.00"),
     3050, 3050),
    (9, member(9, "Ilves Iida", "010190-123A", "Metsätie 1", "00100", "HELSINKI", "25.00", "10.00"),
     2500, 1500),
    (1999999999, member(1999999999, "Mäyrä Matti", "311299-999X", "Kolotie 2", "99999",
                        "UTSJOKI", "999999.99", "0.00"), 99999999, 99999999),
    (12, member(12, "Aho Into", "020202-222B", "Ahontie 3", "54321", "AHOLA", "20.00", "20.00"),
     2000, 0),
    (14, member(14, "Osoitteeton Olli", "030303-333C", "", "", "", "15.00", "0.00"), 1500, 1500),
    (15, member(15, "Kunniajäsen Kaisa", "040404-444D", "Kujatie 5", "20100", "TURKU", "", ""),
     0, 0),
]
HETUS = ["131052-308T", "010190-123A", "311299-999X", "020202-222B", "030303-333C",
         "040404-444D"]
# Those who get a letter: a fee and an address.
LETTERED = [m for m in MEMBERS if m[2] > 0 and m[0] != 14]


def national_reference(id_):
    base = str(id_ + 1000)
    weights = [7, 3, 1]
    total = sum(int(d) * weights[i % 3] for i, d in enumerate(reversed(base)))
    return base + str((10 - total % 10) % 10)


def rf_reference(body):
    digits = "".join(str(int(c, 36)) for c in body + "RF00")
    return "RF%02d" % (98 - int(digits) % 97) + body


def grouped_reference(ref):
    if ref.startswith("RF"):
        return " ".join(ref[i:i + 4] for i in range(0, len(ref), 4))
    groups = []
    while ref:
        groups.insert(0, ref[-5:])
        ref = ref[:-5]
    return " ".join(groups)


def euros(cents):
    whole = f"{cents // 100:,}".replace(",", " ")
    return f"{whole},{cents % 100:02d}"


def barcode_digits(cents, ref):
    amount = f"{cents // 100:06d}{cents % 100:02d}"
    due = DUE[2:4] + DUE[5:7] + DUE[8:10]
    if ref.startswith("RF"):
        return "5" + IBAN[2:] + amount + ref[2:4] + ref[4:].rjust(21, "0") + due
    return "4" + IBAN[2:] + amount + "000" + ref.rjust(20, "0") + due


def epc_text(cents, ref):
    lines = ["BCD", "002", "1", "SCT", BIC, PAYEE, IBAN, f"EUR{cents // 100}.{cents % 100:02d}", ""]
    # The structured line takes an RF reference only; a national one goes
    # into the unstructured text.
    lines += [ref] if ref.startswith("RF") else ["", ref]
    return "\n".join(lines)


def output(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True,
                          **kw).stdout


def page_count(pdf):
    return int(re.search(rb"Pages:\s+(\d+)", output(["pdfinfo", pdf])).group(1))


def page_text(pdf, page, layout=False):
    text = output(["pdftotext", "-enc", "UTF-8", "-f", str(page), "-l", str(page)] +
                  (["-layout"] if layout else []) + [pdf, "-"]).decode("utf-8")
    return text if layout else " ".join(text.replace("\u00a0", " ").split())


def decoded(png, kind):
    out = output(["zbarimg", "-q", "--raw", "-Sdisable", f"-S{kind}.enable", f"-S{kind}.binary",
                  png])
    return out[:-1] if out.endswith(b"\n") else out


@unittest.skipIf([t for t in TOOLS if not shutil.which(t)], "poppler-utils or zbar-tools missing")
class FeeLettersTest(unittest.TestCase):
    def setUp(self):
        self.w = Workdir()
        self.w.write_register("jasenet.dat", "Vornan Kettulan kerho ry", 10,
                              [m[1] for m in MEMBERS])

    def tearDown(self):
        self.w.__exit__(None, None, None)

    def settings(self, rf):
        with open(self.w.file("jasenet.maksut"), "w", encoding="utf-8") as f:
            f.write(f"vorna-maksut\t1\nsaaja\t{PAYEE}\niban\t{IBAN}\nbic\t{BIC}\nvuosi\t2026\n"
                    f"erapaiva\t{DUE}\nrf\t{1 if rf else 0}\n")

    def run_program(self, args):
        env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TERM="dumb")
        p = subprocess.run(self.w.command(args), cwd=self.w.path, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=120)
        return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")

    def check_letters(self, pdf, expected, reminder):
        """Each page in turn: the codes decoded and the payment details read."""
        self.assertEqual(page_count(pdf), len(expected))
        for page, (id_, _, fee, owed) in enumerate(expected, 1):
            ref = national_reference(id_)
            if self.rf:
                ref = rf_reference(ref)
            # A reminder asks what is owed, and so does a letter to a member
            # who has paid part of the fee; otherwise the whole fee.
            cents = owed if reminder or 0 < owed < fee else fee
            with self.subTest(member=id_, page=page):
                png = self.w.file(f"sivu-{page}")
                output(["pdftoppm", "-r", "300", "-png", "-singlefile", "-f", str(page), "-l",
                        str(page), pdf, png])
                self.assertEqual(decoded(png + ".png", "qrcode").decode("utf-8"),
                                 epc_text(cents, ref))
                self.assertEqual(decoded(png + ".png", "code128").decode(),
                                 barcode_digits(cents, ref))
                text = page_text(pdf, page)
                self.assertIn(grouped_reference(ref), text)
                self.assertIn("FI21 1234 5600 0007 85", text)
                self.assertIn(euros(cents), text)
                self.assertIn("31.3.2026", text)
                for hetu in HETUS:
                    self.assertNotIn(hetu, text)
                    self.assertNotIn(hetu.split("-")[0], text)

    def test_letters_carry_each_members_codes_and_details(self):
        for rf in (False, True):
            self.rf = rf
            with self.subTest(rf=rf):
                self.settings(rf)
                status, out, err = self.run_program(["--letters", "jasenet", "kirjeet.pdf"])
                self.assertEqual(status, 0, err)
                self.assertIn("Kirjeitä 4, sivuja 4", out)
                # The member without an address is named; every other one has a page.
                self.assertIn("Ilman postiosoitetta", err)
                self.assertIn("#14 Osoitteeton Olli", err)
                self.check_letters(self.w.file("kirjeet.pdf"), LETTERED, reminder=False)

    def test_unpaid_reminders_ask_what_is_owed_of_those_who_owe(self):
        self.rf = False
        self.settings(False)
        status, _, err = self.run_program(["--letters", "jasenet", "muistutus.pdf", "--unpaid",
                                           "--reminder"])
        self.assertEqual(status, 0, err)
        owing = [m for m in LETTERED if m[3] > 0]
        self.check_letters(self.w.file("muistutus.pdf"), owing, reminder=True)
        self.assertIn("MAKSUMUISTUTUS", page_text(self.w.file("muistutus.pdf"), 1))

        # Chosen members only, in the register's order; one who owes nothing
        # gets no page with --unpaid.
        status, _, err = self.run_program(["--letters", "jasenet", "valitut.pdf", "--unpaid",
                                           "--member=12", "--member=9", "--member=5"])
        self.assertEqual(status, 0, err)
        self.check_letters(self.w.file("valitut.pdf"), [MEMBERS[0], MEMBERS[1]], reminder=False)

    def test_a_template_beside_the_register_replaces_the_built_in_text(self):
        self.settings(False)
        with open(self.w.file("jasenet.kirje"), "w", encoding="utf-8") as f:
            f.write("Moi {nimi}! Vuoden {vuosi} maksu {summa} € viitteellä {viite}.\n")
        status, _, err = self.run_program(["--letters", "jasenet", "k.pdf", "--member=5"])
        self.assertEqual(status, 0, err)
        self.assertIn("Moi Kettu Ari! Vuoden 2026 maksu 30,50 € viitteellä " +
                      national_reference(5) + ".", page_text(self.w.file("k.pdf"), 1))

        with open(self.w.file("jasenet.kirje"), "w", encoding="utf-8") as f:
            f.write("Moi {jasen}!\n")
        status, _, err = self.run_program(["--letters", "jasenet", "huono.pdf"])
        self.assertEqual(status, 1)
        self.assertIn("jasenet.kirje", err)
        self.assertIn("{jasen}", err)
        self.assertFalse(self.w.exists("huono.pdf"))

    def test_refusals_write_nothing(self):
        cases = [
            # no fee settings
            (None, ["--letters", "jasenet", "k.pdf"], 1, "maksuasetuksia"),
            ("damaged", ["--letters", "jasenet", "k.pdf"], 1, "jasenet.maksut, rivi 3"),
            (False, ["--letters", "jasenet", "k.pdf", "--member=77"], 1, "#77"),
            (False, ["--letters", "jasenet", "k.pdf", "--member=x"], 1, "x"),
            (False, ["--letters", "jasenet"], 1, "PDF"),
            (False, ["--letters", "jasenet", "k.pdf", "--sheet=3x8"], 1, "--sheet"),
            (False, ["--labels", "jasenet", "k.pdf", "--sheet=9x9"], 1, "3x8, 2x7"),
            (False, ["--letters", "puuttuva", "k.pdf"], 1, "puuttuva.dat"),
            (False, ["--letters", "jasenet", "jasenet.dat"], 1, "rekisteri"),
            (False, ["--letters", "jasenet", "kansio/k.pdf"], 2, "kansio/k.pdf"),
        ]
        for settings, args, status, message in cases:
            with self.subTest(args=args):
                if settings is None:
                    if self.w.exists("jasenet.maksut"):
                        os.remove(self.w.file("jasenet.maksut"))
                elif settings == "damaged":
                    self.w.write("jasenet.maksut", "vorna-maksut\t1\nsaaja\tX\niban\tFI00\n")
                else:
                    self.settings(settings)
                before = sorted(os.listdir(self.w.path))
                register = self.w.read("jasenet.dat")
                got, _, err = self.run_program(args)
                self.assertEqual(got, status, err)
                self.assertIn(message, err)
                self.assertEqual(sorted(os.listdir(self.w.path)), before)
                self.assertEqual(self.w.read("jasenet.dat"), register)

    def test_fee_menu_makes_the_letters_of_those_who_owe_and_names_who_has_no_address(self):
        self.rf = False
        self.settings(False)
        with self.w.tmux(["jasenet"]) as t:
            t.wait_for("   :")
            t.send_keys("5")
            t.wait_for("   7  = maksukirjeet")
            t.send_keys("7")
            t.wait_for("Muistutukset maksamattomille? (K/e):")
            t.send_keys("e")
            t.wait_for("Vain maksamattomille? (K/e):")
            t.send_keys("k")
            t.wait_for("Tiedoston nimi       >maksukirjeet.pdf")
            t.send_keys("Enter")
            t.wait_for("Kirjeitä 3 tiedostoon maksukirjeet.pdf.")
            t.wait_for("#14 Osoitteeton Olli")
            t.send_keys("Enter")
            t.wait_for("   7  = maksukirjeet")
            t.send_keys("0")
            t.wait_for("   :")
            t.send_keys("0")
            self.assertEqual(t.wait_exit(), 0)
        owing = [m for m in LETTERED if m[3] > 0]
        self.check_letters(self.w.file("maksukirjeet.pdf"), owing, reminder=False)

    def test_labels_sorted_by_postal_code_on_as_many_sheets_as_needed(self):
        codes = ["%05d" % ((i * 7919) % 100000) for i in range(30)]
        records = [member(i + 1, f"Jäsen {i + 1}", "", f"Tie {i + 1}", codes[i], "KYLÄ",
                          "10.00", "10.00" if i % 3 == 0 else "0.00") for i in range(30)]
        records.append(member(31, "Osoitteeton Olli", "", "", "", "", "10.00", "0.00"))
        self.w.write_register("tarrat.dat", "Kerho", 40, records)
        for args, count, pages in [([], 30, 2), (["--sheet=2x7"], 30, 3),
                                   (["--unpaid", "--sheet=2x7"], 20, 2)]:
            with self.subTest(args=args):
                status, out, err = self.run_program(["--labels", "tarrat", "t.pdf"] + args)
                self.assertEqual(status, 0, err)
                self.assertIn(f"Osoitetarroja {count}, sivuja {pages}", out)
                self.assertIn("#31 Osoitteeton Olli", err)
                pdf = self.w.file("t.pdf")
                self.assertEqual(page_count(pdf), pages)
                found = []
                for page in range(1, pages + 1):
                    found += re.findall(r"\b(\d{5})\s+KYLÄ", page_text(pdf, page, layout=True))
                chosen = [c for i, c in enumerate(codes) if "--unpaid" not in args or i % 3]
                self.assertEqual(found, sorted(chosen))


if __name__ == "__main__":
    unittest.main()
