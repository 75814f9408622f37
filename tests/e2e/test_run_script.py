"""run.sh started from another folder (and through a link to it): it builds
in the source tree's build/ and runs the program in the caller's folder, so
a new register lands there and never in the source tree.

The script runs from a copy of the source tree holding only run.sh and the
program under test as build/vorna, with a stand-in for cmake on PATH that
records its arguments, so nothing is built here."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vorna_e2e  # noqa: E402
from vorna_e2e import Workdir  # noqa: E402

FAKE_CMAKE = """#!/bin/sh
echo "$@" >>"$CMAKE_CALLS"
"""
# Creates uusi.dat: yes, the club's name, the size; then the end (0).
CREATE = "KUusi kerho\r5\r0"


class RunScript(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vorna-runsh-")
        self.src = os.path.join(self.root, "src")
        os.makedirs(os.path.join(self.src, "build"))
        shutil.copy2(os.path.join(vorna_e2e.SOURCE_DIR, "run.sh"), self.src)
        shutil.copy2(vorna_e2e.PROGRAM, os.path.join(self.src, "build", "vorna"))
        shutil.copyfile(vorna_e2e.HELP_FILE, os.path.join(self.src, "build", "vorna.hlp"))
        tools = os.path.join(self.root, "tools")
        os.mkdir(tools)
        with open(os.path.join(tools, "cmake"), "w") as f:
            f.write(FAKE_CMAKE)
        os.chmod(os.path.join(tools, "cmake"), 0o755)
        self.calls = os.path.join(self.root, "cmake-calls")
        self.env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"],
                        CMAKE_CALLS=self.calls, LC_ALL="C", LANG="C", TERM="dumb")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_program_runs_in_the_callers_folder(self):
        link = os.path.join(self.root, "vorna-run")
        os.symlink(os.path.join(self.src, "run.sh"), link)
        for script in (os.path.join(self.src, "run.sh"), link):
            with self.subTest(script=script), Workdir(help=False) as w:
                open(self.calls, "w").close()
                p = subprocess.run([script, "uusi"], cwd=w.path, env=self.env,
                                   input=CREATE.encode(), stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, timeout=30)
                self.assertEqual(p.returncode, 0, p.stdout[-2000:])
                self.assertEqual(w.read("uusi.dat"), "Uusi kerho\n5\n")
                self.assertEqual(sorted(os.listdir(self.src)), ["build", "run.sh"])
                self.assertEqual(sorted(os.listdir(os.path.join(self.src, "build"))),
                                 ["vorna", "vorna.hlp"])
                with open(self.calls) as f:
                    calls = f.read().splitlines()
                self.assertEqual(len(calls), 2, calls)
                self.assertTrue(calls[0].startswith("-S %s -B %s/build " % (self.src, self.src)),
                                calls)
                self.assertTrue(calls[1].startswith("--build %s/build " % self.src), calls)


if __name__ == "__main__":
    unittest.main(verbosity=2)
