#pragma once
// Output for a console that is not a terminal (a pipe or a file), written as
// a transcript of the screen: each screen line goes out once, as it finally
// stood when it ended, rather than with every redraw that cursor moves
// within it made. So a scripted run reads like the screen did: the line
// editor, which redraws its line after every key, leaves only the line as
// typed.
//
// The line being written is held as it stands, one CP850 byte a column,
// with the line's wraps counted at the tracker's width; a cursor move within
// it overwrites from there on. Whole lines written at the start of a line,
// with no move in between, pass straight through the encoder. Text and line
// ends come out byte for byte as the encoder gives them for what was
// written, so a line that no move touched is sent exactly as written.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/cursor_tracker.h"

namespace platform {

class Transcript {
 public:
  explicit Transcript(const OutputEncoder& encoder) : encoder_(encoder) {}

  // CP850 text at the cursor, the tracker following it; the bytes of lines
  // it ends are appended to out.
  void write(std::string_view cp850, std::string& out, CursorTracker& tracker);
  // The cursor was moved (the tracker already stands at the new place). A
  // move above the line being written ends it where it stands, appending
  // it to out.
  void moved(const CursorTracker& tracker, std::string& out);
  // Appends what of the line being written can no longer change: the text
  // in front of the leftmost column a cursor move in it went to (all of it
  // when there was none). Done before input is read, so that a prompt is
  // seen before the answer is typed.
  void settle(std::string& out);
  // The line ends without a line end in the output (the screen is cleared,
  // the terminal echoed a line of its own, the output is closed): what is
  // left of it is appended to out, and the next line starts where the
  // tracker stands.
  void end_line(std::string& out, const CursorTracker& tracker);

 private:
  bool fresh() const { return cells_.empty() && pos_ == 0 && leftmost_ == kNone; }
  void put(std::string_view cells);
  void send_rest(std::string& out);
  void start_line(const CursorTracker& tracker);

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  const OutputEncoder& encoder_;
  std::string cells_;             // the line being written
  std::size_t pos_ = 0;           // the cursor's index in it
  std::size_t sent_ = 0;          // cells already sent on
  std::size_t leftmost_ = kNone;  // leftmost index a move in this line went to
  bool resent_ = false;           // a cell already sent on was written again
  int start_row_ = 1;             // the tracker's row where the line began (from 1)
  int start_column_ = 0;          // and its column (from 0)
};

}  // namespace platform
