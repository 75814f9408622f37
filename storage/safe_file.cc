#include "storage/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "storage/file_errors.h"

namespace safe_file {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// Random bytes in a temporary name (two hexadecimal digits each).
constexpr std::size_t kRandomBytes = 6;
// Names tried before giving up; with random names only a folder full of
// someone's guesses runs out of them.
constexpr int kNameAttempts = 100;

// Bytes still allowed before writes start failing; negative means no limit.
long write_allowance = -1;
// Temporary names end in this counter instead of random digits when >= 0.
long predictable_counter = -1;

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

// The random end of a temporary name: hexadecimal digits from the kernel's
// random source (the clock and a counter where that is unavailable).
std::string random_digits() {
  if (predictable_counter >= 0) return std::to_string(predictable_counter++);
  unsigned char bytes[kRandomBytes];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static unsigned long long counter = 0;
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    unsigned long long x = static_cast<unsigned long long>(ts.tv_nsec) * 0x9E3779B97F4A7C15ULL ^
                           ++counter ^ static_cast<unsigned long long>(ts.tv_sec) << 20;
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(x);
      x >>= 8;
    }
  }
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// A fresh temporary name next to path: path.tmp<pid>.<random digits>.
std::string temporary_name(const std::string& path) {
  return path + ".tmp" + std::to_string(static_cast<long>(::getpid())) + "." + random_digits();
}


// make(name) creates something under a name (a file, a link) and gives a
// negative value when that failed; it is tried with fresh temporary names
// next to path while the name is taken (EEXIST). name is left at the last
// name tried and the result is make's last one: negative with errno EEXIST
// when no name was free.
template <typename Make>
int under_free_name(const std::string& path, std::string& name, Make make) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = temporary_name(path);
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

std::string unpredictable_digits() {
  const long counter = predictable_counter;
  predictable_counter = -1;
  std::string digits = random_digits();
  predictable_counter = counter;
  return digits;
}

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
    if (*n == '\0' || std::strspn(n, "0123456789abcdef") != std::strlen(n)) continue;
    if (pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink((folder + "/" + name).c_str());
  }
  ::closedir(d);
}

Protection protection_of(const struct stat& st) {
  return Protection{static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string resolve(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char* full = ::realpath(name.c_str(), nullptr);
  if (full == nullptr) return name;
  std::string target = full;
  std::free(full);
  return target;
}

int check_writable(const std::string& target) {
  // Only a regular file is opened to try it: opening and closing a FIFO
  // would tell its reader the input ended.
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EI_TAVALLINEN_TIEDOSTO;
  // Non-blocking all the same, should a FIFO be put there meanwhile; no
  // truncation, so that nothing changes.
  int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  ::close(fd);
  return 0;
}

int creation_error(const std::string& target, int error) {
  struct stat st;
  if (error == ENOENT && ::stat(folder_of(target).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return KANSIO_EI_OTA_TIEDOSTOJA;
  }
  return error;
}

int check_folder(const std::string& target) {
  const std::string name = temporary_name(target);
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return creation_error(target, errno);
  ::close(fd);
  return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

Replacement::Replacement(const std::string& target) : target_(target) { open_temporary(); }

Replacement::Replacement(const std::string& target, const Protection& protection)
    : target_(target), protection_(protection) {
  // The protection is given to the empty file, so a group that cannot be
  // kept stops the save before anything is written.
  if (open_temporary() && !protect()) discard();
}

bool Replacement::open_temporary() {
  remove_stale_temporaries(target_);
  if (int e = check_writable(target_)) {
    fail(e);
    return false;
  }
  fd_ = create_unique(target_, temp_, S_IRUSR | S_IWUSR);
  if (fd_ < 0) {
    temporary_refused_ = true;
    fail(creation_error(target_, errno));
    return false;
  }
  buffer_.reserve(kBufferSize);
  return true;
}

Replacement::~Replacement() {
  if (!committed_) discard();
}

void Replacement::fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  failed_ = true;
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
  if (!write_all(fd_, data.data(), data.size(), &written_)) fail(errno);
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

bool Replacement::protect() {
  const Protection& p = *protection_;
  // The owner can be given only by a privileged user; the group by any
  // member of it. Changing either clears the set-id bits, so the bits come
  // last.
  if ((p.owner != kKeepOwner || p.group != kKeepGroup) && ::fchown(fd_, p.owner, p.group) != 0 &&
      ::fchown(fd_, kKeepOwner, p.group) != 0) {
    struct stat now;
    if (p.group != kKeepGroup && (::fstat(fd_, &now) != 0 || now.st_gid != p.group)) {
      fail(RYHMAA_EI_VOI_SAILYTTAA);
      return false;
    }
  }
  if (::fchmod(fd_, p.mode & 07777) != 0) {
    fail(errno);
    return false;
  }
  return true;
}

bool Replacement::rotate_backup(std::string& older) {
  std::string staged;
  backup_error_ = stage_backup(target_, backup_, staged);
  if (backup_error_ != 0) return false;
  struct stat st;
  if (::lstat(backup_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      under_free_name(backup_, older, [this](const std::string& n) {
        return ::link(backup_.c_str(), n.c_str());
      }) < 0) {
    older.clear();
  }
  backup_error_ = finish_backup(staged, backup_);
  if (backup_error_ != 0 && !older.empty()) {
    ::unlink(older.c_str());
    older.clear();
  }
  return backup_error_ == 0;
}

bool Replacement::commit() {
  if (committed_ || !flush_buffer()) {
    discard();
    return false;
  }
  if (!protection_) {
    // The permission bits of the file the new one replaces.
    struct stat old;
    if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
  }
  bool ok = ::fsync(fd_) == 0;
  if (!ok) fail(errno);
  if (::close(fd_) != 0 && ok) {
    fail(errno);
    ok = false;
  }
  fd_ = -1;
  // The backup changes only now that the new file is complete on disk, and
  // just before the new file takes its name, so that a crash at any moment
  // leaves the new register only beside the old one as its backup. The
  // older backup keeps a second name meanwhile, to be put back should the
  // rename fail.
  std::string older;
  bool rotated = false;
  if (ok && !backup_.empty()) rotated = rotate_backup(older);
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(errno);
    ok = false;
  }
  if (!ok) {
    if (rotated) {
      if (!older.empty() ? ::rename(older.c_str(), backup_.c_str()) == 0
                         : ::unlink(backup_.c_str()) == 0) {
        older.clear();
      }
      backup_error_ = error_;
    }
    if (!older.empty()) ::unlink(older.c_str());
    discard();
    return false;
  }
  if (!older.empty()) ::unlink(older.c_str());
  temp_.clear();
  committed_ = true;
  sync_folder(target_);
  return true;
}

int stage_backup(const std::string& target, const std::string& backup, std::string& temp) {
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EI_TAVALLINEN_TIEDOSTO;
  if (backup == target) return EEXIST;
  // A folder or any other file that is not a regular one at the backup's
  // name is never replaced.
  struct stat old;
  if (::lstat(backup.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    return S_ISDIR(old.st_mode) ? EISDIR : EI_TAVALLINEN_TIEDOSTO;
  }
  remove_stale_temporaries(backup);
  // Only a name this call created itself is ever renamed later.
  const int linked = under_free_name(backup, temp, [&target](const std::string& n) {
    return ::link(target.c_str(), n.c_str());
  });
  if (linked >= 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // No hard links here (or across folders): fall back to a copy.
  int fd = create_unique(backup, temp, st.st_mode & 07777);
  if (fd < 0) return errno;
  bool copied = copy_into(target, fd);
  const int e = errno;
  copied = (::close(fd) == 0) && copied;
  if (!copied) {
    ::unlink(temp.c_str());
    temp.clear();
    return e != 0 ? e : EIO;
  }
  return 0;
}

int finish_backup(const std::string& temp, const std::string& backup) {
  if (::rename(temp.c_str(), backup.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    return e;
  }
  // When the old backup already was this very file, rename leaves both
  // names in place; the temporary one goes.
  ::unlink(temp.c_str());
  sync_folder(backup);
  return 0;
}

int keep_backup(const std::string& target, const std::string& backup) {
  // The new backup is made under a temporary name and renamed over the old
  // one, so an interruption leaves either the old or the new backup.
  std::string temp;
  if (stage_backup(target, backup, temp) != 0) return 1;
  return finish_backup(temp, backup) == 0 ? 0 : 1;
}

namespace testing {
void fail_writes_after(long bytes) { write_allowance = bytes < 0 ? -1 : bytes; }
void predictable_names(bool on) { predictable_counter = on ? 0 : -1; }
}  // namespace testing

}  // namespace safe_file
