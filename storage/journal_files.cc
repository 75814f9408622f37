// Keeping a journal aside under a dated name, and removing it.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "storage/journal.h"
#include "storage/file_errors.h"

namespace journal {
namespace {

// fsync of the folder of name, so that a rename or removal there stays.
void sync_folder(const std::string& name) {
  const int dfd = ::open(safe_file::folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Renames from to to unless something stands at to: EEXIST then.
int rename_new(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a second name, then the first goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// A second name for from at to unless something stands at to: EEXIST then.
int link_new(const std::string& from, const std::string& to) {
  return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Gives the regular file name under a dated name beside it with move (the
// first dated name free: NAME.YYYYMMDD-HHMMSS, then -2, -3 ...), first
// making it the owner's only.
int dated(const std::string& name, std::string& kept, int (*move)(const std::string&, const std::string&)) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    const int r = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
    ::close(fd);
    if (r != 0) return r;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, ".%Y%m%d-%H%M%S", &local);
  const std::string base = name + date;
  for (int n = 1; n < 1000; ++n) {
    const std::string to = n == 1 ? base : base + '-' + std::to_string(n);
    const int r = move(name, to);
    if (r == EEXIST) continue;
    if (r != 0) return r;
    sync_folder(to);
    kept = to;
    return 0;
  }
  return EEXIST;
}

}  // namespace

int keep_aside(const std::string& name, std::string& kept) { return dated(name, kept, rename_new); }

int keep_link_aside(const std::string& name, std::string& kept) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EI_TAVALLINEN_TIEDOSTO;
  return dated(name, kept, link_new);
}

int remove(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISREG(st.st_mode)) return EI_TAVALLINEN_TIEDOSTO;
  if (::unlink(name.c_str()) != 0) return errno == ENOENT ? 0 : errno;
  sync_folder(name);
  return 0;
}

}  // namespace journal
