"""SIGKILL at random moments of a scripted session, each followed by a run
that takes the journal back: every change the screen showed as done before
the kill is in the register afterwards, the changes come back in the order
they were made with none after the kill, and the register always opens."""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import HELP_FILE, PROGRAM, screen_text  # noqa: E402

KETTU = [
    "1|Kettunen Liisa||Kettukuja 6|33100|TAMPERE||||||||",
    "2|Aho Into||Ahotie 1|00100|HELSINKI||||||||",
]
# Each change of the session: its keys, the text the screen shows once it
# is done, and the names of the added members after it.
CHANGES = [
    ("1Aa Aa\r.\rK", "Jäseniä on nyt 3.", {"Aa Aa"}),
    ("Bb Bb\r.\rK", "Jäseniä on nyt 4.", {"Aa Aa", "Bb Bb"}),
    ("Cc Cc\r.\rK", "Jäseniä on nyt 5.", {"Aa Aa", "Bb Bb", "Cc Cc"}),
    ("Dd Dd\r.\rKq\r", "Jäseniä on nyt 6.", {"Aa Aa", "Bb Bb", "Cc Cc", "Dd Dd"}),
    ("41Bb*\rKMm Mm\r.\r", "\n  Mm Mm", {"Aa Aa", "Mm Mm", "Cc Cc", "Dd Dd"}),
    ("PK", "Hakuhedolla ei löytynyt yhtään jäsentä!", {"Aa Aa", "Cc Cc", "Dd Dd"}),
]
KEYS = "".join(keys for keys, _, _ in CHANGES) + "\r0"
ENV = dict(os.environ, LC_ALL="C", LANG="C", TERM="dumb")
KILLS = 200


def fresh_register(folder):
    os.mkdir(folder)
    with open(os.path.join(folder, "j.dat"), "wb") as f:
        f.write(("Kerho\n10\n" + "".join(l + "\n" for l in KETTU)).encode("latin-1"))
    os.symlink("../vorna.hlp", os.path.join(folder, "vorna.hlp"))


def session_seconds(base):
    """How long the whole scripted session takes here and now (the median
    of three runs that are not killed), so that the kills' delays cover it
    however fast or busy the machine is."""
    times = []
    for n in range(3):
        folder = os.path.join(base, "whole%d" % n)
        fresh_register(folder)
        start = time.monotonic()
        subprocess.run([PROGRAM, "j"], cwd=folder, env=ENV, input=KEYS.encode("utf-8"),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        times.append(time.monotonic() - start)
        shutil.rmtree(folder)
    return sorted(times)[1]


def names(folder):
    with open(os.path.join(folder, "j.dat"), "rb") as f:
        lines = f.read().decode("latin-1").split("\n")[2:-1]
    return {l.split("|")[1] for l in lines} - {l.split("|")[1] for l in KETTU}


class RandomKills(unittest.TestCase):
    def test_confirmed_changes_survive_sigkill_at_any_moment(self):
        rng = random.Random(int(os.environ.get("VORNA_KILL_SEED", "22")))
        base = tempfile.mkdtemp(prefix="vorna-kills-")
        self.addCleanup(shutil.rmtree, base, True)
        shutil.copyfile(HELP_FILE, os.path.join(base, "vorna.hlp"))
        longest = 1.2 * session_seconds(base)
        seen_counts = set()
        for n in range(KILLS):
            folder = os.path.join(base, str(n))
            fresh_register(folder)
            p = subprocess.Popen([PROGRAM, "j"], cwd=folder, env=ENV, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            p.stdin.write(KEYS.encode("utf-8"))
            p.stdin.flush()
            time.sleep(rng.uniform(0, longest))
            p.send_signal(signal.SIGKILL)
            out, _ = p.communicate()
            shown = screen_text(out)
            # The changes the screen showed as done before the kill.
            seen = 0
            while seen < len(CHANGES) and CHANGES[seen][1] in shown:
                seen += 1
            seen_counts.add(seen)

            r = subprocess.run([PROGRAM, "j"], cwd=folder, env=ENV, input=b"K0",
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)
            after = screen_text(r.stdout)
            context = "kill %d, %d changes seen:\n%s\n---\n%s" % (n, seen, shown[-800:], after)
            self.assertEqual(r.returncode, 0, context)
            self.assertIn("Vornassa Kerho on", after, context)
            got = names(folder)
            states = [set()] + [state for _, _, state in CHANGES]
            self.assertIn(got, states[seen:], context)
            self.assertFalse(os.path.exists(os.path.join(folder, "j.dat.journal")), context)
            shutil.rmtree(folder)
        # The delays reached both ends of the session and places between.
        self.assertIn(0, seen_counts)
        self.assertIn(len(CHANGES), seen_counts)
        self.assertGreater(len(seen_counts), 2, seen_counts)


if __name__ == "__main__":
    unittest.main()
