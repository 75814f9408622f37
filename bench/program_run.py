#!/usr/bin/python3
"""Speed and scale of the real program, side by side with the tools a user
would pick instead.

For each register size it generates a register with the build's
generate_register tool, runs build/vorna with keys through a pipe and its
output to /dev/null for four tasks, runs the peer tools on the same member
lines, and measures the median wall time and the peak memory (the maximum
resident set size, from /usr/bin/time) over a few runs. The command-line
modes --export and --import are timed on the same register (with identity
codes made unique, so that every row imports) against sqlite3 writing the
same table as CSV and importing the CSV. Then the
listing of 10 000 members through a pseudo-terminal (script) against cat of
the same text through the same kind of terminal. Prints one table and writes
it as Markdown to the results file.

Every task is checked once, outside the timed runs, so a run that did not do
the work (a wrong key, a failed load) stops the benchmark instead of giving a
fast figure.

    program_run.py --build DIR --work DIR --results FILE [--runs N] [--sizes 1000,...]

--runs (default 7) is the number of timed runs for 1 000 000 members; the
smaller registers get at least 11.
"""

import argparse
import csv
import datetime
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

ESC = b"\x1b"
# Keys of the four tasks, as a user types them at the menu.
KEYS = {
    # open the register, leave at once (nothing changed, nothing saved)
    "open": b"0",
    # command 2, field key 1 (name), mask "*", one step forward, Esc leaves
    "search": b"2" b"1" b"*\r" b"+" + ESC + b"0",
    # command 3 lists every member, any key returns to the menu
    "print": b"3" b"x" b"0",
    # command 1: a name, "." accepts the remaining fields, K adds, an empty
    # name ends the command; leaving saves (backup and save)
    "add": b"1" b"Penkki Testaaja\r" b".\r" b"K" b"\r" b"0",
}
TASKS = ["open", "search", "print", "add"]
PEERS = ["cat", "wc", "sort", "sqlite", "awk"]
# The command-line modes and their sqlite3 peers, on the CSV of the register.
CSV_TASKS = ["export", "import"]
CSV_PEERS = ["sqlite_export", "sqlite_import"]
TASK_TEXT = {
    "open": "open and leave",
    "search": 'command 2, name "*", one "+"',
    "print": "command 3, listing",
    "add": "add one, save",
    "cat": "cat",
    "wc": "wc -l",
    "sort": "LC_ALL=C sort -s -t'|' -k2,2",
    "sqlite": "sqlite3 .import (in memory)",
    "awk": "awk display form",
    "export": "--export to a file",
    "import": "--import into a new register",
    "sqlite_export": "sqlite3 -csv SELECT to a file",
    "sqlite_import": "sqlite3 .import --csv (new file)",
}
LABELS = ["Tunnus nro", "J\u00e4senen nimi", "Hetu", "Katuosoite", "Postinumero", "Postiosoite",
          "Kotipuhelin", "Ty\u00f6puhelin", "Autopuhelin", "Liittymisvuosi", "J\u00e4senmaksu mk",
          "Maksettu maksu mk", "Lis\u00e4tietoja"]
CHECK_CHARS = "0123456789ABCDEFHJKLMNPRSTUVWXY"
SQL_TABLE = ("CREATE TABLE jasenet(tunnus, nimi, hetu, katu, postinumero, postiosoite, koti, "
             "tyo, auto, vuosi, maksu, maksettu, lisatietoja, loppu);")
ADDED = "Penkki Testaaja"
ALL = TASKS + PEERS + CSV_TASKS + CSV_PEERS
PROGRAM_ENV = dict(os.environ, LC_ALL="C", LANG="C", TERM="dumb")


def fail(msg):
    sys.exit("program_run: " + msg)


class Run:
    """One finished child: wall seconds, CPU seconds (user + system), peak
    RSS in KiB, exit status."""

    def __init__(self, wall, cpu, peak_kib, status):
        self.wall, self.cpu, self.peak_kib, self.status = wall, cpu, peak_kib, status


def measure(cmd, cwd, stdin_path=None, env=None, stdout=subprocess.DEVNULL):
    """Runs cmd once with stdin from a file (or /dev/null). The peak memory
    comes from /usr/bin/time, a small program of its own: a child forked
    straight from this interpreter would count the interpreter's pages."""
    peak_file = os.path.join(cwd, ".peak")
    with open(stdin_path or os.devnull, "rb") as inp:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", peak_file] + cmd, cwd=cwd,
                              stdin=inp, stdout=stdout, stderr=subprocess.DEVNULL, env=env)
        wall = time.perf_counter() - start
    with open(peak_file) as f:
        peak, user, system = f.read().split("\n")[-2].split()  # after any status line
    os.remove(peak_file)
    return Run(wall, float(user) + float(system), int(peak), proc.returncode)


class Size:
    """The files of one register size in the work folder."""

    def __init__(self, work, n):
        self.n = n
        self.dir = os.path.join(work, str(n))
        os.makedirs(self.dir, exist_ok=True)
        self.master = os.path.join(self.dir, "master.dat")
        self.register = os.path.join(self.dir, "jasenet.dat")
        self.backup = os.path.join(self.dir, "jasenet.bak")
        self.lines = os.path.join(self.dir, "jasenet.txt")
        # The CSV tasks: a register whose identity codes are all different,
        # its CSV (written by the program) and a database of it for sqlite3.
        self.unique = os.path.join(self.dir, "ainutkertaiset.dat")
        self.csv = os.path.join(self.dir, "jasenet.csv")
        self.database = os.path.join(self.dir, "jasenet.db")

    def generate(self, build):
        subprocess.run([os.path.join(build, "bench", "generate_register"), str(self.n),
                        self.master], check=True)
        with open(self.master, "rb") as f:
            data = f.read()
        cut = data.index(b"\n", data.index(b"\n") + 1) + 1  # after the two header lines
        with open(self.lines, "wb") as f:
            f.write(data[cut:])
        self.file_bytes = len(data)
        self.restore()

    def generate_csv(self, build):
        """The register with unique identity codes, its CSV written by
        --export and the sqlite3 database made of that CSV (all before any
        timing)."""
        with open(self.master, "rb") as f, open(self.unique, "wb") as out:
            out.write(f.readline())
            out.write(f.readline())
            for k, line in enumerate(f):
                parts = line.split(b"|")
                if parts[2]:
                    parts[2] = unique_identity_code(k).encode()
                out.write(b"|".join(parts))
        subprocess.run([os.path.join(build, "vorna"), "--export", self.unique, self.csv],
                       check=True, env=PROGRAM_ENV)
        self.csv_bytes = os.path.getsize(self.csv)
        if os.path.exists(self.database):
            os.remove(self.database)
        subprocess.run(["sqlite3", self.database, ".import --csv '%s' jasenet" % self.csv],
                       check=True)
        self.restore_csv()

    def restore(self):
        """A fresh copy of the register, no backup: every run starts alike."""
        for p in (self.register, self.backup):
            if os.path.exists(p):
                os.remove(p)
        shutil.copyfile(self.master, self.register)

    def restore_csv(self):
        """No imported register, database or output of an earlier run."""
        for name in ("uusi.dat", "uusi.bak", "uusi.db", "ulos.csv", "ulos-sqlite.csv"):
            if os.path.exists(os.path.join(self.dir, name)):
                os.remove(os.path.join(self.dir, name))


def unique_identity_code(k):
    """A valid identity code of its own for member number k (from 0): 898
    individual numbers a day, days on from 1 January 1930."""
    day = datetime.date(1930, 1, 1) + datetime.timedelta(days=k // 898)
    individual = 2 + k % 898
    number = (day.day * 10000 + day.month * 100 + day.year % 100) * 1000 + individual
    return "%02d%02d%02d%s%03d%s" % (day.day, day.month, day.year % 100,
                                     "A" if day.year >= 2000 else "-", individual,
                                     CHECK_CHARS[number % 31])


def keys_file(work, task):
    path = os.path.join(work, "keys-" + task)
    if not os.path.exists(path):
        with open(path, "wb") as f:
            f.write(KEYS[task])
    return path


def command(task, build, size):
    """The command line of a task or peer, and its stdin file (or None)."""
    vorna = os.path.join(build, "vorna")
    if task in KEYS:
        return [vorna, "jasenet"], keys_file(os.path.dirname(size.dir), task)
    lines = size.lines
    if task == "export":
        return [vorna, "--export", size.unique, "ulos.csv"], None
    if task == "import":
        return [vorna, "--import", size.csv, "uusi", "--name=Tuotu kerho"], None
    return {
        "cat": ["cat", lines],
        "wc": ["wc", "-l", lines],
        "sort": ["env", "LC_ALL=C", "sort", "-s", "-t|", "-k2,2", lines],
        "sqlite": ["sqlite3", ":memory:", "-cmd", SQL_TABLE, "-cmd", ".separator |",
                   ".import '%s' jasenet" % lines],
        "awk": ["awk", "-f", os.path.join(HERE, "program_display.awk"), lines],
        "sqlite_export": ["sqlite3", "-csv", "-header", "-cmd", ".output ulos-sqlite.csv",
                          size.database, "SELECT * FROM jasenet;"],
        "sqlite_import": ["sqlite3", "uusi.db", ".import --csv '%s' jasenet" % size.csv],
    }[task], None


def run_task(task, build, size):
    cmd, stdin_path = command(task, build, size)
    if task == "add":
        size.restore()
    if task in CSV_TASKS + CSV_PEERS:
        size.restore_csv()
    return measure(cmd, size.dir, stdin_path,
                   PROGRAM_ENV if task in KEYS or task in CSV_TASKS else None)


def check_tasks(build, size):
    """Runs each task once with its output captured and checks that it did
    the work it is timed for."""
    n = size.n
    for task in TASKS:
        size.restore()
        cmd, stdin_path = command(task, build, size)
        out_path = os.path.join(size.dir, "out-" + task)
        with open(out_path, "wb") as out:
            r = measure(cmd, size.dir, stdin_path, PROGRAM_ENV, stdout=out)
        with open(out_path, "rb") as f:
            text = f.read().decode("utf-8").replace("\r", "")
        os.remove(out_path)
        if r.status != 0:
            fail("%s at %d: exit status %d" % (task, n, r.status))
        if ("Vornassa Vornan Testikerho ry on %d j\u00e4sent\u00e4." % n) not in text:
            fail("%s at %d: the menu does not show %d members" % (task, n, n))
        if task == "search":
            if "+ = seuraava (%d), - = edellinen (1)" % (n - 2) not in text:
                fail("search at %d: no step through all members" % n)
        if task == "print":
            shown = text.count("\n#")
            if shown < n or "\n  Liittynyt " not in text:
                fail("print at %d: %d members listed" % (n, shown))
        if task == "add":
            with open(size.register, "rb") as f:
                saved = f.read().decode("latin-1").split("\n")
            if len(saved) != n + 4 or ADDED not in saved[-2]:
                fail("add at %d: register not saved with the new member" % n)
            with open(size.backup, "rb") as f, open(size.master, "rb") as g:
                if f.read() != g.read():
                    fail("add at %d: the backup is not the old register" % n)
    size.restore()
    sql = subprocess.run(["sqlite3", ":memory:", "-cmd", SQL_TABLE, "-cmd", ".separator |",
                          "-cmd", ".import '%s' jasenet" % size.lines,
                          "SELECT count(*) FROM jasenet;"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    if sql.stdout.strip() != str(n).encode() or sql.stderr:
        fail("sqlite3 import at %d: %r %r" % (n, sql.stdout, sql.stderr[:200]))
    awk = subprocess.run(command("awk", build, size)[0], stdout=subprocess.PIPE, check=True)
    if awk.stdout.count(b"\n#") != n:
        fail("awk display form at %d" % n)
    check_csv_tasks(build, size)


def check_csv_tasks(build, size):
    """Runs the CSV tasks and their peers once and checks their work: every
    member in the CSV and in the new register, every row in sqlite3's CSV
    and table."""
    n = size.n
    with open(size.csv, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    if rows[0] != LABELS or len(rows) != n + 1:
        fail("the CSV of %d members has %d rows" % (n, len(rows)))
    for task in CSV_TASKS + CSV_PEERS:
        r = run_task(task, build, size)
        if r.status != 0:
            fail("%s at %d: exit status %d" % (task, n, r.status))
        if task == "export":
            with open(os.path.join(size.dir, "ulos.csv"), "rb") as f, open(size.csv, "rb") as g:
                if f.read() != g.read():
                    fail("export at %d: not the CSV of the register" % n)
        if task == "import":
            with open(os.path.join(size.dir, "uusi.dat"), "rb") as f:
                saved = f.read().split(b"\n")
            with open(size.unique, "rb") as f:
                original = f.read().split(b"\n")
            if len(saved) != n + 3 or [l.split(b"|", 1)[1:] for l in saved[2:]] != \
                    [l.split(b"|", 1)[1:] for l in original[2:]]:
                fail("import at %d: the new register does not hold the %d members" % (n, n))
        if task == "sqlite_export":
            with open(os.path.join(size.dir, "ulos-sqlite.csv"), encoding="utf-8",
                      newline="") as f:
                if sum(1 for _ in csv.reader(f)) != n + 1:
                    fail("sqlite3 export at %d" % n)
        if task == "sqlite_import":
            count = subprocess.run(["sqlite3", os.path.join(size.dir, "uusi.db"),
                                    "SELECT count(*) FROM jasenet;"],
                                   stdout=subprocess.PIPE, check=True).stdout.strip()
            if count != str(n).encode():
                fail("sqlite3 import at %d: %r rows" % (n, count))
    size.restore_csv()


def script_run(shell_cmd, keys, cwd, env):
    """Runs shell_cmd under `script -qc ... /dev/null`, a pseudo-terminal
    that nobody answers, typing keys into it. Standard input stays open
    until script ends, as with a user at a keyboard (at an end of input
    script waits before passing it on). Returns the wall time and output."""
    start = time.perf_counter()
    proc = subprocess.Popen(["script", "-qc", shell_cmd, "/dev/null"], cwd=cwd, env=env,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    proc.stdin.write(keys)
    proc.stdin.flush()
    out = proc.stdout.read()
    _, status, _ = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.stdin.close()
    if os.waitstatus_to_exitcode(status) != 0:
        fail("script %r: status %d" % (shell_cmd, os.waitstatus_to_exitcode(status)))
    return wall, out


def pty_listing(build, work, runs):
    """Command 3 for 10 000 members through a pseudo-terminal, against cat
    of the same text through the same kind of terminal."""
    size = Size(work, 10000)
    if not os.path.exists(size.master):
        size.generate(build)
    env = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm")
    vorna = "%s jasenet" % os.path.join(build, "vorna")
    _, text = script_run(vorna, KEYS["print"], size.dir, env)
    if text.count(b"\n#") < 10000:
        fail("pty listing: %d members shown" % text.count(b"\n#"))
    shown = os.path.join(size.dir, "pty-text")
    with open(shown, "wb") as f:
        f.write(text)
    prog, cat = [], []
    for _ in range(runs):
        prog.append(script_run(vorna, KEYS["print"], size.dir, env)[0])
        cat.append(script_run("cat pty-text", KEYS["print"], size.dir, env)[0])
    return statistics.median(prog), statistics.median(cat), len(text)


def runs_for(n, runs):
    """Registers below 1 000 000 members are quick, and their figures are
    the ones a moment of other work on the machine disturbs most: they get
    at least eleven runs."""
    return runs if n >= 1000000 else max(runs, 11)


def fmt_r(x):
    return "-" if x != x else "%.2f" % x  # NaN: no figure


def fmt_s(x):
    return "%.3f" % x if x < 10 else "%.2f" % x


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--results", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--sizes", default="1000,10000,100000,1000000")
    a = ap.parse_args()
    build, work = os.path.abspath(a.build), os.path.abspath(a.work)
    sizes = [int(s) for s in a.sizes.split(",")]
    began = time.time()
    load_start = os.getloadavg()[0]

    med, cpu, peak, files, csv_files = {}, {}, {}, {}, {}
    for n in sizes:
        size = Size(work, n)
        size.generate(build)
        size.generate_csv(build)
        files[n] = size.file_bytes
        csv_files[n] = size.csv_bytes
        check_tasks(build, size)
        walls = {t: [] for t in ALL}
        cpus = {t: [] for t in ALL}
        peaks = {t: 0 for t in ALL}
        for _ in range(runs_for(n, a.runs)):
            for t in ALL:
                r = run_task(t, build, size)
                if r.status != 0:
                    fail("%s at %d: exit status %d" % (t, n, r.status))
                walls[t].append(r.wall)
                cpus[t].append(r.cpu)
                peaks[t] = max(peaks[t], r.peak_kib)
        for t in walls:
            med[t, n] = statistics.median(walls[t])
            cpu[t, n] = statistics.median(cpus[t])
            peak[t, n] = peaks[t]
        print("%8d members: %s" % (n, "  ".join("%s %s" % (t, fmt_s(med[t, n]))
                                                  for t in ALL)), flush=True)
        if n != 10000:  # the terminal listing reuses the 10 000-member register
            shutil.rmtree(size.dir)
    pty_prog, pty_cat, pty_bytes = pty_listing(build, work, max(a.runs, 11))
    elapsed = time.time() - began

    out = []
    w = out.append
    commit = subprocess.run(["git", "-C", SOURCE, "rev-parse", "--short", "HEAD"],
                            stdout=subprocess.PIPE, text=True).stdout.strip()
    # Local changes to tracked files other than this results file.
    dirty = [l for l in subprocess.run(["git", "-C", SOURCE, "status", "--porcelain",
                                        "--untracked-files=no"],
                                       stdout=subprocess.PIPE, text=True).stdout.splitlines()
             if not l.endswith(os.path.basename(a.results))]
    cpu_model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu_model = line.split(":", 1)[1].strip()
                break
    w("# Program benchmark results")
    w("")
    w("Written by `bench/run.sh` on %s UTC; commit %s%s; %s, %d CPUs, Linux %s; "
      "median of %d runs per figure (at least 11 below 1 000 000 members); whole run %.0f s; "
      "load average %.1f at the start, "
      "%.1f at the end (other work on the machine adds noise to every figure)." %
      (datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), commit,
       " (with local changes)" if dirty else "", cpu_model, os.cpu_count(), platform.release(),
       a.runs, elapsed, load_start, os.getloadavg()[0]))
    w("")
    w("Time is wall time in seconds, memory the peak resident set in MiB. The program "
      "reads its keys from a pipe and writes to /dev/null; the peers read the member lines "
      "(the register without its two header lines) and write to /dev/null.")
    w("")
    big = sizes[-1]
    w("| Task | " + " | ".join("%d: s | MiB" % n for n in sizes) +
      " | %d: CPU s | growth 100k->1M |" % big)
    w("|---|" + "---:|---:|" * len(sizes) + "---:|---:|")
    for t in ALL:
        cells = " | ".join("%s | %.1f" % (fmt_s(med[t, n]), peak[t, n] / 1024) for n in sizes)
        grow = ("%.1fx" % (med[t, 1000000] / med[t, 100000])
                if 100000 in sizes and 1000000 in sizes else "-")
        w("| %s | %s | %s | %s |" % (TASK_TEXT[t], cells, fmt_s(cpu[t, big]), grow))
    w("| register file (MiB) | " + " | ".join("%.1f | " % (files[n] / 2**20) for n in sizes) +
      " | |")
    w("| CSV file (MiB) | " + " | ".join("%.1f | " % (csv_files[n] / 2**20) for n in sizes) +
      " | |")
    w("")

    def div(a, b):
        return a / b if b > 0 else float("nan")  # CPU times come in 10 ms steps

    def ratios(n, m):
        """The target ratios at size n from the times m (wall or CPU)."""
        o = m["open", n]
        return {
            "open / sqlite3 .import": (div(o, m["sqlite", n]), 0.25),
            "(search - open) / sort": (div(m["search", n] - o, m["sort", n]), 0.5),
            "(listing - open) / awk": (div(m["print", n] - o, m["awk", n]), 0.5),
            "add and save / open": (div(m["add", n], o), 2.0),
            "peak memory / file size": (max(peak[t, n] for t in TASKS) * 1024 / files[n], 6.0),
            "export / sqlite3 -csv SELECT": (div(m["export", n], m["sqlite_export", n]), 0.5),
            "import / sqlite3 .import --csv": (div(m["import", n], m["sqlite_import", n]), 0.5),
            "CSV modes' peak memory / CSV size":
                (max(peak[t, n] for t in CSV_TASKS) * 1024 / csv_files[n], 6.0),
        }

    w("Ratios against the peers in the same run, from the median wall times; the target "
      "holds for 1 000 000 members. The column CPU gives the same ratio at the largest size "
      "from the median CPU times (user + system), which other work on the machine "
      "disturbs less; the verdict is the wall-time one. GNU sort sorts with several threads, "
      "so its CPU time is above its wall time.")
    w("")
    names = list(ratios(sizes[0], med).keys())
    w("| Ratio | " + " | ".join(str(n) for n in sizes) + " | CPU | target | met |")
    w("|---|" + "---:|" * len(sizes) + "---:|---:|---|")
    verdicts = []
    for name in names:
        vals = [ratios(n, med)[name][0] for n in sizes]
        target = ratios(big, med)[name][1]
        ok = vals[-1] <= target
        verdicts.append((name, ok))
        on_cpu = ratios(big, cpu)[name][0] if "memory" not in name else float("nan")
        w("| %s | %s | %s | <= %.2f | %s |" %
          (name, " | ".join(fmt_r(v) for v in vals), fmt_r(on_cpu), target,
           "yes" if ok else "**no**"))
    if 100000 in sizes and 1000000 in sizes:
        worst = max(TASKS, key=lambda t: med[t, 1000000] / med[t, 100000])
        g = med[worst, 1000000] / med[worst, 100000]
        g_cpu = max(div(cpu[t, 1000000], cpu[t, 100000]) for t in TASKS)
        verdicts.append(("growth", g <= 12))
        w("| largest task growth 100k->1M (%s) | %s | %s | <= 12 | %s |" %
          (worst, " | ".join("-" for _ in sizes[:-1]) + " | %.1f" % g, fmt_r(g_cpu),
           "yes" if g <= 12 else "**no**"))
    w("")
    ratio = pty_prog / pty_cat
    verdicts.append(("pty", ratio <= 3))
    w("Listing through a pseudo-terminal (`script -qc ... /dev/null`, which answers no "
      "cursor-position report), 10 000 members, %.1f MiB of screen text: the program "
      "(load, listing, leave) %s s, `cat` of the same text %s s, ratio %.2f "
      "(target <= 3: %s)." % (pty_bytes / 2**20, fmt_s(pty_prog), fmt_s(pty_cat), ratio,
                             "met" if ratio <= 3 else "**missed**"))
    w("")
    missed = [n for n, ok in verdicts if not ok]
    w("All targets met." if not missed else "Targets missed: %s." % ", ".join(missed))
    text = "\n".join(out) + "\n"
    print(text)
    with open(a.results, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
