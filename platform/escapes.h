#pragma once
// Every terminal control sequence the program sends, in one place. Nothing
// else ever writes an escape sequence: text is shown, never obeyed.
#include <cstdio>
#include <string>

namespace platform::escapes {

// Cursor to the top left corner, then erase the whole screen.
inline constexpr const char* kClearScreen = "\x1b[H\x1b[2J";
// Device status report: the terminal answers ESC [ row ; column R.
inline constexpr const char* kQueryCursor = "\x1b[6n";

// Cursor to column, row (both from 1).
inline std::string move_cursor(int column, int row) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, column);
  return buf;
}

}  // namespace platform::escapes
