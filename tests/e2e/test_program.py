"""The program's start, opening, main menu, saving and ends, through pipes."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir  # noqa: E402

KERHO = ["Kerho", "10"]
JASENET = ["3|Kettu Ari" + "|" * 12, "5|Susi Sami" + "|" * 12]  # 13 fields, each ending in "|"
ADD_ONE = "1Mäki Liisa\r.\rk\r"  # command 1: a name, "." for the rest, yes; then an empty name
MENU_HEAD = "\n\n\n\n\n\nJäsenrekisteri\n==============\n\n"
MENU_LINES = ("Valitse:\n   ?  = avustus\n   0  = lopetus\n   1  = lisää uusi jäsen\n"
              "   2  = etsi jäsenen tiedot\n   3  = tulosteet\n   4  = tietojen korjailu\n"
              "   5  = päivitä jäsenmaksuja\n   :")
LOGO = ("\n      ###################################\n"
        "      #   J Ä S E N R E K I S T E R I   #\n"
        "      #     versio 9.95                 #\n"
        "      #     Pekka Pesue                 #\n"
        "      ###################################\n")
FAREWELL = "\nKIITOS KÄYTÖSTÄ JA TERVETULOA UUDELLEEN\n\n\n\n"


def register(full_name="Kerho", capacity=10, records=JASENET):
    return "".join(l + "\n" for l in [full_name, str(capacity)] + list(records))


class Opening(unittest.TestCase):
    def test_existing_register_by_argument_goes_straight_to_the_menu(self):
        for arg, name in (("jasenet", "jasenet.dat"), ("jasenet.txt", "jasenet.txt"),
                          ("c:\\data.x\\jasenet", "c:\\data.x\\jasenet.dat")):
            with self.subTest(arg=arg), Workdir() as w:
                w.write(name, register())
                r = w.run([arg], "0")
                self.assertEqual(r.status, 0, r)
                self.assertNotIn("Anna vornan nimi>", r.text)
                self.assertEqual(
                    r.text,
                    LOGO + "\nTällä ohjelmalla ylläpidetään vornan jäsenrekisteriä.\n" + MENU_HEAD
                    + "Vornassa Kerho on 2 jäsentä.\n\n" + MENU_LINES + LOGO + FAREWELL)
                # Nothing changed: nothing written, no backup.
                self.assertEqual(w.read(name), register())
                self.assertFalse(w.exists("jasenet.bak"))

    def test_empty_name_ends_with_status_1_after_a_key(self):
        with Workdir() as w:
            r = w.run([], "\rx")
            self.assertEqual(r.status, 1, r)
            self.assertTrue(r.text.endswith(
                "\nAnna vornan nimi>\n\nTiedoston nimeä ei annettu\nPaina jotakin!\n"), r)
            self.assertEqual(sorted(os.listdir(w.path)), ["vorna.hlp"])

    def test_declining_to_create_asks_the_name_again_with_the_previous_name(self):
        with Workdir() as w:
            # "uusi", no; Enter keeps "uusi.dat"; no; a space replaces the
            # name and is tidied away, and the empty name ends the run.
            r = w.run([], "uusi\re\re \rx")
            self.assertEqual(r.status, 1, r)
            self.assertEqual(r.text.count("Tiedostoa uusi.dat ei ole!\n"
                                          "Luodaanko uusi tiedosto? (K/e):\n"), 2, r)
            # Both later prompts start out holding the previous name: Enter
            # keeps it at the second, and at the third the line shows the
            # spaces that erased its eight characters.
            self.assertIn("\nAnna vornan nimi>uusi.dat\nTiedostoa", r.text)
            self.assertIn("\nAnna vornan nimi>" + " " * 8 + "\n\nTiedoston nimeä ei annettu",
                          r.text)
            self.assertFalse(w.exists("uusi.dat"))

    def test_new_register_left_at_once_is_written_without_the_backup_line(self):
        with Workdir() as w:
            r = w.run(["uusi"], "kOma Kerho\r7\r0")
            self.assertEqual(r.status, 0, r)
            self.assertIn("Tiedostoa uusi.dat ei ole!\nLuodaanko uusi tiedosto? (K/e):\n\n"
                          "Anna vornan koko nimi    >", r.text)
            self.assertIn("\nAnna vornan maksimi koko >", r.text)
            self.assertIn("Vornassa Oma Kerho on 0 jäsentä.", r.text)
            self.assertTrue(r.text.endswith(
                LOGO + "\nTiedot talletettu tiedostoon uusi.dat\n" + FAREWELL), r)
            self.assertEqual(w.read("uusi.dat"), "Oma Kerho\n7\n")
            self.assertFalse(w.exists("uusi.bak"))

    def test_load_error_ends_with_status_1_and_leaves_the_file(self):
        with Workdir() as w:
            w.write("tyhja.dat", "")
            r = w.run(["tyhja"], "x")
            self.assertEqual(r.status, 1, r)
            self.assertIn("\nEi koko nimeä tiedostossa!\nPaina jotakin!\n", r.text)
            self.assertEqual(w.read("tyhja.dat"), "")


class Menu(unittest.TestCase):
    def test_empty_full_name_and_ignored_keys(self):
        with Workdir() as w:
            w.write("jasenet.dat", register(full_name="", records=[]))
            r = w.run(["jasenet"], "6x\r\x1b9q0")
            self.assertEqual(r.status, 0, r)
            # The menu was shown once: the other keys wrote nothing.
            self.assertEqual(r.text.count("Valitse:"), 1, r)
            self.assertIn("\nVornassa  on 0 jäsentä.\n\n" + MENU_LINES + LOGO + FAREWELL, r.text)


class Saving(unittest.TestCase):
    def test_save_report_and_backup_of_the_previous_file(self):
        with Workdir() as w:
            before = register()
            w.write("jasenet.dat", before)
            r = w.run(["jasenet"], ADD_ONE + "0")
            self.assertEqual(r.status, 0, r)
            self.assertIn("Vornassa Kerho on 3 jäsentä.", r.text)
            self.assertTrue(r.text.endswith(
                LOGO + "\nTiedot talletettu tiedostoon jasenet.dat\n"
                "Vanhat tiedot tiedostossa    jasenet.bak\n" + FAREWELL), r)
            self.assertEqual(w.read("jasenet.bak"), before)
            saved = w.read("jasenet.dat").split("\n")
            self.assertEqual(saved[:4], ["Kerho", "10"] + JASENET)
            self.assertTrue(saved[4].startswith("6|Mäki Liisa|"), saved)

    def test_failed_save_ends_with_status_2_and_an_emergency_copy(self):
        with Workdir() as w:
            os.mkdir(w.file("kansio"))
            os.mkdir(w.file("koti"))
            w.write("kansio/jasenet.dat", register())
            p = w.start(["kansio/jasenet"], env={"HOME": w.file("koti")})
            p.wait_for("Vornassa Kerho on 2")
            # The register's folder disappears while the program runs.
            shutil.rmtree(w.file("kansio"))
            # The failed save is reported with its reason, saving under
            # another name is declined, and so is the question of the
            # screen object's end.
            p.send(ADD_ONE + "0xee")
            r = p.finish()
            self.assertEqual(r.status, 2, r)
            copies = os.listdir(w.file("koti"))
            self.assertEqual(len(copies), 1, copies)
            copy = w.file("koti", copies[0])
            self.assertRegex(copies[0], r"^vorna-hata-jasenet-\d{8}-\d{6}-[0-9a-f]{12}\.dat$")
            self.assertIn("\nTiedosto ei aukea! (kansiota ei ole)\nPaina jotakin!\n"
                          "Talletetaanko toisella nimellä? (K/e):\n"
                          "\nTiedot talletettu hätäkopioon %s\n"
                          "Talletetaanko tiedot (K/e):\n" % copy, r.text)
            self.assertNotIn("KIITOS", r.text)
            self.assertFalse(w.exists("kansio"))
            self.assertEqual(os.stat(copy).st_mode & 0o777, 0o600)
            saved = w.read(copy).split("\n")
            self.assertEqual(saved[:4], ["Kerho", "10"] + JASENET)
            self.assertTrue(saved[4].startswith("6|Mäki Liisa|"), saved)


class Ends(unittest.TestCase):
    def test_end_of_input_saves_unsaved_changes_and_abbreviations(self):
        with Workdir() as w:
            before = register()
            w.write("jasenet.dat", before)
            # The name defines the abbreviation "ka"; input ends at the menu.
            r = w.run(["jasenet"], "1\\{Mäki Liisa\\}ml\\/\r.\rk\r")
            self.assertEqual(r.status, 3, r)
            saved = w.read("jasenet.dat").split("\n")
            self.assertTrue(saved[4].startswith("6|Mäki Liisa|"), saved)
            self.assertEqual(w.read("jasenet.bak"), before)  # what is written gets a backup
            self.assertIn("Mäki Liisa", w.read("vorna.lyh") or "")

    def test_end_of_input_never_saves_without_changes(self):
        with Workdir() as w:
            w.write("jasenet.dat", register())
            for keys in ("", "1Kettu", "?"):
                with self.subTest(keys=keys):
                    r = w.run(["jasenet"], keys)
                    self.assertEqual(r.status, 3, r)
                    self.assertEqual(w.read("jasenet.dat"), register())
            # Only the lock file the runs took is new.
            self.assertEqual(sorted(os.listdir(w.path)),
                             ["jasenet.dat", "jasenet.dat.lock", "vorna.hlp"])

    def test_help_prints_usage(self):
        with Workdir() as w:
            for arg in ("--help", "-h"):
                with self.subTest(arg=arg):
                    r = w.run([arg])
                    self.assertEqual(r.status, 0, r)
                    for text in ("Käyttö: vorna [rekisteri]", ".dat", ".bak", "vorna.lyh",
                                 "vorna.hlp", "128+n"):
                        self.assertIn(text, r.text)
                    for status in "0123":
                        self.assertIn("\n  %s " % status, r.text)
            self.assertEqual(sorted(os.listdir(w.path)), ["vorna.hlp"])


class Abbreviations(unittest.TestCase):
    def test_read_without_a_register_and_written_only_when_changed(self):
        with Workdir() as w:
            # The name prompt defines "jn"; no register is opened (status 1).
            no_register = "e \rx"  # no to creating, then an empty name
            r = w.run([], "\\{jasenet\\}jn\\/\r" + no_register)
            self.assertEqual(r.status, 1, r)
            self.assertIn("Tiedostoa jasenet.dat ei ole!", r.text)
            saved = w.read("vorna.lyh")
            self.assertIn("jasenet", saved or "")
            os.utime(w.file("vorna.lyh"), (1000000000, 1000000000))
            # The next run expands "jn" at the name prompt, so the file was
            # read; nothing was defined, so it is not written again.
            r = w.run([], "jn\r" + no_register)
            self.assertEqual(r.status, 1, r)
            self.assertIn("Tiedostoa jasenet.dat ei ole!", r.text)
            self.assertEqual(os.stat(w.file("vorna.lyh")).st_mtime, 1000000000)
            self.assertEqual(w.read("vorna.lyh"), saved)


class HelpFile(unittest.TestCase):
    def test_missing_help_file_is_reported_before_the_introduction(self):
        with Workdir(help=False) as w:
            w.write("jasenet.dat", register())
            r = w.run(["jasenet"], "\n?\rx0")
            self.assertEqual(r.status, 0, r)
            pause = "Ei löydy help-tiedostoa!\nJatka RETURN >"
            self.assertTrue(r.text.startswith(pause), r)
            # Then (after the echo of the answer) the introduction.
            self.assertIn(r.text[len(pause):].index(LOGO), (0, 1), r)
            self.assertIn("?. Avustus\n", r.text)
            self.assertIn("Help-tiedostoa ei ole alustettu!\nJatka RETURN >", r.text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
