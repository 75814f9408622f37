"""The command-line modes --export, --import and --list of the real program,
read and checked with programs nobody here wrote: Python's csv module and
sqlite3."""

import csv
import io
import os
import resource
import shutil
import sqlite3
import stat
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir  # noqa: E402

LABELS = ["Tunnus nro", "Jäsenen nimi", "Hetu", "Katuosoite", "Postinumero", "Postiosoite",
          "Kotipuhelin", "Työpuhelin", "Autopuhelin", "Liittymisvuosi", "Jäsenmaksu mk",
          "Maksettu maksu mk", "Lisätietoja"]
# Record lines in the form the program stores them, with what a CSV writer
# must quote: separators, quotes, a CR inside the additional information
# (the one line end a register line can hold), Finnish letters.
MEMBERS = [
    "3|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|"
    "Velkaa \"Villelle\", 20 mk; maksaa\rensi viikolla|",
    "7|Ämmälä Öljy-Åke|010190|Sörnäisten rantatie 12 A 3|00530|HELSINKI||09-555 1234||2001|"
    "25.50||Hallituksen jäsen, 'puheenjohtaja'|",
    "12|Aho Into||,alkaa pilkulla|||||||||;alkaa puolipisteellä|",
]
# The same without the CR, which an import turns into a space.
PLAIN = [m.replace("\r", " ") for m in MEMBERS]
HEADER = "Vornan Kerho ry\n10\n"


def fields(line, comma=False):
    """The thirteen fields of a record line; the money with a decimal comma when comma."""
    f = line.split("|")[:13]
    if comma:
        f[10:12] = [v.replace(".", ",") for v in f[10:12]]
    return f


def run(w, args, locale="C", stdin=None):
    """The program with args in the workdir: (status, stdout bytes, stderr bytes)."""
    env = dict(os.environ, LC_ALL=locale, LANG=locale, TERM="dumb")
    p = subprocess.run(w.command(args), cwd=w.path, env=env, input=stdin,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return p.returncode, p.stdout, p.stderr


def workdir_with_register(records=MEMBERS, name="jasenet.dat"):
    w = Workdir()
    w.write(name, HEADER + "".join(r + "\n" for r in records))
    return w


def write_bytes(w, name, data):
    with open(w.file(name), "wb") as f:
        f.write(data)


def read_bytes(w, name):
    with open(w.file(name), "rb") as f:
        return f.read()


class Export(unittest.TestCase):
    def test_python_csv_reads_back_every_field_exactly(self):
        cases = [  # options, separator, encoding for Python, money with the decimal comma
            ([], ",", "utf-8", False),
            (["--separator=;"], ";", "utf-8", True),
            (["--bom", "--separator=;"], ";", "utf-8-sig", True),
            (["--separator=;", "--decimal=point"], ";", "utf-8", False),
            (["--decimal", "comma"], ",", "utf-8", True),
            (["--encoding=latin1"], ",", "latin-1", False),
        ]
        for options, sep, encoding, comma in cases:
            with self.subTest(options=options), workdir_with_register() as w:
                status, out, err = run(w, ["--export", "jasenet", "ulos.csv"] + options)
                self.assertEqual((status, out, err), (0, b"", b""))
                data = read_bytes(w, "ulos.csv")
                self.assertEqual(data.startswith(b"\xef\xbb\xbf"), "--bom" in options)
                self.assertTrue(data.endswith(b"\r\n"))
                rows = list(csv.reader(io.StringIO(data.decode(encoding), newline=""),
                                       delimiter=sep, strict=True))
                self.assertEqual(rows, [LABELS] + [fields(m, comma) for m in MEMBERS])
                # Standard output gets the same bytes.
                status, out, _ = run(w, ["--export", "jasenet.dat"] + options)
                self.assertEqual((status, out), (0, data))

    @unittest.skipUnless(shutil.which("sqlite3"), "sqlite3 is not installed")
    def test_sqlite3_imports_the_same_rows_and_values(self):
        with workdir_with_register() as w:
            self.assertEqual(run(w, ["--export", "jasenet", "ulos.csv"])[0], 0)
            subprocess.run(["sqlite3", w.file("k.db"), ".import --csv ulos.csv jasenet"],
                           cwd=w.path, check=True, timeout=60)
            db = sqlite3.connect(w.file("k.db"))
            try:
                cursor = db.execute("SELECT * FROM jasenet")
                self.assertEqual([c[0] for c in cursor.description], LABELS)
                self.assertEqual([list(r) for r in cursor.fetchall()],
                                 [fields(m) for m in MEMBERS])
            finally:
                db.close()

    def test_bad_arguments_and_missing_registers_write_nothing(self):
        with workdir_with_register() as w:
            before = sorted(os.listdir(w.path))
            for args in (["--export"], ["--export", "a", "b", "c"], ["--export", "puuttuu"],
                         ["--export", "jasenet", "--separator=|"], ["--export", "jasenet", "--foo"],
                         ["--export", "jasenet", "--encoding=cp850"],
                         ["--export", "jasenet", "--bom", "--encoding=latin1"],
                         ["--export", "jasenet", "jasenet.dat"]):
                with self.subTest(args=args):
                    status, out, err = run(w, args)
                    self.assertEqual((status, out), (1, b""))
                    self.assertTrue(err.startswith(b"vorna: "), err)
            self.assertEqual(sorted(os.listdir(w.path)), before)
            self.assertEqual(w.read("jasenet.dat"), HEADER + "".join(m + "\n" for m in MEMBERS))

    def test_output_that_cannot_be_written_is_status_2(self):
        with workdir_with_register() as w:
            status, _, err = run(w, ["--export", "jasenet", "ei/ole/kansiota.csv"])
            self.assertEqual(status, 2)
            self.assertIn(b"ei voi kirjoittaa", err)

    def test_a_full_disk_is_status_2_and_leaves_nothing_half_written(self):
        # The file size limit stands for a full disk; the export and the
        # import fail as writes, with no temporary file left behind.
        with workdir_with_register([m.replace("3|", "%d|" % i, 1) for i in range(1, 400)
                                    for m in PLAIN[:1]]) as w:
            limit = os.path.getsize(w.file("jasenet.dat")) // 2

            def small_files():
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

            w.write("pieni.csv", "Jäsenen nimi\nUusi Uuno\n")
            before = sorted(os.listdir(w.path))
            register = w.read("jasenet.dat")
            for args in (["--export", "jasenet", "ulos.csv"],
                         ["--import", "pieni.csv", "jasenet"]):
                with self.subTest(args=args):
                    p = subprocess.run(w.command(args), cwd=w.path, env=dict(os.environ, LC_ALL="C"),
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       preexec_fn=small_files, timeout=60)
                    self.assertEqual(p.returncode, 2, p.stderr)
                    self.assertIn("tiedosto on liian suuri".encode("utf-8"), p.stderr)
                    # The register as it was; a backup of it may have been
                    # made before the save failed.
                    self.assertEqual(w.read("jasenet.dat"), register)
                    left = sorted(n for n in os.listdir(w.path)
                                  if not n.endswith(".lock") and n != "jasenet.bak")
                    self.assertEqual(left, before)

    def test_an_output_that_is_no_regular_file_is_written_not_replaced(self):
        with workdir_with_register() as w:
            expected = run(w, ["--export", "jasenet"])[1]
            # A FIFO gets the rows (a reader takes them) and stays a FIFO.
            os.mkfifo(w.file("putki"))
            got = []
            reader = threading.Thread(target=lambda: got.append(read_bytes(w, "putki")), daemon=True)
            reader.start()
            status, _, err = run(w, ["--export", "jasenet", "putki"])
            reader.join(30)
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(got, [expected])
            self.assertTrue(stat.S_ISFIFO(os.stat(w.file("putki")).st_mode))
            # A device node (the null device's numbers) stays a device.
            if os.geteuid() == 0:
                os.mknod(w.file("tyhja"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
                self.assertEqual(run(w, ["--export", "jasenet", "tyhja"])[0], 0)
                self.assertTrue(stat.S_ISCHR(os.stat(w.file("tyhja")).st_mode))
            # A folder is refused and left as it was.
            os.mkdir(w.file("kansio"))
            status, _, err = run(w, ["--export", "jasenet", "kansio"])
            self.assertEqual(status, 2)
            self.assertEqual(os.listdir(w.file("kansio")), [])
            self.assertEqual(sorted(n for n in os.listdir(w.path) if "tmp" in n), [])


class Import(unittest.TestCase):
    def test_round_trip_gives_the_same_file_apart_from_the_ids(self):
        with workdir_with_register(PLAIN) as w:
            self.assertEqual(run(w, ["--export", "jasenet", "eka.csv"])[0], 0)
            status, out, err = run(w, ["--import", "eka.csv", "uusi", "--name=Toinen kerho"])
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(out.decode("utf-8"), "Lisättiin 3 jäsentä rekisteriin uusi.dat.\n")
            saved = w.read("uusi.dat").split("\n")
            self.assertEqual(saved[0], "Toinen kerho")
            self.assertEqual([l.split("|", 1)[0] for l in saved[2:-1]], ["1", "2", "3"])
            self.assertEqual(run(w, ["--export", "uusi", "toka.csv"])[0], 0)
            first, second = (read_bytes(w, n).split(b"\r\n") for n in ("eka.csv", "toka.csv"))
            self.assertEqual(len(first), len(second))
            self.assertEqual([l.split(b",", 1)[1:] for l in first],
                             [l.split(b",", 1)[1:] for l in second])
            self.assertNotEqual(first, second)  # the ids did change

    def test_round_trip_with_the_ids_kept_gives_the_same_file_byte_for_byte(self):
        # Every field kind, the Finnish letters, '+' phones, money with cents.
        members = PLAIN + [
            "20|Öhman Åsa|010203-040A|Åkerinkatu 1 B|00100|ÄÄNEKOSKI|+358 9 123|+46 8 555|"
            "+1 212 555|2024|12.34|0.05|Ü, ö ja å|",
            "2147483647|Viimeinen Ville||||||||||||"]
        with workdir_with_register(members) as w:
            for options in ([], ["--separator=;"], ["--decimal=comma", "--bom"]):
                with self.subTest(options=options):
                    for n in ("uusi.dat", "uusi.bak"):
                        if w.exists(n):
                            os.remove(w.file(n))
                    self.assertEqual(run(w, ["--export", "jasenet", "eka.csv"] + options)[0], 0)
                    status, out, err = run(w, ["--import", "eka.csv", "uusi", "--keep-ids",
                                               "--name=Vornan Kerho ry"])
                    self.assertEqual((status, err), (0, b""))
                    self.assertEqual(out.decode("utf-8"),
                                     "Lisättiin 5 jäsentä rekisteriin uusi.dat.\n")
                    self.assertEqual(w.read("uusi.dat").split("\n")[2:-1], members)
                    self.assertEqual(run(w, ["--export", "uusi", "toka.csv"] + options)[0], 0)
                    self.assertEqual(read_bytes(w, "eka.csv"), read_bytes(w, "toka.csv"))

    def test_keep_ids_refuses_repeated_and_bad_ids_and_a_register_with_members(self):
        with workdir_with_register(PLAIN) as w:
            cases = [  # rows after the header, the messages
                ("5,Aho\n5,Beta\n", ['a.csv:3: virhe: Tunnus nro: "5": On jo rivillä 2!']),
                ("x5,Aho\n", ['a.csv:2: virhe: Tunnus nro: "x5": Laittomia merkkejä!']),
                ("0,Aho\n", ['a.csv:2: virhe: Tunnus nro: "0": '
                              'Jäsennumeron pitää olla positiivinen!']),
                ("99999999999,Aho\n", ['a.csv:2: virhe: Tunnus nro: "99999999999": '
                                        'Luku on liian suuri!']),
            ]
            for rows, messages in cases:
                with self.subTest(rows=rows):
                    write_bytes(w, "a.csv", ("Tunnus nro,Jäsenen nimi\n" + rows).encode("utf-8"))
                    status, out, err = run(w, ["--import", "a.csv", "uusi", "--keep-ids",
                                               "--name=K"], locale="C.UTF-8")
                    self.assertEqual((status, out), (1, b""))
                    self.assertEqual(err.decode("utf-8").splitlines()[:-1], messages)
                    self.assertFalse(w.exists("uusi.dat"))
            write_bytes(w, "a.csv", "Tunnus nro,Jäsenen nimi\n50,Aho\n".encode("utf-8"))
            status, _, err = run(w, ["--import", "a.csv", "jasenet", "--keep-ids"])
            self.assertEqual(status, 1)
            self.assertIn(b"--keep-ids", err)
            self.assertEqual(w.read("jasenet.dat"), HEADER + "".join(m + "\n" for m in PLAIN))

    def test_update_replaces_members_by_id_adds_the_rest_and_counts_both(self):
        with workdir_with_register(PLAIN) as w:
            self.assertEqual(run(w, ["--export", "jasenet", "e.csv"])[0], 0)
            # An unedited export changes nothing.
            status, out, err = run(w, ["--import", "e.csv", "jasenet", "--update"],
                                   locale="C.UTF-8")
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(out.decode("utf-8"), "Rekisteri jasenet.dat: muutettiin 0 jäsentä, "
                             "ennallaan 3 jäsentä, lisättiin 0 jäsentä.\n")
            # One row edited, one new without an id; a file of some columns only.
            write_bytes(w, "u.csv", ("Tunnus nro;Jäsenen nimi;Postiosoite;Jäsenmaksu €\n"
                                     "7;Ämmälä Öljy-Åke;ESPOO;30,50\n"
                                     "12;Aho Into;;\n"
                                     ";Uusi Uuno;OULU;\n").encode("utf-8"))
            before = w.read("jasenet.dat")
            status, out, err = run(w, ["--import", "u.csv", "jasenet", "--update", "--dry-run"],
                                   locale="C.UTF-8")
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(out.decode("utf-8"), "Rekisteri jasenet.dat: muutettaisiin 1 jäsen, "
                             "ennallaan 1 jäsen, lisättäisiin 1 jäsen; mitään ei kirjoitettu.\n")
            self.assertEqual(w.read("jasenet.dat"), before)
            status, out, err = run(w, ["--import", "u.csv", "jasenet", "--update"],
                                   locale="C.UTF-8")
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(out.decode("utf-8"), "Rekisteri jasenet.dat: muutettiin 1 jäsen, "
                             "ennallaan 1 jäsen, lisättiin 1 jäsen.\n")
            saved = w.read("jasenet.dat").split("\n")[2:-1]
            # The other fields of #7 stay; nothing is deleted; the new one
            # gets the next id.
            self.assertEqual(saved, [PLAIN[0], PLAIN[1].replace("HELSINKI", "ESPOO")
                                     .replace("|25.50|", "|30.50|"), PLAIN[2],
                                     "13|Uusi Uuno||||OULU||||||||"])
            self.assertEqual(w.read("jasenet.bak"), before)
            # An id no member has, and one given twice.
            write_bytes(w, "v.csv", "Tunnus nro,Jäsenen nimi\n99,Aho\n3,A\n3,B\n".encode("utf-8"))
            status, out, err = run(w, ["--import", "v.csv", "jasenet", "--update"],
                                   locale="C.UTF-8")
            self.assertEqual((status, out), (1, b""))
            self.assertEqual(err.decode("utf-8").splitlines(), [
                'v.csv:2: virhe: Tunnus nro: "99": Rekisterissä ei ole jäsentä #99!',
                'v.csv:4: virhe: Tunnus nro: "3": On jo rivillä 3!',
                "vorna: 2 virhettä riveillä 2, 4; rekisteriin ei lisätty mitään."])

    def test_the_summary_names_the_first_ten_error_lines_and_their_count(self):
        with Workdir() as w:
            w.write("a.csv", "Jäsenen nimi,Liittymisvuosi\n" + "Aho,1.1.2020\n" * 12)
            status, out, err = run(w, ["--import", "a.csv", "uusi", "--name=K"], locale="C.UTF-8")
            self.assertEqual((status, out), (1, b""))
            lines = err.decode("utf-8").splitlines()
            self.assertEqual(lines[0], 'a.csv:2: virhe: Liittymisvuosi: "1.1.2020": '
                             'Laittomia merkkejä!')
            self.assertEqual(lines[-1], "vorna: 12 virhettä 12 rivillä, ensimmäiset riveillä "
                             "2, 3, 4, 5, 6, 7, 8, 9, 10, 11; rekisteriin ei lisätty mitään.")
            self.assertFalse(w.exists("uusi.dat"))

    def test_a_club_name_that_the_register_cannot_hold_is_refused(self):
        with Workdir() as w:
            w.write("a.csv", "Jäsenen nimi\nAho\n")
            for name, message in (("Kerho\nry", "rivinvaihtoa"), ("Kerho\rry", "rivinvaihtoa"),
                                  ("Ker\x01ho", "ohjausmerkkej"), ("K" * 400, "liian pitk")):
                with self.subTest(name=name[:10]):
                    status, out, err = run(w, ["--import", "a.csv", "uusi", "--name=" + name],
                                           locale="C.UTF-8")
                    self.assertEqual((status, out), (1, b""))
                    self.assertIn(message, err.decode("utf-8"))
                    self.assertFalse(w.exists("uusi.dat"))
            status, _, _ = run(w, ["--import", "a.csv", "uusi", "--name=" + "K" * 399])
            self.assertEqual(status, 0)
            self.assertEqual(w.read("uusi.dat").split("\n")[0], "K" * 399)

    def test_letters_beyond_the_finnish_ones_go_out_and_in_as_the_screen_shows_them(self):
        # Typed at the keyboard, é and ß are stored as the DOS code page's
        # bytes; the export, the listing and an import of the export show and
        # store them as the screen does.
        with workdir_with_register([]) as w:
            typed = w.run(["jasenet"], "1René Straße\r.\rK\x1b0")
            self.assertEqual(typed.status, 0, typed.text[-800:])
            self.assertIn("  René Straße  \n", typed.text)
            status, out, _ = run(w, ["--export", "jasenet"])
            self.assertEqual(status, 0)
            rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
            self.assertEqual(rows[1][1], "René Straße")
            status, out, _ = run(w, ["--list", "jasenet"])
            self.assertIn("  René Straße  \n", out.decode("utf-8"))
            w.write("tuo.csv", "Jäsenen nimi\nCafé Noël\n")  # a Latin-1 file
            self.assertEqual(run(w, ["--import", "tuo.csv", "jasenet"])[0], 0)
            status, out, _ = run(w, ["--list", "jasenet"])
            self.assertIn("  Café Noël  \n", out.decode("utf-8"))
            shown = w.run(["jasenet"], "3x0")
            self.assertIn("  Café Noël  \n", shown.text)

    def test_rows_are_added_to_an_existing_register_with_a_backup(self):
        with workdir_with_register() as w:
            before = w.read("jasenet.dat")
            # A spreadsheet set up for Finnish: ';', a money comma, Latin-1.
            write_bytes(w, "uudet.csv", (
                "jäsenen nimi;Hetu;Jäsenmaksu mk;Kotipuhelin\r\n"
                "mäki liisa;131052-308t;25,50;(09) 123\r\n"
                "Susi Sami;;;\r\n").encode("latin-1"))
            status, out, err = run(w, ["--import", "uudet.csv", "jasenet"])
            self.assertEqual((status, out), (1, b""))
            self.assertEqual(err.decode("utf-8").splitlines(), [
                'uudet.csv:2: virhe: Hetu: "131052-308T": On jo ennestään jäsenellä #3!',
                'uudet.csv:2: huomautus: Kotipuhelin: "(09) 123": Vääriä merkkejä! '
                'Talletetaan "09 123".',
                "vorna: 1 virhe rivillä 2; rekisteriin ei lisätty mitään."])
            self.assertEqual(w.read("jasenet.dat"), before)
            self.assertFalse(w.exists("jasenet.bak"))
            # The duplicate identity code above is an error, so nothing was
            # added: try again with another code.
            write_bytes(w, "uudet.csv", (
                "jäsenen nimi;Hetu;Jäsenmaksu mk;Kotipuhelin\r\n"
                "mäki liisa;010203-040a;25,50;(09) 123\r\n"
                "Susi Sami;;;\r\n").encode("latin-1"))
            status, out, err = run(w, ["--import", "uudet.csv", "jasenet"], locale="C.UTF-8")
            self.assertEqual(status, 0, err)
            self.assertEqual(out.decode("utf-8"), "Lisättiin 2 jäsentä rekisteriin jasenet.dat.\n")
            self.assertEqual(err.decode("utf-8").splitlines(), [
                'uudet.csv:2: huomautus: Kotipuhelin: "(09) 123": Vääriä merkkejä! '
                'Talletetaan "09 123".'])
            self.assertEqual(w.read("jasenet.bak"), before)
            saved = w.read("jasenet.dat").split("\n")
            self.assertEqual(saved[:5], before.split("\n")[:5])
            self.assertEqual(saved[5:], ["13|Mäki Liisa|010203-040A||||09 123||||25.50|||",
                                         "14|Susi Sami||||||||||||", ""])

    def test_each_bad_row_is_listed_and_nothing_is_written(self):
        with workdir_with_register() as w:
            before = sorted(os.listdir(w.path))
            write_bytes(w, "vanhat.csv", (
                "Jäsenen nimi,Hetu,Postinumero,Lisätietoja\n"
                "Aho Aino,13105,,\n"
                "Beta,,0010,\n"
                "Gamma,010101A123N,,\"rivi\ntoinen\"\n"
                "Delta,010101A123N,,\n"
                "Šakki,,,\n"
                "Eka,,,kulma 5 Ω\n"
                "Liikaa,,,,\n"
                "Kettu Ari,131052-308T,,\n"
                "Auki,,,\"ei loppua\n").encode("utf-8"))
            for extra in ([], ["--dry-run"]):
                with self.subTest(extra=extra):
                    status, out, err = run(w, ["--import", "vanhat.csv", "jasenet"] + extra)
                    self.assertEqual((status, out), (1, b""))
                    self.assertEqual(err.decode("utf-8").splitlines(), [
                        'vanhat.csv:2: virhe: Hetu: "13105": Hetussa päivämäärä väärin!',
                        'vanhat.csv:3: virhe: Postinumero: "0010": Postinumerossa täytyy olla 5 '
                        'numeroa! Puuttuuko alusta nollia (taulukko-ohjelma voi pudottaa ne)?',
                        'vanhat.csv:4: huomautus: Lisätietoja: "rivi toinen": '
                        'Rivinvaihto tai sarkain muutettu välilyönniksi. '
                        'Talletetaan "rivi toinen".',
                        'vanhat.csv:6: virhe: Hetu: "010101A123N": On jo rivillä 4!',
                        'vanhat.csv:7: virhe: Jäsenen nimi: "?akki": '
                        'Merkillä U+0160 ei ole Latin-1-muotoa!',
                        'vanhat.csv:8: virhe: Lisätietoja: "kulma 5 ?": '
                        'Merkillä U+03A9 ei ole Latin-1-muotoa!',
                        "vanhat.csv:9: virhe: Rivillä on 5 kenttää, otsikkorivillä 4!",
                        'vanhat.csv:10: huomautus: Jäsenen nimi: "Kettu Ari": '
                        'On jo ennestään jäsenellä #3, lisätään silti.',
                        'vanhat.csv:10: virhe: Hetu: "131052-308T": On jo ennestään jäsenellä #3!',
                        'vanhat.csv:11: virhe: Lisätietoja: "ei loppua ": '
                        'Lainausmerkki jää sulkematta!',
                        "vorna: 8 virhettä riveillä 2, 3, 6, 7, 8, 9, 10, 11; "
                        "rekisteriin ei lisätty mitään.",
                    ])
            # A refused import leaves no lock file behind.
            self.assertEqual(sorted(os.listdir(w.path)), sorted(before + ["vanhat.csv"]))
            self.assertEqual(w.read("jasenet.dat"), HEADER + "".join(m + "\n" for m in MEMBERS))

    def test_a_new_register_needs_a_name_and_a_folder(self):
        with Workdir() as w:
            write_bytes(w, "a.csv", "Jäsenen nimi\nAho\n".encode("utf-8"))
            status, _, err = run(w, ["--import", "a.csv", "uusi"])
            self.assertEqual(status, 1)
            self.assertIn(b"--name=", err)
            status, out, _ = run(w, ["--import", "a.csv", "uusi", "--dry-run"])
            self.assertEqual(status, 0)
            self.assertEqual(out.decode("utf-8"),
                             "Lisättäisiin 1 jäsen rekisteriin uusi.dat; mitään ei kirjoitettu.\n")
            self.assertFalse(w.exists("uusi.dat"))
            # The register cannot be written: status 2, no file left behind.
            status, _, err = run(w, ["--import", "a.csv", "ei/ole", "--name=K"])
            self.assertEqual(status, 2, err)
            self.assertIn("Rekisteriin ei lisätty mitään.".encode("utf-8"), err)
            self.assertEqual(sorted(os.listdir(w.path)), ["a.csv", "vorna.hlp"])
            err = run(w, ["--import", "a.csv", "uusi", "--name=Šakkikerho"])[2].decode("utf-8")
            self.assertTrue(err.startswith("vorna: Vornan nimessä on merkki, jolla ei ole"), err)
            status, out, _ = run(w, ["--import", "a.csv", "uusi", "--name=Uusi Kerho"])
            self.assertEqual(status, 0)
            self.assertEqual(w.read("uusi.dat"), "Uusi Kerho\n2\n1|Aho||||||||||||\n")

    def test_unreadable_input_and_bad_arguments(self):
        with workdir_with_register() as w:
            for args in (["--import", "puuttuu.csv", "jasenet"], ["--import", "jasenet.dat"],
                         ["--import", ".", "jasenet"], ["--import", "a", "b", "--name"],
                         ["--import", "a", "b", "--dry-run=1"]):
                with self.subTest(args=args):
                    status, out, err = run(w, args)
                    self.assertEqual((status, out), (1, b""))
                    self.assertTrue(err.startswith(b"vorna: "), err)


class Listing(unittest.TestCase):
    def test_the_display_forms_of_command_3_in_table_or_field_order(self):
        with workdir_with_register(PLAIN) as w:
            menu = w.run(["jasenet"], "3x0")
            rule = "-" * 78 + "\n"
            screen = menu.text.split(rule)[1]  # between the rules of command 3
            status, out, err = run(w, ["--list", "jasenet"])
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(out.decode("utf-8"), screen)
            self.assertEqual(out.count(b"\n#"), 2)

            forms = {f.split("\n", 1)[0]: f + "\n\n" for f in screen.split("\n\n") if f}
            for sort in ("--sort=1", "--sort=JÄSENEN NIMI", "--sort= jäsenen nimi "):
                status, out, _ = run(w, ["--list", "jasenet", sort], locale="C.UTF-8")
                self.assertEqual(status, 0)
                self.assertEqual(out.decode("utf-8"), forms["#12"] + forms["#3"] + forms["#7"])
            # The search screen's keys, a label's words, the value as the
            # next argument; members without the value last.
            for sort in (["--sort=4"], ["--sort=postinumero"], ["--sort", "POSTINUMERO"]):
                status, out, _ = run(w, ["--list", "jasenet"] + sort, locale="C.UTF-8")
                self.assertEqual(out.decode("utf-8"), forms["#7"] + forms["#3"] + forms["#12"], sort)
            for sort in (["--sort=a"], ["--sort", "A"], ["--sort=jäsenmaksu"], ["--sort=10"]):
                status, out, _ = run(w, ["--list", "jasenet"] + sort, locale="C.UTF-8")
                self.assertEqual(out.decode("utf-8"), forms["#7"] + forms["#3"] + forms["#12"], sort)
            for sort in (["--sort=nimi"], ["--sort", "Nimi"]):
                status, out, _ = run(w, ["--list", "jasenet"] + sort, locale="C.UTF-8")
                self.assertEqual(out.decode("utf-8"), forms["#12"] + forms["#3"] + forms["#7"], sort)
            status, out, _ = run(w, ["--list", "jasenet", "--sort=c"])  # the last field's key
            self.assertEqual(out.decode("utf-8"), forms["#12"] + forms["#7"] + forms["#3"])
            # "mk" is a word of two labels.
            for bad in ("--sort=0", "--sort=13", "--sort=Kenkä", "--sort=mk", "--sort=D", "--sort"):
                status, out, err = run(w, ["--list", "jasenet", bad])
                self.assertEqual((status, out), (1, b""), bad)
            self.assertTrue(err.decode("utf-8").startswith("vorna: Valitsimelle --sort kuuluu arvo"))
            err = run(w, ["--list", "jasenet", "--sort=Kenkä"])[2].decode("utf-8")
            self.assertTrue(err.startswith("vorna: Tuntematon kenttä Kenkä; anna kentän näppäin"), err)


def run_with_stderr_on_a_terminal(w, args, delay_ms):
    """The program with standard error on a pseudo-terminal and standard output
    into a file: (status, what the terminal got)."""
    master, slave = os.openpty()
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TERM="xterm",
               VORNA_PROGRESS_DELAY_MS=str(delay_ms))
    with open(w.file("ulos.txt"), "wb") as out:
        p = subprocess.Popen(w.command(args), cwd=w.path, env=env, stdin=subprocess.DEVNULL,
                             stdout=out, stderr=slave)
    os.close(slave)
    got = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the program closed its end
            break
        if not chunk:
            break
        got += chunk
    os.close(master)
    return p.wait(timeout=120), got


class Progress(unittest.TestCase):
    ROWS = 60000

    def setUp(self):
        self.w = Workdir()
        self.w.write("suuri.csv", "Jäsenen nimi,Postiosoite\n" +
                     "".join(f"Jäsen {i},KAUPUNKI\n" for i in range(self.ROWS)))

    def tearDown(self):
        self.w.__exit__(None, None, None)

    def test_long_work_shows_one_erased_line_on_a_terminal(self):
        w = self.w
        for args, what in ((["--import", "suuri.csv", "r", "--name=K"], "Luetaan suuri.csv"),
                           (["--export", "r", "r.csv"], "Viedään jäseniä"),
                           (["--list", "r"], "Luetellaan jäseniä")):
            with self.subTest(args=args):
                status, got = run_with_stderr_on_a_terminal(w, args, 0)
                self.assertEqual(status, 0, got)
                text = got.decode("utf-8")
                # Drawn over itself with CR, ended by erasing it: nothing is left.
                self.assertTrue(text.startswith("\r" + what), text[:80])
                self.assertTrue(text.endswith("\r\x1b[K"), text[-80:])
                self.assertNotIn("\n", text)
                self.assertRegex(text, r"\d+ %\)")
        self.assertTrue(w.read("r.dat").startswith("K\n"))
        self.assertEqual(w.read("r.dat").count("\n"), self.ROWS + 2)

    def test_nothing_is_shown_for_short_work_or_off_a_terminal(self):
        w = self.w
        status, got = run_with_stderr_on_a_terminal(
            w, ["--import", "suuri.csv", "r", "--name=K"], 60000)
        self.assertEqual((status, got), (0, b""))
        # Standard error into a pipe: the import's messages only.
        env_run = subprocess.run(w.command(["--export", "r", "r.csv"]), cwd=w.path,
                                 env=dict(os.environ, VORNA_PROGRESS_DELAY_MS="0"),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((env_run.returncode, env_run.stdout, env_run.stderr), (0, b"", b""))
        env_run = subprocess.run(w.command(["--import", "suuri.csv", "r2", "--name=K"]),
                                 cwd=w.path, env=dict(os.environ, VORNA_PROGRESS_DELAY_MS="0"),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((env_run.returncode, env_run.stderr), (0, b""))


class Usage(unittest.TestCase):
    def test_help_describes_the_three_modes(self):
        with Workdir() as w:
            status, out, _ = run(w, ["--help"])
            self.assertEqual(status, 0)
            text = out.decode("utf-8")
            for mode in ("vorna --export rekisteri", "vorna --import tiedosto.csv rekisteri",
                         "vorna --list rekisteri", "Esim. vorna --export", "Esim. vorna --import",
                         "Esim. vorna --list"):
                self.assertIn(mode, text)


if __name__ == "__main__":
    unittest.main()
