"""Input the program cannot trust: closed standard descriptors, CSV files
that never end, are cut short while they are read or take more memory
than the program may have, and a window too narrow to type in."""

import os
import resource
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import PROGRAM, Workdir  # noqa: E402

HEADER = "Jäsenen nimi,Postinumero,Lisätietoja\n"
OUT_OF_MEMORY = "Ei saada tilaa uudelle alkiolle muistista! Rekisteriin ei lisätty mitään."
with open(PROGRAM, "rb") as _f:
    # AddressSanitizer reserves terabytes of address space for itself.
    SANITIZED = b"__asan_init" in _f.read()


def rows(n):
    return "".join("Jäsen%07d Ville,%05d,Rivi %d tuonnista\n" % (i, i % 100000, i)
                   for i in range(n))


def write_csv(w, name, text):
    with open(w.file(name), "wb") as f:
        f.write(text.encode("utf-8"))


def run(w, args, shell_redirection="", preexec_fn=None, timeout=60):
    """Status, standard output and standard error of the program run through
    sh with the redirection, which may close standard descriptors."""
    command = 'exec "$0" "$@" ' + shell_redirection
    p = subprocess.run(["sh", "-c", command, PROGRAM] + args, cwd=w.path, capture_output=True,
                       timeout=timeout, preexec_fn=preexec_fn, env=dict(os.environ, LC_ALL="C"))
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


class ClosedStandardDescriptors(unittest.TestCase):
    def test_what_the_program_writes_never_reaches_the_register(self):
        for redirection in [">&-", "2>&-", "<&- >&- 2>&-"]:
            with self.subTest(redirection=redirection), Workdir() as w:
                w.write_register("j.dat", "Kerho", 10, ["1|Aho Anna" + "|" * 12])
                write_csv(w, "a.csv", HEADER + "Aho Anna,12345,\n")
                status, _, _ = run(w, ["--import", "a.csv", "j"], redirection)
                self.assertEqual(status, 0)
                self.assertEqual(w.read("j.dat"),
                                 "Kerho\n10\n1|Aho Anna" + "|" * 12 + "\n"
                                 "2|Aho Anna|||12345|||||||||\n")
                # The next run loads both members as they were written.
                status, out, _ = run(w, ["--list", "j"])
                self.assertEqual((status, out.count("Aho Anna")), (0, 2), out)


class ImportInput(unittest.TestCase):
    def test_what_is_no_regular_file_is_refused_unread(self):
        with Workdir() as w:
            os.mkfifo(w.file("putki.csv"))
            for source in ["/dev/zero", "putki.csv"]:
                with self.subTest(source=source):
                    status, out, err = run(w, ["--import", source, "j", "--name=K"], timeout=20)
                    self.assertEqual((status, out), (1, ""), err)
                    self.assertEqual(err, "vorna: Tiedosto %s ei aukea! (ei tavallinen tiedosto)\n"
                                     % source)
                    self.assertFalse(w.exists("j.dat"))

    def test_a_row_longer_than_any_member_is_an_error_of_its_own_row(self):
        with Workdir() as w:
            write_csv(w, "a.csv", HEADER + "Aho Anna,12345,\nBerg Bo,12345," + "x" * 70000
                      + "\nCarlsson Cai,12345,\n")
            status, _, err = run(w, ["--import", "a.csv", "j", "--name=K"])
            self.assertEqual(status, 1)
            self.assertEqual(err, "a.csv:3: virhe: Rivi on yli 65536 tavun pituinen!\n"
                             "vorna: 1 virhe rivillä 3; rekisteriin ei lisätty mitään.\n")
            self.assertFalse(w.exists("j.dat"))

    @unittest.skipIf(SANITIZED, "the sanitizer's own address space exceeds any small limit")
    def test_running_out_of_memory_is_a_message_and_status_1(self):
        def small_memory():
            limit = 200 << 20
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        with Workdir() as w:
            before = "Kerho\n10\n1|Aho Anna" + "|" * 12 + "\n"
            w.write(("j.dat"), before)
            write_csv(w, "a.csv", HEADER + rows(200000))
            status, out, err = run(w, ["--import", "a.csv", "j"], preexec_fn=small_memory)
            self.assertEqual((status, out), (1, ""), err)
            self.assertTrue(err.endswith("vorna: " + OUT_OF_MEMORY + "\n"), err[-300:])
            self.assertEqual(w.read("j.dat"), before)
            self.assertFalse(w.exists("j.bak"))

    def test_a_file_cut_short_during_the_import_is_no_crash(self):
        # The cut comes while the program has the file open or mapped.
        with Workdir() as w:
            text = HEADER + rows(400000)
            write_csv(w, "a.csv", text)
            csv = os.path.realpath(w.file("a.csv"))
            p = subprocess.Popen([PROGRAM, "--import", "a.csv", "j", "--name=K"], cwd=w.path,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 env=dict(os.environ, LC_ALL="C"))
            deadline = time.monotonic() + 20
            while p.poll() is None and time.monotonic() < deadline:
                if self.holds(p.pid, csv):
                    os.truncate(csv, 1000)
                    break
            _, err = p.communicate(timeout=60)
            self.assertIn(p.returncode, (0, 1), err[-300:])
            if p.returncode == 0:
                # Whatever was read went in whole.
                self.assertTrue(w.read("j.dat").startswith("K\n"))

    @staticmethod
    def holds(pid, path):
        """True when the process has path open or mapped."""
        try:
            with open("/proc/%d/maps" % pid) as f:
                if path in f.read():
                    return True
            for fd in os.listdir("/proc/%d/fd" % pid):
                if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == path:
                    return True
        except OSError:
            pass
        return False


if __name__ == "__main__":
    unittest.main()
