"""Menu commands 1 to 5 through pipes: adding, searching, editing,
deleting, the listing and the fee update, with the register file checked
after each run."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir  # noqa: E402

EMPTY = "|" * 12  # the twelve typed fields, all empty


def rec(*fields):
    """The typed fields of a record line: the given ones, the rest empty."""
    return "".join(f + "|" for f in fields + ("",) * (12 - len(fields)))


ARI = "Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa Villelle|"
KETTU = [  # table order is not name order: kettu* gives ids 3, 4, 1
    "1|Kettunen Liisa||Kettukuja 6|33100|TAMPERE||||||||",
    "2|Aho Into||Ahotie 1|00100|HELSINKI||||||||",
    "3|" + ARI,
    "4|Kettula Ville||Kuja 2|00200|HELSINKI||||||||",
]
PROMPT = "Valitse kenttä jonka mukaan etsitään (?=kenttälista uudel.) "
RULE = "-" * 78 + "\n"


def register(records, full_name="Kerho", capacity=10):
    return "".join(l + "\n" for l in [full_name, str(capacity)] + list(records))


def shown(text):
    """The id numbers of the members the browse screen showed, in order."""
    head = "Nykyinen henkilö:\n\n#"
    return [part.split("\n", 1)[0] for part in text.split(head)[1:]]


class Adding(unittest.TestCase):
    def run_keys(self, keys, records=()):
        """Runs command 1 with the keys, then leaves; returns the result and
        the record lines of the register file written at the end."""
        w = self.enterContext(Workdir())
        w.write("j.dat", register(records))
        r = w.run(["j"], "1" + keys + "0")
        self.assertEqual(r.status, 0, r)
        saved = w.read("j.dat")
        self.assertTrue(saved.startswith("Kerho\n10\n"), saved)
        return r, saved.split("\n")[2:-1]

    def test_household_second_member_starts_from_the_first(self):
        r, lines = self.run_keys(
            "kettu ari\r131052-308T\rkettukuja 6\r12345\rkettula\r12-1234\r98-7654\r040-1\r"
            "1996\r50\r30\rvelkaa\rK"
            "kettu liisa\r" + "\r" * 11 + "K" "\r")
        self.assertEqual(lines, [
            "1|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|98-7654|040-1|1996|50.00|"
            "30.00|velkaa|",
            "2|Kettu Liisa||Kettukuja 6|12345|KETTULA|12-1234|98-7654||1996|50.00|30.00||"])
        for n in range(3):
            self.assertIn("\nJäseniä on nyt %d.\nAnna uusi nimi muodossa sukunimi etunimi\n" % n,
                          r.text)
        self.assertIn("Lisätäänkö\n#2\n  Kettu Liisa  \n  Kettukuja 6  12345 KETTULA\n"
                      "  k: 12-1234 t: 98-7654 a: \n"
                      "  Liittynyt 1996.  Jäsenmaksu 50.00 mk.  Maksettu 30.00 mk.\n  \n (K/e):\n",
                      r.text)
        self.assertIn("Vornassa Kerho on 2 jäsentä.", r.text)

    def test_decimal_comma_in_money_fields(self):
        # "25,50" is 25.50 (not 2550), accepted without a complaint.
        r, lines = self.run_keys("aho into\r" + "\r" * 7 + "2001\r25,50\r12,5\r\rK" "\r")
        self.assertEqual(lines, ["1|Aho Into||||||||2001|25.50|12.50||"])
        self.assertIn("Jäsenmaksu 25.50 mk.  Maksettu 12.50 mk.", r.text)
        self.assertNotIn("Laittomia merkkejä", r.text)

    def test_refusals_corrections_and_duplicates(self):
        # The same name is confirmed; the same identity code is refused; a
        # wrong check character is corrected (Enter takes the correction);
        # a four-digit postal code is refused.
        r, lines = self.run_keys(
            "kettu ari\rK" "131052-308T\r" "010101-123a\r\r" "\r" "0010\r00100\r" ".\rK" "\r",
            ["3|" + ARI])
        self.assertEqual(lines, ["3|" + ARI, "4|" + rec("Kettu Ari", "010101-123N", "", "00100")])
        other = "#3\n  Kettu Ari  131052-308T\n  Kettukuja 6  12345 KETTULA\n"
        self.assertIn(other, r.text)
        self.assertEqual(r.text.count(other), 2, r)
        self.assertIn("  Velkaa Villelle\nOn jo, lisätäänkö silti uusi! (K/e):\n", r.text)
        self.assertIn("  Velkaa Villelle\nOn jo ennestään!\nHetu              >", r.text)
        self.assertIn("\nTarkistusmerkki muutettu!\nHetu              >010101-123N", r.text)
        self.assertIn("\nPostinumerossa täytyy olla 5 numeroa!\nPostinumero       >0010", r.text)

    def test_special_answers(self):
        cases = [
            # (keys, the member added or None)
            ("^\rkettu ari\r.\rK\r", rec("Kettu Ari")),
            ("kettu ari\r^\r\r131052-308T\r,\rK\r", rec("Kettu Ari", "131052-308T")),
            ("kettu ari\r\rkuja\rq\r", None),
            ("Q\r.\rK\r", rec("Q")),
            ("kettu ari\r.\re\r\rkuja 1\r.\rK\r", rec("Kettu Ari", "", "Kuja 1")),
            ("\r", None),
        ]
        for keys, added in cases:
            with self.subTest(keys=keys):
                r, lines = self.run_keys(keys, ["1|Aho Into" + EMPTY])
                expected = ["1|Aho Into" + EMPTY] + (["2|" + added] if added else [])
                self.assertEqual(lines, expected, r)
                if added is None:
                    self.assertNotIn("Lisätäänkö", r.text)

    def test_question_mark_at_the_identity_code_shows_its_topic(self):
        r, lines = self.run_keys("kettu ari\r?\r131052-308T\r.\rK\r")
        self.assertEqual(lines, ["1|" + rec("Kettu Ari", "131052-308T")])
        # The topic stands between the two identity code prompts.
        first = r.text.index("Hetu              >")
        topic = r.text.index("?\n  HENKILÖTUNNUS\n  Henkilötunnus muodossa ppkkvv-nnnT", first)
        self.assertEqual(r.text.find("Hetu              >", first + 1, topic), -1, r)
        self.assertEqual(r.text.count("Hetu              >"), 2, r)


class Browsing(unittest.TestCase):
    def run_keys(self, keys, records=KETTU):
        w = self.enterContext(Workdir())
        w.write("j.dat", register(records))
        r = w.run(["j"], keys + "0")
        self.assertEqual(r.status, 0, r)
        return r, w

    def test_name_mask_steps_in_name_order_with_counts(self):
        r, w = self.run_keys("21kettu*\r+++-\r")
        self.assertEqual(shown(r.text), ["1", "3", "4", "1", "4"], r)
        self.assertIn("\n2. Etsi jäsenen tiedot\n======================\n\nNykyinen henkilö:", r.text)
        self.assertIn("  \n\n" + PROMPT + ":", r.text)  # the first screen offers no keys
        self.assertEqual(r.text.count(PROMPT + "\n+ = seuraava (2):"), 1, r)
        self.assertEqual(r.text.count(PROMPT + "\n+ = seuraava (1), - = edellinen (1):"), 2, r)
        self.assertEqual(r.text.count(PROMPT + "\n- = edellinen (2):"), 1, r)
        # Nothing changed: the file is not written again.
        self.assertEqual(w.read("j.dat"), register(KETTU))
        self.assertFalse(w.exists("j.bak"))

    def test_star_mask_steps_in_postal_code_order(self):
        r, _ = self.run_keys("24*\r+++\r")
        self.assertEqual(shown(r.text), ["1", "2", "4", "3", "1"], r)

    def test_editing_and_deleting_keep_the_hit_list(self):
        # Command 4, kettu*: Kettu Ari is edited (a new street), then
        # deleted; the same place then shows Kettula Ville, '+' Kettunen
        # Liisa, whose deletion leaves Kettula Ville shown.
        r, w = self.run_keys("41kettu*\rK\r\ruusikatu 1\r.\r" "PePK" "+PK\r")
        self.assertEqual(shown(r.text), ["1", "3", "3", "3", "4", "1", "4"], r)
        self.assertIn("\n  Kettu Ari  131052-308T\n  Uusikatu 1  12345 KETTULA\n", r.text)
        self.assertEqual(r.text.count("\n\nPoistetaanko jäsen (K/e):\n"), 3, r)
        self.assertEqual(w.read("j.dat"), register([KETTU[1], KETTU[3]]))
        self.assertEqual(w.read("j.bak"), register(KETTU))

    def test_no_members(self):
        r, w = self.run_keys("2x4x", [])
        self.assertEqual(r.text.count("\n\nEi jäseniä\nPaina jotakin!\n"), 2, r)
        self.assertEqual(w.read("j.dat"), register([]))


class Printouts(unittest.TestCase):
    def test_empty_register(self):
        with Workdir() as w:
            w.write("j.dat", register([]))
            r = w.run(["j"], "3x0")
            self.assertEqual(r.status, 0, r)
            self.assertIn("\n3. Tulosteet\n============\n\nToimii toistaiseksi vain näytölle\n"
                          + RULE + RULE + "Paina jotakin!\n", r.text)

    def test_two_members_in_table_order(self):
        with Workdir() as w:
            w.write("j.dat", register(["7|" + ARI, "2|Aho Into" + EMPTY]))
            r = w.run(["j"], "3x0")
            self.assertEqual(r.status, 0, r)
            self.assertIn(
                "Toimii toistaiseksi vain näytölle\n" + RULE +
                "#7\n  Kettu Ari  131052-308T\n  Kettukuja 6  12345 KETTULA\n"
                "  k: 12-1234 t:  a: \n"
                "  Liittynyt 1996.  Jäsenmaksu 50.00 mk.  Maksettu 30.00 mk.\n"
                "  Velkaa Villelle\n\n"
                "#2\n  Aho Into  \n     \n  k:  t:  a: \n"
                "  Liittynyt .  Jäsenmaksu  mk.  Maksettu  mk.\n  \n\n"
                + RULE + "Paina jotakin!\n", r.text)
            self.assertFalse(w.exists("j.bak"))

    def test_fee_command_cancelled_at_its_first_question_changes_nothing(self):
        with Workdir() as w:
            before = register(["1|Aho Into" + EMPTY])
            w.write("j.dat", before)
            r = w.run(["j"], "5q\n0")
            self.assertEqual(r.status, 0, r)
            self.assertIn("\n5. Päivitä jäsenmaksuja\n=======================\n\n", r.text)
            self.assertIn("Maksun saaja", r.text)
            self.assertNotIn("Tiedot talletettu", r.text)
            self.assertEqual(w.read("j.dat"), before)
            self.assertFalse(w.exists("j.bak"))
            self.assertFalse(w.exists("j.maksut"))


if __name__ == "__main__":
    unittest.main()
