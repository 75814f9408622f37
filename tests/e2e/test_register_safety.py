"""The register is never lost: one run edits a register at a time, a file
that cannot be a register is refused at once, a register that cannot be
saved is found out before the menu, and a save keeps the file's owner and
protection or, when it cannot be made where the register belongs, keeps the
typed members under another name or in an emergency copy.

Permissions mean nothing to root, as whom CI runs, so the tests that need
them run the program as other users (setpriv); their folders are made and
handed over with chown.
"""

import os
import re
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vorna_e2e import Workdir  # noqa: E402

MEMBERS = ["3|Kettu Ari" + "|" * 12, "5|Susi Sami" + "|" * 12]
# Command 1: a name, "." for the other fields, yes, then an empty name.
ADD = "1Mäki Liisa\r.\rk\r"
ADDED = "6|Mäki Liisa|"
FAILED_SAVE_THEN_NO = "Paina jotakin!\nTalletetaanko toisella nimellä? (K/e):\n"
A, B, OUTSIDER = 4321, 4322, 4323  # users; 5000 is the group A and B share
GROUP, OTHER_GROUP = 5000, 5001


def register(records=MEMBERS):
    return "".join(l + "\n" for l in ["Kerho", "10"] + list(records))


def hand_over(path, uid, gid, mode):
    os.chown(path, uid, gid)
    os.chmod(path, mode)


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def snapshot(w):
    """Every file of the workdir with its bytes and modification time, and
    the workdir's own modification time (a file made and removed again
    changes it)."""
    files = {".": os.stat(w.path).st_mtime_ns}
    for name in sorted(os.listdir(w.path)):
        path = w.file(name)
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                files[name] = (f.read(), os.stat(path).st_mtime_ns)
    return files


def emergency_copies(folder):
    return [f for f in os.listdir(folder) if re.match(r"vorna-hata-.*\.dat$", f)]


def full_disk(limit):
    """A preexec_fn: files cannot grow past limit bytes, and the signal
    that would end the program then is ignored, so the write fails."""
    def limit_files():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    return limit_files


class OneEditor(unittest.TestCase):
    def test_second_run_is_refused_by_any_name_until_the_first_ends(self):
        with Workdir() as w:
            w.write("two.dat", register())
            os.mkdir(w.file("sub"))
            os.symlink("two.dat", w.file("linkki.dat"))
            os.link(w.file("two.dat"), w.file("kova.dat"))
            first = w.start(["two"])
            first.wait_for("Vornassa Kerho on 2")
            before = snapshot(w)
            held = "Rekisteri on jo käytössä (prosessi %d, kone %s)!\nPaina jotakin!\n" % (
                first.proc.pid, socket.gethostname())
            for name in ("two", "sub/../two", "linkki", "kova"):
                with self.subTest(name=name):
                    started = time.monotonic()
                    r = w.run([name], "x" + ADD + "0")
                    self.assertEqual(r.status, 1, r)
                    self.assertIn(held, r.text)
                    self.assertNotIn("Valitse:", r.text)
                    self.assertLess(time.monotonic() - started, 5)
                    self.assertEqual(snapshot(w), before)
            # An import is refused the same way; an export only reads.
            w.write("uudet.csv", "Jäsenen nimi\nUusi Uuno\n")
            before = snapshot(w)
            r = w.run(["--import", "uudet.csv", "two"])
            self.assertEqual(r.status, 1, r)
            self.assertEqual(snapshot(w), before)
            self.assertIn("vorna: two.dat: Rekisteri on jo käytössä (prosessi %d" % first.proc.pid,
                          r.text)
            self.assertEqual(w.run(["--export", "two"]).status, 0)
            self.assertEqual(w.read("two.dat"), register())

            first.send("1Aaltonen Aino\r.\rk\r0")
            self.assertEqual(first.finish().status, 0)
            r = w.run(["two"], "1Bäckman Bo\r.\rk\r0")
            self.assertEqual(r.status, 0, r)
            saved = w.read("two.dat").split("\n")
            self.assertEqual(saved[2:6], MEMBERS + ["6|Aaltonen Aino" + "|" * 12,
                                                    "7|Bäckman Bo" + "|" * 12])


    def test_a_file_at_the_lock_name_that_is_no_lock_file_is_refused_untouched(self):
        # A second name of another register, a file too large to be a lock
        # file, one with another text, and a symbolic link.
        for case in ("link", "large", "text", "symlink"):
            with self.subTest(case=case), Workdir() as w:
                w.write("j.dat", register())
                w.write("k.dat", register(MEMBERS[:1]))
                if case == "link":
                    os.link(w.file("k.dat"), w.file("j.dat.lock"))
                elif case == "large":
                    w.write("j.dat.lock", "1 kone" + " " * 400 + "\n")
                elif case == "text":
                    w.write("j.dat.lock", "muistiinpano\n")
                else:
                    os.symlink("k.dat", w.file("j.dat.lock"))
                # (The folder's time changes with the save check made first.)
                before = snapshot(w)
                del before["."]
                r = w.run(["j"], "x0")
                self.assertEqual(r.status, 1, r)
                reason = "symbolinen linkki" if case == "symlink" else "ei ohjelman lukkotiedosto"
                self.assertIn("Tiedosto ei aukea! (j.dat.lock: %s)" % reason, r.text)
                self.assertNotIn("Valitse:", r.text)
                after = snapshot(w)
                del after["."]
                self.assertEqual(after, before)

    def test_a_lock_file_of_a_run_that_ended_is_taken_and_rewritten(self):
        for text in ("", "12345 toinen-kone\n"):
            with self.subTest(text=text), Workdir() as w:
                w.write("j.dat", register())
                w.write("j.dat.lock", text)
                p = w.start(["j"])
                p.wait_for("Vornassa Kerho on 2")
                self.assertEqual(w.read("j.dat.lock"),
                                 "%d %s\n" % (p.proc.pid, socket.gethostname()))
                p.send("0")
                self.assertEqual(p.finish().status, 0)

class Opening(unittest.TestCase):
    def test_what_is_no_register_file_is_refused_at_once_and_never_replaced(self):
        with Workdir() as w:
            os.mkfifo(w.file("fifo.dat"))
            os.symlink("/dev/urandom", w.file("satunnainen.dat"))
            os.mkdir(w.file("kansio.dat"))
            before = sorted(os.listdir(w.path))
            for name, reason in (("fifo", "ei tavallinen tiedosto"),
                                 ("satunnainen", "ei tavallinen tiedosto"),
                                 ("kansio", "se on kansio")):
                with self.subTest(name=name):
                    r = w.run([name], "xK\rKerho\r0\r0", timeout=10)
                    self.assertEqual(r.status, 1, r)
                    self.assertIn("\nTiedosto ei aukea! (%s)\nPaina jotakin!\n" % reason, r.text)
                    self.assertNotIn("Luodaanko", r.text)
            self.assertEqual(sorted(os.listdir(w.path)), before)

    def test_a_register_made_while_the_new_file_question_waits_is_loaded(self):
        with Workdir() as w:
            w.write("a.csv", "Jäsenen nimi\nUusi Uuno\n")
            p = w.start(["new"])
            p.wait_for("Luodaanko uusi tiedosto? (K/e):")
            r = w.run(["--import", "a.csv", "new", "--name=Seura"])
            self.assertEqual(r.status, 0, r)
            imported = w.read("new.dat")
            p.send("k")
            p.wait_for("Vornassa Seura on 1")
            p.send(ADD + "0")
            r = p.finish()
            self.assertEqual(r.status, 0, r)
            self.assertIn("\nTiedosto new.dat luotiin muualla kysymyksen aikana; se luettiin.\n",
                          r.text)
            self.assertNotIn("Anna vornan koko nimi", r.text)
            self.assertEqual(w.read("new.bak"), imported)
            self.assertEqual(w.read("new.dat").split("\n")[:4],
                             ["Seura", "2", "1|Uusi Uuno" + "|" * 12, "2|Mäki Liisa" + "|" * 12])

    def test_a_folder_that_cannot_take_the_save_is_found_before_the_menu(self):
        with Workdir() as w:
            # No such folder: another name, "uusi", is created instead.
            r = w.run(["nosuchdir/kerho"], "Kuusi\rkUusi Kerho\r0\r0")
            self.assertEqual(r.status, 0, r)
            self.assertIn("Tiedostoa nosuchdir/kerho.dat ei ole!\n"
                          "Kansioon nosuchdir ei voi kirjoittaa: kansiota ei ole\n"
                          "Annetaanko toinen nimi? (K/e):\n\nAnna vornan nimi>", r.text)
            self.assertLess(r.text.index("kansiota ei ole"), r.text.index("Valitse:"))
            self.assertEqual(w.read("uusi.dat"), "Uusi Kerho\n0\n")
            # A name so long that the temporary name of a save passes the
            # limit of a name: stopping ends the run with 1.
            long_name = "k" * 250
            r = w.run([long_name], "e")
            self.assertEqual(r.status, 1, r)
            self.assertIn("Kansioon %s ei voi kirjoittaa: nimi on liian pitkä\n"
                          "Annetaanko toinen nimi? (K/e):\n" % os.path.realpath(w.path), r.text)
            self.assertNotIn("Valitse:", r.text)
            self.assertEqual(sorted(os.listdir(w.path)), ["uusi.dat", "uusi.dat.lock",
                                                          "vorna.hlp"])


class Saving(unittest.TestCase):
    def test_file_changed_elsewhere_is_written_over_only_when_the_user_says_so(self):
        other = register(MEMBERS + ["9|Muualta Matti" + "|" * 12])
        for answer in ("K", "e"):
            with self.subTest(answer=answer), Workdir() as w:
                os.mkdir(w.file("koti"))
                w.write("jasenet.dat", register())
                p = w.start(["jasenet"], env={"HOME": w.file("koti")})
                p.wait_for("Vornassa Kerho on 2")
                p.send(ADD)
                p.wait_for("Vornassa Kerho on 3")
                w.write("muu", other)
                os.rename(w.file("muu"), w.file("jasenet.dat"))
                p.send("0" + answer + ("ee" if answer == "e" else ""))
                r = p.finish()
                self.assertIn("Rekisteritiedostoa on muutettu muualla. "
                              "Kirjoitetaanko sen päälle? (K/e):\n", r.text)
                if answer == "K":
                    self.assertEqual(r.status, 0, r)
                    self.assertIn(ADDED, w.read("jasenet.dat"))
                    self.assertEqual(w.read("jasenet.bak"), other)
                else:
                    self.assertEqual(r.status, 2, r)
                    self.assertIn("K/e):\nTalletetaanko toisella nimellä? (K/e):\n", r.text)
                    self.assertEqual(w.read("jasenet.dat"), other)
                    copies = emergency_copies(w.file("koti"))
                    self.assertEqual(len(copies), 1)
                    self.assertIn(ADDED, w.read(os.path.join("koti", copies[0])))

    def test_symbolic_links(self):
        with Workdir() as w:
            # A link made before the run: the file it points to is saved,
            # its backup beside it, and the link stays a link.
            os.mkdir(w.file("data"))
            w.write("data/jasenet.dat", register())
            os.symlink("data/jasenet.dat", w.file("jasenet.dat"))
            r = w.run(["jasenet"], ADD + "0")
            self.assertEqual(r.status, 0, r)
            self.assertTrue(os.path.islink(w.file("jasenet.dat")))
            self.assertIn(ADDED, w.read("data/jasenet.dat"))
            self.assertEqual(w.read("data/jasenet.bak"), register())
            self.assertIn("Vanhat tiedot tiedostossa    %s\n"
                          % os.path.realpath(w.file("data/jasenet.bak")), r.text)
            self.assertFalse(w.exists("jasenet.bak"))

            # The register swapped for a link to a readable file during the
            # run: the save keeps the loaded file's bits; that file is left.
            w.write("oma.dat", register())
            os.chmod(w.file("oma.dat"), 0o600)
            w.write("julkinen.txt", "kaikille\n")
            os.chmod(w.file("julkinen.txt"), 0o644)
            p = w.start(["oma"])
            p.wait_for("Vornassa Kerho on 2")
            os.remove(w.file("oma.dat"))
            os.symlink("julkinen.txt", w.file("oma.dat"))
            p.send(ADD + "0K")
            r = p.finish()
            self.assertEqual(r.status, 0, r)
            self.assertFalse(os.path.islink(w.file("oma.dat")))
            self.assertEqual(mode(w.file("oma.dat")), 0o600)
            self.assertIn(ADDED, w.read("oma.dat"))
            self.assertEqual(w.read("julkinen.txt"), "kaikille\n")
            self.assertEqual(mode(w.file("julkinen.txt")), 0o644)

    def test_export_writes_through_a_link_and_never_over_the_registers_own_files(self):
        with Workdir() as w:
            w.write("r.dat", register())
            os.mkdir(w.file("data"))
            w.write("data/ulos.csv", "vanha\n")
            os.symlink("data/ulos.csv", w.file("linkki.csv"))
            r = w.run(["--export", "r", "linkki.csv"])
            self.assertEqual(r.status, 0, r)
            self.assertTrue(os.path.islink(w.file("linkki.csv")))
            self.assertIn("Kettu Ari", w.read("data/ulos.csv"))
            # The lock and the backup, present or not, by name or by a link.
            w.write("r.bak", register(MEMBERS[:1]))
            os.symlink("r.bak", w.file("varmuus.csv"))
            for target in ("r.dat.lock", "r.bak", "./r.bak", "varmuus.csv"):
                with self.subTest(target=target):
                    before = snapshot(w)
                    r = w.run(["--export", "r", target])
                    self.assertEqual(r.status, 1, r)
                    self.assertIn("CSV-tiedosto ei voi olla rekisterin lukko- tai "
                                  "varmuuskopiotiedosto", r.text)
                    self.assertEqual(snapshot(w), before)

    def test_failed_save_is_saved_under_another_name(self):
        with Workdir() as w:
            os.mkdir(w.file("kansio"))
            os.mkdir(w.file("koti"))
            w.write("kansio/jasenet.dat", register())
            w.write("olemassa.dat", "Toinen\n0\n")
            p = w.start(["kansio/jasenet"], env={"HOME": w.file("koti")})
            p.wait_for("Vornassa Kerho on 2")
            p.send(ADD)
            p.wait_for("Vornassa Kerho on 3")
            shutil.rmtree(w.file("kansio"))
            # An existing name is declined, then a new one is given.
            p.send("0xKolemassa\reKtalteen\r")
            r = p.finish()
            self.assertEqual(r.status, 2, r)
            self.assertIn("\nTiedosto ei aukea! (kansiota ei ole)\n" + FAILED_SAVE_THEN_NO +
                          "\nAnna tiedoston nimi>", r.text)
            self.assertIn("Tiedosto olemassa.dat on jo olemassa. Kirjoitetaanko sen päälle? "
                          "(K/e):\nTalletetaanko toisella nimellä? (K/e):\n", r.text)
            self.assertIn("\nTiedot talletettu tiedostoon talteen.dat\n", r.text)
            self.assertEqual(w.read("olemassa.dat"), "Toinen\n0\n")
            self.assertEqual(w.read("talteen.dat").split("\n")[2:5], MEMBERS + [ADDED + "|" * 11])
            self.assertEqual(emergency_copies(w.file("koti")), [])

    def test_no_one_to_ask_after_a_failed_save_leaves_an_emergency_copy(self):
        # Input ends at the key wait of the failed save, or SIGTERM comes
        # at the question after it; without a home folder to write in, the
        # copy goes to the working folder.
        for end, home in (("end of input", "koti"), ("SIGTERM", "ei-kotia")):
            with self.subTest(end=end), Workdir() as w:
                os.mkdir(w.file("kansio"))
                os.mkdir(w.file("koti"))
                w.write("kansio/jasenet.dat", register())
                p = w.start(["kansio/jasenet"], env={"HOME": w.file(home)})
                p.wait_for("Vornassa Kerho on 2")
                p.send(ADD)
                p.wait_for("Vornassa Kerho on 3")
                shutil.rmtree(w.file("kansio"))
                p.send("0")
                if end == "SIGTERM":
                    p.send("x")
                    p.wait_for("Talletetaanko toisella nimellä? (K/e):")
                    p.signal(signal.SIGTERM)
                r = p.finish()
                self.assertEqual(r.status, 2, r)
                folder = w.file("koti") if home == "koti" else w.path
                copies = emergency_copies(folder)
                self.assertEqual(len(copies), 1, r)
                copy = os.path.join(folder, copies[0])
                self.assertIn("\nTiedot talletettu hätäkopioon %s\n" % copy, r.text)
                self.assertEqual(mode(copy), 0o600)
                self.assertEqual(w.read(copy).split("\n")[2:5], MEMBERS + [ADDED + "|" * 11])

    def test_full_disk_keeps_the_old_register(self):
        with Workdir() as w:
            os.mkdir(w.file("koti"))
            records = MEMBERS + ["%d|Jäsen %d" % (n, n) + "|" * 12 for n in range(10, 2000)]
            w.write("jasenet.dat", register(records))
            w.write("jasenet.bak", "vanha varmuuskopio\n")
            before = w.read("jasenet.dat")
            p = w.start(["jasenet"], env={"HOME": w.file("koti")},
                        preexec_fn=full_disk(len(before) + 10))
            # No other name, no place for the emergency copy: asked once
            # more, no again, and no to the last question.
            p.send(ADD + "0xeee")
            r = p.finish()
            self.assertEqual(r.status, 2, r)
            refused = "".join("Hätäkopiota ei voitu kirjoittaa kansioon %s: Alkiota ei voi "
                              "kirjoittaa! (tiedosto on liian suuri)\n" % folder
                              for folder in (w.file("koti"), w.path, "/tmp"))
            self.assertIn("\nAlkiota ei voi kirjoittaa! (tiedosto on liian suuri)\n" +
                          FAILED_SAVE_THEN_NO + "\n" + refused +
                          "Hätäkopiota ei voitu kirjoittaa mihinkään!\n"
                          "Talletetaanko toisella nimellä? (K/e):\n\n" + refused +
                          "Hätäkopiota ei voitu kirjoittaa mihinkään!\n"
                          "Talletetaanko tiedot (K/e):\n", r.text)
            self.assertEqual(w.read("jasenet.dat"), before)
            self.assertEqual(w.read("jasenet.bak"), "vanha varmuuskopio\n")
            self.assertNotEqual(os.stat(w.file("jasenet.dat")).st_ino,
                                os.stat(w.file("jasenet.bak")).st_ino)
            self.assertEqual(os.stat(w.file("jasenet.dat")).st_nlink, 1)
            for folder in (w.path, w.file("koti")):
                self.assertEqual([f for f in os.listdir(folder) if ".tmp" in f], [])

    def test_a_folder_at_the_backup_name_is_said_to_leave_no_backup(self):
        with Workdir() as w:
            w.write("j.dat", register())
            os.mkdir(w.file("j.bak"))
            r = w.run(["j"], ADD + "0")
            self.assertEqual(r.status, 0, r)
            self.assertIn("\nTiedot talletettu tiedostoon j.dat\n"
                          "Varmuuskopiota j.bak ei tehty: se on kansio\n", r.text)
            self.assertIn(ADDED, w.read("j.dat"))
            self.assertEqual(os.listdir(w.file("j.bak")), [])

    def test_a_run_that_takes_the_lock_removes_what_a_killed_save_left(self):
        # A temporary file of a process that no longer runs goes at the
        # opening, even when the run saves nothing; one of a running
        # process and files of other names stay.
        with Workdir() as w:
            w.write("j.dat", register())
            stale = "j.dat.tmp%d.0123456789ab" % (2 ** 22 + 1)
            alive = "j.dat.tmp%d.0123456789ab" % os.getpid()
            for name in (stale, alive, "j.dat.tmp-muistiinpano"):
                w.write(name, "Kerho\n10\n")
            r = w.run(["j"], "0")
            self.assertEqual(r.status, 0, r)
            self.assertFalse(w.exists(stale))
            self.assertTrue(w.exists(alive))
            self.assertTrue(w.exists("j.dat.tmp-muistiinpano"))

    def test_the_second_save_question_after_a_failed_save(self):
        # The register's folder is gone at the save and back at the
        # question that follows the emergency copy: a no writes nothing, a
        # yes saves and the run ends as a saved one.
        for answer, status in (("e", 2), ("k", 0)):
            with self.subTest(answer=answer), Workdir() as w:
                os.mkdir(w.file("kansio"))
                os.mkdir(w.file("koti"))
                w.write("kansio/jasenet.dat", register())
                p = w.start(["kansio/jasenet"], env={"HOME": w.file("koti")})
                p.wait_for("Vornassa Kerho on 2")
                p.send(ADD)
                p.wait_for("Vornassa Kerho on 3")
                shutil.rmtree(w.file("kansio"))
                p.send("0xe")
                p.wait_for("Talletetaanko tiedot (K/e):")
                os.mkdir(w.file("kansio"))
                p.send(answer)
                r = p.finish()
                self.assertEqual(r.status, status, r)
                self.assertEqual(len(emergency_copies(w.file("koti"))), 1, r)
                if answer == "e":
                    self.assertEqual(os.listdir(w.file("kansio")), [])
                    self.assertNotIn("KIITOS", r.text)
                else:
                    self.assertEqual(w.read("kansio/jasenet.dat").split("\n")[2:5],
                                     MEMBERS + [ADDED + "|" * 11])
                    self.assertIn("KIITOS", r.text)


class Damaged(unittest.TestCase):
    def test_repaired_load_gives_fresh_ids_and_the_first_save_keeps_the_file(self):
        lines = [
            "3|Kettu Ari" + "|" * 12,                 # 3: sound
            "4|Susi|Sami" + "|" * 12,                 # 4: a stray |
            "5|Karhu\0Kalle" + "|" * 12,              # 5: a NUL
            "-5|Hirvi Heli" + "|" * 12,               # 6: no plain number
            "abc|Ilves Iida" + "|" * 12,              # 7
            "99999999999|Näätä Niina" + "|" * 12,     # 8: past an int
            "; a comment",
            "3|Kettu Toinen" + "|" * 12,              # 10: a repeated id
            "7|Orava Otto" + "|" * 11,                # 11: 12 pieces
        ]
        with Workdir() as w:
            w.write("r.dat", register(lines))
            original = w.read("r.dat")
            r = w.run(["r"], ADD + "0")
            self.assertEqual(r.status, 0, r)
            origs = [f for f in os.listdir(w.path) if f.endswith(".orig")]
            self.assertEqual(len(origs), 1, r)
            self.assertRegex(origs[0], r"^r\.dat\.\d{8}-\d{6}\.orig$")
            self.assertEqual(w.read(origs[0]), original)
            self.assertIn("\nTiedot talletettu tiedostoon r.dat\n"
                          "Ennen korjauksia tiedostossa %s\n" % origs[0], r.text)
            saved = w.read("r.dat").split("\n")[2:-1]
            ids = [int(l.split("|")[0]) for l in saved]
            self.assertEqual(len(ids), len(set(ids)), saved)
            self.assertEqual(ids[:3], [3, 4, 5])
            self.assertEqual(ids[-1], max(ids), "the new member got the next id")
            self.assertLess(max(ids), 20)
            # The next save keeps no other .orig.
            r = w.run(["r"], "1Uusi Uuno\r.\rk\r0")
            self.assertEqual(r.status, 0, r)
            self.assertNotIn("Ennen korjauksia", r.text)
            self.assertEqual([f for f in os.listdir(w.path) if f.endswith(".orig")], origs)

    def test_command_line_modes_tell_the_repairs_and_import_needs_repair(self):
        lines = ["3|Kettu Ari" + "|" * 12] + ["%d|Susi|Sami" % n + "|" * 12 for n in range(4, 11)]
        told = "vorna: r.dat: 7 riviä korjattiin luettaessa (rivit 4, 5, 6, 7, 8, ...)\n"
        with Workdir() as w:
            w.write("r.dat", register(lines))
            w.write("a.csv", "Jäsenen nimi\nUusi Uuno\n")
            before = snapshot(w)
            for args in (["--list", "r"], ["--export", "r"], ["--import", "a.csv", "r"]):
                with self.subTest(args=args[0]):
                    p = subprocess.run(w.command(args), cwd=w.path, capture_output=True)
                    self.assertIn(told, p.stderr.decode("utf-8"))
                    self.assertEqual(p.returncode, 1 if args[0] == "--import" else 0, p)
            self.assertIn("vorna: r.dat: rekisteri on vaurioitunut; --repair korjaa sen. "
                          "Rekisteriin ei lisätty mitään.\n", p.stderr.decode("utf-8"))
            after = snapshot(w)
            for s in (before, after):
                del s["."]
            self.assertEqual(after, before)
            r = w.run(["--import", "a.csv", "r", "--repair"])
            self.assertEqual(r.status, 0, r)
            self.assertIn("Uusi Uuno", w.read("r.dat"))


class Capacity(unittest.TestCase):
    def test_capacity_line_is_a_hint_and_a_typed_one_is_asked_again(self):
        with Workdir() as w:
            w.write("iso.dat", "Kerho\n1000000000\n" + MEMBERS[0] + "\n")
            r = w.run(["iso"], ADD + "0")
            self.assertEqual(r.status, 0, r)
            self.assertIn("Vornassa Kerho on 1 jäsentä.", r.text)
            self.assertEqual(w.read("iso.dat").split("\n")[:4],
                             ["Kerho", "1000000000", MEMBERS[0], "4|Mäki Liisa" + "|" * 12])
            r = w.run(["uusi"], "kSeura\r999999999\rx5\r0")
            self.assertEqual(r.status, 0, r)
            self.assertIn("Anna vornan maksimi koko >999999999\n\n"
                          "Taulukolle ei saada varattua tilaa muistista!\nPaina jotakin!\n"
                          "Anna vornan maksimi koko >5\n", r.text)
            self.assertEqual(w.read("uusi.dat"), "Seura\n5\n")


class Ids(unittest.TestCase):
    def test_a_refused_import_leaves_no_lock_file(self):
        kettu = "3|Kettu Ari|131052-308T" + "|" * 11
        twice = "Jäsenen nimi;Hetu\nUusi Uuno;131052-308T\n"
        # (what stands beside the register, CSV, arguments, register name, what is told)
        cases = [
            ({}, twice, [], "r", "1 virhe rivillä 2; rekisteriin ei lisätty mitään."),
            ({}, twice + "Toka Tiina;131052-308T\n", ["--name=K"], "uusi",
             "1 virhe rivillä 3; rekisteriin ei lisätty mitään."),
            ({"r.dat.journal": "x"}, "Jäsenen nimi\nUusi Uuno\n", [], "r",
             "avaa rekisteri ohjelmalla ensin. Rekisteriin ei lisätty mitään."),
            ({}, "Tunnus nro,Jäsenen nimi\n50,Aho\n", ["--keep-ids"], "r", "--keep-ids käy vain"),
        ]
        for beside, csv, args, name, told in cases:
            with self.subTest(told=told), Workdir() as w:
                w.write("r.dat", register([kettu]))
                for f, text in beside.items():
                    w.write(f, text)
                w.write("a.csv", csv)
                r = w.run(["--import", "a.csv", name] + args)
                self.assertEqual(r.status, 1, r)
                self.assertIn(told, r.text)
                self.assertEqual(w.read("r.dat"), register([kettu]))
                self.assertEqual(sorted(os.listdir(w.path)),
                                 sorted(["a.csv", "r.dat", "vorna.hlp"] + list(beside)))

    def test_import_past_the_largest_id_adds_nothing(self):
        with Workdir() as w:
            w.write("r.dat", register(["2147483646|Aho Aino" + "|" * 12]))
            w.write("uudet.csv", "Jäsenen nimi\nViimeinen Ville\nLiikaa Lasse\n")
            r = w.run(["--import", "uudet.csv", "r"])
            self.assertEqual(r.status, 1, r)  # the input's fault
            self.assertIn("Jäsennumerot ovat loppuneet! Rekisteriin ei lisätty mitään.", r.text)
            self.assertEqual(w.read("r.dat"), register(["2147483646|Aho Aino" + "|" * 12]))
            # One row still gets the last id.
            w.write("uusi.csv", "Jäsenen nimi\nViimeinen Ville\n")
            self.assertEqual(w.run(["--import", "uusi.csv", "r"]).status, 0)
            self.assertIn("2147483647|Viimeinen Ville|", w.read("r.dat"))


class OtherUsers(unittest.TestCase):
    """Runs as the users A and B of the group 5000 and an outsider."""

    def run_as(self, w, user, args, keys, home=None):
        env = {"HOME": home} if home else {}
        return w.run(args, keys, env=env, user=user)

    def test_a_reader_who_may_not_write_the_register_holds_no_lock(self):
        with Workdir() as w:
            hand_over(w.path, A, A, 0o777)
            w.write("r.dat", register())
            hand_over(w.file("r.dat"), A, A, 0o644)
            reader = w.start(["r"], user=(OUTSIDER, OUTSIDER))
            reader.wait_for("Jatketaanko vain lukien? (K/e):")
            reader.send("k")
            reader.wait_for("Vornassa Kerho on 2")
            self.assertFalse(w.exists("r.dat.lock"))
            r = self.run_as(w, (A, A), ["r"], ADD + "0")
            self.assertEqual(r.status, 0, r)
            self.assertIn(ADDED, w.read("r.dat"))
            reader.send("0")
            reader.finish()

    def test_emergency_copy_tries_each_place_in_turn(self):
        # HOME is a file, the register's folder is gone, the working folder
        # cannot be written: the copy lands in $TMPDIR, every refusal named.
        with Workdir() as w:
            hand_over(w.path, A, A, 0o755)
            for folder in ("kansio", "tmp"):
                os.mkdir(w.file(folder))
                hand_over(w.file(folder), B, B, 0o700)
            w.write("kansio/r.dat", register())
            hand_over(w.file("kansio/r.dat"), B, B, 0o600)
            w.write("koti", "")
            p = w.start(["kansio/r"], env={"HOME": w.file("koti"), "TMPDIR": w.file("tmp")},
                        user=(B, B))
            p.wait_for("Vornassa Kerho on 2")
            p.send(ADD)
            p.wait_for("Vornassa Kerho on 3")
            shutil.rmtree(w.file("kansio"))
            p.send("0xee")
            r = p.finish()
            self.assertEqual(r.status, 2, r)
            copies = emergency_copies(w.file("tmp"))
            self.assertEqual(len(copies), 1, r)
            self.assertIn(
                "\nHätäkopiota ei voitu kirjoittaa kansioon %s: Tiedosto ei aukea! (kansiota ei ole)\n"
                "Hätäkopiota ei voitu kirjoittaa kansioon %s: Tiedosto ei aukea! (kansiota ei ole)\n"
                "Hätäkopiota ei voitu kirjoittaa kansioon %s: Tiedosto ei aukea! "
                "(ei kirjoitusoikeutta)\n"
                "Tiedot talletettu hätäkopioon %s\n" % (
                    w.file("koti"), w.file("kansio"), w.path, w.file("tmp", copies[0])), r.text)
            self.assertEqual(w.read("tmp/" + copies[0]).split("\n")[2:5],
                             MEMBERS + [ADDED + "|" * 11])
            self.assertEqual(os.stat(w.file("tmp", copies[0])).st_uid, B)


        with Workdir() as w:
            hand_over(w.path, A, A, 0o755)
            w.write("r.dat", register())
            hand_over(w.file("r.dat"), A, A, 0o200)
            for _ in range(2):
                r = self.run_as(w, (A, A), ["r"], "K\rKerho\r0\r0")
                self.assertEqual(r.status, 1, r)
                self.assertIn("\nTiedosto ei aukea! (ei lukuoikeutta)\nPaina jotakin!\n", r.text)
                self.assertNotIn("Luodaanko", r.text)
            self.assertEqual(w.read("r.dat"), register())
            self.assertEqual(sorted(os.listdir(w.path)), ["r.dat", "vorna.hlp"])

    def test_group_register_keeps_its_group_and_bits_for_every_member(self):
        with Workdir() as w:
            hand_over(w.path, A, GROUP, 0o2770)
            w.write("r.dat", register())
            hand_over(w.file("r.dat"), A, GROUP, 0o660)
            r = self.run_as(w, (B, B, [GROUP]), ["r"], ADD + "0")
            self.assertEqual(r.status, 0, r)
            for name in ("r.dat", "r.dat.lock"):
                st = os.stat(w.file(name))
                self.assertEqual((st.st_gid, stat.S_IMODE(st.st_mode)), (GROUP, 0o660), name)
            # A may still open it, take its lock and save it.
            r = self.run_as(w, (A, GROUP, [GROUP]), ["r"], "1Ahola Aku\r.\rk\r0")
            self.assertEqual(r.status, 0, r)
            saved = w.read("r.dat")
            self.assertIn(ADDED, saved)
            self.assertIn("|Ahola Aku|", saved)

    def test_group_that_cannot_be_kept_refuses_the_save(self):
        with Workdir() as w:
            hand_over(w.path, A, A, 0o777)
            os.mkdir(w.file("koti"))
            hand_over(w.file("koti"), B, B, 0o700)
            w.write("r.dat", register())
            hand_over(w.file("r.dat"), A, OTHER_GROUP, 0o666)
            r = self.run_as(w, (B, B, [GROUP]), ["r"], ADD + "0xee", home=w.file("koti"))
            self.assertEqual(r.status, 2, r)
            self.assertIn("\nTiedosto ei aukea! (ryhmää ei voi säilyttää)\n" + FAILED_SAVE_THEN_NO,
                          r.text)
            self.assertEqual(w.read("r.dat"), register())
            self.assertEqual(os.stat(w.file("r.dat")).st_gid, OTHER_GROUP)
            self.assertEqual(len(emergency_copies(w.file("koti"))), 1)

    def test_register_the_user_may_not_write_is_said_so_at_opening(self):
        # The user's own read-only register, and another user's readable
        # one in a folder everyone may write: going on read-only, a search
        # works and adding says why not; or stopping at once.
        said = "\nRekisterin r.dat voi lukea mutta ei tallettaa (ei kirjoitusoikeutta)\n" \
               "Jatketaanko vain lukien? (K/e):"
        for owner, bits in ((B, 0o444), (A, 0o644)):
            for answer in ("k", "e"):
                with self.subTest(owner=owner, answer=answer), Workdir() as w:
                    hand_over(w.path, B, B, 0o777)
                    os.mkdir(w.file("koti"))
                    hand_over(w.file("koti"), B, B, 0o700)
                    w.write("r.dat", register())
                    w.write("r.bak", "vanha varmuuskopio\n")
                    hand_over(w.file("r.dat"), owner, owner, bits)
                    keys = answer + (ADD + "x2Susi\r\r\r0" if answer == "k" else "")
                    r = self.run_as(w, (B, B), ["r"], keys, home=w.file("koti"))
                    self.assertIn(said, r.text)
                    if answer == "k":
                        self.assertEqual(r.status, 0, r)
                        self.assertIn("\nRekisterin r.dat voi lukea mutta ei tallettaa "
                                      "(ei kirjoitusoikeutta)\nPaina jotakin!\n", r.text[
                                          r.text.index("Valitse:"):])
                        self.assertIn("Nykyinen henkilö:\n\n#3\n  Kettu Ari",
                                      r.text[r.text.index("2. Etsi"):])
                        self.assertNotIn("Uuden jäsenen lisäys", r.text)
                    else:
                        self.assertEqual(r.status, 1, r)
                        self.assertNotIn("Valitse:", r.text)
                    self.assertEqual(w.read("r.dat"), register())
                    self.assertEqual(w.read("r.bak"), "vanha varmuuskopio\n")
                    self.assertEqual(os.stat(w.file("r.dat")).st_uid, owner)
                    self.assertEqual(emergency_copies(w.file("koti")), [])
                    self.assertFalse(w.exists("r.dat.lock"))

    def test_folder_the_user_may_not_write_is_found_before_the_menu(self):
        with Workdir() as w:
            w.write("r.dat", register())
            hand_over(w.path, A, A, 0o555)
            r = self.run_as(w, (OUTSIDER, OUTSIDER), ["r"], "e")
            self.assertEqual(r.status, 1, r)
            self.assertIn("Kansioon %s ei voi kirjoittaa: ei kirjoitusoikeutta\n"
                          "Annetaanko toinen nimi? (K/e):\n" % os.path.realpath(w.path), r.text)
            self.assertNotIn("Valitse:", r.text)


if __name__ == "__main__":
    unittest.main()
