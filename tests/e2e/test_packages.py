"""The Debian packages of packages.sh: what run.sh and test.sh do when some
are missing, and the list itself against this machine.

The scripts run from a copy of the source tree with stand-ins on PATH for
dpkg-query (every package installed except those in $MISSING), id (the user
id $FAKE_UID), apt-get, cmake and ctest (each records its arguments), so
nothing is installed or built."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vorna_e2e  # noqa: E402

STAND_INS = {
    "dpkg-query": """#!/bin/sh
shift 2  # -W -f=FORMAT
for p; do
  case " $MISSING " in *" $p "*) echo "$p not-installed" ;; *) echo "$p:amd64 installed" ;; esac
done
""",
    "id": '#!/bin/sh\necho "$FAKE_UID"\n',
    "apt-get": '#!/bin/sh\necho "apt-get $*" >>"$CALLS"\n',
    "cmake": '#!/bin/sh\necho "cmake $*" >>"$CALLS"\n',
    "ctest": '#!/bin/sh\necho "ctest $*" >>"$CALLS"\n',
}


def shell(command):
    """The output of a bash command run in the source tree with packages.sh sourced."""
    return subprocess.run(["bash", "-c", ". ./packages.sh && " + command],
                          cwd=vorna_e2e.SOURCE_DIR, check=True, stdout=subprocess.PIPE,
                          text=True).stdout.split()


BUILD, RUN, TEST = (shell("packages_list " + g) for g in ("build", "run", "test"))


class MissingPackages(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vorna-packages-")
        self.src = os.path.join(self.root, "src")
        os.mkdir(self.src)
        for name in ("run.sh", "test.sh", "packages.sh"):
            shutil.copy2(os.path.join(vorna_e2e.SOURCE_DIR, name), self.src)
        os.makedirs(os.path.join(self.src, "build-release"))
        with open(os.path.join(self.src, "build-release", "vorna"), "w") as f:
            f.write("#!/bin/sh\necho vorna ran\n")
        os.chmod(os.path.join(self.src, "build-release", "vorna"), 0o755)
        tools = os.path.join(self.root, "tools")
        os.mkdir(tools)
        for name, text in STAND_INS.items():
            with open(os.path.join(tools, name), "w") as f:
                f.write(text)
            os.chmod(os.path.join(tools, name), 0o755)
        self.calls = os.path.join(self.root, "calls")
        self.env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"],
                        CALLS=self.calls)
        self.env.pop("VORNA_APT_UPDATED", None)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run_script(self, script, missing, uid):
        open(self.calls, "w").close()
        env = dict(self.env, MISSING=" ".join(missing), FAKE_UID=str(uid))
        p = subprocess.run([os.path.join(self.src, script)], cwd=self.root, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, timeout=30)
        with open(self.calls) as f:
            return p, f.read().splitlines()

    def test_another_user_is_given_the_install_line_and_nothing_is_built(self):
        # run.sh names only what building and running need, test.sh the test tools too.
        for script, named in (("run.sh", [BUILD[1], RUN[0]]),
                              ("test.sh", [BUILD[1], RUN[0]] + TEST)):
            with self.subTest(script=script):
                p, calls = self.run_script(script, [BUILD[1], RUN[0]] + TEST, 1000)
                self.assertNotEqual(p.returncode, 0, p.stdout)
                lines = [ln.strip() for ln in p.stdout.splitlines()]
                self.assertIn("sudo apt-get install -y " + " ".join(named), lines, p.stdout)
                self.assertEqual(calls, [])
                self.assertNotIn("vorna ran", p.stdout)

    def test_root_updates_the_lists_once_installs_what_is_missing_and_goes_on(self):
        p, calls = self.run_script("run.sh", [BUILD[-1], RUN[0], TEST[0]], 0)
        self.assertEqual(p.returncode, 0, p.stdout)
        self.assertEqual(calls[:2], ["apt-get update -qq",
                                     "apt-get install -y -qq %s %s" % (BUILD[-1], RUN[0])])
        self.assertTrue(calls[2].startswith("cmake -S"), calls)
        self.assertIn("vorna ran", p.stdout)

    def test_nothing_missing_installs_nothing(self):
        for uid in (0, 1000):
            with self.subTest(uid=uid):
                p, calls = self.run_script("test.sh", [], uid)
                self.assertEqual(p.returncode, 0, p.stdout)
                self.assertFalse([c for c in calls if c.startswith("apt-get")], calls)
                self.assertEqual(sum(c.startswith("ctest ") for c in calls), 2, calls)


class ThisMachine(unittest.TestCase):
    """The check that fails on a machine set up by hand without the list's
    packages: what the build, the program and the tests need is installed,
    and every name is one that apt knows."""

    def test_every_package_is_installed(self):
        self.assertEqual(shell("packages_missing build run test"), [])

    def test_every_name_is_a_debian_package(self):
        lists = "/var/lib/apt/lists"
        if not any("Packages" in f for f in os.listdir(lists)) and not os.environ.get("CI"):
            self.skipTest("apt's package lists are empty here (apt-get update fills them)")
        self.assertEqual(shell("packages_unknown build run test"), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
