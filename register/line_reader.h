#pragma once
// Reads the lines of an open file descriptor in large blocks.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace register_io {

class LineReader {
 public:
  enum Result { kLine, kEnd, kTooLong };

  // A line inside the reader's buffer: [begin, end), with a NUL at end.
  struct Span {
    char* begin;
    char* end;
  };

  // Reads from fd (not owned, not closed) in blocks of block bytes.
  explicit LineReader(int fd, std::size_t block = std::size_t{1} << 22);

  // The next line into line, without its '\n' and without one CR in front
  // of the line end. A last line without '\n' counts as a line. kEnd at the
  // end of the file (or on a read error: see failed()). With a limit, a line
  // of more than limit characters gives kTooLong and stops the reader.
  Result next(std::string& line, std::size_t limit = std::string::npos);

  // The next lines of the file, as many as a block holds (at least one),
  // with the same rules as next() and no limit. Each line's '\n', or the CR
  // in front of it, is overwritten with a NUL; the lines stay valid, and may
  // be changed in place, until the reader is used again. False, with lines
  // empty, at the end of the file. A line longer than the block makes the
  // buffer grow (std::bad_alloc when it cannot) up to a block of more than
  // limit bytes: then that block is given as the last line, longer than
  // limit, and reading stops. So a line longer than limit always shows as
  // one, and the buffer never grows far past limit.
  bool next_block(std::vector<Span>& lines, std::size_t limit = std::string::npos);

  // True when reading stopped because the file could not be read.
  bool failed() const { return failed_; }

 private:
  bool refill();
  // Reads into the free part of the buffer until it is full or the file
  // ends.
  void fill_buffer();

  int fd_;
  // One byte more than a block, for the NUL after a last line without '\n';
  // left uninitialised, so that only what is read into it is touched.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace register_io
