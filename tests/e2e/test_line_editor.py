"""The line editor in a real terminal (tmux): a prompt with a default,
edited with the arrows, Backspace, Delete, Ctrl+Backspace and Esc."""

import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux import Tmux, TmuxError  # noqa: E402

PROBE = os.path.abspath(os.path.join(os.environ.get("VORNA_BINARY_DIR", "build"), "probes",
                                     "line_editor_probe"))
PROMPT = "Nimi     >"  # "Nimi" padded to 9 columns, '>' in column 9: the answer starts in 10


def hexof(text):
    return text.encode("latin-1").hex()


class Probe:
    """One run of the probe in tmux, in a scratch folder."""

    def __init__(self, *args):
        self.dir = tempfile.TemporaryDirectory()
        self.t = Tmux([PROBE] + list(args), width=80, height=25, cwd=self.dir.name)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.t.kill()
        self.dir.cleanup()
        return False

    def expect(self, line, column=None, timeout=10.0):
        """Waits until row 0 is exactly PROMPT + line and, when given, the
        cursor stands in that column of row 0."""
        want = PROMPT + line
        deadline = time.monotonic() + timeout
        while True:
            row = self.t.lines()[0]
            cursor = self.t.cursor()
            if row == want and (column is None or cursor == (column, 0)):
                return
            if time.monotonic() > deadline:
                raise TmuxError("wanted %r with the cursor in column %s; row 0 is %r, cursor %s"
                                % (want, column, row, cursor))
            time.sleep(0.05)

    def answer(self):
        """The probe's report line: (hex of the answer, result)."""
        screen = self.t.wait_for("VASTAUS ")
        self.assertEqual(self.t.wait_exit(), 0)
        line = [r for r in screen.split("\n") if r.startswith("VASTAUS ")][0]
        _, hexed, result = line.split()
        return hexed, int(result)

    def assertEqual(self, a, b):
        if a != b:
            raise AssertionError("%r != %r" % (a, b))


class LineEditorInTerminal(unittest.TestCase):
    def test_moves_and_deletions_edit_the_default(self):
        with Probe("Kettu Ari") as p:
            p.expect("Kettu Ari", column=10)  # the cursor starts at the start of the line
            p.t.send_keys("End")
            p.expect("Kettu Ari", column=19)
            p.t.send_keys("Left", "Left", "Left")
            p.expect("Kettu Ari", column=16)
            p.t.send_text("X")
            p.expect("Kettu XAri", column=17)
            p.t.send_keys("BSpace")
            p.expect("Kettu Ari", column=16)
            p.t.send_keys("Home")
            p.expect("Kettu Ari", column=10)
            p.t.send_keys("Delete")
            p.expect("ettu Ari", column=10)  # the old last character is erased
            p.t.send_keys("Right", "Right")
            p.t.send_text("Y")
            p.expect("etYtu Ari", column=13)
            p.t.send_keys("Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right")
            p.expect("etYtu Ari", column=19)  # Right stops at the end of the line
            p.t.send_keys("Enter")
            self.assertEqual(p.answer(), (hexof("etYtu Ari"), 2))
            self.assertEqual(p.t.lines()[0], PROMPT + "etYtu Ari")

    def test_enter_keeps_the_default(self):
        with Probe("Kettu Ari") as p:
            p.expect("Kettu Ari", column=10)
            p.t.send_keys("Enter")
            self.assertEqual(p.answer(), (hexof("Kettu Ari"), 0))

    def test_typing_first_replaces_and_ctrl_backspace_clears(self):
        with Probe("Kettu Ari", "isoksi") as p:
            p.expect("KETTU ARI", column=10)  # the transform applies to the default too
            p.t.send_text("susi")
            p.expect("SUSI", column=14)
            p.t.send_keys("C-h")
            p.expect("", column=10)
            p.t.send_text("mäki  liisa")
            p.expect("MÄKI LIISA", column=20)  # double spaces are tidied as they are typed
            p.t.send_keys("Enter")
            self.assertEqual(p.answer(), (hexof("MÄKI LIISA"), 2))

    def test_escape_restores_the_line_and_answers_q(self):
        with Probe("Kettu Ari") as p:
            p.expect("Kettu Ari", column=10)
            p.t.send_keys("End")
            p.t.send_text(" ja Susi Sami")
            p.expect("Kettu Ari ja Susi Sami", column=32)
            p.t.send_keys("Escape")
            hexed, result = p.answer()
            self.assertEqual((hexed, result), (hexof("q"), 2))
            # The restored default stands on the line, the typed rest erased.
            self.assertEqual(p.t.lines()[0], PROMPT + "Kettu Ari")

    def test_alt_backspace_restores_and_editing_goes_on(self):
        with Probe("Kettu Ari") as p:
            p.expect("Kettu Ari", column=10)
            p.t.send_text("abc")
            p.expect("abc", column=13)
            p.t.send_keys("M-BSpace")
            p.expect("Kettu Ari", column=10)  # restored, the cursor at its start
            p.t.send_text("x")
            p.expect("xKettu Ari", column=11)
            p.t.send_keys("Enter")
            self.assertEqual(p.answer(), (hexof("xKettu Ari"), 2))

    def test_up_arrow_answers_caret(self):
        with Probe("Kettu Ari") as p:
            p.expect("Kettu Ari", column=10)
            p.t.send_keys("Up")
            self.assertEqual(p.answer(), (hexof("^"), 2))


if __name__ == "__main__":
    unittest.main()
