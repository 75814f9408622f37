#pragma once
// Reads the lines of an open file descriptor in large blocks.
#include <cstddef>
#include <string>
#include <vector>

namespace register_io {

class LineReader {
 public:
  enum Result { kLine, kEnd, kTooLong };

  // Reads from fd (not owned, not closed).
  explicit LineReader(int fd);

  // The next line into line, without its '\n' and without one CR in front
  // of the line end. A last line without '\n' counts as a line. kEnd at the
  // end of the file (or on a read error: see failed()). With a limit, a line
  // of more than limit characters gives kTooLong and stops the reader.
  Result next(std::string& line, std::size_t limit = std::string::npos);

  // True when reading stopped because the file could not be read.
  bool failed() const { return failed_; }

 private:
  bool refill();

  int fd_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace register_io
