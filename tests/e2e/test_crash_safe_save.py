"""Saving a register of 100 000 members while the process is killed with
SIGKILL at random moments, 50 times. After every kill the register file
must load and be either the old or the new register in full, never a mix,
and when it is the new one the backup must hold the old one.

Each round starts from the same files: the register (old) and an older
backup (previous). The program adds one member, the menu's 0 starts the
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir  # noqa: E402

MEMBERS = 100000
KILLS = 50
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


class CrashSafeSave(unittest.TestCase):
    def test_kill_during_save_leaves_old_or_new_register_and_backup(self):
        seed = int(os.environ.get("VORNA_KILL_SEED", random.SystemRandom().randrange(10**9)))
        print("crash-safe save: seed %d (replay with VORNA_KILL_SEED=%d)" % (seed, seed))
        rng = random.Random(seed)
        records = [record(rng, i + 1) for i in range(MEMBERS)]
        old = register_text(records).encode("latin-1")
        previous = register_text(records[:-1]).encode("latin-1")

        with Workdir() as w:
            reg, bak = w.file("jasenet.dat"), w.file("jasenet.bak")
            old_path, previous_path = w.file("old.keep"), w.file("previous.keep")
            for path, data in ((old_path, old), (previous_path, previous)):
                with open(path, "wb") as f:
                    f.write(data)

            def reset():
                # Unlinked first: the backup may be a hard link of the
                # register, and copying over it would change both.
                for path in (reg, bak):
                    if os.path.exists(path):
                        os.unlink(path)
                shutil.copyfile(old_path, reg)
                shutil.copyfile(previous_path, bak)

            def start_save():
                p = w.start(["jasenet"])
                p.send(ADD)
                p.wait_for(ADDED, timeout=120)
                p.send("0")
                return p, time.monotonic()

            # An uninterrupted save: the new register and how long it takes.
            reset()
            p, started = start_save()
            result = p.finish(timeout=120)
            save_time = time.monotonic() - started
            self.assertEqual(result.status, 0, result)
            with open(reg, "rb") as f:
                new = f.read()
            self.assertNotEqual(new, old)
            name, _, members = parse(new)
            self.assertEqual(name, "Iso seura")
            self.assertEqual(len(members), MEMBERS + 1)
            self.assertTrue(members[-1].startswith("%d|Uusi Jäsen|" % (MEMBERS + 1)),
                            members[-1])
            with open(bak, "rb") as f:
                self.assertEqual(f.read(), old)
            print("crash-safe save: an uninterrupted save took %.3f s" % save_time)

            outcomes = {"old": 0, "new": 0}
            left_temporary = 0
            for n in range(KILLS):
                reset()
                p, started = start_save()
                delay = rng.uniform(0, save_time)
                time.sleep(max(0.0, started + delay - time.monotonic()))
                p.signal(signal.SIGKILL)
                p.proc.wait(timeout=30)
                p.finish(timeout=30)
                with open(reg, "rb") as f:
                    on_disk = f.read()
                with open(bak, "rb") as f:
                    backup = f.read()
                where = "kill %d after %.3f s (seed %d)" % (n + 1, delay, seed)
                parse(on_disk)
                self.assertIn(on_disk, (old, new), where + ": the register is a mix")
                if on_disk == new:
                    outcomes["new"] += 1
                    self.assertEqual(backup, old, where + ": the backup is not the old register")
                else:
                    outcomes["old"] += 1
                    self.assertIn(backup, (previous, old), where + ": the backup is damaged")
                # A kill in the middle of writing leaves the temporary file.
                stale = [f for f in os.listdir(w.path) if ".tmp" in f]
                if stale:
                    left_temporary += 1
                    for f in stale:
                        os.unlink(w.file(f))
            print("crash-safe save: %d kills survived: %d old, %d new register; "
                  "%d during the writing of the temporary file"
                  % (KILLS, outcomes["old"], outcomes["new"], left_temporary))
            # The delays span a whole save, so some kills must have met the
            # writing; otherwise this run proved nothing.
            self.assertGreater(left_temporary + outcomes["new"], 0)

            # The program loads what the last kill left.
            r = w.run(["jasenet"], "0", timeout=120)
            self.assertEqual(r.status, 0, r)
            self.assertIn("on %d jäsentä." % len(parse(on_disk)[2]), r.text)


if __name__ == "__main__":
    unittest.main()
