// Finding the answer to a cursor position query among typed keys.
#include "platform/cursor_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::find_cursor_report;

// The report as "start+length:column,row", or "none".
std::string found(const std::string& input) {
  // The report itself carries the row before the column, so ESC [12;40R at the start of the input
  // reads back as 0+8:40,12.
  auto r = find_cursor_report(input);
  if (!r) return "none";
  return std::to_string(r->start) + "+" + std::to_string(r->length) + ":" +
         std::to_string(r->column) + "," + std::to_string(r->row);
}

// The start counts the bytes passed over: in the broken report before a good one, ESC [4;R fills
// bytes 0 to 4, so the match starts at 5.
TEST(CursorReport, FindsTheFirstCompleteReport) {
  struct Case {
    const char* name;
    std::string in;
    const char* out;
  } cases[] = {
      {"complete", "\x1b[12;40R", "0+8:40,12"},
      {"one-digit numbers", "\x1b[1;1R", "0+6:1,1"},
      {"keys typed before and after", "ab\x1b[3;7Rcd", "2+6:7,3"},
      {"a key sequence before it", "\x1b[A\x1b[5;9R", "3+6:9,5"},
      {"an ESC [ that breaks off just before it", "\x1b[\x1b[2;3R", "2+6:3,2"},
      {"a broken report before a good one", "\x1b[4;R\x1b[2;3R", "5+6:3,2"},
      {"the first of two", "\x1b[1;2R\x1b[3;4R", "0+6:2,1"},
      {"largest numbers", "\x1b[100000;100000R", "0+16:100000,100000"},
      {"zeros are numbers", "\x1b[0;0R", "0+6:0,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.in), c.out) << c.name;
}

// The limit for both numbers lies between 100000, accepted above, and 100001, refused here; twelve
// nines would not even fit a 32-bit int. The literal for ESC without [ must stay in two parts, or
// the hex escape would take the digits 1 and 2 as its own.
TEST(CursorReport, IncompleteOrForeignInputIsNoReport) {
  struct Case {
    const char* name;
    std::string in;
  } cases[] = {
      {"nothing", ""},
      {"plain keys", "abc;12R"},
      {"no ESC", "[12;40R"},
      {"ESC without [", "\x1b" "12;40R"},
      {"no row", "\x1b[;40R"},
      {"no column", "\x1b[12;R"},
      {"no separator", "\x1b[1240R"},
      {"two separators", "\x1b[1;2;3R"},
      {"another final byte", "\x1b[12;40H"},
      {"a key sequence", "\x1b[1;5C"},
      {"row too large", "\x1b[100001;1R"},
      {"column too large", "\x1b[1;" + std::string(12, '9') + "R"},
      {"space inside", "\x1b[12; 40R"},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.in), "none") << c.name;
}

TEST(CursorReport, ASplitReportIsFoundOnceItsLastByteArrives) {
  const std::string report = "x\x1b[24;80R";
  // Tries each proper prefix, up to the one that lacks only the final R, as a reader would see it
  // between two reads.
  for (std::size_t cut = 0; cut < report.size(); ++cut) {
    EXPECT_EQ(found(report.substr(0, cut)), "none") << cut;
  }
  EXPECT_EQ(found(report), "1+8:80,24");
}

}  // namespace
