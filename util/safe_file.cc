#include "util/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace safe_file {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// Bytes still allowed before writes start failing; negative means no limit.
long write_allowance = -1;

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// write(2) until done; a short write or error is a failure. The test seam
// makes writes fail after its allowance, the way a full disk does.
bool write_all(int fd, const char* data, std::size_t n, std::size_t* done = nullptr) {
  while (n > 0) {
    std::size_t chunk = n;
    if (write_allowance >= 0) {
      if (write_allowance == 0) {
        errno = ENOSPC;
        return false;
      }
      if (chunk > static_cast<std::size_t>(write_allowance)) {
        chunk = static_cast<std::size_t>(write_allowance);
      }
    }
    ssize_t w = ::write(fd, data, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (write_allowance >= 0) write_allowance -= w;
    if (done) *done += static_cast<std::size_t>(w);
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void sync_folder(const std::string& path) {
  int dfd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Removes temporary files left next to path by a process that was killed
// while it saved (names path.tmp<pid>.<n> whose process no longer runs), so
// an interrupted save leaves no lasting litter.
void remove_stale_temporaries(const std::string& path) {
  const std::string folder = folder_of(path);
  std::string::size_type slash = path.rfind('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    const char* name = e->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    const char* p = name + prefix.size();
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '.' || errno != 0 || pid <= 0 || pid > INT_MAX) continue;
    const char* n = end + 1;
    if (*n == '\0' || std::strspn(n, "0123456789") != std::strlen(n)) continue;
    if (pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink((folder + "/" + name).c_str());
  }
  ::closedir(d);
}

// The temporary names next to path are path.tmp<pid>.<n>. make(name)
// creates something under a name (a file, a link) and gives a negative
// value when that failed; it is tried with n = 0, 1, ... while the name is
// taken (EEXIST). name is left at the last name tried and the result is
// make's last one: negative with errno EEXIST when no name was free.
template <typename Make>
int under_free_name(const std::string& path, std::string& name, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld.%d", static_cast<long>(::getpid()), attempt);
    name = path + suffix;
    int result = make(name);
    if (result >= 0 || errno != EEXIST) return result;
  }
  return -1;
}

// Creates a new file next to path with a name nobody else uses; the
// descriptor, or -1.
int create_unique(const std::string& path, std::string& name, mode_t mode) {
  return under_free_name(path, name, [mode](const std::string& n) {
    return ::open(n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  });
}

// Copies the file src into the new descriptor out; true when complete.
bool copy_into(const std::string& src, int out) {
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    if (!write_all(out, buf, static_cast<std::size_t>(r))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  return ok && ::fsync(out) == 0;
}

}  // namespace

Replacement::Replacement(const std::string& target) : target_(target) {
  remove_stale_temporaries(target_);
  fd_ = create_unique(target_, temp_, S_IRUSR | S_IWUSR);
  if (fd_ >= 0) buffer_.reserve(kBufferSize);
}

Replacement::~Replacement() {
  if (!committed_) discard();
}

void Replacement::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  failed_ = true;
}

bool Replacement::write_through(std::string_view data) {
  const std::size_t start = written_;
  if (!write_all(fd_, data.data(), data.size(), &written_)) failed_ = true;
  // Start writing the block to disk now, so that the fsync at the commit
  // has little left to wait for.
  if (!failed_ && written_ > start) {
    ::sync_file_range(fd_, static_cast<off_t>(start), static_cast<off_t>(written_ - start),
                      SYNC_FILE_RANGE_WRITE);
  }
  return !failed_;
}

bool Replacement::flush_buffer() {
  if (!ok()) return false;
  write_through(buffer_);
  buffer_.clear();
  return !failed_;
}

bool Replacement::write(std::string_view data) {
  if (!ok()) return false;
  if (buffer_.size() + data.size() > kBufferSize) {
    if (!flush_buffer()) return false;
    if (data.size() >= kBufferSize) return write_through(data);
  }
  buffer_.append(data);
  return true;
}

bool Replacement::commit() {
  if (committed_ || !flush_buffer()) {
    discard();
    return false;
  }
  // The new file gets the permission bits of the one it replaces.
  struct stat old;
  if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
  bool ok = ::fsync(fd_) == 0;
  ok = (::close(fd_) == 0) && ok;
  fd_ = -1;
  if (!ok || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  temp_.clear();
  committed_ = true;
  sync_folder(target_);
  return true;
}

int keep_backup(const std::string& target, const std::string& backup) {
  struct stat st;
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  if (backup == target) return 1;
  remove_stale_temporaries(backup);
  // The new backup is made under a temporary name and renamed over the old
  // one, so an interruption leaves either the old or the new backup.
  std::string temp;
  const int linked = under_free_name(backup, temp, [&target](const std::string& n) {
    return ::link(target.c_str(), n.c_str());
  });
  if (linked < 0) {
    if (errno == EEXIST) return 1;
    // No hard links here (or across folders): fall back to a copy.
    int fd = create_unique(backup, temp, st.st_mode & 07777);
    if (fd < 0) return 1;
    bool copied = copy_into(target, fd);
    copied = (::close(fd) == 0) && copied;
    if (!copied) {
      ::unlink(temp.c_str());
      return 1;
    }
  }
  if (::rename(temp.c_str(), backup.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 1;
  }
  // When the old backup already was this very file, rename leaves both
  // names in place; the temporary one goes.
  ::unlink(temp.c_str());
  sync_folder(backup);
  return 0;
}

namespace testing {
void fail_writes_after(long bytes) { write_allowance = bytes < 0 ? -1 : bytes; }
}  // namespace testing

}  // namespace safe_file
