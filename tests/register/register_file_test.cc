// Loading, saving and backing up the register file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "register/club.h"
#include "register/register_file.h"
#include "storage/safe_file.h"
#include "tests/register/fixture.h"
#include "util/latin1.h"

namespace {

const std::string kKettu =
    "7|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa Villelle|";

// Turns the write-failure seam off again at the end of a test.
struct WriteLimit {
  explicit WriteLimit(long bytes) { safe_file::testing::fail_writes_after(bytes); }
  ~WriteLimit() { safe_file::testing::fail_writes_after(-1); }
};

using RegisterFile = ScratchDir;

TEST_F(RegisterFile, HeaderLines) {
  const std::string members =
      Line(1, "Aho") + "\n" + Line(2, "Bäck"_l1) + "\n" + Line(3, "Oja") + "\n";
  struct Case {
    std::string content;
    std::string result;
    std::string koko;
    int max;  // capacity after loading the three members
  } cases[] = {
      {"", "Ei koko nimeä tiedostossa!"_l1, "", 0},
      {"Kerho", "Ei maksimikokoa tiedoston alussa!", "", 0},
      {"Kerho\n", "Ei maksimikokoa tiedoston alussa!", "", 0},
      {std::string(400, 'k') + "\n5\n", "Ei koko nimeä tiedostossa!"_l1, "", 0},
      {std::string(100000, 'k') + "\n5\n", "Ei koko nimeä tiedostossa!"_l1, "", 0},
      {"Kerho\n" + std::string(400, '1') + "\n", "Ei maksimikokoa tiedoston alussa!", "", 0},
      {std::string(399, 'k') + "\n5\n" + members, "", std::string(399, 'k'), 5},
      {"\n5\n" + members, "", "", 5},
      {"Kerho\nabc\n" + members, "", "Kerho", 3},
      {"Kerho\n  12 jasenta\n" + members, "", "Kerho", 12},
      {"Kerho\n-5\n" + members, "", "Kerho", 3},
      {"Kerho\n-99999999999\n" + members, "", "Kerho", 3},
      {"Kerho\n\n" + members, "", "Kerho", 3},
      {"Kerho\n1\n" + members, "", "Kerho", 3},
      // The capacity is a hint: kept for the file, room only for the members.
      {"Kerho\n99999999999\n" + members, "", "Kerho", INT_MAX},
      {std::string("Ke\0rho\n2\n", 9) + members, "", "Ke", 3},
      // A CR left at the end of the name after the NUL cut would be lost on
      // the next load, so it goes at once.
      {std::string("Kerho\r\0x\n2\n", 11) + members, "", "Kerho", 3},
  };
  for (const Case& c : cases) {
    Write("r.dat", c.content);
    cVorna t;
    SCOPED_TRACE(c.content.substr(0, 40));
    EXPECT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), c.result);
    EXPECT_EQ(t.anna_koko_nimi(), c.koko);
    if (c.result.empty()) {
      EXPECT_EQ(t.jasenet().anna_lkm(), 3);
      EXPECT_EQ(t.jasenet().anna_max_lkm(), c.max);
      EXPECT_EQ(t.jasenet().onko_muutettu(), 0);
      EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), Path("r.dat"));
    } else {
      EXPECT_EQ(t.jasenet().anna_lkm(), 0);
      EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), "");
    }
  }
}

// Only a regular file is a register, and no open may wait: a FIFO without
// a writer or an endless device is refused at once (the alarm ends a test
// that would hang).
TEST_F(RegisterFile, MissingFileFolderAndSpecialFilesDoNotOpen) {
  ASSERT_EQ(::mkdir(Path("kansio").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(Path("fifo.dat").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/urandom", Path("satunnainen.dat").c_str()), 0);
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"ei_ole.dat", "Tiedosto ei aukea! (tiedostoa ei ole)"},
      {"kansio", "Tiedosto ei aukea! (se on kansio)"},
      {"fifo.dat", "Tiedosto ei aukea! (ei tavallinen tiedosto)"},
      {"satunnainen.dat", "Tiedosto ei aukea! (ei tavallinen tiedosto)"},
  };
  for (const auto& c : cases) {
    cVorna t;
    ::alarm(10);
    EXPECT_EQ(t.tiedosto().lue_tiedostosta(Path(c.name)), c.message) << c.name;
    ::alarm(0);
    EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), "");
  }
}

TEST_F(RegisterFile, GrowsPastItsCapacityAndWritesTheNewOne) {
  std::string body;
  for (int i = 1; i <= 5; ++i) body += Line(i, "Aho") + "\n";
  Write("r.dat", "Kerho\n2\n" + body);
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "");
  EXPECT_EQ(t.jasenet().anna_lkm(), 5);
  EXPECT_EQ(t.jasenet().anna_max_lkm(), 6);
  // Unchanged: nothing written, not even under a new name.
  EXPECT_EQ(t.tiedosto().talleta(Path("muu.dat")), "");
  EXPECT_FALSE(Exists("muu.dat"));
  t.jasenet().poista(4);
  ASSERT_EQ(t.tiedosto().talleta(), "");
  std::string expected = "Kerho\n6\n";
  for (int i = 1; i <= 4; ++i) expected += Line(i, "Aho") + "\n";
  EXPECT_EQ(Read("r.dat"), expected);
  EXPECT_EQ(t.jasenet().onko_muutettu(), 0);
}

TEST_F(RegisterFile, SkipsEmptyAndCommentLinesReadsBlankAndUnterminatedLines) {
  Write("r.dat", "Kerho\n4\n\n" + kKettu + "\n;kommentti\n\n \n;\n" + Line(9, "Oja"));
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "");
  ASSERT_EQ(t.jasenet().anna_lkm(), 3);
  EXPECT_EQ(t.jasenet().anna(0).jonoksi(), kKettu);
  // The line of one space: a member with no id, which gets a fresh one.
  EXPECT_EQ(t.jasenet().anna(1).jonoksi(), "10" + std::string(13, '|'));
  EXPECT_EQ(t.tiedosto().korjaukset().lkm, 1);
  EXPECT_EQ(t.tiedosto().korjaukset().rivit, std::vector<long>{7});
  EXPECT_EQ(t.jasenet().anna(2).jonoksi(), Line(9, "Oja"));
  t.jasenet().poista(1);
  ASSERT_EQ(t.tiedosto().talleta(), "");
  EXPECT_EQ(Read("r.dat"), "Kerho\n4\n" + kKettu + "\n" + Line(9, "Oja") + "\n");
}

// Members whose ids were no ids or repeated one get fresh ids that no
// other member has, past the largest id or, once the largest int was read,
// the smallest free ones. (In a child process: the id counter only grows.)
TEST_F(RegisterFile, FreshIdsNeverRepeatOne) {
  const struct {
    std::vector<std::string> ids;
    std::vector<int> odotetut;
  } tapaukset[] = {
      {{"7", "abc", "7", "2"}, {7, 8, 9, 2}},
      {{"2147483647", "abc", "1", "2147483647"}, {2147483647, 2, 1, 3}},
  };
  for (const auto& t : tapaukset) {
    std::string sisalto = "Kerho\n4\n";
    for (const std::string& id : t.ids) sisalto += id + "|nimi" + std::string(12, '|') + "\n";
    Write("r.dat", sisalto);
    EXPECT_EXIT(
        {
          cVorna rekisteri;
          bool ok = rekisteri.tiedosto().lue_tiedostosta(Path("r.dat")).empty() &&
                    rekisteri.tiedosto().korjaukset().lkm == 2;
          std::vector<int> saadut;
          for (int i = 0; i < rekisteri.jasenet().anna_lkm(); ++i) {
            saadut.push_back(rekisteri.jasenet().anna(i).tunnus_nro.arvo());
          }
          std::exit(ok && saadut == t.odotetut ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// What a load counts as repaired in a record line, and which ids it
// gives up for fresh ones.
TEST(RegisterRepairs, EachDamageOfARecordLine) {
  const std::string bars(12, '|');
  const struct {
    std::string rivi;
    bool vika;
    bool uusiksi;
  } tapaukset[] = {
      {"3|Kettu Ari" + bars, false, false},
      {"4|Oja" + bars.substr(1) + "viimeinen", false, false},  // no final '|'
      {"5|Susi|Sami" + bars, true, false},                     // 14 pieces
      {"6|Susi" + bars.substr(1), true, false},                // 12 pieces
      {std::string("7|Karhu\0Kalle", 13) + bars, true, false},  // a NUL
      {"3|Kettu Toinen" + bars, true, true},                   // repeats 3
      {"-5|Hirvi" + bars, true, true},
      {"abc|Ilves" + bars, true, true},
      {"05|Nolla" + bars, true, true},
      {"99999999999|Suuri" + bars, true, true},
      {"2147483647|Suurin" + bars, false, false},
      {"|Tyhjä"_l1 + bars, true, true},
  };
  register_io::cNahdytTunnukset nahdyt;
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.rivi);
    bool uusiksi = false;
    EXPECT_EQ(register_io::tarvitsee_korjausta(t.rivi.data(), t.rivi.data() + t.rivi.size(),
                                               nahdyt, &uusiksi),
              t.vika);
    EXPECT_EQ(uusiksi, t.uusiksi);
  }
}

// A register large enough to be read and written on several threads loads
// the members in file order, the id counter passes the largest id read, and
// a save writes the lines back in order or, when a write fails part-way,
// leaves the old file.
TEST_F(RegisterFile, LargeRegisterLoadsAndSavesInFileOrder) {
  const int kMembers = 70000;
  const int kTopId = 1500000000;
  std::string content = "Kerho\n10\n";
  std::vector<std::string> lines;
  for (int i = 0; i < kMembers; ++i) {
    const int id = i == kMembers / 3 ? kTopId : i + 1;
    lines.push_back(Line(id, "nimi " + std::to_string(i)) + (i % 2 ? "x" : ""));
    content += lines.back() + (i % 1000 == 0 ? "\n;kommentti\n\n" : "\r\n");
  }
  Write("r.dat", content);
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "");
  ASSERT_EQ(t.jasenet().anna_lkm(), kMembers);
  EXPECT_EQ(t.jasenet().onko_muutettu(), 0);
  cJasen uusi;  // before the comparisons below, which raise the counter too
  EXPECT_GT(uusi.rekisteroi(), kTopId);
  std::string saved;
  for (int i = 0; i < kMembers; ++i) {
    ASSERT_EQ(t.jasenet().anna(i).jonoksi(), Member(lines[i]).jonoksi()) << "member " << i;
    saved += t.jasenet().anna(i).jonoksi() + "\n";
  }

  ASSERT_EQ(t.jasenet().lisaa(Member(Line(1, "Viimeinen"))), "");
  saved = "Kerho\n" + std::to_string(t.jasenet().anna_max_lkm()) + "\n" + saved +
          Line(1, "Viimeinen") + "\n";
  // Compared with EXPECT_TRUE: a diff of megabytes of text would not help.
  for (long allowed : {1L << 20, static_cast<long>(saved.size()) - 10}) {
    SCOPED_TRACE(allowed);
    WriteLimit limit(allowed);
    EXPECT_EQ(t.tiedosto().talleta(), "Alkiota ei voi kirjoittaa! (levy on täynnä)"_l1);
    EXPECT_TRUE(Read("r.dat") == content);
    EXPECT_EQ(t.jasenet().onko_muutettu(), 1);
  }
  ASSERT_EQ(t.tiedosto().talleta(), "");
  EXPECT_TRUE(Read("r.dat") == saved);
}

TEST_F(RegisterFile, CrLfFileLoadsTheSameTexts) {
  const std::string lf = "Kerho ry\n3\n" + kKettu + "\n" + Line(8, "Bäck"_l1) + "\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Write("lf.dat", lf);
  Write("crlf.dat", crlf + "\r\n;x\r\n");
  cVorna a, b;
  ASSERT_EQ(a.tiedosto().lue_tiedostosta(Path("lf.dat")), "");
  ASSERT_EQ(b.tiedosto().lue_tiedostosta(Path("crlf.dat")), "");
  EXPECT_EQ(b.anna_koko_nimi(), "Kerho ry");
  ASSERT_EQ(b.jasenet().anna_lkm(), 2);
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 13; ++k)
      EXPECT_EQ(a.jasenet().anna(i).kentan_jono(k), b.jasenet().anna(i).kentan_jono(k));
  }
  // A header line of 399 characters plus its CR still fits.
  Write("long.dat", std::string(399, 'k') + "\r\n1\r\n");
  cVorna c;
  EXPECT_EQ(c.tiedosto().lue_tiedostosta(Path("long.dat")), "");
  EXPECT_EQ(c.anna_koko_nimi(), std::string(399, 'k'));
}

TEST_F(RegisterFile, BinaryBytesAndLongLinesLoad) {
  std::string junk = std::string("\0\x01\xff|\xe4\0|", 7) + std::string(60000, '\xf6') + "|";
  Write("r.dat",
        "Kerho\n1\n" + junk + "\n" + Line(3, "Oja") + "\n" + std::string(1 << 16, '|') + "\r\n");
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "");
  EXPECT_EQ(t.jasenet().anna_lkm(), 3);
  EXPECT_EQ(t.jasenet().anna(1).jonoksi(), Line(3, "Oja"));
}

TEST_F(RegisterFile, ALineLongerThanAnyMemberIsNoRegister) {
  const std::string alku = "Kerho\n1\n" + Line(1, "Aho") + "\n;huomautus\n\n";
  struct Case {
    std::string content;
    long rivi;
  } cases[] = {
      {alku + std::string((1 << 16) + 1, 'x') + "\n" + Line(2, "Oja") + "\n", 6},
      {alku + Line(2, "Oja") + "\n" + std::string((1 << 16) + 1, 'x'), 7},
      // Longer than the reader's block, which must not grow for it.
      {alku + std::string(10 << 20, 'x') + "\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rivi);
    Write("r.dat", c.content);
    cVorna t;
    EXPECT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "Tiedosto ei ole rekisteri: rivi "_l1 +
                                                               std::to_string(c.rivi) +
                                                               " on yli 65536 merkkiä pitkä!"_l1);
    // Nothing may be written over it, whatever was read before the line.
    EXPECT_TRUE(t.tiedosto().onko_lataus_kesken());
    t.tiedosto().talleta();
    EXPECT_EQ(Read("r.dat"), c.content);
  }
}

TEST_F(RegisterFile, AGiganticSparseLineIsRefusedAtOnce) {
  // 10 GB of NULs after a valid header: read whole, it took gigabytes of
  // memory and seconds before the load ran out of it.
  Write("r.dat", "Kerho\n1\n");
  ASSERT_EQ(::truncate(Path("r.dat").c_str(), 10LL << 30), 0);
  cVorna t;
  EXPECT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")),
            "Tiedosto ei ole rekisteri: rivi 3 on yli 65536 merkkiä pitkä!"_l1);
  ::unlink(Path("r.dat").c_str());
}

TEST_F(RegisterFile, SaveWritesHeaderAndRecordLinesAndAdoptsTheName) {
  cVorna t;
  ASSERT_EQ(t.tiedosto().alusta(Path("a.dat"), "Vornan Kerho"_l1, 0), "");
  ASSERT_EQ(t.jasenet().lisaa(Member(kKettu)), "");
  ASSERT_EQ(t.tiedosto().talleta(Path("b.dat")), "");
  EXPECT_FALSE(Exists("a.dat"));
  EXPECT_EQ(Read("b.dat"), "Vornan Kerho\n2\n" + kKettu + "\n");
  EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), Path("b.dat"));
  // A register of personal data is readable by its owner only.
  struct stat st;
  ASSERT_EQ(::stat(Path("b.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(RegisterFile, BackupKeepsThePreviousVersionAndTheRegisterStays) {
  const std::string old = "Kerho\n2\n" + kKettu + "\n";
  Write("jasenet.dat", old);
  Write("jasenet.bak", "vanhempi\n");
  const ino_t old_inode = Inode("jasenet.dat");
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("jasenet.dat")), "");
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(8, "Oja"))), "");

  EXPECT_EQ(t.tiedosto().tee_varmuuskopio(".bak"), 0);
  EXPECT_EQ(t.tiedosto().anna_bak_nimi(), Path("jasenet.bak"));
  // Between the backup and the save the register is still there, whole.
  EXPECT_EQ(Read("jasenet.dat"), old);
  EXPECT_EQ(Read("jasenet.bak"), old);
  EXPECT_EQ(Inode("jasenet.bak"), old_inode);

  ASSERT_EQ(t.tiedosto().talleta(), "");
  EXPECT_EQ(Read("jasenet.dat"), old + Line(8, "Oja") + "\n");
  EXPECT_EQ(Read("jasenet.bak"), old);
  std::vector<std::string> names = Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"jasenet.bak", "jasenet.dat"}));
}

TEST_F(RegisterFile, BackupFailsWithoutARegisterFile) {
  cVorna t;
  ASSERT_EQ(t.tiedosto().alusta(Path("jasenet"), "Kerho", 0), "");
  EXPECT_NE(t.tiedosto().tee_varmuuskopio(".bak"), 0);
  EXPECT_EQ(t.tiedosto().anna_bak_nimi(), Path("jasenet.bak"));
  EXPECT_FALSE(Exists("jasenet.bak"));
  ASSERT_EQ(t.tiedosto().talleta(), "");
  EXPECT_EQ(Read("jasenet"), "Kerho\n0\n");
}

TEST_F(RegisterFile, RegisterNamedLikeItsBackupIsNotTouchedByTheBackup) {
  const std::string old = "Kerho\n1\n" + kKettu + "\n";
  Write("jasenet.bak", old);
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("jasenet.bak")), "");
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(8, "Oja"))), "");
  EXPECT_NE(t.tiedosto().tee_varmuuskopio(".bak"), 0);
  EXPECT_EQ(Read("jasenet.bak"), old);
  ASSERT_EQ(t.tiedosto().talleta(), "");
  EXPECT_EQ(Read("jasenet.bak"), "Kerho\n2\n" + kKettu + "\n" + Line(8, "Oja") + "\n");
}

// A save that fails part-way (the disk fills up after a number of bytes)
// leaves the old register untouched, no temporary file, and the table
// still marked as changed under its old name.
TEST_F(RegisterFile, FailedSaveLeavesTheOldRegister) {
  const std::string old = "Kerho\n1\n" + kKettu + "\n";
  const long header = static_cast<long>(std::string("Kerho\n2\n").size());
  struct Case {
    long allowed;
    std::string message;
  } cases[] = {
      {0, "Otsikkotietoja ei voi kirjoittaa! (levy on täynnä)"_l1},
      {header - 1, "Otsikkotietoja ei voi kirjoittaa! (levy on täynnä)"_l1},
      {header + 10, "Alkiota ei voi kirjoittaa! (levy on täynnä)"_l1},
      {static_cast<long>(old.size()) + 5, "Alkiota ei voi kirjoittaa! (levy on täynnä)"_l1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowed);
    Write("r.dat", old);
    cVorna t;
    ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    ASSERT_EQ(t.jasenet().lisaa(Member(Line(8, "Oja"))), "");
    for (const std::string& target : {std::string(""), Path("r.dat"), Path("muu.dat")}) {
      {
        WriteLimit limit(c.allowed);
        EXPECT_EQ(t.tiedosto().talleta(target), c.message);
      }
      EXPECT_EQ(Read("r.dat"), old);
      EXPECT_EQ(t.jasenet().onko_muutettu(), 1);
      EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), Path("r.dat"));
      EXPECT_EQ(Entries(), std::vector<std::string>{"r.dat"});
    }
  }
}

TEST_F(RegisterFile, SaveFailsToOpenInAMissingFolderOrWithoutAName) {
  cVorna nameless;
  ASSERT_EQ(nameless.jasenet().lisaa(Member(Line(1, "Aho"))), "");
  EXPECT_EQ(nameless.tiedosto().talleta(), "Tiedosto ei aukea!");
  cVorna t;
  ASSERT_EQ(t.tiedosto().alusta(Path("ei/r.dat"), "Kerho", 0), "");
  EXPECT_EQ(t.tiedosto().talleta(), "Tiedosto ei aukea! (kansiota ei ole)");
  EXPECT_EQ(t.jasenet().onko_muutettu(), 1);
  ASSERT_EQ(t.tiedosto().talleta(Path("r.dat")), "");
  EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), Path("r.dat"));
}

// A load that stops part-way must not be written over its file: not by a
// save to it by name, not by the save to its own file that ends a run.
// Saving elsewhere works.
TEST_F(RegisterFile, FailedLoadIsNotWrittenBack) {
  const std::string whole = "Kerho\n1\n" + kKettu + "\n";
  Write("r.dat", whole);
  {
    cVorna v;
    // Changes pending on r.dat; then r.dat is replaced by a file whose load
    // fails after the table was emptied. r.dat stays the register's name
    // and changes are pending, as after a load that stops part-way.
    ASSERT_EQ(v.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    ASSERT_EQ(v.jasenet().lisaa(Member(Line(8, "Oja"))), "");
    Write("r2.dat", "Kerho\n1\n" + kKettu + "\n" + std::string(70000, 'x') + "\n");
    ASSERT_EQ(::rename(Path("r2.dat").c_str(), Path("r.dat").c_str()), 0);
    EXPECT_EQ(v.tiedosto().lue_tiedostosta(Path("r.dat")),
              "Tiedosto ei ole rekisteri: rivi 4 on yli 65536 merkkiä pitkä!"_l1);
    EXPECT_TRUE(v.tiedosto().onko_lataus_kesken());
    EXPECT_EQ(v.jasenet().onko_muutettu(), 1);
    EXPECT_EQ(v.tiedosto().anna_tiedoston_nimi(), Path("r.dat"));
    EXPECT_EQ(v.tiedosto().talleta(), cRekisteritiedosto::kKeskenLadattuViesti);
    EXPECT_EQ(v.tiedosto().talleta(Path("r.dat")), cRekisteritiedosto::kKeskenLadattuViesti);
    EXPECT_EQ(v.jasenet().onko_muutettu(), 1);
  }
  EXPECT_EQ(Read("r.dat"), "Kerho\n1\n" + kKettu + "\n" + std::string(70000, 'x') + "\n");
  {
    cVorna v;
    EXPECT_NE(v.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    ASSERT_EQ(v.jasenet().lisaa(Member(Line(8, "Oja"))), "");
    // Another name for the same file is refused as well.
    ASSERT_EQ(::link(Path("r.dat").c_str(), Path("linkki.dat").c_str()), 0);
    EXPECT_EQ(v.tiedosto().talleta(Path("linkki.dat")), cRekisteritiedosto::kKeskenLadattuViesti);
    EXPECT_EQ(v.tiedosto().talleta(Path("pelastus.dat")), "");
    // The failed load kept the header it read and no member of the block
    // with the long line.
    EXPECT_EQ(Read("pelastus.dat"), "Kerho\n1\n" + Line(8, "Oja") + "\n");
    // A successful load lifts the refusal.
    Write("ok.dat", whole);
    ASSERT_EQ(v.tiedosto().lue_tiedostosta(Path("ok.dat")), "");
    EXPECT_FALSE(v.tiedosto().onko_lataus_kesken());
    ASSERT_EQ(v.jasenet().lisaa(Member(Line(8, "Oja"))), "");
    EXPECT_EQ(v.tiedosto().talleta(), "");
  }
  EXPECT_EQ(Read("ok.dat"), "Kerho\n2\n" + kKettu + "\n" + Line(8, "Oja") + "\n");
}

// The real thing: memory runs out in the middle of the member lines, while
// copying members or while reading one huge line. The members read so far
// stay, and the run's saves leave the file alone.
TEST_F(RegisterFile, LoadRunningOutOfMemoryKeepsTheFile) {
  if (kAddressSanitizer) GTEST_SKIP() << "memory limit";
  std::string many = "Kerho\n0\n";
  // More members than the limit below and the memory earlier tests of the
  // process left free can hold.
  for (int i = 1; i <= 600000; ++i) many += Line(i, "Nimi " + std::to_string(i)) + "\n";
  const std::string huge_line =
      "Kerho\n0\n" + Line(1, "Aho") + "\n" + Line(2, "Oja") + "\n" + std::string(64 << 20, 'x');
  for (const std::string* content : std::vector<const std::string*>{&many, &huge_line}) {
    SCOPED_TRACE(content->size());
    Write("r.dat", *content);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never returns into the test runner, whatever happens.
      int code = 2;
      try {
        LimitMemory(160L << 20);
        cVorna v;
        std::string r = v.tiedosto().lue_tiedostosta(Path("r.dat"));
        bool partial = !r.empty() && v.jasenet().anna_lkm() > 0 &&
                       v.jasenet().onko_muutettu() == 1 && v.tiedosto().onko_lataus_kesken() &&
                       v.tiedosto().talleta() == cRekisteritiedosto::kKeskenLadattuViesti;
        code = partial ? 0 : 1;
      } catch (...) {
      }
      std::_Exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read("r.dat"), *content);
  }
}

}  // namespace
