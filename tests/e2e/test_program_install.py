"""The installed program (cmake --install into a temporary prefix) and the
program in the build folder, started from another folder: where each finds
its help file, under which name, and the manual page installed with it."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vorna_e2e  # noqa: E402
from vorna_e2e import Result, Workdir  # noqa: E402

CONTENTS = "JÄSENREKISTERIN OHJEET"  # the contents page of data/vorna.hlp
NOT_FOUND = "Ei löydy help-tiedostoa!"
HELP_KEYS = "?\r0"  # the help command, an empty topic answer, then the end


def run(argv, cwd, path, executable=None, keys=HELP_KEYS):
    """Runs argv (argv[0] as given; the program is executable, or found
    through path) on a register in cwd, with keys on standard input."""
    env = dict(os.environ, PATH=path, LC_ALL="C", LANG="C", TERM="dumb")
    proc = subprocess.run(argv, executable=executable, input=keys.encode("cp850"), cwd=cwd,
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=20)
    return Result(proc.returncode, proc.stdout)


def write_help(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(("[SISÄLLYS]\n" + text + "\n").encode("latin-1"))


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vorna-install-")
        subprocess.run(["cmake", "--install", vorna_e2e.BINARY_DIR, "--prefix", cls.prefix],
                       check=True, stdout=subprocess.DEVNULL)
        cls.bindir = os.path.join(cls.prefix, "bin")
        cls.program = os.path.join(cls.bindir, "vorna")
        cls.share = os.path.join(cls.prefix, "share", "vorna")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def setUp(self):
        # The working folder holds a register and no help file.
        self.w = Workdir(help=False)
        self.w.write_register("jasenet.dat", "Kerho", 4)
        self.path = self.bindir + os.pathsep + "/usr/bin:/bin"

    def tearDown(self):
        self.w.__exit__(None, None, None)
        kerho = os.path.join(self.share, "kerho.hlp")
        if os.path.exists(kerho):
            os.remove(kerho)

    def assertHelpShown(self, r, text=CONTENTS):
        self.assertEqual(r.status, 0, r)
        self.assertNotIn(NOT_FOUND, r.text)
        self.assertIn(text, r.text)
        self.assertIn("Valitse aihe (voi olla myös *) >", r.text)

    def test_files_go_where_the_file_system_hierarchy_puts_them(self):
        found = sorted(os.path.relpath(os.path.join(d, f), self.prefix)
                       for d, _, files in os.walk(self.prefix) for f in files)
        self.assertEqual(found, ["bin/vorna", "share/doc/vorna/changelog.Debian.gz",
                                 "share/doc/vorna/copyright", "share/lintian/overrides/vorna",
                                 "share/man/man1/vorna.1.gz", "share/vorna/vorna.hlp"])
        self.assertTrue(os.access(self.program, os.X_OK))

    def test_help_file_is_found_in_share_from_path_full_path_and_an_empty_name(self):
        for argv, executable in ((["vorna", "jasenet"], None),
                                 ([self.program, "jasenet"], None),
                                 (["", "jasenet"], self.program)):
            with self.subTest(argv0=argv[0]):
                self.assertHelpShown(run(argv, self.w.path, self.path, executable))

    def test_working_folders_help_file_comes_first(self):
        write_help(self.w.file("vorna.hlp"), "Työkansion ohje")
        r = run(["vorna", "jasenet"], self.w.path, self.path)
        self.assertHelpShown(r, "Työkansion ohje")
        self.assertNotIn(CONTENTS, r.text)

    def test_a_link_looks_for_its_own_name_in_the_programs_real_folder(self):
        links = self.w.file("linkit")
        os.mkdir(links)
        os.symlink(self.program, os.path.join(links, "kerho"))
        path = links + os.pathsep + "/usr/bin:/bin"
        # No kerho.hlp anywhere: vorna.hlp beside it is not taken instead.
        r = run(["kerho", "jasenet"], self.w.path, path)
        self.assertIn(NOT_FOUND, r.text)
        self.assertNotIn(CONTENTS, r.text)
        # Found through PATH, the folder is the real program's: its share.
        write_help(os.path.join(self.share, "kerho.hlp"), "Kerhon oma ohje")
        self.assertHelpShown(run(["kerho", "jasenet"], self.w.path, path), "Kerhon oma ohje")
        # Started by a path, the folder is the one named.
        write_help(os.path.join(self.w.path, "share", "vorna", "kerho.hlp"), "Linkin ohje")
        self.assertHelpShown(run([os.path.join(links, "kerho"), "jasenet"], self.w.path, path),
                             "Linkin ohje")

    @unittest.skipUnless(shutil.which("man"), "man-db is not installed")
    def test_manual_page_renders_without_warnings(self):
        page = os.path.join(self.prefix, "share", "man", "man1", "vorna.1.gz")
        for locale in ("C", "C.UTF-8"):
            env = dict(os.environ, MANWIDTH="80", LC_ALL=locale)
            proc = subprocess.run(["man", "-l", "--warnings", page], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual((proc.returncode, proc.stderr), (0, b""), locale)
        text = proc.stdout.decode("utf-8")
        for heading in ("NIMI", "YLEISKATSAUS", "TIEDOSTOT", "LUKITUS", "PALUUARVOT",
                        "RIVIEDITORI"):
            self.assertIn("\n" + heading + "\n", text)
        self.assertIn("vorna - yhden vornan jäsenrekisteri", text)


class BuildFolder(unittest.TestCase):
    def test_program_in_the_build_folder_finds_the_help_file_beside_it(self):
        with Workdir(help=False) as w:
            w.write_register("jasenet.dat", "Kerho", 4)
            path = vorna_e2e.BINARY_DIR + os.pathsep + "/usr/bin:/bin"
            for argv0 in (vorna_e2e.PROGRAM, "vorna"):
                with self.subTest(argv0=argv0):
                    r = run([argv0, "jasenet"], w.path, path)
                    self.assertEqual(r.status, 0, r)
                    self.assertNotIn(NOT_FOUND, r.text)
                    self.assertIn(CONTENTS, r.text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
