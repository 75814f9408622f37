"""A long random session through pipes: 20 000 random keys and typed lines
against a register of 200 members, then the listing of command 3 and the
exit with 0. The program must not crash or hang, must end with status 0
(in the sanitizer build a leak or any error report fails the run too), and
the register file it writes must hold exactly the members the last listing
showed.

The keys are seeded; the seed is printed and VORNA_RANDOM_SEED replays a
run. VORNA_RANDOM_KEYS changes the number of keys.

The keys never contain the menu key 0, so only the final sequence leaves
the program. That sequence first brings the program back to the menu from
wherever the random keys left it: E answers no to every yes/no question
and a key wait, Esc answers q at every prompt (which cancels an entry, ends
a browse, a help page and the topic prompt) and ends a browse screen.
"""

import os
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir, keys_bytes  # noqa: E402

ENTER = b"\r"
ESC = b"\x1b"
# Terminal sequences of the special keys (xterm forms).
SPECIAL = [b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D", b"\x1b[H", b"\x1b[F", b"\x1b[3~",
           b"\x1b[2~", b"\x1b[5~", b"\x1b[6~", b"\x1bOP", b"\x1b[1;5D", b"\x1b[1;5C",
           b"\x7f", b"\x08", b"\x1b\x7f"]
CONTROL = [bytes([c]) for c in range(1, 32) if c not in (0x1b, ord("\r"), ord("\n"))]

SURNAMES = ["Kettu", "Mäkinen", "Äijälä", "Öhman", "Åberg", "Virtanen", "Kettunen", "Pörhö",
            "Hämäläinen", "Lindström", "Müller", "Aho"]
FIRST = ["Ari", "Liisa", "Väinö", "Öljy", "Åsa", "Jyrki", "Ülle", "Matti", "Kaisa", "Eero"]
STREETS = ["Kettukuja", "Mäkitie", "Åbo gatan", "Pääkatu", "Öljytie", "Sillankorva"]
CITIES = ["KETTULA", "HÄMEENLINNA", "ÅBO", "PÖYTYÄ", "ESPOO", "OULU"]
TEXT_CHARS = "abcdefghijklmnopqrstuvwxyzåäöüABCDEFGHIJKLMNOPQRSTUVWXYZÅÄÖÜ123456789 -.,/*?|#'"
# Identity codes: valid ones, one with a wrong check character, a date-only
# form and rubbish.
CODES = ["131052-308T", "010101-123N", "311299-999X", "131052-308A", "131052", "1310", "xyz"]

# Abbreviation definitions typed inside a line, and keys that use them.
DEFINITIONS = ["\\{Kettu Ari\\}ka\\/", "\\{Mäkitie 3\\}mt\\/", "\\{HÄMEENLINNA\\}hl\\/",
               "\\{\\}ka\\/", "\\?", "\\{Öljy\\}ö\\/", "\\{x" * 3]
ABBREVIATIONS = ["ka ", "mt ", "hl ", "ö "]
SPECIAL_ANSWERS = ["q", "^", ",", ".", "?", "Q", ""]


def identity_code(rng):
    """A valid identity code of the 1900s."""
    date = "%02d%02d%02d" % (rng.randint(1, 28), rng.randint(1, 12), rng.randint(0, 99))
    serial = "%03d" % rng.randint(2, 899)
    return date + "-" + serial + "0123456789ABCDEFHJKLMNPRSTUVWXY"[int(date + serial) % 31]


def member_line(rng, number):
    """A record line in the form the program itself writes."""
    name = "%s %s" % (rng.choice(SURNAMES), rng.choice(FIRST))
    fields = [str(number), name, rng.choice([identity_code(rng), ""]),
              "%s %d" % (rng.choice(STREETS), rng.randint(1, 99)),
              "%05d" % rng.randint(0, 99999), rng.choice(CITIES),
              "%02d-%04d" % (rng.randint(1, 99), rng.randint(0, 9999)), "", "",
              str(rng.randint(1950, 2024)), "%d.00" % rng.randint(0, 200),
              "%d.50" % rng.randint(0, 200), rng.choice(["", "Velkaa", "Hallitus"])]
    return "|".join(fields) + "|"


class KeyStream:
    """Random keys for a blind session: actions shaped like the program's
    dialogues, so that most keys land somewhere meaningful, mixed with
    noise. The program's real state is not tracked; wherever a key lands,
    the program must cope."""

    def __init__(self, rng):
        self.rng = rng
        self.keys = []
        self.count = 0  # keys typed: one per special key, one per character

    def add(self, data, keys=1):
        self.keys.append(data)
        self.count += keys

    def text(self, s):
        s = s.replace("0", "")  # 0 is kept for the final sequence
        if s:
            self.add(keys_bytes(s), len(s))

    def esc(self):
        # Esc on its own: the decoder takes Esc followed by anything but '['
        # or 'O' as the Esc key, so a safe key follows it.
        self.add(ESC)
        self.add(self.rng.choice([b"E", b"e", b"q", b"x", b"\x7f"]))

    def value(self):
        r = self.rng
        kind = r.randrange(10)
        if kind == 0:
            return r.choice(SPECIAL_ANSWERS)
        if kind == 1:
            return r.choice(DEFINITIONS)
        if kind == 2:
            return r.choice(ABBREVIATIONS) + r.choice(["", "x", "lisää"])
        if kind == 3:
            return r.choice(CODES)
        if kind == 4:
            return "%s %s" % (r.choice(SURNAMES), r.choice(FIRST))
        if kind == 5:
            return "".join(r.choice(TEXT_CHARS) for _ in range(r.randint(0, 120)))
        if kind == 6:
            return str(r.randint(1, 99999)).replace("0", "7") + r.choice(["", ".5", ",25", "e"])
        return "".join(r.choice(TEXT_CHARS) for _ in range(r.randint(1, 12)))

    def line(self):
        """One typed answer: edits, a value, Enter (or Esc or Up instead)."""
        r = self.rng
        for _ in range(r.choice([0, 0, 1, 3])):
            self.add(r.choice(SPECIAL))
        self.text(self.value())
        if r.random() < 0.2:
            self.add(r.choice(SPECIAL))
            self.text(self.value()[:5])
        end = r.random()
        if end < 0.06:
            self.esc()
        elif end < 0.1:
            self.add(SPECIAL[0])  # Up answers ^
        else:
            self.add(ENTER)

    def add_members(self):
        self.add(b"1")
        for _ in range(self.rng.randint(1, 3)):
            for _ in range(self.rng.randint(1, 13)):
                self.line()
            self.add(self.rng.choice([b"K", b"E", b"k", ENTER]))

    def browse(self):
        r = self.rng
        self.add(r.choice([b"2", b"4"]))
        for _ in range(r.randint(1, 12)):
            choice = r.randrange(8)
            if choice < 3:
                self.add(keys_bytes(r.choice("123456789ABCabc")))
                self.text(r.choice(["*", "k*", "kettu*", "*ä*", "?" * 5, "1*", "a", ""]))
                self.add(ENTER)
            elif choice < 5:
                self.add(r.choice([b"+", b"-", b"+", b"?"]))
            elif choice == 5:
                self.add(b"P")
                self.add(r.choice([b"K", b"E", b"e", ENTER]))
            elif choice == 6:
                self.add(b"K")
                for _ in range(r.randint(1, 13)):
                    self.line()
            else:
                self.add(r.choice(SPECIAL + CONTROL))
        if r.random() < 0.7:
            self.esc()

    def help(self):
        self.add(b"?")
        for _ in range(self.rng.randint(0, 4)):
            self.add(ENTER)  # pages of the contents
        for _ in range(self.rng.randint(0, 3)):
            self.text(self.rng.choice(["lis", "*", "t_", "kentät", "x", "q"]))
            self.add(ENTER)
        self.esc()

    def noise(self):
        r = self.rng
        for _ in range(r.randint(1, 6)):
            pick = r.random()
            if pick < 0.3:
                self.add(r.choice(SPECIAL))
            elif pick < 0.5:
                self.add(r.choice(CONTROL))
            elif pick < 0.6:
                self.esc()
            else:
                self.text(r.choice("?12345KEPke+-qQ,.^ äöåÄÖÅ\r"))

    def generate(self, total):
        actions = [(self.add_members, 5), (self.browse, 5), (self.help, 1), (self.noise, 3),
                   (lambda: self.add(b"3E"), 1), (lambda: self.add(b"5E"), 1)]
        funcs = [a for a, _ in actions]
        weights = [w for _, w in actions]
        while self.count < total:
            self.rng.choices(funcs, weights)[0]()
        return b"".join(self.keys)


# From any dialogue back to the menu, then the listing, a key and 0.
FINAL = b"E\x1b" * 12 + b"3" + b"E" + b"0"


def display_form(line):
    """The six display lines of a member, from its record line, as the
    console shows them: clipped after 79 columns."""
    f = line.split("|")
    return [l[:79] for l in ["#" + f[0],
            "  " + f[1] + "  " + f[2],
            "  " + f[3] + "  " + f[4] + " " + f[5],
            "  k: " + f[6] + " t: " + f[7] + " a: " + f[8],
            "  Liittynyt " + f[9] + ".  Jäsenmaksu " + f[10] + " mk.  Maksettu " + f[11] + " mk.",
            "  " + f[12]]]


def last_listing(text):
    """The lines between the two rules of the last listing of command 3."""
    start = text.rindex("3. Tulosteet\n")
    rule = "-" * 78 + "\n"
    body = text.index(rule, start) + len(rule)
    return text[body:text.index(rule, body)].split("\n")[:-1]


def read_register(text):
    """Full name, capacity and record lines of a register file's text."""
    lines = text.split("\n")
    assert lines[-1] == "", "the file does not end with a line end"
    assert int(lines[1]) >= 0
    return lines[0], int(lines[1]), lines[2:-1]


class RandomSession(unittest.TestCase):
    def test_random_keys_then_the_register_holds_what_was_listed(self):
        seed = int(os.environ.get("VORNA_RANDOM_SEED", random.SystemRandom().randrange(10**9)))
        total = int(os.environ.get("VORNA_RANDOM_KEYS", "20000"))
        print("random session: seed %d (replay with VORNA_RANDOM_SEED=%d), %d keys"
              % (seed, seed, total))
        rng = random.Random(seed)
        stream = KeyStream(rng)
        keys = stream.generate(total)
        self.assertNotIn(b"0", keys)
        records = [member_line(rng, i + 1) for i in range(200)]

        with Workdir() as w:
            w.write_register("jasenet.dat", "Satunnainen seura", 50, records)
            started = time.monotonic()
            r = w.run(["jasenet"], keys + FINAL, timeout=300)
            took = time.monotonic() - started
            print("random session: %d keys in %.1f s, exit status %d" % (stream.count, took,
                                                                          r.status))
            msg = "seed %d: %s" % (seed, r.text[-3000:])
            self.assertEqual(r.status, 0, msg)
            self.assertNotIn("Sanitizer", r.text, msg)
            self.assertIn("KIITOS KÄYTÖSTÄ JA TERVETULOA UUDELLEEN", r.text, msg)

            listed = last_listing(r.text)
            full_name, capacity, saved = read_register(w.read("jasenet.dat"))
            self.assertEqual(full_name, "Satunnainen seura")
            self.assertGreaterEqual(capacity, len(saved))
            expected = []
            for line in saved:
                self.assertEqual(line.count("|"), 13, line)
                expected += display_form(line) + [""]
            self.assertEqual(listed, expected, "seed %d" % seed)
            print("random session: %d members listed and saved" % len(saved))

            # The program itself loads the file it wrote and lists the same.
            again = w.run(["jasenet"], b"3E0", timeout=60)
            self.assertEqual(again.status, 0, again)
            self.assertEqual(last_listing(again.text), listed)


if __name__ == "__main__":
    unittest.main()
