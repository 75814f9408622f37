// The lock of a file being edited: flock on NAME.lock and on the file.
#include "storage/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/standard_descriptors.h"
#include "storage/file_errors.h"

namespace {

// This machine's name ("" when it has none).
std::string koneen_nimi() {
  char nimi[HOST_NAME_MAX + 1] = {};
  if (::gethostname(nimi, sizeof nimi - 1) != 0) return "";
  return nimi;
}

// The process holding an flock on the file st describes, as the kernel
// lists it in /proc/locks ("N: FLOCK ADVISORY WRITE pid maj:min:inode ...",
// the device numbers in hexadecimal); "" when none is listed.
std::string lukon_prosessi(const struct stat& st) {
  std::FILE* f = std::fopen("/proc/locks", "re");
  if (f == nullptr) return "";
  char laite[64];
  std::snprintf(laite, sizeof laite, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::string prosessi;
  char rivi[512];
  while (prosessi.empty() && std::fgets(rivi, sizeof rivi, f)) {
    char tyyppi[16], tapa[16], laji[16], paikka[64];
    long pid = 0;
    // Waiting requests are listed as "N: -> FLOCK ..." and do not match.
    if (std::sscanf(rivi, "%*d: %15s %15s %15s %ld %63s", tyyppi, tapa, laji, &pid, paikka) == 5 &&
        std::strcmp(tyyppi, "FLOCK") == 0 && std::strcmp(paikka, laite) == 0 && pid > 0) {
      prosessi = std::to_string(pid);
    }
  }
  std::fclose(f);
  return prosessi;
}

// The longest text a lock file of this program holds: "pid host\n".
constexpr off_t kLukonTeksti = 20 + 1 + HOST_NAME_MAX + 1;

// True when the existing file st describes, open at fd, can be a lock file
// this program made: its only name, no larger than a lock file's text, and
// empty or holding "pid host".
bool lukkotiedosto(int fd, const struct stat& st) {
  if (st.st_nlink > 1 || st.st_size > kLukonTeksti) return false;
  if (st.st_size == 0) return true;
  char teksti[kLukonTeksti + 1] = {};
  const ssize_t n = ::pread(fd, teksti, sizeof teksti - 1, 0);
  if (n != st.st_size) return false;
  std::size_t i = std::strspn(teksti, "0123456789");
  if (i == 0 || i > 20 || teksti[i] != ' ') return false;
  const char* kone = teksti + i + 1;
  const std::size_t k = std::strcspn(kone, " \t\r\n");
  if (k == 0) return false;
  const std::string loppu(kone + k, static_cast<std::size_t>(n) - (i + 1 + k));
  return loppu.empty() || loppu == "\n";
}

// "pid host" as a holder wrote it into the lock file open at fd; false
// when it holds no such text (yet).
bool lue_haltija(int fd, cLukonHaltija& h) {
  char teksti[256] = {};
  const ssize_t n = ::pread(fd, teksti, sizeof teksti - 1, 0);
  char prosessi[32], kone[256];
  if (n <= 0 || std::sscanf(teksti, "%31[0-9] %255s", prosessi, kone) != 2) return false;
  h.prosessi = prosessi;
  h.kone = kone;
  return true;
}

// Who holds the lock on the file open at fd: the process the kernel lists
// for it, on this machine; when it lists none (the holder runs on another
// machine that shares the folder), what the lock file lukko tells. The
// lock file's text comes second because it names the last run that wrote
// it, which need not be the one holding this lock now.
cLukonHaltija haltija(int fd, const std::string& lukko) {
  cLukonHaltija h;
  struct stat st;
  if (::fstat(fd, &st) == 0) h.prosessi = lukon_prosessi(st);
  if (!h.prosessi.empty()) {
    h.kone = koneen_nimi();
    return h;
  }
  const int l = ::open(lukko.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (l >= 0) {
    lue_haltija(l, h);
    ::close(l);
  }
  return h;
}

// flock without waiting: 0 when taken or when the file system has no
// locks (nothing can be done there), otherwise the errno.
int ota(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  const int e = errno;
  return e == ENOLCK || e == EOPNOTSUPP || e == EINVAL ? 0 : e;
}

// Lets go of the lock held through fd and closes it. The lock is let go
// explicitly: another descriptor of the same open file (the one it was
// duplicated from) would keep it otherwise.
void sulje(int& fd) {
  if (fd >= 0) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
  fd = -1;
}

}  // namespace

cTiedostolukko::~cTiedostolukko() { vapauta(); }

cTiedostolukko::cTiedostolukko(cTiedostolukko&& toinen) noexcept
    : lukko_(std::exchange(toinen.lukko_, -1)),
      sisalto_(std::exchange(toinen.sisalto_, -1)),
      tehty_(std::exchange(toinen.tehty_, std::string())) {}

cTiedostolukko& cTiedostolukko::operator=(cTiedostolukko&& toinen) noexcept {
  if (this != &toinen) {
    vapauta();
    lukko_ = std::exchange(toinen.lukko_, -1);
    sisalto_ = std::exchange(toinen.sisalto_, -1);
    tehty_ = std::exchange(toinen.tehty_, std::string());
  }
  return *this;
}

void cTiedostolukko::vapauta() {
  sulje(sisalto_);
  sulje(lukko_);
  tehty_.clear();
}

void cTiedostolukko::luovu() {
  struct stat oma, nimen;
  // Removed while still held: a run that opened it meanwhile finds, once
  // it has the lock, that the name no longer leads to its file.
  if (lukko_ >= 0 && !tehty_.empty() && ::fstat(lukko_, &oma) == 0 &&
      ::lstat(tehty_.c_str(), &nimen) == 0 && oma.st_dev == nimen.st_dev &&
      oma.st_ino == nimen.st_ino) {
    ::unlink(tehty_.c_str());
  }
  vapauta();
}

bool cTiedostolukko::on_lukko(const std::string& kohde) const {
  struct stat oma, nimen;
  return lukko_ >= 0 && ::fstat(lukko_, &oma) == 0 &&
         ::lstat((kohde + ".lock").c_str(), &nimen) == 0 && oma.st_dev == nimen.st_dev &&
         oma.st_ino == nimen.st_ino;
}

int cTiedostolukko::lukitse(const std::string& kohde, const struct stat* malli, int sisalto,
                            cLukonHaltija& kuka) {
  return lukitse_nimi(kohde, malli, sisalto, kuka, 0);
}

int cTiedostolukko::lukitse_nimi(const std::string& kohde, const struct stat* malli, int sisalto,
                                 cLukonHaltija& kuka, int yritys) {
  vapauta();
  const std::string nimi = kohde + ".lock";
  if (sisalto >= 0) {
    if (const int e = ota_sisalto(sisalto, nimi, kuka)) return e;
  }
  const mode_t tila = malli ? (malli->st_mode & 0666) : (S_IRUSR | S_IWUSR);
  // Never through a symbolic link, and never blocking on something that is
  // no regular file.
  constexpr int kTavat = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(nimi.c_str(), O_RDWR | O_CREAT | O_EXCL | kTavat, tila);
  const bool luotu = fd >= 0;
  if (!luotu && errno == EEXIST) {
    fd = ::open(nimi.c_str(), O_RDWR | kTavat);
    // Taking a lock needs only a descriptor; who may read the file may lock it.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      fd = ::open(nimi.c_str(), O_RDONLY | kTavat);
    }
  }
  if (fd < 0) {
    // O_NOFOLLOW's ELOOP: a symbolic link stands at the lock file's name.
    const int e = errno == ELOOP ? SYMBOLINEN_LINKKI : errno;
    vapauta();
    return e;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    vapauta();
    return EI_TAVALLINEN_TIEDOSTO;
  }
  // A file someone else put at the name (a second name of a register, say)
  // is refused untouched.
  if (!luotu && !lukkotiedosto(fd, st)) {
    ::close(fd);
    vapauta();
    return EI_LUKKOTIEDOSTO;
  }
  if (luotu) {
    // The bits as asked for, whatever the umask took away, and the file's
    // group where this user may give it (otherwise the bits still let the
    // owner in).
    ::fchmod(fd, tila);
    [[maybe_unused]] const bool ryhma =
        malli && ::fchown(fd, static_cast<uid_t>(-1), malli->st_gid) == 0;
  }
  if (const int e = ota(fd)) {
    if (e == EWOULDBLOCK) kuka = haltija(fd, nimi);
    ::close(fd);
    vapauta();
    return e;
  }
  // A lock file removed by the run that made it (luovu) while this run
  // waited to open it locks nothing: the name is tried again.
  struct stat nimen;
  if (::lstat(nimi.c_str(), &nimen) != 0 || nimen.st_dev != st.st_dev ||
      nimen.st_ino != st.st_ino) {
    ::close(fd);
    vapauta();
    if (yritys >= 8) return EAGAIN;
    return lukitse_nimi(kohde, malli, sisalto, kuka, yritys + 1);
  }
  const std::string teksti =
      std::to_string(static_cast<long>(::getpid())) + " " + koneen_nimi() + "\n";
  // The holder's text goes only into a lock file of this user's; in
  // another's (or one this user may only read) the lock holds all the same.
  if (st.st_uid == ::geteuid()) {
    [[maybe_unused]] const bool kirjoitettu =
        ::pwrite(fd, teksti.data(), teksti.size(), 0) == static_cast<ssize_t>(teksti.size()) &&
        ::ftruncate(fd, static_cast<off_t>(teksti.size())) == 0;
  }
  lukko_ = fd;
  if (luotu) tehty_ = nimi;
  return 0;
}

int cTiedostolukko::kokeile(int fd, const std::string& kohde, cLukonHaltija& kuka) {
  // A shared lock is refused only where another holds the exclusive one;
  // the probe's own lock goes with its descriptor's release here.
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
    return 0;
  }
  if (errno != EWOULDBLOCK) return 0;
  kuka = haltija(fd, kohde + ".lock");
  return EWOULDBLOCK;
}

int cTiedostolukko::lukitse_sisalto(int fd, cLukonHaltija& kuka) {
  return ota_sisalto(fd, "", kuka);
}

int cTiedostolukko::ota_sisalto(int fd, const std::string& lukkotiedosto, cLukonHaltija& kuka) {
  const int kopio = ::fcntl(fd, F_DUPFD_CLOEXEC, platform::kFirstOwnDescriptor);
  if (kopio < 0) return errno;
  if (const int e = ota(kopio)) {
    if (e == EWOULDBLOCK) kuka = haltija(kopio, lukkotiedosto);
    ::close(kopio);
    return e;
  }
  sulje(sisalto_);
  sisalto_ = kopio;
  return 0;
}
