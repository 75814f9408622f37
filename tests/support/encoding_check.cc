/*
 * Encodes the same text twice, in one call and in pieces, each run with its own cursor tracker,
 * and reports the first difference found, bytes before cursor.
 */
#include "tests/support/encoding_check.h"

#include "platform/cursor_tracker.h"

namespace platform {

std::string whole_and_pieces_differ(const OutputEncoder& encoder, std::string_view text,
                                    int columns, int rows) {
  CursorTracker whole(columns, rows), by_piece(columns, rows);
  std::string out, pieces;
  encoder.encode(text, out, whole);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "a\r\nb" goes in as a, CR LF and b; a CR with no LF after it counts as 1.
    const std::size_t n = text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
    encoder.encode(text.substr(i, n), pieces, by_piece);
    i += n - 1;
  }
  if (out != pieces) return "bytes: whole \"" + out + "\", by pieces \"" + pieces + "\"";
  if (whole.column() != by_piece.column() || whole.row() != by_piece.row())
    return "cursor: whole " + std::to_string(whole.column()) + "," + std::to_string(whole.row()) +
           ", by pieces " + std::to_string(by_piece.column()) + "," + std::to_string(by_piece.row());
  return "";
}

}  // namespace platform
