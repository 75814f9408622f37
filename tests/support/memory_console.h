#pragma once
// An in-memory console device for tests: scripted keys in, captured output
// bytes out, and a tracked cursor on a small character screen.
//
// Input is one queue of bytes, as on the terminal: read_key_byte() takes the
// next byte, read_line() takes bytes up to and including the next '\n' (a
// '\r' before it is dropped). When the queue is empty, read_key_byte() calls
// platform::end_of_input(3) exactly like the terminal does at the end of
// input; read_line() returns false.
//
// Usage in a test:
//
//   platform::ScopedMemoryConsole con;          // installed; ends throw
//   con->add_text("abc\r");                     // keys a, b, c, Enter
//   con->add_extended(platform::SCAN_YLOS);     // 0, 0x48
//   ... code under test ...
//   EXPECT_EQ(con->output(), "...");            // CP850 bytes written
//   EXPECT_EQ(con->screen_row(0), "...");       // what row 0 shows
//
// With ScopedMemoryConsole, running out of scripted input throws
// platform::InputExhausted (a test-only exception carrying the status), so a
// test can assert that code under test asked for one key too many:
//
//   EXPECT_THROW(lue_koodi(), platform::InputExhausted);
//
// The screen is `columns` x `rows` (80 x 25 by default), and screen_size
// reports that size; resize() changes it, as a window resized by its user
// (the text stays where it stood, cut at the new edges). Writing a character
// in the last column leaves the cursor after it; the next character wraps to
// the next row. A line end ('\n', or CR LF within one write) moves to column
// 1 of the next row, as on the terminal. Below the last row the screen
// scrolls up by one row. Every other byte, a lone '\r' included, takes one
// column and is stored on the screen as it is (the terminal shows control
// bytes as glyphs).
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"
#include "tests/support/scan_codes.h"

namespace platform {

class MemoryConsole : public ConsoleDevice {
 public:
  explicit MemoryConsole(int columns = 80, int rows = 25);

  // --- Scripting input ---
  // Raw key bytes (CP850), queued as they are.
  void add_keys(std::string_view cp850);
  // Latin-1 text typed on the keyboard: the Finnish letters are queued as
  // their CP850 bytes, as a DOS console delivers them.
  void add_text(std::string_view latin1);
  // An extended key: 0 and then the scan code.
  void add_extended(int scan_code);
  // A whole line for read_line (Latin-1, converted like add_text), '\n' added.
  void add_line(std::string_view latin1);
  // Bytes still waiting in the input queue.
  std::size_t pending_input() const { return input_.size() - input_pos_; }

  // --- Inspecting output ---
  // Every text byte written so far (CP850), in order.
  const std::string& output() const { return output_; }
  // The output plus markers for the screen commands: "<cls>" for a clear and
  // "<goto C,R>" (1-based) for a cursor move.
  const std::string& transcript() const { return transcript_; }
  void clear_output();
  void resize(int columns, int rows);
  // Row r (0-based) of the screen, trailing spaces removed.
  std::string screen_row(int r) const;
  // 1-based position, as cursor_position gives it.
  int column() const { return col_ + 1; }
  int row() const { return row_ + 1; }
  int clear_count() const { return clears_; }
  int discard_count() const { return discards_; }
  int flush_count() const { return flushes_; }

  // --- ConsoleDevice ---
  int read_key_byte() override;
  bool read_line(std::string& line) override;
  void write(std::string_view cp850) override;
  void clear_screen() override;
  void move_cursor(int column, int row) override;
  void cursor_position(int& column, int& row) override;
  void screen_size(int& columns, int& rows) override;
  void discard_pending_input() override;
  void flush() override { ++flushes_; }

 private:
  void put(char c, bool line_end_follows);
  void new_line();

  int columns_;
  int rows_;
  std::string input_;
  std::size_t input_pos_ = 0;
  std::string output_;
  std::string transcript_;
  std::vector<std::string> screen_;
  int col_ = 0;  // 0-based; may equal columns_ (pending wrap)
  int row_ = 0;
  int clears_ = 0;
  int discards_ = 0;
  int flushes_ = 0;
};

// Thrown (test builds only) by the end handler that ScopedMemoryConsole
// installs, when code under test reads past the scripted input.
struct InputExhausted {
  int status;
};

// Installs a MemoryConsole as the console device and an end handler that
// throws InputExhausted; restores the previous device and handler when it
// goes out of scope. The console layer's screen state (cursor 0, 0; limits
// 79 and 50) is reset at both ends, so that every test starts from the same
// screen and leaves none of its own behind.
class ScopedMemoryConsole {
 public:
  explicit ScopedMemoryConsole(int columns = 80, int rows = 25);
  ~ScopedMemoryConsole();
  ScopedMemoryConsole(const ScopedMemoryConsole&) = delete;
  ScopedMemoryConsole& operator=(const ScopedMemoryConsole&) = delete;

  MemoryConsole* operator->() { return &console_; }
  MemoryConsole& operator*() { return console_; }

 private:
  MemoryConsole console_;
  ConsoleDevice* previous_device_;
  EndHandler previous_handler_;
};

}  // namespace platform
