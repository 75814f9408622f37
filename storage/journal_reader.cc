// Reading a journal's whole records, skipping damaged ones.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "storage/journal.h"
#include "storage/journal_record.h"
#include "storage/file_errors.h"

namespace journal {
namespace {

// Bytes read at a time.
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

Reader::Reader(const std::string& name) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  fd_ = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = EI_TAVALLINEN_TIEDOSTO;
    ::close(fd_);
    fd_ = -1;
    return;
  }
  Record first;
  const bool any = read_record(first);
  started_ = true;
  if (!any) return;
  if (first.kind == Kind::kIdentity) {
    identity_ = first.identity;
    good_length_ = pos_;
  } else {
    pending_ = std::move(first);
  }
}

Reader::~Reader() {
  if (fd_ >= 0) ::close(fd_);
}

std::string_view Reader::window(std::uint64_t pos, std::size_t n) {
  if (pos < buf_start_ || pos > buf_start_ + buf_.size()) {
    // Not within what was read: start over at pos.
    buf_.clear();
    buf_start_ = pos;
    at_eof_ = false;
  } else if (pos - buf_start_ >= kChunk) {
    buf_.erase(0, static_cast<std::size_t>(pos - buf_start_));
    buf_start_ = pos;
  }
  const std::size_t skip = static_cast<std::size_t>(pos - buf_start_);
  while (!at_eof_ && buf_.size() - skip < n) {
    const std::size_t old = buf_.size();
    buf_.resize(old + kChunk);
    const ssize_t r = ::pread(fd_, buf_.data() + old, kChunk, static_cast<off_t>(buf_start_ + old));
    if (r < 0 && errno == EINTR) {
      buf_.resize(old);
      continue;
    }
    // A read error ends the journal as its end would.
    buf_.resize(old + (r > 0 ? static_cast<std::size_t>(r) : 0));
    if (r <= 0) at_eof_ = true;
  }
  return std::string_view(buf_).substr(skip, n);
}

std::optional<std::uint64_t> Reader::after_line_end(std::uint64_t pos) {
  for (;;) {
    const std::string_view w = window(pos, kChunk);
    const std::size_t nl = w.find('\n');
    if (nl != std::string_view::npos) return pos + nl + 1;
    if (w.size() < kChunk) return std::nullopt;
    pos += w.size();
  }
}

bool Reader::read_record(Record& out) {
  if (fd_ < 0 || ended_) return false;
  const bool found = find_record(out);
  ended_ = !found;
  return found;
}

bool Reader::find_record(Record& out) {
  for (;;) {
    std::string_view w = window(pos_, record::kMaxLine);
    if (w.empty()) return false;
    const bool eof = w.size() < record::kMaxLine;
    const record::Parsed p = record::parse(w, eof, out);
    if (p.status == record::Status::kOk) {
      pos_ += p.end;
      if (out.kind == Kind::kIdentity && started_) {
        // An identity record after the first record: the same register's
        // is harmless; from another's on nothing is taken.
        if (!identity_ || out.identity != *identity_) foreign_ = true;
        continue;
      }
      if (foreign_) {
        ++drops_.other_register;
        continue;
      }
      return true;
    }
    switch (p.status) {
      case record::Status::kIncomplete:
        ++drops_.torn_tail;
        return false;
      case record::Status::kBadFrame: ++drops_.bad_frame; break;
      case record::Status::kTooLarge: ++drops_.too_large; break;
      case record::Status::kBadChecksum: ++drops_.bad_checksum; break;
      case record::Status::kBadKind: ++drops_.bad_kind; break;
      case record::Status::kOk: break;
    }
    // Go on at the first place after this one where a whole record starts:
    // the end the damaged record's length gives (its line end may be what
    // was damaged) or the line's own end, whichever comes first; otherwise
    // the line end, reading on from there.
    const std::optional<std::uint64_t> line_end = after_line_end(pos_);
    std::uint64_t candidates[2] = {p.end ? pos_ + p.end : 0, line_end.value_or(0)};
    std::sort(std::begin(candidates), std::end(candidates));
    bool found = false;
    for (std::uint64_t c : candidates) {
      if (c == 0 || found) continue;
      Record probe;
      const std::string_view at = window(c, record::kMaxLine);
      if (record::parse(at, at.size() < record::kMaxLine, probe).status == record::Status::kOk) {
        pos_ = c;
        found = true;
      }
    }
    if (!found) {
      if (!line_end) return false;
      pos_ = *line_end;
    }
  }
}

bool Reader::next(Record& record) {
  if (pending_) {
    record = std::move(*pending_);
    pending_.reset();
    good_length_ = pos_;
    return true;
  }
  if (!read_record(record)) return false;
  good_length_ = pos_;
  return true;
}

}  // namespace journal
