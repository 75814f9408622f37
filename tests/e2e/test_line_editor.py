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

    def play(self, steps):
        """Plays steps of (what to send, the line then shown, the cursor's
        column): a str is typed as text, a tuple holds tmux key names; a line
        of None sends the next step's keys without waiting in between."""
        for send, line, column in steps:
            if isinstance(send, str):
                self.t.send_text(send)
            elif send:
                self.t.send_keys(*send)
            if line is not None:
                self.expect(line, column)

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
            p.play([
                ((), "Kettu Ari", 10),  # the cursor starts at the start of the line
                (("End",), "Kettu Ari", 19),
                (("Left", "Left", "Left"), "Kettu Ari", 16),
                ("X", "Kettu XAri", 17),
                (("BSpace",), "Kettu Ari", 16),
                (("Home",), "Kettu Ari", 10),
                (("Delete",), "ettu Ari", 10),  # the old last character is erased
                (("Right", "Right"), None, None),
                ("Y", "etYtu Ari", 13),
                (("Right",) * 8, "etYtu Ari", 19),  # Right stops at the end of the line
                (("Enter",), None, None),
            ])
            self.assertEqual(p.answer(), (hexof("etYtu Ari"), 2))
            self.assertEqual(p.t.lines()[0], PROMPT + "etYtu Ari")

    def test_enter_keeps_the_default(self):
        with Probe("Kettu Ari") as p:
            p.play([((), "Kettu Ari", 10), (("Enter",), None, None)])
            self.assertEqual(p.answer(), (hexof("Kettu Ari"), 0))

    def test_typing_first_replaces_and_ctrl_backspace_clears(self):
        with Probe("Kettu Ari", "isoksi") as p:
            p.play([
                ((), "KETTU ARI", 10),  # the transform applies to the default too
                ("susi", "SUSI", 14),
                (("C-h",), "", 10),
                ("mäki  liisa", "MÄKI LIISA", 20),  # double spaces are tidied as they are typed
                (("Enter",), None, None),
            ])
            self.assertEqual(p.answer(), (hexof("MÄKI LIISA"), 2))

    def test_escape_restores_the_line_and_answers_q(self):
        with Probe("Kettu Ari") as p:
            p.play([
                ((), "Kettu Ari", 10),
                (("End",), None, None),
                (" ja Susi Sami", "Kettu Ari ja Susi Sami", 32),
                (("Escape",), None, None),
            ])
            self.assertEqual(p.answer(), (hexof("q"), 2))
            # The restored default stands on the line, the typed rest erased.
            self.assertEqual(p.t.lines()[0], PROMPT + "Kettu Ari")

    def test_alt_backspace_restores_and_editing_goes_on(self):
        with Probe("Kettu Ari") as p:
            p.play([
                ((), "Kettu Ari", 10),
                ("abc", "abc", 13),
                (("M-BSpace",), "Kettu Ari", 10),  # restored, the cursor at its start
                ("x", "xKettu Ari", 11),
                (("Enter",), None, None),
            ])
            self.assertEqual(p.answer(), (hexof("xKettu Ari"), 2))

    def test_up_arrow_answers_caret(self):
        with Probe("Kettu Ari") as p:
            p.play([((), "Kettu Ari", 10), (("Up",), None, None)])
            self.assertEqual(p.answer(), (hexof("^"), 2))


if __name__ == "__main__":
    unittest.main()
