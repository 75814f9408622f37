"""Output into a pipe is a transcript of the screen: each line written once,
as it finally stood when it ended, so the line editor's redraws after every
key leave only the line as typed."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir  # noqa: E402

LOGO = ["      ###################################",
        "      #   J Ä S E N R E K I S T E R I   #",
        "      #     versio 9.95                 #",
        "      #     Pekka Pesue                 #",
        "      ###################################"]
INTRODUCTION = [""] + LOGO + ["", "Tällä ohjelmalla ylläpidetään vornan jäsenrekisteriä.", ""]
MENU = ["Valitse:",
        "   ?  = avustus",
        "   0  = lopetus",
        "   1  = lisää uusi jäsen",
        "   2  = etsi jäsenen tiedot",
        "   3  = tulosteet",
        "   4  = tietojen korjailu",
        "   5  = päivitä jäsenmaksuja",
        "   :"]


def main_screen(members):
    return ([""] * 6 + ["Jäsenrekisteri", "==============", "",
                        "Vornassa Kerho ry on %d jäsentä." % members, ""] + MENU)


class PipeTranscript(unittest.TestCase):
    def test_a_typed_name_is_written_once(self):
        with Workdir() as w:
            r = w.run([], "jasenet\n")
            self.assertEqual(r.status, 3, r)
            self.assertEqual(r.text.split("\n")[len(INTRODUCTION):len(INTRODUCTION) + 2],
                             ["Anna vornan nimi>jasenet", "Tiedostoa jasenet.dat ei ole!"], r)

    def test_a_short_session_reads_as_the_screen_did(self):
        with Workdir() as w:
            # A name with a typo mended by Backspace, a new register, one
            # member, and the end.
            keys = "jasenett\x7f\rKKerho ry\r5\r1Mäki Liisa\r.\rKq\r0"
            r = w.run([], keys)
            self.assertEqual(r.status, 0, r)
            entry = ["", "", "", "1. Uuden jäsenen lisäys", "=======================", "", ""]
            expected = (
                INTRODUCTION
                # The space that erased the second t stands at the end.
                + ["Anna vornan nimi>jasenet ",
                   "Tiedostoa jasenet.dat ei ole!",
                   "Luodaanko uusi tiedosto? (K/e):",
                   "",
                   "Anna vornan koko nimi    >Kerho ry",
                   "Anna vornan maksimi koko >5"]
                + main_screen(0)
                + entry
                + ["Jäseniä on nyt 0.",
                   "Anna uusi nimi muodossa sukunimi etunimi",
                   "Jäsenen nimi      >Mäki Liisa",
                   "Hetu              >.",
                   "Lisätäänkö",
                   "#1",
                   "  Mäki Liisa  ",
                   "     ",
                   "  k:  t:  a: ",
                   "  Liittynyt .  Jäsenmaksu  mk.  Maksettu  mk.",
                   "  ",
                   " (K/e):",
                   "",
                   "Jäseniä on nyt 1.",
                   "Anna uusi nimi muodossa sukunimi etunimi",
                   "Jäsenen nimi      >q"]
                # The key 0 is not echoed; the banner's empty line ends the row.
                + main_screen(1) + LOGO
                + ["", "Tiedot talletettu tiedostoon jasenet.dat", "",
                   "KIITOS KÄYTÖSTÄ JA TERVETULOA UUDELLEEN", "", "", "", ""])
            self.assertEqual(r.text.split("\n"), expected)
            self.assertNotIn(b"\x1b", r.raw)
            self.assertEqual(w.read("jasenet.dat"), "Kerho ry\n5\n1|Mäki Liisa||||||||||||\n")


if __name__ == "__main__":
    unittest.main()
