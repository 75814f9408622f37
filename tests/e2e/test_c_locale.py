"""The C and POSIX locales (ssh without locale forwarding, containers,
cron) mean UTF-8 on a terminal: the Finnish letters are shown, and typed
ones arrive as letters."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir, leave_to_menu_and_end  # noqa: E402

KETTU = "1|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa|"
MAKINEN = "2|Mäkinen Åke||Mäkitie 1|00100|HELSINKI||||2001|50.00|50.00||"


class CLocale(unittest.TestCase):
    def test_letters_are_shown_and_a_search_typed_with_them_finds(self):
        for locale in ("C", "POSIX"):
            with self.subTest(locale=locale), Workdir() as w:
                w.write_register("jasenet.dat", "Kerho", 10, [KETTU, MAKINEN])
                env = {"LC_ALL": locale, "LANG": locale, "LC_CTYPE": None}
                with w.tmux(["jasenet"], env=env) as t:
                    screen = t.wait_for("Valitse:")
                    self.assertIn("Tällä ohjelmalla ylläpidetään vornan jäsenrekisteriä.", screen)
                    # Browse from Kettu, search by name with a mask typed
                    # with ä: Mäkinen is found and shown.
                    t.send_text("2")
                    t.wait_for("Valitse kenttä")
                    t.send_text("1")
                    t.wait_for("Jäsenen nimi      >")
                    t.send_text("mäk*")
                    t.wait_for("Jäsenen nimi      >mäk*")
                    t.send_keys("Enter")
                    screen = t.wait_for(lambda s: s.count("Valitse kenttä") == 2)
                    after = screen[screen.index("mäk*"):]
                    self.assertIn("Mäkinen Åke", after)
                    self.assertNotIn("ei löytynyt", after)
                    self.assertEqual(leave_to_menu_and_end(t), 0, t.capture())


if __name__ == "__main__":
    unittest.main()
