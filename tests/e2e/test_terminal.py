"""The console layer over a real terminal (tmux): keys arrive as DOS codes,
Finnish letters survive both ways, and the terminal gets its normal mode back
however the program ends."""

import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux import Tmux  # noqa: E402

BIN = os.environ.get("VORNA_BINARY_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
PROBE = os.path.join(BIN, "probes", "console_probe")
# After the program, the same pane shows its status and the terminal's modes.
AFTER = '; echo "status=$?"; stty -a | tr " ;" "\\n\\n" | grep -E "^-?(icanon|echo|isig|icrnl)$" | tr "\\n" " "; echo modes'


def modes(screen):
    for line in screen.split("\n"):
        if line.endswith("modes"):
            return set(line.split()[:-1])
    raise AssertionError("no modes line in:\n" + screen)


def probe_pid(t):
    """The process id of the probe running in the pane's shell."""
    shell = t._tmux("display-message", "-p", "-t", t.target, "#{pane_pid}").strip()
    found = subprocess.run(["pgrep", "-P", shell, "-f", "console_probe"],
                           stdout=subprocess.PIPE, text=True).stdout.split()
    if len(found) != 1:
        raise AssertionError("probe process not found: %r" % found)
    return int(found[0])


class TerminalTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(PROBE):
            self.fail("probe program missing: " + PROBE)

    def test_keys_arrive_as_dos_codes_and_the_terminal_is_restored(self):
        with Tmux(PROBE + AFTER, width=80, height=40) as t:
            screen = t.wait_for("Valmis")
            self.assertIn("Jäsenrekisteri", screen)
            # The escape sequence in the name is shown, not obeyed.
            self.assertIn("Nimi: Matti←[2J☺", screen)
            # Up arrow, Backspace (sends the erase character 0x7F),
            # Ctrl+Backspace (0x08), ä, Delete, Home (both forms), and Esc.
            steps = [(["Up"], "0010"), (["BSpace"], "0008"), (["C-h"], "000B"),
                     ("ä", "00E4"), (["DC"], "0004"), (["Home"], "0001"),
                     (["Escape"], "001B"), (["F1"], "3B00")]
            shown = 0
            for keys, code in steps:
                if isinstance(keys, str):
                    t.send_text(keys)
                else:
                    t.send_keys(*keys)
                shown += 1
                screen = t.wait_for(lambda s, n=shown: s.count("koodi ") >= n)
                self.assertEqual([l for l in screen.split("\n") if l.startswith("koodi")][-1],
                                 "koodi " + code, "after %r" % (keys,))
            t.send_keys("q")
            screen = t.wait_for("modes")
            self.assertIn("status=0", screen)
            self.assertEqual(modes(screen), {"icanon", "echo", "isig", "icrnl"})
            self.assertEqual(t.wait_exit(), 0)

    def test_line_read_in_line_mode_then_a_signal_restores_the_terminal(self):
        for signal_number in (15, 1, 2, 3):  # SIGTERM, SIGHUP, SIGINT, SIGQUIT
            with Tmux(PROBE + " rivi" + AFTER, width=80, height=30) as t:
                t.wait_for("Rivi:")
                # The terminal's own line editing: the Backspace removes the ä.
                t.send_text("hyvä")
                t.send_keys("BSpace")
                t.send_text("ä!")
                t.send_keys("Enter")
                screen = t.wait_for("Valmis")
                self.assertIn("tulos 2: 68 79 76 E4 21", screen)
                # The probe now waits for a key in raw mode.
                os.kill(probe_pid(t), signal_number)
                screen = t.wait_for("modes")
                self.assertIn("status=%d" % (128 + signal_number), screen)
                self.assertEqual(modes(screen), {"icanon", "echo", "isig", "icrnl"})

    def test_raw_mode_comes_back_after_a_stop_and_continue(self):
        with Tmux(PROBE + AFTER) as t:
            t.wait_for("Valmis")
            pid = probe_pid(t)
            os.kill(pid, 19)  # SIGSTOP; meanwhile the terminal is reset
            tty = t._tmux("display-message", "-p", "-t", t.target, "#{pane_tty}").strip()
            with open(tty) as f:
                subprocess.run(["stty", "sane"], stdin=f, check=True)
            os.kill(pid, 18)  # SIGCONT
            t.send_keys("Up")  # in line mode this would wait for Enter
            t.wait_for("koodi 0010")
            t.send_keys("q")
            self.assertEqual(modes(t.wait_for("modes")), {"icanon", "echo", "isig", "icrnl"})

    def test_keys_typed_ahead_are_not_lost(self):
        with Tmux(PROBE + " rivi" + AFTER, width=80, height=30) as t:
            # Sent at once, before the probe is even reading.
            t.send_text("abc")
            t.send_keys("Enter", "Up")
            t.send_text("x")
            screen = t.wait_for("koodi 0078")
            self.assertIn("tulos 2: 61 62 63", screen)
            self.assertEqual([l for l in screen.split("\n") if l.startswith("koodi")],
                             ["koodi 0010", "koodi 0078"])
            t.send_keys("q")
            t.wait_for("modes")

    def test_tracked_cursor_follows_scrolling_and_resizing(self):
        with Tmux(PROBE + AFTER, width=80, height=12) as t:
            t.wait_for("Valmis")
            for size in [None, (100, 20)]:
                if size:
                    t.resize(*size)
                # Enough lines to scroll the screen, then ask for the position.
                t.send_keys(*["a"] * 15)
                t.wait_stable(0.3)
                x, y = t.cursor()
                t.send_keys("p")
                screen = t.wait_for(lambda s: s.split("\n")[-1].startswith("paikka"))
                self.assertEqual(screen.split("\n")[-1], "paikka %d %d" % (x, y), screen)
            t.send_keys("q")
            t.wait_for("modes")


class SilentTerminalTest(unittest.TestCase):
    """A pseudo-terminal that never answers the cursor position query."""

    def test_a_terminal_that_does_not_answer_is_asked_once(self):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
        p = subprocess.Popen([PROBE], stdin=slave, stdout=slave, stderr=slave, env=env)
        os.close(slave)
        seen = b""

        def read_until(text, timeout=10):
            nonlocal seen
            deadline = time.monotonic() + timeout
            while text not in seen:
                left = deadline - time.monotonic()
                self.assertGreater(left, 0, "no %r in %r" % (text, seen))
                if select.select([master], [], [], left)[0]:
                    try:
                        seen += os.read(master, 4096)
                    except OSError:
                        break
        try:
            read_until(b"Valmis")
            for key in (b"a", b"b"):
                os.write(master, key)
                read_until(b"koodi 00" + b"%02X" % key[0])
            # A resize makes the position unknown, but the terminal is not
            # asked again.
            fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
            p.send_signal(28)  # SIGWINCH
            os.write(master, b"p")
            read_until(b"paikka")
            os.write(master, b"q")
            read_until(b"Loppu")
            self.assertEqual(p.wait(timeout=10), 0)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
            os.close(master)
        self.assertEqual(seen.count(b"\x1b[6n"), 1, seen)
        self.assertIn("Jäsenrekisteri".encode(), seen)


def run_piped(keys, lang="C.UTF-8", args=()):
    env = dict(os.environ, LC_ALL=lang, LANG=lang)
    p = subprocess.run([PROBE] + list(args), input=keys, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, env=env, timeout=20)
    return p.returncode, p.stdout


def codes(out):
    return [l.split()[1] for l in out.decode("latin-1").split("\r\n") if l.startswith("koodi")]


class PipeTest(unittest.TestCase):
    def test_keys_from_a_pipe_are_decoded_and_output_holds_no_control_sequences(self):
        status, out = run_piped(b"a\x1b[A\x1bx\x7f\x08\xc3\xa4q")
        self.assertEqual(status, 0)
        self.assertEqual(codes(out), ["0061", "0010", "001B", "0078", "0008", "000B", "00E4", "0071"])
        self.assertTrue(out.startswith("Jäsenrekisteri\r\n".encode()))
        self.assertNotIn(b"\x1b", out)

    def test_end_of_input_ends_the_program_with_status_3(self):
        for keys, expected in [(b"", []), (b"a", ["0061"]), (b"a\x1b", ["0061", "001B"]),
                               (b"\x1b[1;5", [])]:
            status, out = run_piped(keys)
            self.assertEqual(status, 3, keys)
            self.assertEqual(codes(out), expected, keys)

    def test_line_then_keys_share_one_input(self):
        status, out = run_piped(b"M\xc3\xa4ki\nxq", args=["rivi"])
        self.assertEqual(status, 0)
        self.assertIn(b"tulos 2: 4D E4 6B 69", out)
        self.assertEqual(codes(out), ["0078", "0071"])

    def test_the_c_locale_means_utf8_and_a_latin_locale_keeps_its_set(self):
        # The name's control bytes are shown: ESC as the arrow glyph and
        # 0x01 as the face, or '?' where the set has no such character.
        for lang, encoding, name in [("C", "utf-8", "Matti\u2190[2J\u263a"),
                                     ("POSIX", "utf-8", "Matti\u2190[2J\u263a"),
                                     ("fi_FI.ISO-8859-1", "latin-1", "Matti?[2J?")]:
            with self.subTest(lang=lang):
                keys = "ä".encode(encoding) + b"\x9b\x84q"
                status, out = run_piped(keys, lang=lang)
                self.assertEqual(status, 0)
                expected = "Jäsenrekisteri\r\nNimi: " + name + "\r\n"
                self.assertTrue(out.startswith(expected.encode(encoding)), out)
                # No C1 control byte reaches the output in a single-byte set.
                if encoding == "latin-1":
                    self.assertFalse(any(0x80 <= b < 0xA0 for b in out), out)
                # The stray C1 bytes typed are no keys.
                self.assertEqual(codes(out), ["00E4", "0071"])


if __name__ == "__main__":
    unittest.main()
