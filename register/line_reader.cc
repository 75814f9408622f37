#include "register/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace register_io {
namespace {
constexpr std::size_t kBlock = 1 << 20;
}  // namespace

LineReader::LineReader(int fd) : fd_(fd), buffer_(kBlock) {}

// Reads the next block; false at the end of the file or on an error.
bool LineReader::refill() {
  if (at_end_) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      at_end_ = true;
      failed_ = n < 0;
      return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }
}

LineReader::Result LineReader::next(std::string& line, std::size_t limit) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ == end_ && !refill()) break;
    any = true;
    const char* start = buffer_.data() + pos_;
    std::size_t avail = end_ - pos_;
    const void* nl = std::memchr(start, '\n', avail);
    std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : avail;
    line.append(start, take);
    pos_ += take;
    // One character more than the limit is allowed for a CR before '\n'.
    if (limit != std::string::npos && line.size() > limit + 1) {
      at_end_ = true;
      pos_ = end_;
      return kTooLong;
    }
    if (nl) {
      ++pos_;
      break;
    }
  }
  if (!any) return kEnd;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (limit != std::string::npos && line.size() > limit) {
    at_end_ = true;
    pos_ = end_;
    return kTooLong;
  }
  return kLine;
}

}  // namespace register_io
