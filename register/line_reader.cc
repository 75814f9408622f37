#include "register/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace register_io {
LineReader::LineReader(int fd, std::size_t block)
    : fd_(fd), buffer_(new char[block + 1]), size_(block + 1) {}

// Reads the next block in place of the last; false at the end of the file
// or on an error.
bool LineReader::refill() {
  pos_ = end_ = 0;
  fill_buffer();
  return end_ > 0;
}

LineReader::Result LineReader::next(std::string& line, std::size_t limit) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ == end_ && !refill()) break;
    any = true;
    const char* start = buffer_.get() + pos_;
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

void LineReader::fill_buffer() {
  const std::size_t capacity = size_ - 1;
  while (!at_end_ && end_ < capacity) {
    ssize_t n = ::read(fd_, buffer_.get() + end_, capacity - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      at_end_ = true;
      failed_ = n < 0;
      return;
    }
    end_ += static_cast<std::size_t>(n);
  }
}

bool LineReader::next_block(std::vector<Span>& lines, std::size_t limit) {
  lines.clear();
  // What the last block left over moves to the front.
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  const char* last_nl = nullptr;
  for (;;) {
    fill_buffer();
    last_nl = static_cast<const char*>(memrchr(buffer_.get(), '\n', end_));
    if (last_nl || at_end_) break;
    if (end_ > limit) {
      // The rest of the line is never read.
      at_end_ = true;
      break;
    }
    // One line fills the whole block: the buffer doubles.
    const std::size_t size = 2 * size_ - 1;
    std::unique_ptr<char[]> bigger(new char[size]);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    size_ = size;
  }
  char* const data = buffer_.get();
  // At the end of the file the bytes after the last '\n' are a line too.
  const std::size_t used = at_end_ ? end_ : static_cast<std::size_t>(last_nl - data) + 1;
  data[end_] = '\0';
  char* p = data;
  char* const stop = data + used;
  while (p < stop) {
    char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p)));
    char* end = nl ? nl : stop;
    if (end > p && end[-1] == '\r') --end;
    *end = '\0';
    lines.push_back(Span{p, end});
    p = nl ? nl + 1 : stop;
  }
  if (used == end_) {
    pos_ = end_ = 0;
  } else {
    pos_ = used;
  }
  return !lines.empty();
}

}  // namespace register_io
