#!/usr/bin/python3
"""Speed of the fee modes on a large register, side by side with the tools a
user would pick instead.

Generates a register of --members members (generate_register) with fee
settings beside it, a KTL file and a camt.054 notification of --payments
payments each paying a member (generate_payments), and a KTL file of one
payment. Then, in rounds (the commands of a round in turn, the order
reversed every other round, so that a drift of the machine's speed falls on
all of them alike), it times whole processes:

- `--payments pay.ktl REG --dry-run`, the same with the one-payment file
  (the register opened with nothing to classify) and awk summing the KTL
  file's amount column: the KTL file's own time is the first less the
  second, given against awk's for each round (the median of the rounds) and
  from the medians;
- `--payments pay.xml REG --dry-run` against `xmllint --stream --noout`,
  its peak memory against that of the register opened and left;
- `--unpaid REG` against `--list REG`.

Each command's output is checked once outside the timed runs (every payment
classified, the unpaid list as long as it should be), so a run that did
not do the work stops the benchmark instead of giving a fast figure. Prints
the figures as Markdown.

    fee_run.py --build DIR --work DIR [--members N] [--payments N]
               [--rounds N] [--camt-rounds N]
"""

import argparse
import datetime
import os
import platform
import statistics
import subprocess
import sys
import time

SETTINGS = "vorna-maksut\t1\nsaaja\tKerho\niban\tFI2112345600000785\nbic\t\nvuosi\t2026\nerapaiva\t\nrf\t0\n"


def timed(cmd, cwd, stdin=None):
    """Runs cmd with its output thrown away: (wall seconds, peak MiB)."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        p = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
                             stdout=null, stderr=null)
        if stdin is not None:
            p.stdin.write(stdin)
            p.stdin.close()
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit("fee_run.py: %s ended with status %d" % (" ".join(cmd), p.returncode))
    return wall, usage.ru_maxrss / 1024.0


def rounds(commands, n, cwd):
    """Times each named command once a round for n rounds: {name: [(wall, peak)]}."""
    names = list(commands)
    for name in names:  # one run each to warm the page cache
        timed(commands[name], cwd)
    out = {name: [] for name in names}
    for r in range(n):
        for name in names if r % 2 == 0 else reversed(names):
            out[name].append(timed(commands[name], cwd))
    return out


def median(runs, i=0):
    return statistics.median(x[i] for x in runs)


def check(cmd, cwd, expect):
    """Runs cmd once and stops unless its output holds expect; the number of
    its lines. The output is read a block at a time and not kept: a child
    started from a large process counts that memory in its peak."""
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    lines, seen, tail = 0, False, b""
    want = expect.encode("latin-1")
    for block in iter(lambda: p.stdout.read(1 << 20), b""):
        lines += block.count(b"\n")
        joined = tail + block  # a text across two blocks is seen too
        seen = seen or want in joined
        tail = joined[-4096:]
    p.wait()
    if not seen:
        sys.exit("fee_run.py: %s did not say %r:\n%s" % (" ".join(cmd), expect, tail.decode("latin-1")))
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--members", type=int, default=1000000)
    ap.add_argument("--payments", type=int, default=1000000)
    ap.add_argument("--rounds", type=int, default=31)
    ap.add_argument("--camt-rounds", type=int, default=5)
    a = ap.parse_args()
    build, work = os.path.abspath(a.build), os.path.abspath(a.work)
    vorna = os.path.join(build, "vorna")
    os.makedirs(work, exist_ok=True)

    reg = os.path.join(work, "reg.dat")
    subprocess.run([os.path.join(build, "bench", "generate_register"), str(a.members), reg], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "reg.maksut"), "w") as f:
        f.write(SETTINGS)
    gen = os.path.join(build, "bench", "generate_payments")
    for kind, n, name in (("ktl", a.payments, "pay.ktl"), ("ktl", 1, "one.ktl"), ("camt", a.payments, "pay.xml")):
        subprocess.run([gen, kind, str(n), os.path.join(work, name), str(a.members)], check=True,
                       stdout=subprocess.DEVNULL)

    done = "Kirjattaisiin %d maksua" % a.payments
    check([vorna, "--payments", "pay.ktl", "reg.dat", "--dry-run"], work, done)
    check([vorna, "--payments", "pay.xml", "reg.dat", "--dry-run"], work, done)
    check([vorna, "--payments", "one.ktl", "reg.dat", "--dry-run"], work, "Kirjattaisiin 1 maksua")
    unpaid = check([vorna, "--unpaid", "reg.dat"], work, "Yhteens")
    listed = check([vorna, "--list", "reg.dat"], work, "")
    if unpaid < 3 or listed < a.members:
        sys.exit("fee_run.py: the unpaid list or the listing is too short")

    awk = ["awk", "{s+=substr($0,78,10)} END {print s}", "pay.ktl"]
    ktl = rounds({
        "ktl": [vorna, "--payments", "pay.ktl", "reg.dat", "--dry-run"],
        "one": [vorna, "--payments", "one.ktl", "reg.dat", "--dry-run"],
        "awk": awk,
    }, a.rounds, work)
    per_round = sorted((k[0] - o[0]) / w[0] for k, o, w in zip(ktl["ktl"], ktl["one"], ktl["awk"]))
    lists = rounds({
        "unpaid": [vorna, "--unpaid", "reg.dat"],
        "list": [vorna, "--list", "reg.dat"],
    }, a.rounds, work)
    camt = rounds({
        "camt": [vorna, "--payments", "pay.xml", "reg.dat", "--dry-run"],
        "xmllint": ["xmllint", "--stream", "--noout", "pay.xml"],
    }, a.camt_rounds, work)
    opened = [timed([vorna, "reg.dat"], work, stdin=b"0") for _ in range(3)]

    m = {name: median(runs) for group in (ktl, lists, camt) for name, runs in group.items()}
    peak = {name: median(runs, 1) for group in (ktl, lists, camt) for name, runs in group.items()}
    open_peak = median(opened, 1)
    fastest = {name: min(x[0] for x in runs) for name, runs in ktl.items()}
    q = statistics.quantiles(per_round, n=4) if len(per_round) > 1 else per_round * 3
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    load = os.getloadavg()[0]
    print("Written by `bench/fee_run.py` on %s; %s, %d CPUs; %d members, %d payments; %d rounds "
          "(camt %d); load average %.1f at the end." % (now, platform.release(), os.cpu_count(), a.members,
                                                        a.payments, a.rounds, a.camt_rounds, load))
    print()
    # A child is started with the memory of this process until it runs its
    # program, which its peak counts: a peer's peak below about 20 MiB reads
    # as this one's, and is left out.
    print("| command | median wall s | fastest s | peak MiB |")
    print("|---|---:|---:|---:|")
    rows = [("`--payments pay.ktl REG --dry-run`", "ktl"), ("`--payments one.ktl REG --dry-run` (one payment)", "one"),
            ("`awk '{s+=substr($0,78,10)}' pay.ktl`", "awk"), ("`--unpaid REG`", "unpaid"), ("`--list REG`", "list"),
            ("`--payments pay.xml REG --dry-run` (camt.054)", "camt"), ("`xmllint --stream --noout pay.xml`", "xmllint")]
    for label, name in rows:
        runs = next(group[name] for group in (ktl, lists, camt) if name in group)
        shown = "%.1f" % peak[name] if label.startswith("`--") else "-"
        print("| %s | %.3f | %.3f | %s |" % (label, m[name], min(x[0] for x in runs), shown))
    print("| the register opened and left | %.3f | %.3f | %.1f |" % (median(opened), min(x[0] for x in opened),
                                                                      open_peak))
    print()
    print("| figure | value | target | met |")
    print("|---|---:|---:|---|")
    ktl_ratio = statistics.median(per_round)
    figures = [
        ("KTL time beyond opening / awk, median of the rounds (quartiles %.2f-%.2f)" % (q[0], q[2]), ktl_ratio, 0.5),
        ("the same from the medians", (m["ktl"] - m["one"]) / m["awk"], 0.5),
        ("the same from the fastest runs", (fastest["ktl"] - fastest["one"]) / fastest["awk"], 0.5),
        ("`--unpaid` / `--list`", m["unpaid"] / m["list"], 1.0),
        ("camt / xmllint", m["camt"] / m["xmllint"], 1.5),
        ("camt peak / the register opened alone", peak["camt"] / open_peak, 1.3),
    ]
    for label, value, target in figures:
        print("| %s | %.2f | <= %.1f | %s |" % (label, value, target, "yes" if value <= target else "no"))


if __name__ == "__main__":
    main()
