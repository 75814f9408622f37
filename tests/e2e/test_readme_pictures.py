"""The screens README.md shows are the program's own: each block marked
<!-- screen: NAME --> stands, line for line, on the screen of a real run in
an 80 x 25 terminal (tmux capture-pane), with the register below."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vorna_e2e  # noqa: E402
from vorna_e2e import Workdir  # noqa: E402

MEMBERS = [
    "1|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|012-1234|020-7654|+358 40 123 4567|"
    "1996|50.00|50.00|Hallituksen jäsen|",
    "2|Kettu Liisa||Kettukuja 6|12345|KETTULA|012-1234|||1996|50.00|30.00||",
    "3|Susi Sami|010245-123U|Metsätie 1|12300|KETTULA|012-5555|||2001|50.00|0.00||",
]
# Fee settings, so that command 5 opens its menu at once; the ledger agrees
# with the paid amounts above.
LEDGER = ("vorna-maksut\t1\nsaaja\tKettulan kerho\niban\tFI2112345600000785\nbic\t\n"
          "vuosi\t2026\nerapaiva\t2026-03-31\nrf\t0\n"
          "maksu\t1\t50.00\t2026-01-10\tpankki\tA1\t1\n"
          "maksu\t2\t30.00\t2026-01-12\tkasi\t\t0\n")


def pictures():
    """{name: [lines]} of the marked blocks of README.md."""
    with open(os.path.join(vorna_e2e.SOURCE_DIR, "README.md"), encoding="utf-8") as f:
        text = f.read()
    found = re.findall(r"<!-- screen: ([^>]*?) -->\n```text\n(.*?)\n```", text, re.S)
    return {name: block.split("\n") for name, block in found}


def screen_lines(screen):
    return [line.rstrip() for line in screen.split("\n")]


def contains(lines, block):
    return any(lines[i:i + len(block)] == block for i in range(len(lines) - len(block) + 1))


class ReadmePictures(unittest.TestCase):
    def test_pictures_are_what_the_program_shows(self):
        blocks = pictures()
        self.assertEqual(sorted(blocks), ["fee menu", "main menu", "member", "unpaid"])
        with Workdir() as w:
            w.write_register("jasenet.dat", "Kettulan kerho", 10, MEMBERS)
            with open(w.file("jasenet.maksut"), "w", encoding="utf-8") as f:
                f.write(LEDGER)
            with w.tmux(["jasenet"], width=80, height=25) as t:
                t.wait_for("   :")
                screens = {"main menu": t.capture()}
                t.send_keys("2")
                t.wait_for("etsitään")
                t.send_text("1")
                t.wait_for("Jäsenen nimi      >")
                t.send_text("kettu*")
                t.send_keys("Enter")
                t.wait_for("+ = seuraava (1):")
                screens["member"] = t.capture()
                t.send_keys("Escape")
                t.wait_for("   5  = päivitä jäsenmaksuja")
                t.send_keys("5")
                t.wait_for("   6  = maksuasetukset")
                screens["fee menu"] = t.capture()
                t.send_keys("3")
                t.wait_for("Paina jotakin!")
                screens["unpaid"] = t.capture()
        for name, block in blocks.items():
            with self.subTest(screen=name):
                self.assertTrue(contains(screen_lines(screens[name]), block),
                                "README's %s is not on the screen:\n%s" % (name, screens[name]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
