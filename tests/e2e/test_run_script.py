"""run.sh started from another folder (and through a link to it): it builds
in the source tree's build-release/ and runs the program in the caller's
folder, so a new register lands there and never in the source tree.

The script runs from a copy of the source tree holding only run.sh, its
package list and the program under test as build-release/vorna, with a
stand-in for cmake on PATH that records its arguments and one for dpkg-query
that lists every package as installed, so nothing is built or installed."""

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
FAKE_DPKG_QUERY = """#!/bin/sh
shift 2  # -W -f=FORMAT
for p; do echo "$p installed"; done
"""
# Creates uusi.dat: yes, the club's name, the size; then the end (0).
CREATE = "KUusi kerho\r5\r0"


class RunScript(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vorna-runsh-")
        self.src = os.path.join(self.root, "src")
        self.build = os.path.join(self.src, "build-release")
        os.makedirs(self.build)
        for name in ("run.sh", "packages.sh"):
            shutil.copy2(os.path.join(vorna_e2e.SOURCE_DIR, name), self.src)
        shutil.copy2(vorna_e2e.PROGRAM, os.path.join(self.build, "vorna"))
        shutil.copyfile(vorna_e2e.HELP_FILE, os.path.join(self.build, "vorna.hlp"))
        tools = os.path.join(self.root, "tools")
        os.mkdir(tools)
        for name, text in (("cmake", FAKE_CMAKE), ("dpkg-query", FAKE_DPKG_QUERY)):
            with open(os.path.join(tools, name), "w") as f:
                f.write(text)
            os.chmod(os.path.join(tools, name), 0o755)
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
                self.assertEqual(sorted(os.listdir(self.src)),
                                 ["build-release", "packages.sh", "run.sh"])
                self.assertEqual(sorted(os.listdir(self.build)), ["vorna", "vorna.hlp"])
                with open(self.calls) as f:
                    calls = f.read().splitlines()
                self.assertEqual(len(calls), 2, calls)
                self.assertTrue(calls[0].startswith("-S %s -B %s " % (self.src, self.build)),
                                calls)
                self.assertIn("-DCMAKE_BUILD_TYPE=Release", calls[0])
                self.assertTrue(calls[1].startswith("--build %s " % self.build), calls)


if __name__ == "__main__":
    unittest.main(verbosity=2)
