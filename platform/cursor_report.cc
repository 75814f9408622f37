#include "platform/cursor_report.h"

namespace platform {
namespace {

// A number larger than this is no cursor position: the report is not one.
constexpr int kLargest = 100000;

// The report starting with the ESC [ at input[start], if it is one.
std::optional<CursorReport> report_at(std::string_view input, std::size_t start) {
  int numbers[2] = {0, 0};  // row, column
  int k = 0;
  bool digits = false;
  for (std::size_t j = start + 2; j < input.size(); ++j) {
    const char c = input[j];
    if (c >= '0' && c <= '9') {
      numbers[k] = numbers[k] * 10 + (c - '0');
      digits = true;
      if (numbers[k] > kLargest) return std::nullopt;
    } else if (c == ';' && k == 0 && digits) {
      k = 1;
      digits = false;
    } else if (c == 'R' && k == 1 && digits) {
      return CursorReport{start, j + 1 - start, numbers[1], numbers[0]};
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // cut off: the rest may still come
}

}  // namespace

std::optional<CursorReport> find_cursor_report(std::string_view input) {
  for (std::size_t i = input.find("\x1b["); i != std::string_view::npos;
       i = input.find("\x1b[", i + 1)) {
    if (auto report = report_at(input, i)) return report;
  }
  return std::nullopt;
}

}  // namespace platform
