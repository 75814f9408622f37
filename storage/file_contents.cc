// A regular file's content, read into pages of the program's own.
#include "storage/file_contents.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "storage/file_errors.h"

namespace {

std::size_t sivun_koko() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// n rounded up to whole pages.
std::size_t sivuiksi(std::size_t n) {
  const std::size_t sivu = sivun_koko();
  return (n + sivu - 1) / sivu * sivu;
}

}  // namespace

cTiedostonSisalto::cTiedostonSisalto(const std::string& nimi) {
  // Non-blocking, so that a FIFO cannot hold the open up.
  const int fd = ::open(nimi.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    virhe_ = errno;
    return;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    virhe_ = errno;
  } else if (!S_ISREG(st.st_mode)) {
    // A device or a FIFO may never end (/dev/zero).
    virhe_ = S_ISDIR(st.st_mode) ? EISDIR : EI_TAVALLINEN_TIEDOSTO;
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    lue(fd, static_cast<std::size_t>(st.st_size));
  }
  ::close(fd);
  if (virhe_ != 0) vapauta();
}

void cTiedostonSisalto::lue(int fd, std::size_t koko) {
  // One page more than the size, so that a file that grew meanwhile is
  // noticed without a read into a full buffer.
  varattu_ = sivuiksi(koko + 1);
  void* p = ::mmap(nullptr, varattu_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) {
    varattu_ = 0;
    virhe_ = ENOMEM;
    return;
  }
  muisti_ = p;
  std::size_t luettu = 0;
  for (;;) {
    if (luettu == varattu_) {
      const std::size_t isompi = 2 * varattu_;
      void* q = ::mremap(muisti_, varattu_, isompi, MREMAP_MAYMOVE);
      if (q == MAP_FAILED) {
        virhe_ = ENOMEM;
        return;
      }
      muisti_ = q;
      varattu_ = isompi;
    }
    const ssize_t n = ::read(fd, static_cast<char*>(muisti_) + luettu, varattu_ - luettu);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      virhe_ = errno;
      return;
    }
    luettu += static_cast<std::size_t>(n);
  }
  teksti_ = std::string_view(static_cast<const char*>(muisti_), luettu);
}

cTiedostonSisalto::~cTiedostonSisalto() { vapauta(); }

void cTiedostonSisalto::vapauta(std::size_t alku, std::size_t loppu) {
  if (!muisti_) return;
  const std::size_t sivu = sivun_koko();
  loppu = std::min(loppu, teksti_.size());
  // The last page is whole as far as the memory is concerned.
  const std::size_t a = sivuiksi(alku);
  const std::size_t b = loppu == teksti_.size() ? sivuiksi(loppu) : loppu / sivu * sivu;
  if (a < b) ::madvise(static_cast<char*>(muisti_) + a, b - a, MADV_DONTNEED);
}

void cTiedostonSisalto::vapauta() {
  if (muisti_) ::munmap(muisti_, varattu_);
  muisti_ = nullptr;
  varattu_ = 0;
  teksti_ = {};
}
