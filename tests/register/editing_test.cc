// A register edited by one run at a time: its lock, the check for a file
// changed elsewhere, the protection and place of the file a save writes,
// copies kept elsewhere, and ids at the top of their range.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "register/club.h"
#include "tests/register/fixture.h"
#include "util/latin1.h"

namespace {

using Editing = ScratchDir;

const std::string kRegister = "Kerho\n4\n" + Line(1, "Aho") + "\n";

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

std::string InUse() {
  return "Rekisteri on jo käytössä (prosessi "_l1 + std::to_string(::getpid()) + ", kone " +
         HostName() + ")!";
}

mode_t Mode(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// However the second run names the file, it is refused while the first
// edits it, and the file stays as it was; reading it is not refused.
TEST_F(Editing, SecondEditorIsRefusedByAnyNameOfTheFile) {
  Write("r.dat", kRegister);
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("r.dat", Path("linkki.dat").c_str()), 0);
  ASSERT_EQ(::link(Path("r.dat").c_str(), Path("kova.dat").c_str()), 0);
  cVorna first;
  ASSERT_EQ(first.tiedosto().lue_muokattavaksi(Path("r.dat")), "");
  for (const char* name : {"r.dat", "sub/../r.dat", "linkki.dat", "kova.dat"}) {
    SCOPED_TRACE(name);
    cVorna second;
    EXPECT_EQ(second.tiedosto().lue_muokattavaksi(Path(name)), InUse());
    EXPECT_EQ(second.jasenet().anna_lkm(), 0);
    EXPECT_EQ(second.tiedosto().varaa(Path(name)), InUse());
    cVorna reader;
    EXPECT_EQ(reader.tiedosto().lue_tiedostosta(Path(name)), "");
  }
  EXPECT_EQ(Read("r.dat"), kRegister);
  {
    cVorna gone;
    ASSERT_EQ(gone.tiedosto().varaa(Path("uusi.dat")), "");
    cVorna other;
    EXPECT_EQ(other.tiedosto().varaa(Path("uusi.dat")), InUse());
  }
  cVorna after;
  EXPECT_EQ(after.tiedosto().varaa(Path("uusi.dat")), "") << "the lock goes with the table";
}

// A save moves the inode lock to the new file: the previous one, the backup
// now, is free, and a second name made for the new file is refused.
TEST_F(Editing, LockFollowsTheSavedFile) {
  Write("r.dat", kRegister);
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_muokattavaksi(Path("r.dat")), "");
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(2, "Oja"))), "");
  ASSERT_EQ(t.tiedosto().tee_varmuuskopio(".bak"), 0);
  ASSERT_EQ(t.tiedosto().talleta(), "");
  ASSERT_EQ(::link(Path("r.dat").c_str(), Path("kova.dat").c_str()), 0);
  cVorna backup, second;
  EXPECT_EQ(backup.tiedosto().lue_muokattavaksi(Path("r.bak")), "");
  EXPECT_EQ(second.tiedosto().lue_muokattavaksi(Path("kova.dat")), InUse());
}

// A file changed or replaced elsewhere is not written over until that is
// accepted; a file that is gone is simply written again.
TEST_F(Editing, FileChangedElsewhereIsNotWrittenOverUnasked) {
  const std::vector<std::string> changes = {"append", "replace", "remove"};
  for (const std::string& change : changes) {
    SCOPED_TRACE(change);
    Write("r.dat", kRegister);
    cVorna t;
    ASSERT_EQ(t.tiedosto().lue_muokattavaksi(Path("r.dat")), "");
    ASSERT_EQ(t.jasenet().lisaa(Member(Line(2, "Oja"))), "");
    const std::string other = kRegister + Line(9, "Muualta") + "\n";
    if (change == "append") {
      Write("r.dat", other);
    } else if (change == "replace") {
      Write("muu", other);
      ASSERT_EQ(::rename(Path("muu").c_str(), Path("r.dat").c_str()), 0);
    } else {
      ASSERT_EQ(::unlink(Path("r.dat").c_str()), 0);
    }
    if (change != "remove") {
      EXPECT_TRUE(t.tiedosto().muutettu_muualla());
      EXPECT_EQ(t.tiedosto().talleta(), cRekisteritiedosto::kMuutettuMuuallaViesti);
      EXPECT_EQ(Read("r.dat"), other);
      EXPECT_EQ(t.jasenet().onko_muutettu(), 1);
      t.tiedosto().hyvaksy_muutos_muualla();
    }
    EXPECT_FALSE(t.tiedosto().muutettu_muualla());
    ASSERT_EQ(t.tiedosto().talleta(), "");
    EXPECT_EQ(Read("r.dat"), kRegister + Line(2, "Oja") + "\n");
    ASSERT_EQ(t.jasenet().lisaa(Member(Line(3, "Uusi"))), "");
    EXPECT_FALSE(t.tiedosto().muutettu_muualla()) << "its own save is no change elsewhere";
    EXPECT_EQ(t.tiedosto().talleta(), "");
  }
}

// The saved file keeps the loaded file's bits and group, also when a link
// to a file of other bits has been put at the name meanwhile; that file is
// left alone, and a new register is private.
TEST_F(Editing, SaveKeepsTheLoadedFilesProtection) {
  Write("r.dat", kRegister);
  ASSERT_EQ(::chmod(Path("r.dat").c_str(), 0640), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(Path("r.dat").c_str(), 0, 4321), 0);
  }
  struct stat loaded;
  ASSERT_EQ(::stat(Path("r.dat").c_str(), &loaded), 0);
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_muokattavaksi(Path("r.dat")), "");
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(2, "Oja"))), "");
  Write("julkinen", "kenen tahansa luettava\n");
  ASSERT_EQ(::chmod(Path("julkinen").c_str(), 0644), 0);
  ASSERT_EQ(::unlink(Path("r.dat").c_str()), 0);
  ASSERT_EQ(::symlink("julkinen", Path("r.dat").c_str()), 0);
  ASSERT_TRUE(t.tiedosto().muutettu_muualla());
  t.tiedosto().hyvaksy_muutos_muualla();
  ASSERT_EQ(t.tiedosto().talleta(), "");
  struct stat saved;
  ASSERT_EQ(::lstat(Path("r.dat").c_str(), &saved), 0);
  EXPECT_TRUE(S_ISREG(saved.st_mode));
  EXPECT_EQ(saved.st_mode & 07777, 0640u);
  EXPECT_EQ(saved.st_gid, loaded.st_gid);
  EXPECT_EQ(Read("julkinen"), "kenen tahansa luettava\n");
  EXPECT_EQ(Mode(Path("julkinen")) & 07777, 0644u);

  cVorna fresh;
  ASSERT_EQ(fresh.tiedosto().alusta(Path("uusi.dat"), "Uusi", 0), "");
  ASSERT_EQ(fresh.tiedosto().talleta(), "");
  EXPECT_EQ(Mode(Path("uusi.dat")) & 07777, 0600u);
}

// A register reached through a symbolic link is saved over the file the
// link points to, the backup beside that file; the link stays a link.
TEST_F(Editing, LinkedRegisterIsSavedOverItsTarget) {
  ASSERT_EQ(::mkdir(Path("oikea").c_str(), 0700), 0);
  Write("oikea/r.dat", kRegister);
  ASSERT_EQ(::symlink("oikea/r.dat", Path("r.dat").c_str()), 0);
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_muokattavaksi(Path("r.dat")), "");
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(2, "Oja"))), "");
  ASSERT_EQ(t.tiedosto().tee_varmuuskopio(".bak"), 0);
  ASSERT_EQ(t.tiedosto().talleta(), "");
  EXPECT_TRUE(S_ISLNK(Mode(Path("r.dat"))));
  EXPECT_EQ(Read("oikea/r.dat"), kRegister + Line(2, "Oja") + "\n");
  EXPECT_EQ(Read("oikea/r.bak"), kRegister);
  char* folder = ::realpath(Path("oikea").c_str(), nullptr);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(t.tiedosto().anna_bak_nimi(), std::string(folder) + "/r.bak");
  std::free(folder);
  EXPECT_FALSE(Exists("r.bak"));
  EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), Path("r.dat"));
}

// A folder (or anything but a regular file) at the name is found out before
// anything is written: no temporary file appears beside it.
TEST_F(Editing, FolderAtTheNameIsRefusedBeforeWriting) {
  cVorna t;
  ASSERT_EQ(t.tiedosto().alusta(Path("kansio.dat"), "Kerho", 0), "");
  ASSERT_EQ(::mkdir(Path("kansio.dat").c_str(), 0700), 0);
  t.tiedosto().hyvaksy_muutos_muualla();
  EXPECT_EQ(t.tiedosto().talleta(), "Tiedosto ei aukea! (se on kansio)");
  EXPECT_EQ(Entries(), std::vector<std::string>{"kansio.dat"});
  EXPECT_EQ(t.jasenet().onko_muutettu(), 1);
}

// A copy elsewhere leaves the register's own file, name and changed flag
// as they were.
TEST_F(Editing, CopyIsPrivateAndChangesNothingElse) {
  Write("r.dat", kRegister);
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_muokattavaksi(Path("r.dat")), "");
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(2, "Oja"))), "");
  ASSERT_EQ(t.tiedosto().kirjoita_kopio(Path("kopio.dat")), "");
  EXPECT_EQ(Read("kopio.dat"), kRegister + Line(2, "Oja") + "\n");
  EXPECT_EQ(Mode(Path("kopio.dat")) & 07777, 0600u);
  EXPECT_EQ(Read("r.dat"), kRegister);
  EXPECT_EQ(t.jasenet().onko_muutettu(), 1);
  EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), Path("r.dat"));
  EXPECT_EQ(t.tiedosto().kirjoita_kopio(Path("ei/kopio.dat")),
            "Tiedosto ei aukea! (kansiota ei ole)");
  // A file that opens for writing in a folder that refuses the temporary
  // file: the folder is named, not the file.
  EXPECT_EQ(t.tiedosto().kirjoita_kopio("/proc/self/comm"),
            "Väliaikaista tiedostoa ei voi tehdä kansioon /proc/self! (kansio ei ota uusia "
            "tiedostoja)"_l1);
}

// Saving under another name takes that name's lock first; a name another
// run edits is refused and the register keeps its own. The file found there
// gives its protection to the one saved over it.
TEST_F(Editing, AnotherNameIsLockedBeforeItIsUsed) {
  Write("r.dat", kRegister);
  Write("toinen.dat", "Toinen\n0\n");
  ASSERT_EQ(::chmod(Path("toinen.dat").c_str(), 0640), 0);
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_muokattavaksi(Path("r.dat")), "");
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(2, "Oja"))), "");
  {
    cVorna other;
    ASSERT_EQ(other.tiedosto().lue_muokattavaksi(Path("toinen.dat")), "");
    EXPECT_EQ(t.tiedosto().vaihda_tiedosto(Path("toinen.dat")), InUse());
    EXPECT_EQ(t.tiedosto().anna_tiedoston_nimi(), Path("r.dat"));
  }
  ASSERT_EQ(t.tiedosto().vaihda_tiedosto(Path("toinen.dat")), "");
  ASSERT_EQ(t.tiedosto().talleta(), "");
  EXPECT_EQ(Read("toinen.dat"), kRegister + Line(2, "Oja") + "\n");
  EXPECT_EQ(Mode(Path("toinen.dat")) & 07777, 0640u);
  EXPECT_EQ(Read("r.dat"), kRegister);
  cVorna third, fourth;
  EXPECT_EQ(third.tiedosto().lue_muokattavaksi(Path("toinen.dat")), InUse());
  EXPECT_EQ(fourth.tiedosto().lue_muokattavaksi(Path("r.dat")), "") << "the old name is let go";
  // The register's own file by another spelling is no other run's.
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(3, "Uusi"))), "");
  EXPECT_EQ(t.tiedosto().vaihda_tiedosto(Path("./toinen.dat")), "");
  EXPECT_EQ(t.tiedosto().talleta(), "");
}

// Once the table has held the largest id, where the id counter stops, no
// new member can get an id of its own; a longer digit string reads as the
// largest id too. Loading and saving such a register work.
TEST_F(Editing, IdsRunOutAtTheLargestInt) {
  for (const std::string& top : {std::to_string(INT_MAX), std::string("99999999999")}) {
    SCOPED_TRACE(top);
    Write("r.dat",
          "Kerho\n0\n" + Line(5, "Aho") + "\n" + top + "|Viimeinen" + std::string(12, '|') + "\n");
    cVorna t;
    ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    EXPECT_TRUE(t.jasenet().tunnukset_loppuneet());
    cJasen uusi;
    uusi.rekisteroi();
    EXPECT_EQ(uusi.tunnus_nro.arvo(), INT_MAX) << "what a new member would get";
    ASSERT_EQ(t.jasenet().lisaa(Member(Line(6, "Oja"))), "");
    ASSERT_EQ(t.tiedosto().talleta(), "");
    EXPECT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    EXPECT_EQ(t.jasenet().anna_lkm(), 3);
  }
  // One below the top: the last id is given once.
  Write("r.dat", "Kerho\n0\n" + Line(INT_MAX - 1, "Aho") + "\n");
  cVorna t;
  ASSERT_EQ(t.tiedosto().lue_tiedostosta(Path("r.dat")), "");
  EXPECT_FALSE(t.jasenet().tunnukset_loppuneet());
  ASSERT_EQ(t.jasenet().lisaa(Member(Line(INT_MAX, "Viimeinen"))), "");
  EXPECT_TRUE(t.jasenet().tunnukset_loppuneet());
  ASSERT_EQ(t.jasenet().luo(0), "");
  EXPECT_FALSE(t.jasenet().tunnukset_loppuneet()) << "an emptied table holds no ids";
}

}  // namespace
