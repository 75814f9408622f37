// The in-memory console other tests rely on.
#include "tests/support/memory_console.h"

#include <gtest/gtest.h>

#include <string>

#include "util/latin1.h"

namespace {

using platform::MemoryConsole;

TEST(MemoryConsole, ScreenWrapsScrollsAndMoves) {
  MemoryConsole c(5, 2);
  c.write("abcdefg");
  EXPECT_EQ(c.screen_row(0), "abcde");
  EXPECT_EQ(c.screen_row(1), "fg");
  // The cursor is on the last row, so the line end pushes "abcde" off the top and "fg" moves up to
  // row 0.
  c.write("\r\nxy");  // past the bottom: scrolls
  EXPECT_EQ(c.screen_row(0), "fg");
  EXPECT_EQ(c.screen_row(1), "xy");
  c.write("\r");  // a lone CR takes a column, like the glyph a terminal shows
  EXPECT_EQ(c.screen_row(1), "xy\r");
  c.move_cursor(4, 1);
  c.write("Z");
  // Column 4 is index 3, so the blank at index 2 stays between "fg" and Z.
  EXPECT_EQ(c.screen_row(0), "fg Z");
  int col, row;
  c.cursor_position(col, row);
  // Z left the cursor after index 3, at index 4: column 5, the last one, with no wrap pending yet.
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 1);
  c.clear_screen();
  EXPECT_EQ(c.screen_row(0), "");
  EXPECT_EQ(c.transcript(), "abcdefg\r\nxy\r<goto 4,1>Z<cls>");
}

TEST(MemoryConsole, OneInputQueueForKeysAndLines) {
  MemoryConsole c;
  c.add_text("ä"_l1);
  c.add_extended(platform::SCAN_YLOS);
  c.add_line("Mäki"_l1);
  c.add_keys("rest\r\n");
  // The letter comes out as its single CP850 byte; read_line() below then carries on where these
  // three key reads stopped.
  EXPECT_EQ(c.read_key_byte(), 0x84);
  EXPECT_EQ(c.read_key_byte(), 0);
  EXPECT_EQ(c.read_key_byte(), 0x48);
  std::string line;
  ASSERT_TRUE(c.read_line(line));
  EXPECT_EQ(line, "M\x84ki");
  ASSERT_TRUE(c.read_line(line));
  EXPECT_EQ(line, "rest");
  EXPECT_FALSE(c.read_line(line));
}

TEST(ScopedMemoryConsole, ThrowsAtTheEndOfInputAndRestoresTheDevice) {
  {
    platform::ScopedMemoryConsole con;
    EXPECT_EQ(&platform::console_device(), &*con);
    // A key read is used because read_line() on an empty queue only returns false and would never
    // reach the end handler.
    try {
      platform::console_device().read_key_byte();
      FAIL() << "expected the end of input";
    } catch (const platform::InputExhausted& e) {
      EXPECT_EQ(e.status, 3);
    }
  }
  // Nothing installed any more: the process's own terminal again.
  EXPECT_EQ(platform::set_console_device(nullptr), nullptr);
  EXPECT_EQ(platform::end_handler(), nullptr);
}

}  // namespace
