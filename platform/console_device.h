#pragma once
// The console device under the console layer: what a DOS text console offers
// the program, provided over a POSIX terminal (or pipes) and, for tests, in
// memory.
//
// Bytes crossing this interface are DOS code page 850, as on a DOS console:
// keys arrive as CP850 bytes, an extended key as 0 followed by its DOS scan
// code; text written is CP850 and is shown in the terminal's character set.
// The line ends '\n' and CR LF (within one write) move the cursor to the
// start of the next line; every other control byte in written text, a lone
// '\r' included, is shown as the glyph a DOS screen shows for it, never
// obeyed. Coordinates are counted from 1, column first.
#include <string>
#include <string_view>

namespace platform {

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // The next key byte, read without echo (raw mode on a terminal). An
  // extended key is delivered as 0 and then its scan code on the next call.
  // At the end of input (or a terminating signal) this calls end_of_input()
  // and does not return.
  virtual int read_key_byte() = 0;
  // One whole line typed in the terminal's normal line mode with echo, the
  // line end removed, in CP850. false at the end of input.
  virtual bool read_line(std::string& line) = 0;
  // Writes CP850 text at the cursor (buffered; see flush).
  virtual void write(std::string_view cp850) = 0;
  virtual void clear_screen() = 0;
  virtual void move_cursor(int column, int row) = 0;
  // The cursor position as the device knows it.
  virtual void cursor_position(int& column, int& row) = 0;
  // The window's size now: its columns, and its rows (0 when the screen has
  // no bottom, as when the output is not a terminal).
  virtual void screen_size(int& columns, int& rows) = 0;
  // Drops keys typed ahead (does nothing when input is not a terminal).
  virtual void discard_pending_input() = 0;
  // Sends buffered output on. Done before every key read and at every exit.
  virtual void flush() = 0;
};

// The device the program uses: the process's terminal (standard input and
// output) unless a test installed another one.
ConsoleDevice& console_device();
// Installs d (null: back to the terminal) and returns the previous one.
ConsoleDevice* set_console_device(ConsoleDevice* d);

// What to do when keyboard input ends or an end signal (SIGHUP, SIGTERM,
// SIGINT, SIGQUIT, SIGPIPE) arrives: the handler gets the exit status (3 at
// end of input, 128 + signal number) and must not return. Without a handler
// the process flushes, restores the terminal and exits with that status.
using EndHandler = void (*)(int status);
void set_end_handler(EndHandler handler);
// The handler installed now (null when none).
EndHandler end_handler();
[[noreturn]] void end_of_input(int status);

}  // namespace platform
