"""Saving a register of 100 000 members while the process is killed with
SIGKILL at random moments, 50 times. After every kill the register file
must load and be either the old or the new register in full, never a mix,
and when it is the new one the backup must hold the old one.

Each round starts from the same files: the register (old) and an older
backup (previous); four rounds run at once, in folders of their own. The program adds one member, the menu's 0 starts the
save, and the kill follows after a random delay within the time an
uninterrupted save took on this machine. So the backup must always be the
previous or the old version, and the old one whenever the register is new.

Seeded; the seed is printed and VORNA_KILL_SEED replays the delays.
"""

import os
import random
import shutil
import signal
import sys
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Running, Workdir  # noqa: E402

MEMBERS = 100000
KILLS = 50
PARALLEL = 4  # rounds running at once, each in a folder of its own
# Adds one member (name, then "." accepts the other fields, K confirms),
# and q cancels the next one; the menu then shows the new count.
ADD = "1Uusi Jäsen\r.\rKq\r"
ADDED = "on %d jäsentä." % (MEMBERS + 1)


def record(rng, number):
    """A member line as the program writes it."""
    return "%d|%s %s||Katu %d|%05d|KAUPUNKI|12-%04d|||%d|50.00|25.00|%s|" % (
        number, rng.choice(["Äijälä", "Kettu", "Mäkinen", "Öhman"]),
        rng.choice(["Ari", "Åsa", "Väinö"]), rng.randint(1, 99), rng.randint(0, 99999),
        rng.randint(0, 9999), rng.randint(1950, 2020), "x" * rng.randint(0, 40))


def register_text(records, capacity=MEMBERS):
    return "Iso seura\n%d\n" % capacity + "".join(r + "\n" for r in records)


def parse(data):
    """The register file's bytes as (full name, capacity, record lines);
    fails on anything that is not two header lines and member lines."""
    text = data.decode("latin-1")
    lines = text.split("\n")
    assert lines[-1] == "", "no line end at the end of the file"
    name, capacity, members = lines[0], int(lines[1]), lines[2:-1]
    for line in members:
        assert line.count("|") == 13, line
    return name, capacity, members


class Round:
    """One working folder for save rounds: the help file, the kept versions
    and the register with its backup."""

    def __init__(self, w, name, old_path, previous_path):
        self.w = w
        self.path = w.file(name)
        os.mkdir(self.path)
        shutil.copyfile(w.file("vorna.hlp"), os.path.join(self.path, "vorna.hlp"))
        self.old_path, self.previous_path = old_path, previous_path
        self.reg = os.path.join(self.path, "jasenet.dat")
        self.bak = os.path.join(self.path, "jasenet.bak")

    def reset(self):
        # Unlinked first: the backup may be a hard link of the register, and
        # copying over it would change both.
        for path in (self.reg, self.bak):
            if os.path.exists(path):
                os.unlink(path)
        # A kill before the save removed the journal leaves it (or, after
        # the rename, the next run keeps it aside); every round starts
        # without one.
        for f in os.listdir(self.path):
            if f.startswith("jasenet.dat.journal"):
                os.unlink(os.path.join(self.path, f))
        shutil.copyfile(self.old_path, self.reg)
        shutil.copyfile(self.previous_path, self.bak)

    def start_save(self):
        """Starts the program, adds the member and presses 0; returns the
        running program and the moment 0 was sent."""
        p = Running(self.w.command(["jasenet"]), self.path)
        p.send(ADD)
        p.wait_for(ADDED, timeout=120)
        p.send("0")
        return p, time.monotonic()

    def killed_save(self, delay):
        """A save killed after delay seconds: the register's and the
        backup's bytes, and whether a temporary file was left behind (which
        is then removed)."""
        self.reset()
        p, started = self.start_save()
        time.sleep(max(0.0, started + delay - time.monotonic()))
        p.signal(signal.SIGKILL)
        p.finish(timeout=30)
        with open(self.reg, "rb") as f:
            on_disk = f.read()
        with open(self.bak, "rb") as f:
            backup = f.read()
        stale = [f for f in os.listdir(self.path) if ".tmp" in f]
        for f in stale:
            os.unlink(os.path.join(self.path, f))
        return on_disk, backup, bool(stale)


class CrashSafeSave(unittest.TestCase):
    def test_kill_during_save_leaves_old_or_new_register_and_backup(self):
        seed = int(os.environ.get("VORNA_KILL_SEED", random.SystemRandom().randrange(10**9)))
        print("crash-safe save: seed %d (replay with VORNA_KILL_SEED=%d)" % (seed, seed))
        rng = random.Random(seed)
        records = [record(rng, i + 1) for i in range(MEMBERS)]
        old = register_text(records).encode("latin-1")
        previous = register_text(records[:-1]).encode("latin-1")

        with Workdir() as w:
            old_path, previous_path = w.file("old.keep"), w.file("previous.keep")
            for path, data in ((old_path, old), (previous_path, previous)):
                with open(path, "wb") as f:
                    f.write(data)
            rounds = [Round(w, "r%d" % i, old_path, previous_path) for i in range(PARALLEL)]

            # An uninterrupted save: the new register and how long it takes.
            first = rounds[0]
            first.reset()
            p, started = first.start_save()
            result = p.finish(timeout=120)
            save_time = time.monotonic() - started
            self.assertEqual(result.status, 0, result)
            with open(first.reg, "rb") as f:
                new = f.read()
            self.assertNotEqual(new, old)
            name, _, members = parse(new)
            self.assertEqual(name, "Iso seura")
            self.assertEqual(len(members), MEMBERS + 1)
            self.assertTrue(members[-1].startswith("%d|Uusi Jäsen|" % (MEMBERS + 1)),
                            members[-1])
            with open(first.bak, "rb") as f:
                self.assertEqual(f.read(), old)
            print("crash-safe save: an uninterrupted save took %.3f s" % save_time)

            # The kills: each folder takes every PARALLEL-th delay in turn.
            delays = [rng.uniform(0, save_time) for _ in range(KILLS)]
            with ThreadPoolExecutor(PARALLEL) as pool:
                runs = list(pool.map(
                    lambda k: [rounds[k].killed_save(d) for d in delays[k::PARALLEL]],
                    range(PARALLEL)))
            done = [None] * KILLS
            for k, results in enumerate(runs):
                done[k::PARALLEL] = results
            outcomes = {"old": 0, "new": 0}
            left_temporary = 0
            for n, (on_disk, backup, stale) in enumerate(done):
                where = "kill %d after %.3f s (seed %d)" % (n + 1, delays[n], seed)
                parse(on_disk)
                self.assertIn(on_disk, (old, new), where + ": the register is a mix")
                if on_disk == new:
                    outcomes["new"] += 1
                    self.assertEqual(backup, old, where + ": the backup is not the old register")
                else:
                    outcomes["old"] += 1
                    self.assertIn(backup, (previous, old), where + ": the backup is damaged")
                left_temporary += stale
            print("crash-safe save: %d kills survived: %d old, %d new register; "
                  "%d during the writing of the temporary file"
                  % (KILLS, outcomes["old"], outcomes["new"], left_temporary))
            # The delays span a whole save, so some kills must have met the
            # writing; otherwise this run proved nothing.
            self.assertGreater(left_temporary + outcomes["new"], 0)

            # The program loads what a kill left.
            with open(rounds[0].reg, "rb") as f:
                count = len(parse(f.read())[2])
            # A kill before the register's rename leaves the journal of the
            # member added; the question about it is answered e.
            r = Running(w.command(["jasenet"]), rounds[0].path)
            r.send("e0" if os.path.exists(rounds[0].reg + ".journal") else "0")
            result = r.finish(timeout=120)
            self.assertEqual(result.status, 0, result)
            self.assertIn("on %d jäsentä." % count, result.text)


if __name__ == "__main__":
    unittest.main()
