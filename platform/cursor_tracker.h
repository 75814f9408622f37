#pragma once
// Follows the cursor of a terminal from the text written to it, so that the
// position is known without asking the terminal: one column per CP850 byte
// (a lone '\r' is shown as a glyph, so it is one column too), '\n' or CR LF
// to column 1 of the next row (output processing turns '\n' into CR LF),
// wrapping after the last column as a VT100 does (the
// cursor waits in the last column until the next character), and scrolling
// at the bottom row. With rows 0 the screen has no bottom (pipes, files).
#include <string_view>

namespace platform {

class CursorTracker {
 public:
  CursorTracker(int columns = 80, int rows = 0) { resize(columns, rows); }

  void resize(int columns, int rows);
  void advance(std::string_view cp850);
  // The same, piece by piece: n ordinary characters; a '\r'; a '\n'.
  void advance_plain(long n);
  void carriage_return() { col_ = 0; }
  void new_line() {
    line_feed();
    col_ = 0;
  }
  // Cursor to column, row (from 1), cut to the screen.
  void move(int column, int row);
  // 1-based, as a terminal reports it.
  int column() const;
  int row() const { return row_ + 1; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  void line_feed();

  int columns_ = 80;
  int rows_ = 0;
  int col_ = 0;  // 0-based; columns_ while a wrap is pending
  int row_ = 0;  // 0-based
};

}  // namespace platform
