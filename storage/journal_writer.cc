// Appending records to a journal: one write and one fdatasync each.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "storage/journal.h"
#include "storage/journal_record.h"
#include "storage/file_errors.h"

namespace journal {
namespace {

// fsync of the folder of name, so that a name made or removed there stays.
int sync_folder(const std::string& name) {
  const int dfd = ::open(safe_file::folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno;
  const int r = ::fsync(dfd) == 0 ? 0 : errno;
  ::close(dfd);
  return r;
}

// Gives the new file open at fd the group and permission bits of p (less
// the execute and set-id bits); 0 or the reason it cannot be done.
int protect(int fd, const safe_file::Protection& p) {
  // Only a privileged user can give the owner; any member of the group the
  // group.
  if ((p.owner != safe_file::kKeepOwner || p.group != safe_file::kKeepGroup) &&
      ::fchown(fd, p.owner, p.group) != 0 && ::fchown(fd, safe_file::kKeepOwner, p.group) != 0) {
    struct stat now;
    if (p.group != safe_file::kKeepGroup && (::fstat(fd, &now) != 0 || now.st_gid != p.group)) {
      return RYHMAA_EI_VOI_SAILYTTAA;
    }
  }
  return ::fchmod(fd, p.mode & 0666) == 0 ? 0 : errno;
}

}  // namespace

Identity identity_of(const struct stat& st, std::uint64_t generation) {
  return {static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          generation};
}

Writer::~Writer() { close(); }

Writer::Writer(Writer&& other) noexcept { *this = std::move(other); }

Writer& Writer::operator=(Writer&& other) noexcept {
  if (this != &other) {
    close();
    name_ = std::move(other.name_);
    kept_aside_ = std::move(other.kept_aside_);
    fd_ = std::exchange(other.fd_, -1);
    length_ = std::exchange(other.length_, 0);
    cut_pending_ = std::exchange(other.cut_pending_, false);
  }
  return *this;
}

void Writer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  length_ = 0;
  cut_pending_ = false;
}

int Writer::create(const std::string& name, const Identity& identity,
                   const safe_file::Protection& protection) {
  close();
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  fd_ = fd;
  name_ = name;
  int r = protect(fd_, protection);
  if (r == 0) r = append(Kind::kIdentity, record::identity_payload(identity));
  if (r == 0) r = sync_folder(name);
  if (r != 0) {
    ::unlink(name.c_str());
    close();
  }
  return r;
}

int Writer::resume(const std::string& name, const Identity& identity) {
  close();
  std::uint64_t good = 0;
  bool damaged = false;
  {
    Reader reader(name);
    if (reader.error() != 0) return reader.error();
    if (!reader.belongs_to(identity)) return ESTALE;
    Record r;
    while (reader.next(r)) {
    }
    good = reader.good_length();
    damaged = reader.drops().among_records() > 0;
  }
  return damaged ? rewrite(name, identity) : resume_read(name, good);
}

int Writer::rewrite(const std::string& name, const Identity& identity) {
  close();
  kept_aside_.clear();
  std::string lines =
      record::encode(Kind::kIdentity, static_cast<std::int64_t>(std::time(nullptr)),
                     record::identity_payload(identity));
  struct stat old;
  {
    Reader reader(name);
    if (reader.error() != 0) return reader.error();
    if (!reader.belongs_to(identity)) return ESTALE;
    if (::lstat(name.c_str(), &old) != 0) return errno;
    Record r;
    while (reader.next(r)) lines += record::encode(r.kind, r.time, record::payload(r));
  }
  // A temporary file of an earlier rewrite that was cut short goes first.
  const std::string temporary = name + ".uusi";
  ::unlink(temporary.c_str());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  fd_ = fd;
  name_ = temporary;
  int r = protect(fd_, safe_file::protection_of(old));
  if (r == RYHMAA_EI_VOI_SAILYTTAA) r = 0;  // then for the owner only, as a new journal
  if (r == 0) r = write_line(lines);
  // The old journal keeps a second, dated name (or moves to it where the
  // file system has no links); then the new one takes its place.
  std::string kept;
  if (r == 0 && keep_link_aside(name, kept) != 0) r = keep_aside(name, kept);
  if (r == 0 && ::rename(temporary.c_str(), name.c_str()) != 0) r = errno;
  if (r == 0) r = sync_folder(name);
  if (r != 0) {
    ::unlink(temporary.c_str());
    close();
    return r;
  }
  name_ = name;
  kept_aside_ = kept;
  return 0;
}

int Writer::resume_read(const std::string& name, std::uint64_t good) {
  close();
  const int fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return EI_TAVALLINEN_TIEDOSTO;
  }
  if (static_cast<std::uint64_t>(st.st_size) > good &&
      (::ftruncate(fd, static_cast<off_t>(good)) != 0 || ::fdatasync(fd) != 0)) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  fd_ = fd;
  name_ = name;
  length_ = good;
  return 0;
}

int Writer::add_member(std::string_view line) { return append(Kind::kAdded, line); }

int Writer::change_member(int id, std::string_view line) {
  if (id < 0) return EINVAL;
  std::string payload = std::to_string(id);
  payload += ' ';
  payload += line;
  return append(Kind::kChanged, payload);
}

int Writer::delete_member(int id) {
  if (id < 0) return EINVAL;
  return append(Kind::kDeleted, std::to_string(id));
}

int Writer::fee(std::string_view payload) { return append(Kind::kFee, payload); }

int Writer::append(Kind kind, std::string_view payload) {
  if (fd_ < 0) return EBADF;
  if (payload.find('\n') != std::string_view::npos) return EINVAL;
  if (payload.size() > kMaxPayload) return EMSGSIZE;
  // What a failed append left is cut off before anything follows it.
  if (cut_pending_) {
    if (::ftruncate(fd_, static_cast<off_t>(length_)) != 0) return errno;
    cut_pending_ = false;
  }
  return write_line(record::encode(kind, static_cast<std::int64_t>(std::time(nullptr)), payload));
}

int Writer::write_line(std::string_view line) {
  // One write of the whole line; only a short write (the disk filling up)
  // is followed by another, which then tells the reason.
  std::size_t done = 0;
  int error = 0;
  while (done < line.size()) {
    const ssize_t w = ::pwrite(fd_, line.data() + done, line.size() - done,
                               static_cast<off_t>(length_ + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (w == 0) {
      error = EIO;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  if (error == 0 && ::fdatasync(fd_) != 0) error = errno;
  if (error != 0) {
    if (::ftruncate(fd_, static_cast<off_t>(length_)) != 0) cut_pending_ = true;
    return error;
  }
  length_ += line.size();
  return 0;
}

}  // namespace journal
