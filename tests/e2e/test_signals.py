"""Every way out keeps the data and the terminal: SIGINT and SIGQUIT end a
run as SIGTERM does (the member typed is saved, the terminal gets its modes
back, the status is 128 + n); a save that passes the file size limit
takes the save-error path and leaves no temporary file; and SIGTERM ends a
run whose output nobody reads."""

import fcntl
import os
import resource
import shlex
import signal
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux import Tmux  # noqa: E402
from vorna_e2e import Workdir, keys_bytes, program_pid, screen_text  # noqa: E402

KETTU = "1|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa|"
# Adds one member (the name, "." for the other fields, K to confirm) and
# cancels the next one, back at the menu.
ADD = "1Uusi Jäsen\r.\rKq\r"
# After the program, the pane shows its status and the terminal's modes.
AFTER = ('; echo "status=$?"; stty -a | tr " ;" "\\n\\n" '
         '| grep -E "^-?(icanon|echo|isig|icrnl)$" | tr "\\n" " "; echo modes')


def members(w, name="jasenet.dat"):
    return w.read(name).split("\n")[2:-1]


def member_line(number):
    return "%d|Kettu Ari %d||Kettukuja %d|12345|KETTULA|12-1234|||1996|50.00|30.00|%s|" % (
        number, number, number, "x" * 60)


class EndSignals(unittest.TestCase):
    def test_sigint_and_sigquit_save_restore_the_terminal_and_give_128_plus_n(self):
        for sig in (signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name), Workdir() as w:
                w.write_register("jasenet.dat", "Kerho", 10, [KETTU])
                command = " ".join(shlex.quote(a) for a in w.command(["jasenet"])) + AFTER
                with Tmux(command, width=80, height=30, cwd=w.path) as t:
                    t.wait_for("Valitse:")
                    t.send_text(ADD)
                    t.wait_for("on 2 jäsentä.")
                    os.kill(program_pid(t), sig)
                    screen = t.wait_for("modes")
                    self.assertIn("status=%d" % (128 + sig), screen)
                    modes = [l for l in screen.split("\n") if l.endswith("modes")][0]
                    self.assertEqual(set(modes.split()[:-1]), {"icanon", "echo", "isig", "icrnl"})
                self.assertEqual(members(w)[0], KETTU)
                self.assertEqual(members(w)[1].split("|")[:2], ["2", "Uusi Jäsen"])

    def test_a_save_past_the_file_size_limit_fails_as_a_save_and_leaves_no_temporary(self):
        with Workdir() as w:
            before = [member_line(i) for i in range(1, 11)]
            w.write_register("jasenet.dat", "Kerho", 10, before)
            size = os.path.getsize(w.file("jasenet.dat"))
            limit = size // 2

            def limit_file_size():
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

            # The menu's 0 saves; the failure is a message to acknowledge,
            # and the offer of another name is answered no. The emergency
            # copy, into a home folder of the test's own, meets the same
            # limit.
            keys = keys_bytes(ADD + "0xe")
            home = w.file("koti")
            os.mkdir(home)
            env = dict(os.environ, LC_ALL="C", LANG="C", TERM="dumb", HOME=home)
            p = subprocess.run(w.command(["jasenet"]), input=keys, cwd=w.path, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               preexec_fn=limit_file_size, timeout=30)
            text = screen_text(p.stdout)
            self.assertEqual(p.returncode, 2, text[-1500:])
            self.assertRegex(text, r"\nAlkiota ei voi kirjoittaa! \([^)\n]*\)\nPaina jotakin!\n")
            self.assertNotIn("Tiedot talletettu", text)
            # The register as it was, and nothing half-written beside it.
            self.assertEqual(members(w), before)
            # The member typed is still in the journal, which the next run
            # offers back.
            left = set(os.listdir(w.path)) - {"jasenet.dat", "jasenet.bak", "vorna.hlp",
                                              "vorna.lyh", "koti", "jasenet.dat.journal"}
            self.assertEqual(os.listdir(home), [])
            self.assertEqual([n for n in left if "lock" not in n.lower()], [])
            self.assertIn("|Uusi J\xe4sen|", w.read("jasenet.dat.journal"))

    def test_sigterm_ends_a_run_whose_output_nobody_reads(self):
        with Workdir() as w:
            # The listing of 2000 members fills the pipe many times over.
            w.write_register("jasenet.dat", "Iso kerho", 2000,
                             [member_line(i) for i in range(1, 2001)])
            env = dict(os.environ, LC_ALL="C", LANG="C", TERM="dumb")
            p = subprocess.Popen(w.command(["jasenet"]), cwd=w.path, env=env,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL)
            try:
                p.stdin.write(keys_bytes(ADD + "3"))
                p.stdin.flush()
                # Nobody reads: wait until the pipe is full and stays so.
                waiting = bytearray(4)
                last, since = -1, time.monotonic()
                deadline = time.monotonic() + 20
                while True:
                    fcntl.ioctl(p.stdout.fileno(), termios.FIONREAD, waiting)
                    now = int.from_bytes(waiting, sys.byteorder)
                    if now != last:
                        last, since = now, time.monotonic()
                    elif now > 0 and time.monotonic() - since > 0.5:
                        break
                    self.assertLess(time.monotonic(), deadline, "the output never filled")
                    self.assertIsNone(p.poll())
                    time.sleep(0.05)
                p.send_signal(signal.SIGTERM)
                status = p.wait(timeout=10)
            finally:
                if p.poll() is None:
                    p.kill()
                    p.wait()
                p.stdin.close()
                p.stdout.close()
            self.assertEqual(status, 128 + signal.SIGTERM)
            self.assertEqual(len(members(w)), 2001)
            self.assertEqual(members(w)[2000].split("|")[:2], ["2001", "Uusi Jäsen"])


if __name__ == "__main__":
    unittest.main()
