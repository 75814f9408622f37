/*
 * Splits written text at its line ends and moves the position by whole runs between them, putting
 * a wrap off until a further character needs the next row.
 */
#include "platform/cursor_tracker.h"

#include <algorithm>
#include <cstring>

namespace platform {

void CursorTracker::resize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 0);
  col_ = std::min(col_, columns_);
  if (rows_ > 0) row_ = std::min(row_, rows_ - 1);
}

void CursorTracker::line_feed() {
  if (rows_ == 0 || row_ + 1 < rows_) ++row_;
}

// With 80 columns, col_ 78 and n 5, two characters fill the row (col_ 80, wrap pending), then the
// wrap and the other three leave col_ at 3.
void CursorTracker::advance_plain(long n) {
  while (n > 0) {
    if (col_ >= columns_) {
      col_ = 0;
      line_feed();
    }
    long take = std::min<long>(n, columns_ - col_);
    col_ += static_cast<int>(take);
    n -= take;
  }
}

void CursorTracker::advance(std::string_view cp850) {
  const char* p = cp850.data();
  const char* end = p + cp850.size();
  while (p < end) {
    const char* brk = p;
    while (brk < end && *brk != '\r' && *brk != '\n') ++brk;
    advance_plain(brk - p);
    if (brk == end) break;
    if (*brk == '\n') {
      new_line();
    } else if (brk + 1 < end && brk[1] == '\n') {
      // Consumes the CR alone; the next pass meets the '\n' and moves the row.
      carriage_return();
    } else {
      advance_plain(1);  // a lone CR, shown as a glyph
    }
    p = brk + 1;
  }
}

void CursorTracker::move(int column, int row) {
  col_ = std::clamp(column, 1, columns_) - 1;
  row_ = std::max(row, 1) - 1;
  if (rows_ > 0) row_ = std::min(row_, rows_ - 1);
}

// A pending wrap (col_ 80 of 80) still reports column 80.
int CursorTracker::column() const { return std::min(col_, columns_ - 1) + 1; }

}  // namespace platform
