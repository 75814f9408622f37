#include "storage/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "storage/file_errors.h"
#include "tests/common/temp_folder.h"

namespace {

class LukkoTesti : public ::testing::Test {
 protected:
  LukkoTesti() { EXPECT_TRUE(TempFolder::write_file(polku("r.dat"), "Kerho\n0\n")); }
  std::string polku(const std::string& nimi) const { return kansio_.path(nimi); }
  // A descriptor of the file nimi, for its inode lock.
  int avaa(const std::string& nimi) {
    const int fd = ::open(polku(nimi).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << nimi;
    return fd;
  }
  static std::string kone() {
    char nimi[HOST_NAME_MAX + 1] = {};
    ::gethostname(nimi, sizeof nimi - 1);
    return nimi;
  }

  TempFolder kansio_{"vorna-lock"};
};

// The lock file names the holder; a second claim on the same file, by the
// same name or by a hard link, is refused and told who holds it, and the
// lock is free again once let go.
TEST_F(LukkoTesti, SecondClaimIsRefusedWithTheHolderUntilLetGo) {
  ASSERT_EQ(::link(polku("r.dat").c_str(), polku("linkki.dat").c_str()), 0);
  const std::string minun = std::to_string(::getpid());
  cTiedostolukko eka;
  cLukonHaltija kuka;
  const int fd = avaa("r.dat");
  ASSERT_EQ(eka.lukitse(polku("r.dat"), nullptr, fd, kuka), 0);
  EXPECT_EQ(TempFolder::read_file(polku("r.dat.lock")), minun + " " + kone() + "\n");
  for (const char* nimi : {"r.dat", "linkki.dat"}) {
    SCOPED_TRACE(nimi);
    cTiedostolukko toka;
    cLukonHaltija haltija;
    const int oma = avaa(nimi);
    EXPECT_EQ(toka.lukitse(polku(nimi), nullptr, oma, haltija), EWOULDBLOCK);
    EXPECT_EQ(haltija.prosessi, minun);
    EXPECT_EQ(haltija.kone, kone());
    EXPECT_FALSE(toka.lukittu());
    ::close(oma);
  }
  struct stat st;
  EXPECT_NE(::stat(polku("linkki.dat.lock").c_str(), &st), 0) << "a refused run makes no file";
  // The probe tells the same without taking anything.
  {
    const int oma = avaa("linkki.dat");
    cLukonHaltija haltija;
    EXPECT_EQ(cTiedostolukko::kokeile(oma, polku("linkki.dat"), haltija), EWOULDBLOCK);
    EXPECT_EQ(haltija.prosessi, minun);
    ::close(oma);
  }
  eka.vapauta();
  {
    const int oma = avaa("r.dat");
    cLukonHaltija haltija;
    EXPECT_EQ(cTiedostolukko::kokeile(oma, polku("r.dat"), haltija), 0);
    ::close(oma);
  }
  cTiedostolukko kolmas;
  EXPECT_EQ(kolmas.lukitse(polku("linkki.dat"), nullptr, fd, kuka), 0);
  ::close(fd);
}

// The holder named is the one holding the lock now, not the last run that
// wrote a lock file: a run on another name of the same file (a hard link)
// left an old text behind.
TEST_F(LukkoTesti, TheHolderNamedIsTheOneHoldingTheLockNow) {
  ASSERT_EQ(::link(polku("r.dat").c_str(), polku("linkki.dat").c_str()), 0);
  ASSERT_TRUE(TempFolder::write_file(polku("r.dat.lock"), "999999 vanha-kone\n"));
  cTiedostolukko eka;
  cLukonHaltija kuka;
  const int fd = avaa("linkki.dat");
  ASSERT_EQ(eka.lukitse(polku("linkki.dat"), nullptr, fd, kuka), 0);
  cTiedostolukko toka;
  cLukonHaltija haltija;
  const int oma = avaa("r.dat");
  EXPECT_EQ(toka.lukitse(polku("r.dat"), nullptr, oma, haltija), EWOULDBLOCK);
  EXPECT_EQ(haltija.prosessi, std::to_string(::getpid()));
  EXPECT_EQ(haltija.kone, kone());
  cLukonHaltija koeteltu;
  EXPECT_EQ(cTiedostolukko::kokeile(oma, polku("r.dat"), koeteltu), EWOULDBLOCK);
  EXPECT_EQ(koeteltu.prosessi, std::to_string(::getpid()));
  ::close(oma);
  ::close(fd);
}

// The kernel drops the lock of a holder killed with SIGKILL.
TEST_F(LukkoTesti, KilledHolderLeavesNothingStale) {
  int putki[2];
  ASSERT_EQ(::pipe(putki), 0);
  const pid_t lapsi = ::fork();
  ASSERT_GE(lapsi, 0);
  if (lapsi == 0) {
    cTiedostolukko lukko;
    cLukonHaltija kuka;
    const char valmis = lukko.lukitse(polku("r.dat"), nullptr, -1, kuka) == 0 ? 'y' : 'n';
    if (::write(putki[1], &valmis, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char valmis = 0;
  ASSERT_EQ(::read(putki[0], &valmis, 1), 1);
  ASSERT_EQ(valmis, 'y');
  cTiedostolukko lukko;
  cLukonHaltija kuka;
  EXPECT_EQ(lukko.lukitse(polku("r.dat"), nullptr, -1, kuka), EWOULDBLOCK);
  EXPECT_EQ(kuka.prosessi, std::to_string(lapsi));
  ::kill(lapsi, SIGKILL);
  ASSERT_EQ(::waitpid(lapsi, nullptr, 0), lapsi);
  EXPECT_EQ(lukko.lukitse(polku("r.dat"), nullptr, -1, kuka), 0);
  ::close(putki[0]);
  ::close(putki[1]);
}

// Whoever may edit the file may take its lock: a lock file made here gets
// the file's read and write bits and its group, whatever the umask.
TEST_F(LukkoTesti, LockFileTakesTheFilesBitsAndGroup) {
  ASSERT_EQ(::chmod(polku("r.dat").c_str(), 0660), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(polku("r.dat").c_str(), 0, 4321), 0);
  }
  struct stat malli;
  ASSERT_EQ(::stat(polku("r.dat").c_str(), &malli), 0);
  const mode_t vanha = ::umask(077);
  cTiedostolukko lukko;
  cLukonHaltija kuka;
  const int tulos = lukko.lukitse(polku("r.dat"), &malli, -1, kuka);
  ::umask(vanha);
  ASSERT_EQ(tulos, 0);
  struct stat st;
  ASSERT_EQ(::stat(polku("r.dat.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(st.st_gid, malli.st_gid);
}

// After a save the inode lock goes with the new file: the old one (the
// backup now) is free, the new one is held.
TEST_F(LukkoTesti, InodeLockMovesToTheNewFile) {
  ASSERT_TRUE(TempFolder::write_file(polku("uusi.dat"), "Kerho\n0\n"));
  cTiedostolukko lukko;
  cLukonHaltija kuka;
  const int vanha = avaa("r.dat");
  const int uusi = avaa("uusi.dat");
  ASSERT_EQ(lukko.lukitse(polku("r.dat"), nullptr, vanha, kuka), 0);
  ASSERT_EQ(lukko.lukitse_sisalto(uusi, kuka), 0);
  // Other runs open the files on their own.
  const int vanha_muualla = avaa("r.dat");
  const int uusi_muualla = avaa("uusi.dat");
  cTiedostolukko toinen, kolmas;
  EXPECT_EQ(toinen.lukitse_sisalto(vanha_muualla, kuka), 0);
  EXPECT_EQ(kolmas.lukitse_sisalto(uusi_muualla, kuka), EWOULDBLOCK);
  for (int fd : {vanha, uusi, vanha_muualla, uusi_muualla}) ::close(fd);
}

// A lock file is never opened through a symbolic link somebody put there.
TEST_F(LukkoTesti, LinkedLockFileIsRefused) {
  ASSERT_TRUE(TempFolder::write_file(polku("muu"), "tärkeä"));
  ASSERT_EQ(::symlink("muu", polku("r.dat.lock").c_str()), 0);
  cTiedostolukko lukko;
  cLukonHaltija kuka;
  EXPECT_EQ(lukko.lukitse(polku("r.dat"), nullptr, -1, kuka), SYMBOLINEN_LINKKI);
  EXPECT_FALSE(lukko.lukittu());
  EXPECT_EQ(TempFolder::read_file(polku("muu")), "tärkeä");
}

}  // namespace

// A file at the lock file's name that this program did not make is
// refused untouched; an empty one or one with a holder's text is reused.
TEST_F(LukkoTesti, OnlyALockFileIsTakenAndRewritten) {
  const struct {
    const char* teksti;
    bool toinen_nimi;
    int tulos;
  } tapaukset[] = {
      {"", false, 0},
      {"123 kone\n", false, 0},
      {"123 kone", false, 0},
      {"123 kone\n", true, EI_LUKKOTIEDOSTO},
      {"muistiinpano\n", false, EI_LUKKOTIEDOSTO},
      {"123 kone\nlisää\n", false, EI_LUKKOTIEDOSTO},
      {"123  kone\n", false, EI_LUKKOTIEDOSTO},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.teksti);
    const std::string lukko_nimi = polku("r.dat.lock");
    ::unlink(lukko_nimi.c_str());
    ::unlink(polku("toinen").c_str());
    ASSERT_TRUE(TempFolder::write_file(lukko_nimi, t.teksti));
    if (t.toinen_nimi) {
      ASSERT_EQ(::link(lukko_nimi.c_str(), polku("toinen").c_str()), 0);
    }
    cTiedostolukko lukko;
    cLukonHaltija kuka;
    EXPECT_EQ(lukko.lukitse(polku("r.dat"), nullptr, -1, kuka), t.tulos);
    EXPECT_EQ(lukko.lukittu(), t.tulos == 0);
    const std::string nyt = TempFolder::read_file(lukko_nimi);
    if (t.tulos == 0) {
      EXPECT_EQ(nyt.substr(0, nyt.find(' ')), std::to_string(::getpid()));
    } else {
      EXPECT_EQ(nyt, t.teksti);
    }
  }
  // Larger than any holder's text.
  ASSERT_TRUE(TempFolder::write_file(polku("r.dat.lock"), "1 " + std::string(300, 'x')));
  cTiedostolukko lukko;
  cLukonHaltija kuka;
  EXPECT_EQ(lukko.lukitse(polku("r.dat"), nullptr, -1, kuka), EI_LUKKOTIEDOSTO);
}
