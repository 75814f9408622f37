/*
 * Keeps scripted input as one byte string with a read position, and the screen as a vector of
 * rows. write() logs its bytes and hands them one at a time to put(), which wraps and scrolls
 * through new_line(). ScopedMemoryConsole swaps in its console and a throwing end handler, and
 * puts the former ones back when destroyed.
 */
#include "tests/support/memory_console.h"

#include <algorithm>
#include <string>

#include "util/console.h"
#include "util/text.h"

namespace platform {

MemoryConsole::MemoryConsole(int columns, int rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      screen_(static_cast<std::size_t>(rows_),
              std::string(static_cast<std::size_t>(columns_), ' ')) {}

void MemoryConsole::add_keys(std::string_view cp850) { input_.append(cp850); }

void MemoryConsole::add_text(std::string_view latin1) {
  for (char c : latin1) input_.push_back(latin1_dos(c));
}

void MemoryConsole::add_extended(int scan_code) {
  input_.push_back('\0');
  input_.push_back(static_cast<char>(scan_code));
}

void MemoryConsole::add_line(std::string_view latin1) {
  add_text(latin1);
  input_.push_back('\n');
}

void MemoryConsole::clear_output() {
  output_.clear();
  transcript_.clear();
}

std::string MemoryConsole::screen_row(int r) const {
  if (r < 0 || r >= rows_) return std::string();
  std::string s = screen_[static_cast<std::size_t>(r)];
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

int MemoryConsole::read_key_byte() {
  if (input_pos_ >= input_.size()) end_of_input(3);
  return static_cast<unsigned char>(input_[input_pos_++]);
}

bool MemoryConsole::read_line(std::string& line) {
  line.clear();
  if (input_pos_ >= input_.size()) return false;
  std::size_t end = input_.find('\n', input_pos_);
  // A last line without '\n' still counts as a line; the min() below then keeps the position from
  // passing the end, which would make pending_input() wrap round.
  if (end == std::string::npos) end = input_.size();
  line.assign(input_, input_pos_, end - input_pos_);
  input_pos_ = std::min(end + 1, input_.size());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void MemoryConsole::new_line() {
  col_ = 0;
  if (row_ + 1 < rows_) {
    ++row_;
  } else {
    screen_.erase(screen_.begin());
    screen_.emplace_back(static_cast<std::size_t>(columns_), ' ');
  }
}

void MemoryConsole::put(char c, bool line_end_follows) {
  if (c == '\r' && line_end_follows) {
    col_ = 0;
    return;
  }
  if (c == '\n') {
    new_line();
    return;
  }
  // The wrap waits for the next character, so a full row followed by '\n' moves down one row, not
  // two.
  if (col_ >= columns_) new_line();
  screen_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = c;
  ++col_;
}

void MemoryConsole::write(std::string_view cp850) {
  output_.append(cp850);
  transcript_.append(cp850);
  for (std::size_t i = 0; i < cp850.size(); ++i) {
    // Only this call's bytes are looked at: a CR that ends one write is stored as a character even
    // if the next write starts with '\n'.
    put(cp850[i], i + 1 < cp850.size() && cp850[i + 1] == '\n');
  }
}

void MemoryConsole::clear_screen() {
  ++clears_;
  transcript_ += "<cls>";
  for (auto& r : screen_) r.assign(static_cast<std::size_t>(columns_), ' ');
  col_ = 0;
  row_ = 0;
}

void MemoryConsole::move_cursor(int column, int row) {
  transcript_ += "<goto " + std::to_string(column) + "," + std::to_string(row) + ">";
  // The transcript keeps the position as asked for; only the cursor is clamped to the screen.
  col_ = std::clamp(column, 1, columns_) - 1;
  row_ = std::clamp(row, 1, rows_) - 1;
}

void MemoryConsole::cursor_position(int& column, int& row) {
  // With a wrap pending on 80 columns col_ is 80: this reports 80, while column() gives 81.
  column = std::min(col_, columns_ - 1) + 1;
  row = row_ + 1;
}

void MemoryConsole::screen_size(int& columns, int& rows) {
  columns = columns_;
  rows = rows_;
}

void MemoryConsole::resize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  screen_.resize(static_cast<std::size_t>(rows_));
  // Rows just added are empty strings until this fills them with spaces; put() indexes into them
  // and needs the full width.
  for (auto& r : screen_) r.resize(static_cast<std::size_t>(columns_), ' ');
  col_ = std::min(col_, columns_);
  row_ = std::min(row_, rows_ - 1);
}

void MemoryConsole::discard_pending_input() { ++discards_; }

namespace {
[[noreturn]] void throw_input_exhausted(int status) { throw InputExhausted{status}; }
}  // namespace

ScopedMemoryConsole::ScopedMemoryConsole(int columns, int rows)
    : console_(columns, rows),
      previous_device_(set_console_device(&console_)),
      previous_handler_(end_handler()) {
  // Must come after previous_handler_ has been read, or the destructor would restore the throwing
  // handler instead of the former one.
  set_end_handler(throw_input_exhausted);
  palauta_naytto_alkutilaan();
}

ScopedMemoryConsole::~ScopedMemoryConsole() {
  set_end_handler(previous_handler_);
  set_console_device(previous_device_);
  palauta_naytto_alkutilaan();
}

}  // namespace platform
