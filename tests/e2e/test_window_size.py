"""The program in windows of other sizes than 80 x 25 (tmux): the usable
width is the window's, at most 80 columns, so no screen line reaches the
window's last column and wraps, and the line editor's room ends at the
edge: what is typed stands once on its row, and what the row shows is what
is stored. A window shorter than 25 rows pauses the help before the top of
the page scrolls away."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import (Workdir, add_shown_member_and_leave,  # noqa: E402
                       leave_to_menu_and_end)

KETTU = "1|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa|"
NAME = "Äijälä Kaarlo Kustaa Fredrik Wilhelm Lindström Åkerblom Öhman"
INFO = "Tämä lisätieto kertoo jäsenestä neljäkymmentäkuusi"
NAME_PROMPT = "Jäsenen nimi      >"
INFO_PROMPT = "Lisätietoja       >"


def room(width):
    """Characters the line editor takes after a prompt of 19 columns: the
    text and the cursor after it end before column max_x, which is 79 or,
    in a narrower window, its last column."""
    return min(79, width - 1) - len(NAME_PROMPT) - 2


class WindowSizes(unittest.TestCase):
    def assert_nothing_wraps(self, screen, width):
        for row in screen.split("\n"):
            self.assertLess(len(row), width, "a row reaches the last column:\n" + screen)

    def assert_typed_once(self, t, prompt, text):
        """The row of the prompt shows the text, and the screen holds it
        only there: no wrapped or scrolled copies of the line."""
        screen = t.wait_for(prompt + text)
        self.assertEqual(screen.count(text[:8]), 1, screen)
        self.assert_nothing_wraps(screen, t.width)
        return screen

    def test_entry_in_narrow_and_wide_windows(self):
        for width, height in [(40, 20), (60, 20), (132, 40)]:
            with self.subTest(width=width, height=height), Workdir() as w:
                w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
                shown_name, shown_info = NAME[:room(width)], INFO[:room(width)]
                with w.tmux(["jasenet"], width=width, height=height) as t:
                    self.assert_nothing_wraps(t.wait_for("Valitse:"), width)
                    t.send_text("1")
                    t.wait_for(NAME_PROMPT)
                    t.send_text(NAME)
                    self.assert_typed_once(t, NAME_PROMPT, shown_name)
                    # Every field up to the additional information as it is.
                    for prompt in ["Hetu", "Katuosoite", "Postinumero", "Postiosoite",
                                   "Kotipuhelin", "Työpuhelin", "Autopuhelin", "Liittymisvuosi",
                                   "Jäsenmaksu mk", "Maksettu maksu mk", "Lisätietoja"]:
                        t.send_keys("Enter")
                        t.wait_for(prompt)
                    t.send_text(INFO)
                    self.assert_typed_once(t, INFO_PROMPT, shown_info)
                    t.send_keys("Enter")
                    self.assert_nothing_wraps(t.wait_for("(K/e):"), width)
                    self.assertEqual(add_shown_member_and_leave(t, 2), 0, t.capture())
                record = w.read("jasenet.dat").split("\n")[3].split("|")
                self.assertEqual((record[1], record[12]), (shown_name, shown_info))
                if width > 80:
                    self.assertEqual(shown_info, INFO)  # kept whole

    def test_a_short_window_pauses_the_help_before_its_top_scrolls_away(self):
        with Workdir() as w:
            w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
            with w.tmux(["jasenet"], width=80, height=20) as t:
                t.wait_for("Valitse:")
                t.send_text("?")
                screen = t.wait_for("Jatka RETURN >")
                # The contents topic starts with its title; 18 lines of it
                # fill the 20 rows with the pause line.
                self.assertIn("JÄSENREKISTERIN OHJEET", screen)
                self.assertNotIn("Kirjoita aiheen alku", screen)
                t.send_keys("Enter")
                t.wait_for("Valitse aihe")
                self.assertIn("Kirjoita aiheen alku", t.capture())
                self.assertEqual(leave_to_menu_and_end(t), 0, t.capture())

    def test_a_window_too_narrow_to_type_in_says_so(self):
        with Workdir() as w:
            w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
            with w.tmux(["jasenet"], width=22, height=25) as t:
                t.wait_for("Valitse:")
                t.send_text("1")
                screen = t.wait_for("Paina jotakin!")
                self.assertIn("Liian kapea\nikkuna!\nPaina jotakin!", screen)
                # A key goes on without the line: no name, no new member.
                t.send_keys("Enter")
                t.wait_for("Valitse:")
                t.send_text("0")
                self.assertEqual(t.wait_exit(), 0, t.capture())
            self.assertEqual(w.read("jasenet.dat").count("\n"), 3)


if __name__ == "__main__":
    unittest.main()
