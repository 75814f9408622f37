// Following the cursor from written text.
#include "platform/cursor_tracker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::CursorTracker;

TEST(CursorTracker, WrapsLikeATerminalAndScrollsAtTheBottom) {
  CursorTracker t(10, 3);
  t.advance(std::string(10, 'x'));
  // The cursor waits in the last column until the next character.
  EXPECT_EQ(t.column(), 10);
  EXPECT_EQ(t.row(), 1);
  t.advance("\r\n");  // no extra line: CR LF after a full row
  EXPECT_EQ(t.column(), 1);
  EXPECT_EQ(t.row(), 2);
  t.advance(std::string(25, 'y'));  // 10 + 10 + 5: two wraps, one scroll
  EXPECT_EQ(t.column(), 6);
  EXPECT_EQ(t.row(), 3);
  t.advance("ab\rc");  // a lone CR is shown as a glyph: one column
  EXPECT_EQ(t.column(), 10);
  t.advance("\r\n");
  EXPECT_EQ(t.column(), 1);
  t.advance("\n\n\n");
  EXPECT_EQ(t.row(), 3);
}

TEST(CursorTracker, RowsCountUpWithoutABottomAndMovesAreCut) {
  CursorTracker t(80, 0);
  for (int i = 0; i < 100; ++i) t.advance("rivi\n");
  EXPECT_EQ(t.row(), 101);
  CursorTracker s(80, 25);
  s.move(200, 40);
  EXPECT_EQ(s.column(), 80);
  EXPECT_EQ(s.row(), 25);
  s.resize(40, 10);
  EXPECT_EQ(s.column(), 40);
  EXPECT_EQ(s.row(), 10);
}

}  // namespace
