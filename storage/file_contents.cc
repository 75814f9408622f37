// A file's content, mapped or read.
#include "storage/file_contents.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

cTiedostonSisalto::cTiedostonSisalto(const std::string& nimi) {
  const int fd = ::open(nimi.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto koko = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, koko, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p != MAP_FAILED) {
      ::close(fd);
      kartta_ = p;
      kartan_koko_ = koko;
      teksti_ = std::string_view(static_cast<const char*>(p), koko);
      ok_ = true;
      return;
    }
  }
  // A pipe, a device, an empty file or one that cannot be mapped: read.
  ok_ = true;
  char puskuri[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, puskuri, sizeof puskuri);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok_ = false;
      break;
    }
    luettu_.append(puskuri, static_cast<std::size_t>(n));
  }
  ::close(fd);
  teksti_ = luettu_;
}

cTiedostonSisalto::~cTiedostonSisalto() { vapauta(); }

void cTiedostonSisalto::vapauta(std::size_t alku, std::size_t loppu) {
  if (!kartta_) return;
  const auto sivu = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  loppu = std::min(loppu, kartan_koko_);
  // The last page is whole as far as the mapping is concerned.
  const std::size_t a = (alku + sivu - 1) / sivu * sivu;
  const std::size_t b =
      loppu == kartan_koko_ ? (loppu + sivu - 1) / sivu * sivu : loppu / sivu * sivu;
  if (a < b) ::madvise(static_cast<char*>(kartta_) + a, b - a, MADV_DONTNEED);
}

void cTiedostonSisalto::vapauta() {
  if (kartta_) ::munmap(kartta_, kartan_koko_);
  kartta_ = nullptr;
  std::string().swap(luettu_);
  teksti_ = {};
}
