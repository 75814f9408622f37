"""The program in terminals that misbehave: one that never answers a
cursor-position report, a window resized while a line is being edited, a
terminal narrower than 80 columns, and the keys Ctrl-C, Ctrl-Z and Ctrl-\\.
In every case the run must go on, end with status 0, and the register file
must hold exactly what was typed."""

import fcntl
import os
import pty
import re
import signal
import struct
import sys
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir, add_shown_member_and_leave  # noqa: E402

KETTU = "1|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa|"
CPR_QUERY = b"\x1b[6n"
POLL, PPOLL = 7, 271  # x86-64 system call numbers, as /proc/PID/syscall gives them
_CONTROL = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z~]|[()][0-9A-Za-z]|[=>78cM])")


class SilentTerminal:
    """The program on a pseudo-terminal whose other side is this object:
    it reads everything the program writes, with arrival times, and never
    answers anything (no cursor-position report ever comes back)."""

    def __init__(self, command, cwd, columns=80, rows=25):
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")
        pid, fd = pty.fork()
        if pid == 0:  # the child: its controlling terminal is the pty
            try:
                os.chdir(cwd)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
                os.execve(command[0], command, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.status = None
        self._out = bytearray()
        self._times = []  # (arrival time, output length after it)
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:  # EIO once the program has closed the terminal
                return
            if not chunk:
                return
            with self._lock:
                self._out += chunk
                self._times.append((time.monotonic(), len(self._out)))

    def output(self):
        with self._lock:
            return bytes(self._out)

    def text(self):
        return _CONTROL.sub("", self.output().decode("utf-8", "replace")).replace("\r", "")

    def send(self, data):
        os.write(self.fd, data)

    def resize(self, columns, rows):
        """A new window size; the program gets SIGWINCH."""
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def wait_for(self, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while text not in self.text():
            if time.monotonic() > deadline:
                raise AssertionError("no %r on the terminal: %r" % (text, self.text()[-1500:]))
            time.sleep(0.01)

    def waits_for_key(self):
        """True when the program sits in its wait for the next key (a poll
        of the terminal without a time limit; the wait for a cursor report
        has one) and everything it wrote has been read here."""
        try:
            with open("/proc/%d/syscall" % self.pid) as f:
                call = f.read().split()
        except OSError:
            return False
        waiting = len(call) > 3 and (
            (call[0] == str(POLL) and int(call[3], 16) & 0xFFFFFFFF == 0xFFFFFFFF)
            or (call[0] == str(PPOLL) and int(call[3], 16) == 0))
        pending = struct.unpack("i", fcntl.ioctl(self.fd, termios.FIONREAD, b"\0\0\0\0"))[0]
        return waiting and pending == 0

    def wait_for_key_prompt(self, timeout=10.0):
        """Waits until the program waits for a key, with its output read."""
        deadline = time.monotonic() + timeout
        while not (self.waits_for_key() and (time.sleep(0.005) or self.waits_for_key())):
            if time.monotonic() > deadline:
                raise AssertionError("the program never waited for a key: %r" % self.text()[-1500:])
            time.sleep(0.002)

    def answer_time(self, data, timeout=5.0):
        """Sends one key and returns how long the program took to write its
        whole answer: until the last byte it wrote before it waited for the
        next key again. None when nothing came at all."""
        with self._lock:
            before = len(self._out)
        sent = time.monotonic()
        self.send(data)
        while True:
            time.sleep(0.002)
            with self._lock:
                last = next((t for t, n in reversed(self._times) if n > before), None)
            if last is not None and self.waits_for_key():
                time.sleep(0.005)  # a chunk read but not yet counted
                if self.waits_for_key():
                    with self._lock:
                        last = next(t for t, n in reversed(self._times) if n > before)
                    return last - sent
            if time.monotonic() - sent > timeout:
                return last - sent if last is not None else None

    def wait_exit(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                self._reader.join(2)
                os.close(self.fd)
                return self.status
            time.sleep(0.02)
        raise AssertionError("the program still runs: %r" % self.text()[-1500:])

    def kill(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                self.wait_exit()
            except (ProcessLookupError, ChildProcessError):
                pass


def records(w):
    """The record lines of jasenet.dat."""
    return w.read("jasenet.dat").split("\n")[2:-1]


class SilentTerminalTest(unittest.TestCase):
    def test_every_key_is_answered_within_200_ms_without_cursor_reports(self):
        with Workdir() as w:
            w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
            t = SilentTerminal(w.command(["jasenet"]), w.path)
            self.addCleanup(t.kill)
            t.wait_for("Valitse:")
            t.wait_for_key_prompt()
            # The menu, the first prompt, editing keys, the fields with
            # their defaults, the question and the menu again. Resizing the
            # window at the menu makes the cursor position unknown, so the
            # next key has the program ask the terminal, which never answers.
            keys = [(52, 20), b"1"] + [c.encode() for c in "Mäkinen"]
            keys += [(60, 20)] + [c.encode() for c in " Ake"]
            keys += [b"\x1b[D", b"\x1b[D", b"\x7f", "Å".encode(), b"\x1b[F", b"\x1b[H", b"\x1b[C"]
            keys += [(80, 25), b"\r"] + [c.encode() for c in "150370-458X"] + [b"\r"]
            keys += [b"\r", b".", b"\r", b"K", b"q", b"\r", b"5", b"E", b"3", b"E"]
            keys += [b"\x7f", b"\x7f", b"\x7f", b"q", b"\r"]
            times = []
            for key in keys:
                if isinstance(key, tuple):
                    t.resize(*key)
                    continue
                took = t.answer_time(key)
                self.assertIsNotNone(took, "no answer to %r: %r" % (key, t.text()[-800:]))
                times.append((took, key))
            slowest = max(times)
            queries = t.output().count(CPR_QUERY)
            print("silent terminal: %d keys, slowest answer %.0f ms (%r), %d cursor queries "
                  "left unanswered" % (len(times), slowest[0] * 1000, slowest[1], queries))
            self.assertGreater(queries, 0, "the program never asked where the cursor is")
            self.assertLess(slowest[0], 0.2, times)
            t.send(b"0")
            self.assertEqual(t.wait_exit(), 0, t.text()[-1500:])
            self.assertEqual(records(w)[1].split("|")[:3], ["2", "Mäkinen Åke", "150370-458X"])


class TmuxTerminalTest(unittest.TestCase):
    def accept_rest(self, t):
        """Ends the name line and accepts the rest of the member with "."."""
        t.send_keys("Enter")
        t.wait_for("Hetu")
        t.send_text(".")
        t.send_keys("Enter")
        t.wait_for("(K/e):")

    def confirm_and_leave(self, t, w, expected_name):
        """Adds the member shown, cancels the next one and leaves; the
        register must hold Kettu and the new member."""
        self.assertEqual(add_shown_member_and_leave(t, 2), 0, t.capture())
        lines = records(w)
        self.assertEqual(lines[0], KETTU)
        self.assertEqual(lines[1].split("|")[:2], ["2", expected_name])

    def finish_and_check(self, t, w, expected_name):
        self.accept_rest(t)
        self.confirm_and_leave(t, w, expected_name)

    def test_resizing_while_a_line_is_edited_loses_no_key(self):
        name = "Mäkinen Väinö Åke Öljynen Ääpeli"
        with Workdir() as w:
            w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
            with w.tmux(["jasenet"], width=80, height=25) as t:
                t.wait_for("Valitse:")
                t.send_text("1")
                t.wait_for("Jäsenen nimi")
                # The name typed in pieces, the window changing between them
                # (wider, narrower than the line, shorter than the screen).
                words = name.split(" ")
                for word, size in zip(words, [(60, 20), (120, 40), (30, 8), (45, 15), (80, 25)]):
                    t.send_text(word + (" " if word != words[-1] else ""))
                    t.resize(*size)
                    time.sleep(0.1)
                # The last word was typed at 45 columns, where the line is
                # cut at the window's edge; the next key (End changes
                # nothing) redraws it at the width of now.
                t.send_keys("End")
                t.wait_for(lambda s: "Ääpeli" in s.replace("\n", ""))
                # Editing keys still work after the resizes.
                t.send_keys("Home", "Delete")
                t.send_text("M")
                self.finish_and_check(t, w, name)

    def test_narrow_terminal_runs_a_whole_session(self):
        with Workdir() as w:
            w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
            with w.tmux(["jasenet"], width=40, height=20) as t:
                t.wait_for("Valitse:")
                # Browse Kettu by name and edit the street, then list.
                t.send_text("4")
                t.wait_for("Valitse kent")
                t.send_text("1")
                t.wait_for("Jäsenen nimi")
                t.send_text("kettu*")
                t.send_keys("Enter")
                t.wait_for("korjailu")
                t.send_text("K")
                t.wait_for("Jäsenen nimi      >Kettu Ari")
                t.send_keys("Enter")
                t.wait_for("Hetu")
                t.send_keys("Enter")
                t.wait_for("Katuosoite")
                t.send_keys("End")
                t.send_text(" B")
                t.send_keys("Enter")
                t.wait_for("Postinumero")
                t.send_text(".")
                t.send_keys("Enter")
                t.wait_stable(0.3)
                t.send_keys("Escape")
                t.wait_for("Valitse:")
                t.send_text("3")
                t.wait_for("Paina jotakin!")
                t.send_text("x")
                t.wait_for("Valitse:")
                t.send_text("1")
                t.wait_for("Jäsenen nimi")
                # The line ends before the window's edge: of the name, what
                # fits in the 19 columns after the prompt but the cursor's.
                t.send_text("Äijälä Kaarlo Kustaa Fredrik Wilhelm")
                expected = KETTU.replace("Kettukuja 6", "Kettukuja 6 B")
                t.send_keys("Enter")
                t.wait_for("Hetu")
                t.send_text(".")
                t.send_keys("Enter")
                t.wait_for("(K/e):")
                t.send_text("K")
                t.wait_for("on nyt 2.")
                t.send_text("q")
                t.send_keys("Enter")
                t.wait_for("on 2 j")
                t.send_text("0")
                self.assertEqual(t.wait_exit(), 0, t.capture())
                lines = records(w)
                self.assertEqual(lines[0], expected)
                self.assertEqual(lines[1].split("|")[:2], ["2", "Äijälä Kaarlo Kust"])

    def test_interrupt_suspend_and_quit_keys_neither_end_nor_lose(self):
        signal_keys = ["C-c", "C-z", "C-\\"]
        with Workdir() as w:
            w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
            with w.tmux(["jasenet"], width=80, height=25) as t:
                t.wait_for("Valitse:")
                # At the menu.
                for key in signal_keys:
                    t.send_keys(key)
                t.wait_stable(0.3)
                self.assertIsNone(t.exit_status(), t.capture())
                t.send_text("1")
                t.wait_for("Jäsenen nimi")
                # In the middle of a line being typed.
                t.send_text("Mäki")
                for key in signal_keys:
                    t.send_keys(key)
                t.send_text("nen Ari")
                t.wait_for("Mäkinen Ari")
                self.assertIsNone(t.exit_status(), t.capture())
                # At the yes/no question.
                self.accept_rest(t)
                for key in signal_keys:
                    t.send_keys(key)
                t.wait_stable(0.3)
                self.assertIsNone(t.exit_status(), t.capture())
                self.confirm_and_leave(t, w, "Mäkinen Ari")

    def test_signal_keys_at_the_pause_read_in_line_mode(self):
        # Without a help file the program pauses before the line editing
        # starts, reading that one line in the terminal's own line mode.
        with Workdir(help=False) as w:
            w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
            with w.tmux(["jasenet"], width=80, height=25) as t:
                t.wait_for("Jatka RETURN >")
                t.send_text("ab")
                for key in ["C-c", "C-z", "C-\\"]:
                    t.send_keys(key)
                t.wait_stable(0.3)
                self.assertIsNone(t.exit_status(), t.capture())
                t.send_keys("Enter")
                t.wait_for("Vornassa Kerho on 1 jäsentä.")
                t.send_text("0")
                self.assertEqual(t.wait_exit(), 0, t.capture())
                self.assertEqual(records(w), [KETTU])


if __name__ == "__main__":
    unittest.main()
