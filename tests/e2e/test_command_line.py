"""The interactive program's command line: --version, -h / --help, unknown
options, and registers whose names begin with '-'."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir, screen_text  # noqa: E402

REGISTER = "Kerho\n10\n3|Kettu Ari" + "|" * 12 + "\n"


def run(w, args, keys=""):
    """(status, standard output, standard error) of the program in w, the
    outputs as text."""
    env = dict(os.environ, LC_ALL="C", LANG="C", TERM="dumb")
    p = subprocess.run(w.command(args), cwd=w.path, env=env, input=keys.encode("cp850"),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    return p.returncode, screen_text(p.stdout), screen_text(p.stderr)


class Options(unittest.TestCase):
    def test_version_is_one_line(self):
        with Workdir() as w:
            self.assertEqual(run(w, ["--version"]), (0, "vorna 9.95\n", ""))

    def test_h_and_help_print_the_usage(self):
        with Workdir() as w:
            outputs = set()
            for arg in ("-h", "--help"):
                status, out, err = run(w, [arg, "jasenet"])
                self.assertEqual((status, err), (0, ""), arg)
                self.assertIn("Käyttö: vorna [rekisteri]\n", out)
                self.assertIn("./-nimi", out)
                outputs.add(out)
            self.assertEqual(len(outputs), 1)

    def test_unknown_option_prints_the_usage_to_standard_error_with_status_2(self):
        with Workdir() as w:
            usage = run(w, ["--help"])[1]
            for arg in ("-x", "--bogus", "-", "-H", "--exportx", "---", "-help"):
                with self.subTest(arg=arg):
                    status, out, err = run(w, [arg, "jasenet"], "0")
                    self.assertEqual((status, out), (2, ""))
                    self.assertEqual(err, "vorna: Tuntematon valitsin %s\n" % arg + usage)
            # Nothing was opened or created.
            self.assertEqual(sorted(os.listdir(w.path)), ["vorna.hlp"])

    def test_register_named_with_a_leading_minus_is_reachable(self):
        for args in (["./-x"], ["--", "-x"]):
            with self.subTest(args=args), Workdir() as w:
                w.write("-x.dat", REGISTER)
                status, out, err = run(w, args, "0")
                self.assertEqual((status, err), (0, ""))
                self.assertIn("Vornassa Kerho on 1 jäsen", out)
                self.assertNotIn("Anna vornan nimi>", out)

    def test_end_of_options_without_a_name_asks_for_it(self):
        with Workdir() as w:
            status, out, _ = run(w, ["--"], "\rx")
            self.assertEqual(status, 1)
            self.assertIn("Anna vornan nimi>", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
