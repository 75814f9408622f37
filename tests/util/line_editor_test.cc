#include "util/line_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/memory_console.h"
#include "util/console.h"
#include "util/text.h"

namespace {

using platform::MemoryConsole;
using platform::ScopedMemoryConsole;

// One key of a script: typed text, or an extended key (scan code).
struct Key {
  std::string text;
  int scan = -1;
};
Key T(std::string s) { return {std::move(s), -1}; }
Key X(int scan) { return {"", scan}; }
const Key kEnter = T("\r");
const Key kEsc = T("\x1b");
const Key kBackspace = T("\x08");
const Key kDelChar = T("\x7f");
const Key kLeft = X(platform::SCAN_VASEN);
const Key kRight = X(platform::SCAN_OIKEA);
const Key kHome = X(platform::SCAN_HOME);
const Key kEnd = X(platform::SCAN_END);
const Key kDelete = X(platform::SCAN_DELETE);
const Key kUp = X(platform::SCAN_YLOS);
const Key kDown = X(platform::SCAN_ALAS);
const Key kAltBackspace = X(platform::SCAN_ALT_BACKSPACE);

void script(MemoryConsole& con, const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.scan >= 0) {
      con.add_extended(k.scan);
    } else {
      con.add_text(k.text);
    }
  }
}

struct Edit {
  int code;
  std::string text;
  int shown;  // characters of the starting text the editor kept
};

// Edits start (in a buffer of koko bytes) with the cursor at column x of
// row 0, feeding keys; every scripted key must be used.
Edit edit(MemoryConsole& con, const std::string& start, const std::vector<Key>& keys, int koko = 80,
          int x = 0, cMuunnos muunnos = nullptr) {
  std::vector<char> buf(koko + 1, 0);
  std::memcpy(buf.data(), start.c_str(), std::min<size_t>(start.size(), koko));
  script(con, keys);
  siirry(x, 0);
  int shown = -1;
  int code = muokkaa_rivia(buf.data(), koko, muunnos, {x, 0, max_x()}, &shown);
  EXPECT_EQ(con.pending_input(), 0u) << "keys left unread";
  return {code, buf.data(), shown};
}

struct Case {
  const char* name;
  const char* start;
  std::vector<Key> keys;
  int code;
  const char* result;
};

class EditorKeys : public ::testing::TestWithParam<Case> {};

TEST_P(EditorKeys, GiveTheLineAndTheEndingKey) {
  const Case& c = GetParam();
  ScopedMemoryConsole con;
  Edit e = edit(*con, c.start, c.keys);
  EXPECT_EQ(e.code, c.code);
  EXPECT_EQ(e.text, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorKeys,
    ::testing::Values(
        Case{"EnterKeepsStart", "abc", {kEnter}, KOODI_ENTER, "abc"},
        Case{"LineFeedIsEnter", "abc", {T("\n")}, KOODI_ENTER, "abc"},
        Case{"PrintableFirstReplaces", "abc", {T("x"), kEnter}, KOODI_ENTER, "x"},
        Case{"RightThenInsert", "abc", {kRight, T("x"), kEnter}, KOODI_ENTER, "axbc"},
        Case{"EndBackspace", "abc", {kEnd, kBackspace, kEnter}, KOODI_ENTER, "ab"},
        Case{"EscRestores", "abc", {T("xyzw"), kEsc}, KOODI_ESC, "abc"},
        Case{"DelCharClears", "abc", {kDelChar, T("y"), kEnter}, KOODI_ENTER, "y"},
        Case{"AltBackspaceRestores", "abc", {T("x"), kAltBackspace, kEnter}, KOODI_ENTER, "abc"},
        Case{"AltBackspaceCursorAtStart",
             "abc",
             {T("x"), kAltBackspace, T("y"), kEnter},
             KOODI_ENTER,
             "yabc"},
        Case{"LeftAtStartStays", "abc", {kLeft, kLeft, T("x"), kEnter}, KOODI_ENTER, "xabc"},
        Case{"RightAtEndStays",
             "abc",
             {kEnd, kRight, kRight, kLeft, T("x"), kEnter},
             KOODI_ENTER,
             "abxc"},
        Case{"HomeInsertsFirst", "abc", {kEnd, kHome, T("x"), kEnter}, KOODI_ENTER, "xabc"},
        Case{"DeleteUnderCursor", "abc", {kHome, kRight, kDelete, kEnter}, KOODI_ENTER, "ac"},
        Case{"DeleteAtEndNothing", "abc", {kEnd, kDelete, kEnter}, KOODI_ENTER, "abc"},
        Case{"BackspaceAtStartNothing", "abc", {kHome, kBackspace, kEnter}, KOODI_ENTER, "abc"},
        Case{"BackspaceInside", "abc", {kEnd, kLeft, kBackspace, kEnter}, KOODI_ENTER, "ac"},
        Case{"UpEnds", "abc", {T("x"), kUp}, KOODI_YLOS, "x"},
        Case{"DownEndsKeepingText", "abc", {kEnd, T("d"), kDown}, KOODI_ALAS, "abcd"},
        Case{"IgnoredKeysKeepFirstKeyRule",
             "abc",
             {X(platform::SCAN_F1), T("\x07"), T("x"), kEnter},
             KOODI_ENTER,
             "x"},
        Case{"UmlautIsPrintable", "abc", {T("\xE4\xF6"), kEnter}, KOODI_ENTER, "\xE4\xF6"},
        Case{"CursorKeyFirstKeepsText", "abc", {kHome, T("x"), kEnter}, KOODI_ENTER, "xabc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Editor, EscErasesTypedTextFromTheScreen) {
  ScopedMemoryConsole con;
  Edit e = edit(*con, "abc", {T("xyzw"), kEsc});
  EXPECT_EQ(e.text, "abc");
  EXPECT_EQ(con->screen_row(0), "abc");
  EXPECT_EQ(con->column(), 4);  // after the line
}

TEST(Editor, DeletionLeavesNoLeftoversOnScreen) {
  ScopedMemoryConsole con;
  edit(*con, "abcdef", {kHome, kDelete, kDelete, kEnter});
  EXPECT_EQ(con->screen_row(0), "cdef");
  EXPECT_EQ(con->column(), 5);
}

TEST(Editor, DrawsFromTheOriginAndPutsTheCursorAtThePosition) {
  ScopedMemoryConsole con;
  // After Home and Right the cursor stands before 'b' of the line drawn at
  // column 10 (1-based 11): the key read that ends the script sees it there.
  con->add_extended(platform::SCAN_HOME);
  con->add_extended(platform::SCAN_OIKEA);
  char buf[80] = "abc";
  siirry(10, 2);
  EXPECT_THROW(muokkaa_rivia(buf, sizeof(buf), nullptr, {10, 2, max_x()}),
               platform::InputExhausted);
  EXPECT_EQ(con->screen_row(2), std::string(10, ' ') + "abc");
  EXPECT_EQ(con->column(), 12);
  EXPECT_EQ(con->row(), 3);
}

TEST(Editor, RoomIsCutBeforeTheLastColumn) {
  {
    ScopedMemoryConsole con;
    // Column 20, koko 200: width 58, so 57 characters fit.
    Edit e = edit(*con, "", {T(std::string(60, 'a')), kEnter}, 200, 20);
    EXPECT_EQ(e.text, std::string(57, 'a'));
  }
  {
    ScopedMemoryConsole con;
    Edit e = edit(*con, std::string(70, 'b'), {kEnter}, 200, 20);
    EXPECT_EQ(e.text, std::string(57, 'b'));
    EXPECT_EQ(e.shown, 57);  // the editor reports its cut
    EXPECT_EQ(edit(*con, "abc", {kEnter}, 200, 20).shown, 3);
  }
}

TEST(Editor, TheWidthLimitComesFromTheCaller) {
  // The same screen, a limit of 40: from column 20 there is room for 18.
  ScopedMemoryConsole con;
  con->add_extended(platform::SCAN_END);
  con->add_text("xy\r");  // a full line takes nothing more at its end
  char buf[200];
  kopioi(buf, sizeof(buf), std::string(30, 'a').c_str());
  siirry(20, 0);
  int shown = -1;
  EXPECT_EQ(muokkaa_rivia(buf, sizeof(buf), nullptr, {20, 0, 40}, &shown), KOODI_ENTER);
  EXPECT_EQ(std::string(buf), std::string(18, 'a'));
  EXPECT_EQ(shown, 18);
  EXPECT_EQ(con->screen_row(0), std::string(20, ' ') + std::string(18, 'a'));
}

TEST(Editor, RoomEndsAtTheEdgeOfANarrowWindow) {
  // At 40 columns from column 19 the width is 19: 18 characters, drawn on
  // the row without ever reaching its last column, so nothing wraps.
  ScopedMemoryConsole con(40, 5);
  Edit e = edit(*con, "", {T(std::string(30, 'a')), kHome, T("b"), kEnter}, 200, 19);
  EXPECT_EQ(e.text, "b" + std::string(17, 'a'));
  EXPECT_EQ(con->screen_row(0), std::string(19, ' ') + e.text);
  EXPECT_EQ(con->screen_row(1), "");
  // A starting text longer than the room is cut to it.
  Edit cut = edit(*con, std::string(30, 'c'), {kEnter}, 200, 19);
  EXPECT_EQ(cut.text, std::string(18, 'c'));
  EXPECT_EQ(cut.shown, 18);
}

TEST(Editor, NoRoomReturnsAtOnceWithTheBufferUntouched) {
  ScopedMemoryConsole con;
  con->add_text("x\r");
  char buf[80] = "abc";
  siirry(78, 0);
  con->clear_output();
  int shown = -1;
  EXPECT_EQ(muokkaa_rivia(buf, sizeof(buf), nullptr, {78, 0, max_x()}, &shown), KOODI_ENTER);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(con->pending_input(), 2u);
  EXPECT_EQ(con->output(), "");
}

TEST(Editor, FullLinePushesOutOnlyFromInside) {
  ScopedMemoryConsole con;
  // koko 5: four characters.
  EXPECT_EQ(edit(*con, "abcd", {kEnd, T("x"), kEnter}, 5).text, "abcd");
  EXPECT_EQ(edit(*con, "abcd", {kHome, T("x"), kEnter}, 5).text, "xabc");
}

// A transform that removes double spaces: it changes text before the cursor.
char* tiivista(char* s) { return poista_tuplatyhjat(s); }

TEST(Editor, TransformRunsBeforeEveryRedisplayAndTheCursorFollowsTheText) {
  ScopedMemoryConsole con;
  // "a b" with the cursor before 'b'; the second space is dropped by the
  // transform, and the cursor must still stand before 'b'.
  Edit e = edit(*con, "ab", {kRight, T(" "), T(" "), T("x"), kEnter}, 80, 0, tiivista);
  EXPECT_EQ(e.text, "a xb");

  Edit upper = edit(*con, "abc", {kEnter}, 80, 0, isoksi);
  EXPECT_EQ(upper.text, "ABC");  // the first redisplay is transformed too
}

TEST(Editor, TransformedTextIsWhatTheScreenShows) {
  ScopedMemoryConsole con;
  Edit e = edit(*con, "", {T("kettu"), kEnter}, 80, 0, isoksi);
  EXPECT_EQ(e.text, "KETTU");
  EXPECT_EQ(con->screen_row(0), "KETTU");
}

TEST(Editor, NeverFlushesWhileEditing) {
  ScopedMemoryConsole con;
  const int before = con->flush_count();
  edit(*con, "abc", {T("x"), T("y"), kLeft, kBackspace, kEnter});
  // The device sends its buffer on by itself before each key read, so a
  // key's whole redraw reaches the terminal as one write; a flush from the
  // editor would split it and show half-drawn lines.
  EXPECT_EQ(con->flush_count(), before);
}

TEST(Editor, AWindowWithNoRoomForACharacterSaysSo) {
  // After a prompt of 19 columns: 23 columns leave room for one character,
  // 22 for none.
  {
    ScopedMemoryConsole con(23, 10);
    Edit e = edit(*con, "abc", {T("xy"), kEnter}, 200, 19);
    EXPECT_EQ(e.code, KOODI_ENTER);
    EXPECT_EQ(e.text, "x");
  }
  for (int width : {22, 20}) {
    SCOPED_TRACE(width);
    ScopedMemoryConsole con(width, 10);
    con->add_text("x\r");
    char buf[80] = "abc";
    siirry(19, 0);
    EXPECT_EQ(muokkaa_rivia(buf, sizeof(buf), nullptr, {19, 0, max_x()}), KOODI_ENTER);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(con->pending_input(), 1u);  // the key that went on
    EXPECT_EQ(con->screen_row(1), "Liian kapea");
    EXPECT_EQ(con->screen_row(2), "ikkuna!");
    EXPECT_EQ(con->screen_row(3), "Paina jotakin!");
  }
}

}  // namespace
