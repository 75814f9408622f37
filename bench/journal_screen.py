#!/usr/bin/python3
"""The time from confirming a new member (the K key) to the next screen
("Jäseniä on nyt N."), through a pipe, for two builds of the program: one
that writes the journal and one from before it. Prints the median and the
90th percentile of each.

    journal_screen.py --with BUILD/vorna --without OLD/vorna [--members 200] [--dir DIR]

DIR (default /tmp) is where the registers are made: its file system is the
one whose fdatasync is measured.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def confirm_times(program, folder, count):
    with open(os.path.join(folder, "j.dat"), "wb") as f:
        f.write(b"Kerho\n1000\n1|Aho Ari||||||||||||\n")
    env = dict(os.environ, LC_ALL="C", LANG="C", TERM="dumb")
    p = subprocess.Popen([program, "j"], cwd=folder, env=env, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, bufsize=0)
    out = bytearray()

    def wait(text):
        while text not in out:
            chunk = os.read(p.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("program ended: %r" % bytes(out[-500:]))
            out.extend(chunk)

    p.stdin.write(b"1")
    times = []
    for i in range(count):
        del out[:]
        p.stdin.write(("Jasen%d Nimi\r.\r" % i).encode())
        wait(b"(K/e):")
        del out[:]
        start = time.perf_counter()
        p.stdin.write(b"K")
        wait(("nyt %d." % (i + 2)).encode())
        times.append((time.perf_counter() - start) * 1e6)
    p.stdin.write(b"q\r0")
    p.stdin.close()
    p.wait(timeout=30)
    return times


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--with", dest="with_journal", required=True)
    ap.add_argument("--without", required=True)
    ap.add_argument("--members", type=int, default=200)
    ap.add_argument("--dir", default="/tmp")
    a = ap.parse_args()
    for name, program in (("with the journal", a.with_journal), ("without", a.without)):
        folder = tempfile.mkdtemp(prefix="vorna-confirm-", dir=a.dir)
        try:
            t = sorted(confirm_times(os.path.abspath(program), folder, a.members))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        print("%-17s median %7.0f us  p90 %7.0f us  (%d members)" %
              (name, statistics.median(t), t[len(t) * 9 // 10], len(t)))


if __name__ == "__main__":
    main()
