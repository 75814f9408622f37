/*
 * Tests a table of abbreviations in which a key stands for a longer text, from defining and
 * expanding keys to saving and loading them. The table, the five marker strings and the changed
 * flag are one state shared by every call, so the fixture resets it around each test. A typed or
 * finished line goes through process, which runs it in a sized buffer and returns what is left of
 * it; definitions found there land in the table, which table() reads back. The same table is
 * written to and read from files in a temporary folder, where the header line carries the markers.
 */
#include "util/abbreviations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"
#include "tests/support/memory_console.h"
#include "storage/safe_file.h"

namespace {

class Abbreviations : public ::testing::Test {
 protected:
  // The state outlives a test, so it is reset before as well as after: keys left from one test
  // would expand in the lines of the next.
  void SetUp() override { palauta_lyhenteet_alkutilaan(); }
  void TearDown() override {
    palauta_lyhenteet_alkutilaan();
    // Lifts the write limit set by FailedWriteLeavesTheOldFileWhole, which would otherwise hold
    // for later tests too.
    safe_file::testing::fail_writes_after(-1);
  }
  std::string path(const std::string& name) const { return folder_.path(name); }
  static std::string read(const std::string& p) { return TempFolder::read_file(p); }
  // Returns void because ASSERT_TRUE needs it. A failure ends only this helper; the calling test
  // goes on, already marked as failed.
  static void write(const std::string& p, const std::string& text) {
    ASSERT_TRUE(TempFolder::write_file(p, text));
  }
  // The used entries as "key=text" in table order.
  static std::vector<std::string> table() {
    std::vector<std::string> out;
    // An entry with an empty key ends the table; there is no separate count.
    for (int i = 0; lyhenteet()[i].lyhenne[0] != 0; ++i) {
      out.push_back(std::string(lyhenteet()[i].lyhenne) + "=" + lyhenteet()[i].teksti);
    }
    return out;
  }
  // Runs kasittele_lyhenteet on line in a buffer of koko bytes.
  static std::string process(const std::string& line, bool typing, int koko = 100) {
    std::vector<char> buf(koko, 0);
    // Copies at most koko - 1 characters, so the zero the buffer was filled with stays as the
    // terminator and a longer line is cut.
    std::strncpy(buf.data(), line.c_str(), koko - 1);
    kasittele_lyhenteet(buf.data(), koko, typing);
    return buf.data();
  }
  TempFolder folder_{"vorna-lyh"};
};

using Strings = std::vector<std::string>;

TEST_F(Abbreviations, TableKeepsLongestKeysFirstAndFindsExactKeys) {
  // 0 is also the index of a first entry that is found, so the return value alone does not tell an
  // empty table from a hit there.
  EXPECT_EQ(etsi_lyhenne("a"), 0);  // empty table
  EXPECT_EQ(aseta_lyhenne("k", "K"), 0);
  EXPECT_EQ(aseta_lyhenne("kaa", "KAA"), 0);
  EXPECT_EQ(aseta_lyhenne("ka", "KA"), 0);
  EXPECT_EQ(table(), (Strings{"kaa=KAA", "ka=KA", "k=K"}));
  EXPECT_EQ(etsi_lyhenne("ka"), 1);
  // A key that is not found gives minus the number of used entries: three keys here, so -3.
  EXPECT_EQ(etsi_lyhenne("kb"), -3);
  EXPECT_TRUE(lyhenteet_muutettu());

  EXPECT_EQ(aseta_lyhenne("ka", "uusi"), 0);  // redefined in place
  EXPECT_EQ(aseta_lyhenne("kaa", ""), 0);     // deleted
  EXPECT_EQ(table(), (Strings{"ka=uusi", "k=K"}));
}

// Keys are cut to 9 characters and texts to 79. Both long keys become abcdefghi, so the second
// call has to compare the cut key to find the entry it redefines.
TEST_F(Abbreviations, KeysAndTextsAreCutAndALongKeyIsRedefinedNotDoubled) {
  const std::string text(100, 't');
  EXPECT_EQ(aseta_lyhenne("abcdefghijkl", text.c_str()), 0);
  EXPECT_EQ(aseta_lyhenne("abcdefghijXX", "lyhyt"), 0);
  EXPECT_EQ(table(), (Strings{"abcdefghi=lyhyt"}));
  aseta_lyhenne("b", text.c_str());
  EXPECT_EQ(std::strlen(lyhenteet()[1].teksti), 79u);
}

// The table holds 20 entries, and one more slot with an empty key must follow them, or loops over
// a full table would not end.
TEST_F(Abbreviations, TwentyKeysFitAndTheTwentyFirstIsRefused) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(aseta_lyhenne((std::string("k") + std::to_string(i)).c_str(), "x"), 0) << i;
  }
  EXPECT_EQ(aseta_lyhenne("uusi", "x"), 1);
  EXPECT_EQ(etsi_lyhenne("uusi"), -20);
  EXPECT_EQ(aseta_lyhenne("k3", "redefined"), 0);  // existing keys still change
  EXPECT_EQ(lyhenteet()[20].lyhenne[0], 0);

  // A typed definition with a full table keeps only its text.
  char line[100] = "alku \\{Teksti\\}uusi\\/ loppu";
  // The key, its end marker and the rest of the line, " loppu", go away along with the refused
  // definition.
  EXPECT_EQ(poimi_maaritykset(line), -1);
  EXPECT_STREQ(line, "alku Teksti");
  EXPECT_LT(etsi_lyhenne("uusi"), 0);
}

// One line for laajenna: the size of its buffer, terminator included, the text expected afterwards
// and the return code, 0 when all fitted and 1 when the text was cut.
struct ExpandCase {
  const char* line;
  int koko;
  const char* result;
  int code;
};

// With both k and ka defined, "kala" must give "KAla": ka is tried first, as the table keeps
// longer keys ahead. Replaced text can be expanded again, so the texts here contain no key; the
// match is case-sensitive, and "KA" holds neither k nor ka.
TEST_F(Abbreviations, ExpansionReplacesKeysAnywhereLongestFirst) {
  aseta_lyhenne("k", "K");
  aseta_lyhenne("ka", "KA");
  aseta_lyhenne("mi", "Matti");
  const ExpandCase cases[] = {
      {"xka", 100, "xKA", 0},
      {"kala", 100, "KAla", 0},
      {"mi ja ka ja mi", 100, "Matti ja KA ja Matti", 0},
      {"\\}ka", 100, "\\}ka", 0},  // a key right after the key marker stays
      {"mi", 4, "Mat", 1},         // cut to the buffer
      {"", 100, "", 0},
  };
  for (const ExpandCase& c : cases) {
    std::vector<char> buf(c.koko, 0);
    std::strncpy(buf.data(), c.line, c.koko - 1);
    EXPECT_EQ(laajenna(buf.data(), c.koko), c.code) << c.line;
    EXPECT_STREQ(buf.data(), c.result) << c.line;
  }
}

// An endless expansion is stopped and still returns 0.
TEST_F(Abbreviations, ExpansionThatNeverEndsIsStopped) {
  // A key that expands to itself, and two keys that expand into each other.
  aseta_lyhenne("aa", "aa");
  aseta_lyhenne("b", "c");
  aseta_lyhenne("c", "b");
  char line[100] = "aa b";
  EXPECT_EQ(laajenna(line, sizeof(line)), 0);
  // Whether b ends up as b or c depends on where the stopping comes, so only the length and the
  // first three characters are checked.
  EXPECT_EQ(std::strlen(line), 4u);
  EXPECT_EQ(std::string(line, 3), "aa ");

  // A key whose text holds it grows until the buffer is full.
  palauta_lyhenteet_alkutilaan();
  aseta_lyhenne("x", "xx");
  char grow[10] = "x";
  // Each round adds one x until 9 characters and the terminator fill the 10 bytes; this returns 1,
  // as any cut text does.
  EXPECT_EQ(laajenna(grow, sizeof(grow)), 1);
  EXPECT_STREQ(grow, "xxxxxxxxx");
}

// While typing, "ka" may still be the start of a longer key, so nothing is defined before the end
// marker arrives.
TEST_F(Abbreviations, DefinitionStaysVisibleUntilItsEndMarkerWhileTyping) {
  EXPECT_EQ(process("\\{Kettu Ari\\}ka", true), "\\{Kettu Ari\\}ka");
  EXPECT_TRUE(table().empty());
  EXPECT_EQ(process("\\{Kettu Ari\\}ka\\/", true), "Kettu Ari");
  EXPECT_EQ(table(), (Strings{"ka=Kettu Ari"}));
  // Now the key expands in later lines, also inside words.
  EXPECT_EQ(process("kala", true), "Kettu Arila");
}

// In a finished line the end of the line closes a key, and so does the start marker of the next
// definition.
TEST_F(Abbreviations, FinishedLineDefinitions) {
  struct Case {
    const char* line;
    const char* result;
    Strings defined;
  };
  const Case cases[] = {
      {"\\{Kettu Ari\\}ka", "Kettu Ari", {"ka=Kettu Ari"}},
      {"Kettu Ari\\}ka", "Kettu Ari", {"ka=Kettu Ari"}},  // no start marker
      {"Hei \\{Kettu Ari\\}ka\\/ moi", "Hei Kettu Ari moi", {"ka=Kettu Ari"}},
      // Two definitions in one line, the first without its end marker.
      {"\\{Xx\\}a\\{Yy\\}b", "XxYy", {"a=Xx", "b=Yy"}},
      {"ei merkkeja", "ei merkkeja", {}},
  };
  for (const Case& c : cases) {
    // Keys from the case before would spoil the next: with a=Xx left over, "ei merkkeja" would end
    // in Xx.
    palauta_lyhenteet_alkutilaan();
    EXPECT_EQ(process(c.line, false), c.result) << c.line;
    Strings got = table();
    // Sorted so that the order of keys of equal length, such as a and b, does not matter.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.defined) << c.line;
  }
}

// An empty text before the key marker deletes the key, just as aseta_lyhenne does with an empty
// text.
TEST_F(Abbreviations, EmptyTextDeletesAKey) {
  aseta_lyhenne("ka", "Kettu Ari");
  EXPECT_EQ(process("\\}ka", false), "");
  EXPECT_TRUE(table().empty());
}

// The key is padded to 10 columns and the longest comes first. The letter 0xC4 in the table
// reaches the console as 0x8E, its code page form.
TEST_F(Abbreviations, ShowMarkerListsTheTableAndIsRemoved) {
  platform::ScopedMemoryConsole con;
  EXPECT_EQ(process("ab\\?c", true), "abc");
  EXPECT_EQ(con->output(), "");  // empty table: nothing listed
  aseta_lyhenne("ka", "Kettu \xC4ri");
  aseta_lyhenne("pitka", "x");
  EXPECT_EQ(process("\\?", false), "");
  const std::string ruler(63, '-');
  EXPECT_EQ(con->output(), "\n" + ruler + "\n" + "pitka      => x\n" +
                               "ka         => Kettu \x8Eri\n" + ruler + "\n");
}

// Each entry is saved as text, key marker and key, without start or end marker, in table order:
// hki, ka, j.
TEST_F(Abbreviations, FileRoundTrip) {
  aseta_lyhenne("ka", "Kettu Ari");
  aseta_lyhenne("hki", "Helsinki");
  aseta_lyhenne("j", "J\xE4rvenp\xE4\xE4");
  ASSERT_EQ(talleta_lyhenteet(path("vorna.lyh").c_str()), 0);
  const std::string ruler(60, '-');
  EXPECT_EQ(read(path("vorna.lyh")),
            "| \\{ | \\} | \\/ | \\? |\n" + ruler + "\n" +
                "Helsinki\\}hki\nKettu Ari\\}ka\nJ\xE4rvenp\xE4\xE4\\}j\n" + ruler + "\n");
  Strings before = table();
  palauta_lyhenteet_alkutilaan();
  ASSERT_EQ(lue_lyhenteet(path("vorna.lyh").c_str()), 0);
  EXPECT_EQ(table(), before);
  // Loading fills the table but leaves it unchanged as far as the flag goes, since it matches the
  // file.
  EXPECT_FALSE(lyhenteet_muutettu());
  EXPECT_STREQ(erikoismerkit(), "\\\\\\");
}

TEST_F(Abbreviations, HeaderSetsOtherMarkersAndTheyRoundTrip) {
  write(path("vorna.lyh"), "# [[ # ]] # // # ?? #\n----\nKettu Ari]]ka\n[[Helsinki]]hki//\n");
  ASSERT_EQ(lue_lyhenteet(path("vorna.lyh").c_str()), 0);
  EXPECT_STREQ(alkumerkki(), "[[");
  EXPECT_STREQ(valimerkki(), "]]");
  EXPECT_STREQ(loppumerkki(), "//");
  EXPECT_STREQ(naytamerkki(), "??");
  EXPECT_STREQ(erotin(), "#");
  // The first characters of the start, key and show markers; the end marker's is not among them.
  // With the default markers all three are backslashes.
  EXPECT_STREQ(erikoismerkit(), "[]?");
  EXPECT_EQ(table(), (Strings{"hki=Helsinki", "ka=Kettu Ari"}));
  // The old markers mean nothing now; the new ones work in typed lines.
  EXPECT_EQ(process("\\{X\\}x\\/", false), "\\{X\\}x\\/");
  // The definition is taken out before the rest is expanded, so vi already works later in the same
  // line.
  EXPECT_EQ(process("[[Ville]]vi// ja vi", true), "Ville ja Ville");

  ASSERT_EQ(talleta_lyhenteet(path("other.lyh").c_str()), 0);
  EXPECT_EQ(read(path("other.lyh")).substr(0, 22), "# [[ # ]] # // # ?? #\n");
  palauta_lyhenteet_alkutilaan();
  ASSERT_EQ(lue_lyhenteet(path("other.lyh").c_str()), 0);
  EXPECT_EQ(table(), (Strings{"hki=Helsinki", "ka=Kettu Ari", "vi=Ville"}));
}

// The first character of the header is the separator, whatever it is, and the fields after it are
// the start, key, end and show markers in that order.
TEST_F(Abbreviations, OddHeaders) {
  struct Case {
    const char* header;
    const char* markers;  // start, key, end, show and separator joined by spaces
  };
  const Case cases[] = {
      {"", "\\{ \\} \\/ \\? |"},                                 // empty: all stay
      {"x", "\\{ \\} \\/ \\? x"},                                // one character: separator only
      {"||||||", "\\{ \\} \\/ \\? |"},                           // empty fields keep markers
      {"|a||  c d  |", "a \\} c d \\? |"},                       // spaces trimmed, inner kept
      {"/ 1234567890abc / b / c / d / e", "123456789 b c d /"},  // cut to 9, fifth ignored
      {"|\x01\x02|\xff\xfe|\x7f|", "\x01\x02 \xff\xfe \x7f \\? |"},  // binary bytes
  };
  for (const Case& c : cases) {
    // Fields left empty or out keep the current marker, so without a reset the last case would
    // show d from the case before instead of the default.
    palauta_lyhenteet_alkutilaan();
    write(path("vorna.lyh"), std::string(c.header) + "\n");
    ASSERT_EQ(lue_lyhenteet(path("vorna.lyh").c_str()), 0);
    EXPECT_EQ(std::string(alkumerkki()) + " " + valimerkki() + " " + loppumerkki() + " " + naytamerkki() +
                  " " + erotin(),
              c.markers)
        << "header '" << c.header << "'";
  }
}

// k0 to k19 fill the table and k20 is refused. The last line would be accepted if it were read,
// because existing keys can change in a full table; teksti0 shows that reading ended. The load
// still returns 0.
TEST_F(Abbreviations, FileReadingStopsWhenTheTableIsFull) {
  std::string file = "| \\{ | \\} | \\/ | \\? |\n";
  for (int i = 0; i < 21; ++i)
    file += "teksti" + std::to_string(i) + "\\}k" + std::to_string(i) + "\n";
  file += "muutettu\\}k0\n";  // after the refused one: must not be read
  write(path("vorna.lyh"), file);
  ASSERT_EQ(lue_lyhenteet(path("vorna.lyh").c_str()), 0);
  EXPECT_EQ(table().size(), 20u);
  EXPECT_LT(etsi_lyhenne("k20"), 0);
  EXPECT_STREQ(lyhenteet()[etsi_lyhenne("k0")].teksti, "teksti0");
}

TEST_F(Abbreviations, HeaderAndRulersOnlyGiveAnEmptyTableAndNoWrite) {
  write(path("vorna.lyh"), "| \\{ | \\} | \\/ | \\? |\n-----\n-----\n");
  ASSERT_EQ(lue_lyhenteet(path("vorna.lyh").c_str()), 0);
  EXPECT_TRUE(table().empty());
  // A return of 0 does not promise that a file exists.
  EXPECT_EQ(talleta_lyhenteet(path("other.lyh").c_str()), 0);
  EXPECT_NE(::access(path("other.lyh").c_str(), F_OK), 0);  // nothing written
  aseta_lyhenne("a", "b");
  EXPECT_EQ(talleta_lyhenteet(path("other.lyh").c_str()), 0);
  EXPECT_EQ(::access(path("other.lyh").c_str(), F_OK), 0);
}

// A failed load returns 1 and must leave the table and the flag as they were, so that unsaved keys
// are not lost.
TEST_F(Abbreviations, MissingOrUnwritableFile) {
  aseta_lyhenne("a", "b");
  EXPECT_EQ(lue_lyhenteet(path("puuttuu.lyh").c_str()), 1);
  EXPECT_TRUE(lyhenteet_muutettu());  // nothing changed by the failed read
  EXPECT_EQ(table(), (Strings{"a=b"}));
  EXPECT_EQ(talleta_lyhenteet(path("ei/kansiota.lyh").c_str()), 1);
}

// The old file must read back byte for byte after a failed save, so a save may not empty it before
// the new content is complete.
TEST_F(Abbreviations, FailedWriteLeavesTheOldFileWhole) {
  const std::string old = "| \\{ | \\} | \\/ | \\? |\nVanha\\}v\n";
  write(path("vorna.lyh"), old);
  aseta_lyhenne("uusi", std::string(70, 'u').c_str());
  safe_file::testing::fail_writes_after(10);
  EXPECT_EQ(talleta_lyhenteet(path("vorna.lyh").c_str()), 1);
  EXPECT_EQ(read(path("vorna.lyh")), old);
}

// The 5000 lines repeat only the keys k0 to k6, so they redefine entries and do not fill the
// table. What the binary line and the line of bare markers leave behind is not fixed here, only
// that the limits on sizes hold and ordinary keys still work.
TEST_F(Abbreviations, BadFilesLoadWithoutHarm) {
  std::string file = "| \\{ | \\} | \\/ | \\? |\n";
  file += std::string(10000, 'x') + "\\}pitka\n";  // cut to 99 characters: no key marker left
  // The count is given because a string built from a literal would end at its first zero byte.
  file += std::string(3, '\0') + "\x1b[2J\\}bin\n";
  for (int i = 0; i < 5000; ++i)
    file += std::string("t") + std::to_string(i % 7) + "\\}k" + std::to_string(i % 7) + "\n";
  file += "\\}\\}\\}\\/\\{\\{\n";
  write(path("vorna.lyh"), file);
  ASSERT_EQ(lue_lyhenteet(path("vorna.lyh").c_str()), 0);
  EXPECT_LT(etsi_lyhenne("pitka"), 0);
  EXPECT_LE(table().size(), 20u);
  EXPECT_GE(etsi_lyhenne("k6"), 0);
  for (int i = 0; lyhenteet()[i].lyhenne[0] != 0; ++i) {
    EXPECT_LE(std::strlen(lyhenteet()[i].lyhenne), 9u);
    EXPECT_LE(std::strlen(lyhenteet()[i].teksti), 79u);
  }
  EXPECT_EQ(process("k1 k2", false), "t1 t2");
}

}  // namespace
