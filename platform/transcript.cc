#include "platform/transcript.h"

#include <algorithm>

namespace platform {

void Transcript::write(std::string_view text, std::string& out, CursorTracker& tracker) {
  while (!text.empty()) {
    if (fresh()) {
      // Whole lines at the start of a line stand as they are written.
      const std::size_t last = text.rfind('\n');
      if (last != std::string_view::npos) {
        encoder_.encode(text.substr(0, last + 1), out, tracker);
        text.remove_prefix(last + 1);
        start_line(tracker);
        continue;
      }
    }
    const std::size_t end = text.find('\n');
    std::string_view piece = text.substr(0, end);
    // CR LF within one write is a line end, as the encoder takes it.
    const bool crlf = end != std::string_view::npos && end > 0 && text[end - 1] == '\r';
    if (crlf) piece.remove_suffix(1);
    put(piece);
    tracker.advance(piece);
    if (end == std::string_view::npos) return;
    send_rest(out);
    if (crlf) {
      out += "\r\n";
      tracker.carriage_return();
    } else {
      out += '\n';
    }
    tracker.new_line();
    start_line(tracker);
    text.remove_prefix(end + 1);
  }
}

void Transcript::moved(const CursorTracker& tracker, std::string& out) {
  const long index = static_cast<long>(tracker.row() - start_row_) * tracker.columns() +
                     (tracker.column() - 1) - start_column_;
  if (index < 0) {
    // Above the line (or before its start): the transcript cannot go back,
    // so the line ends as it stands and writing goes on in a line of its
    // own from this column.
    if (!cells_.empty()) {
      send_rest(out);
      out += '\n';
    }
    start_line(tracker);
    start_column_ = 0;
    pos_ = static_cast<std::size_t>(tracker.column() - 1);
    leftmost_ = pos_;
    return;
  }
  pos_ = static_cast<std::size_t>(index);
  leftmost_ = std::min(leftmost_, pos_);
}

void Transcript::settle(std::string& out) {
  const std::size_t upto = std::min(leftmost_, cells_.size());
  if (upto > sent_) {
    encoder_.encode(std::string_view(cells_).substr(sent_, upto - sent_), out);
    sent_ = upto;
  }
}

void Transcript::end_line(std::string& out, const CursorTracker& tracker) {
  send_rest(out);
  start_line(tracker);
}

void Transcript::put(std::string_view cells) {
  if (cells.empty()) return;
  if (pos_ > cells_.size()) cells_.resize(pos_, ' ');
  if (pos_ < sent_) {
    const std::size_t n = std::min(sent_ - pos_, cells.size());
    if (cells_.compare(pos_, n, cells.substr(0, n)) != 0) resent_ = true;
  }
  cells_.replace(pos_, std::min(cells.size(), cells_.size() - pos_), cells);
  pos_ += cells.size();
}

void Transcript::send_rest(std::string& out) {
  if (resent_) {
    // Text already sent on changed afterwards: the line once more, whole,
    // on a line of its own.
    out += '\n';
    encoder_.encode(cells_, out);
  } else if (sent_ < cells_.size()) {
    encoder_.encode(std::string_view(cells_).substr(sent_), out);
  }
}

void Transcript::start_line(const CursorTracker& tracker) {
  cells_.clear();
  pos_ = 0;
  sent_ = 0;
  leftmost_ = kNone;
  resent_ = false;
  start_row_ = tracker.row();
  start_column_ = tracker.column() - 1;
}

}  // namespace platform
