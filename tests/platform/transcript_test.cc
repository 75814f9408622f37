// The transcript of a screen written to a pipe: each line once, as it
// finally stood.
#include "platform/transcript.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "platform/charset.h"
#include "platform/cursor_tracker.h"

namespace {

using platform::Charset;
using platform::CursorTracker;
using platform::OutputEncoder;
using platform::Transcript;

// A screen without a bottom, as a pipe's, and its transcript.
struct Pipe {
  OutputEncoder encoder{Charset::kUtf8};
  CursorTracker tracker{80, 0};
  Transcript transcript{encoder};
  std::string out;

  void write(std::string_view cp850) { transcript.write(cp850, out, tracker); }
  // A cursor move (1-based), as the console device makes it.
  void move(int column, int row) {
    tracker.move(column, row);
    transcript.moved(tracker, out);
  }
  void settle() { transcript.settle(out); }
  void end() { transcript.end_line(out, tracker); }
};

// What the line editor does for a prompt: draws the line from its origin
// after every key, erasing leftovers with spaces, and draws it once more
// on Enter; the caller ends the line.
void edit_line(Pipe& p, const std::string& prompt, const std::vector<std::string>& states) {
  p.write(prompt);
  const int origin = p.tracker.column();
  const int row = p.tracker.row();
  std::size_t longest = 0;
  for (const std::string& s : states) {
    longest = std::max(longest, s.size());
    p.move(origin, row);
    p.write(s + std::string(longest - s.size(), ' '));
    p.move(origin + static_cast<int>(s.size()), row);
    p.settle();  // the key read
  }
  p.move(origin, row);
  p.write(states.back());
  p.write("\r\n");
}

// Written without cursor moves, any text comes out exactly as the encoder
// gives it for the same writes (settled before reads or not), and the
// tracker ends at the same place.
TEST(Transcript, TextWithoutMovesIsSentAsWritten) {
  std::mt19937 random(11);
  const std::string pieces[] = {"Kettu Ari ", "\x84\x94",           "\r\n",     "\n", "\r",
                                "\x1b[2J",    std::string(90, 'x'), "12345678", "\t", "a",
                                "\r\n\r\n"};
  const OutputEncoder encoder(Charset::kUtf8);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    while (text.size() < 400) text += pieces[random() % std::size(pieces)];
    CursorTracker direct(80, 0);
    std::string expected;
    Pipe p;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = std::min<std::size_t>(1 + random() % 40, text.size() - i);
      const std::string_view write = std::string_view(text).substr(i, n);
      encoder.encode(write, expected, direct);
      p.write(write);
      if (random() % 4 == 0) p.settle();
      i += n;
    }
    p.end();
    ASSERT_EQ(p.out, expected) << testing::PrintToString(text);
    ASSERT_EQ(p.tracker.column(), direct.column());
    ASSERT_EQ(p.tracker.row(), direct.row());
  }
}

TEST(Transcript, AnEditedLineIsSentOnceAsItFinallyStood) {
  struct Case {
    const char* name;
    std::vector<std::string> states;
    std::string line;
  } cases[] = {
      {"typed", {"", "j", "ja", "jas", "jase", "jasen", "jasene", "jasenet"}, "jasenet"},
      // Erased characters leave the spaces that erased them.
      {"shortened", {"abc", "abcd", "ab"}, "ab  "},
      {"default kept", {"uusi.dat"}, "uusi.dat"},
  };
  for (const Case& c : cases) {
    Pipe p;
    p.write("\r\n");
    edit_line(p, "Anna vornan nimi>", c.states);
    p.write("Seuraava\r\n");
    EXPECT_EQ(p.out, "\r\nAnna vornan nimi>" + c.line + "\r\nSeuraava\r\n") << c.name;
  }
}

TEST(Transcript, AKeyReadSendsThePromptButNotTheLineBeingEdited) {
  Pipe p;
  p.write("Valitse:");
  p.settle();
  EXPECT_EQ(p.out, "Valitse:");  // no move yet: all of it
  p.write("1\r\nNimi >");
  p.move(7, 2);
  p.write("Kettu");
  p.move(8, 2);
  p.settle();
  EXPECT_EQ(p.out, "Valitse:1\r\nNimi >");
  p.move(7, 2);
  p.write("Kettunen");
  p.write("\n");
  EXPECT_EQ(p.out, "Valitse:1\r\nNimi >Kettunen\n");
}

TEST(Transcript, ALineLongerThanTheScreenIsEditedWhereItWrapped) {
  // A prompt of 90 columns wraps; the editor's origin is in the second
  // screen row of the same line.
  Pipe p;
  p.write(std::string(88, '-') + "> ");
  ASSERT_EQ(p.tracker.column(), 11);
  ASSERT_EQ(p.tracker.row(), 2);
  edit_line(p, "", {"a", "ab", "x"});
  EXPECT_EQ(p.out, std::string(88, '-') + "> x \r\n");
}

TEST(Transcript, AMoveAboveTheLineStartsALineOfItsOwnAtThatColumn) {
  // A list written below the line being edited, then the editor draws its
  // line again at the origin, which now lies above.
  Pipe p;
  p.write("Nimi >");
  p.move(7, 1);
  p.write("ab");
  p.write("\r\nlista\r\n");
  p.move(7, 1);
  p.write("abc");
  p.write("\r\n");
  EXPECT_EQ(p.out, "Nimi >ab\r\nlista\r\n      abc\r\n");
}

TEST(Transcript, TextAlreadySentThatChangesIsSentAgainWhole) {
  Pipe p;
  p.write("abcdef");
  p.settle();
  p.move(3, 1);
  p.write("cd");  // the same as before: nothing to send again
  p.move(2, 1);
  p.write("X");
  p.write("\n");
  EXPECT_EQ(p.out, "abcdef\naXcdef\n");
}

TEST(Transcript, ALineEndedWithoutALineEndResumesWhereTheCursorStands) {
  Pipe p;
  p.write("Jatka RETURN >");
  p.settle();
  // The terminal echoed a typed line the output does not hold.
  p.tracker.advance("abc\n");
  p.end();
  p.write("Nimi >");
  p.move(7, 2);
  p.write("x");
  p.end();
  EXPECT_EQ(p.out, "Jatka RETURN >Nimi >x");
}

}  // namespace
