"""An installed program, started through PATH from another directory, finds
the help file installed beside it."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vorna_e2e  # noqa: E402
from vorna_e2e import Workdir  # noqa: E402


class Install(unittest.TestCase):
    def test_installed_program_finds_its_help_file_through_path(self):
        prefix = tempfile.mkdtemp(prefix="vorna-install-")
        path = os.environ["PATH"]
        try:
            subprocess.run(["cmake", "--install", vorna_e2e.BINARY_DIR, "--prefix", prefix],
                           check=True, stdout=subprocess.DEVNULL)
            bindir = os.path.join(prefix, "bin")
            self.assertEqual(sorted(os.listdir(bindir)), ["vorna", "vorna.hlp"])
            with Workdir(help=False) as w:
                w.program = "vorna"  # found through PATH, argv[0] has no '/'
                w.write_register("jasenet.dat", "Kerho", 4)
                os.environ["PATH"] = bindir + os.pathsep + os.environ["PATH"]
                r = w.run(["jasenet"], "?\r0")
                self.assertEqual(r.status, 0, r)
                self.assertNotIn("Ei löydy help-tiedostoa!", r.text)
                self.assertIn("JÄSENREKISTERIN OHJEET", r.text)
                self.assertIn("Valitse aihe (voi olla myös *) >", r.text)
        finally:
            os.environ["PATH"] = path
            shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
