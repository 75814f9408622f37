#pragma once
// Finds the terminal's answer to a cursor position query (ESC [ 6 n) among
// the bytes read from it. Pure: no I/O, no clock; the caller reads more and
// asks again while no answer is complete.
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

struct CursorReport {
  std::size_t start;   // where the report's ESC stands in the input
  std::size_t length;  // its bytes, from ESC up to and including R
  int column;          // from 1, as the terminal counts
  int row;
};

// The first complete report ESC [ row ; column R in input: both numbers
// given, neither above 100000. Bytes before and after it (keys typed
// meanwhile) are not part of it; an ESC [ that starts anything else, a
// report cut off at the end of input included, is passed over.
std::optional<CursorReport> find_cursor_report(std::string_view input);

}  // namespace platform
