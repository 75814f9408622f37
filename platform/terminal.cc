// The console device over standard input and output (first version: bytes
// pass through unchanged; keys are read one byte at a time).
#include "platform/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

class Terminal : public ConsoleDevice {
 public:
  int read_key_byte() override {
    flush();
    unsigned char b;
    for (;;) {
      ssize_t r = ::read(0, &b, 1);
      if (r == 1) return b;
      if (r < 0 && errno == EINTR) continue;
      end_of_input(3);
    }
  }
  bool read_line(std::string& line) override {
    flush();
    line.clear();
    unsigned char b;
    for (;;) {
      ssize_t r = ::read(0, &b, 1);
      if (r < 0 && errno == EINTR) continue;
      if (r != 1) return !line.empty();
      if (b == '\n') break;
      line.push_back(static_cast<char>(b));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  void write(std::string_view cp850) override {
    for (char c : cp850) {
      if (c == '\n')
        column_ = 0;
      else if (c == '\r')
        column_ = 0;
      else
        ++column_;
      if (c == '\n') ++row_;
    }
    out_.append(cp850);
    if (out_.size() > 65536) flush();
  }
  void clear_screen() override {
    out_ += "\x1b[H\x1b[2J";
    column_ = 0;
    row_ = 0;
  }
  void move_cursor(int column, int row) override {
    out_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    column_ = column - 1;
    row_ = row - 1;
  }
  void cursor_position(int& column, int& row) override {
    column = column_ + 1;
    row = row_ + 1;
  }
  void discard_pending_input() override {}
  void flush() override {
    std::size_t done = 0;
    while (done < out_.size()) {
      ssize_t w = ::write(1, out_.data() + done, out_.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    out_.clear();
  }

 private:
  std::string out_;
  int column_ = 0;
  int row_ = 0;
};

Terminal* instance = nullptr;

}  // namespace

ConsoleDevice& terminal_device() {
  if (!instance) {
    instance = new Terminal;
    std::atexit(terminal_shutdown);
  }
  return *instance;
}

void terminal_shutdown() {
  if (instance) instance->flush();
}

}  // namespace platform
