// File-name extensions, line reading from streams and field cutting.
#include "util/string_functions.h"

#include <gtest/gtest.h>

#include <climits>
#include <iostream>

#include <sstream>
#include <string>

#include "util/line_input.h"
#include "util/text.h"

namespace {

// The result is the index of the last dot, or -1 when a directory separator follows that dot or
// there is none. In "data.old\jasenet.dat" the folder takes 8 characters, the separator 1 and the
// name 7, which puts the dot at 16.
TEST(Tarkenne, Position) {
  struct Case {
    const char* nimi;
    int paikka;
  };
  const Case cases[] = {
      {"jasenet.dat", 7},
      {"a.b\\jasenet", -1},
      {"jasenet", -1},
      {"c:jasenet", -1},
      {".dat", 0},
      {"", -1},
      {"data.old\\jasenet", -1},
      {"data.old\\jasenet.dat", 16},
      {"c:jasenet.dat", 9},
      // '/' separates directories like '\'.
      {"data.old/jasenet", -1},
      {"data.old/jasenet.dat", 16},
      {"./jasenet", -1},
      {"a.tar.gz", 5},
      {"jasenet.", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(tarkenteen_paikka(c.nimi), c.paikka) << c.nimi;
}

// Adding leaves a name alone if it already has an extension, so "jasenet.txt" stays, while
// changing replaces the extension or appends one where there is none.
TEST(Tarkenne, RemoveAddAndChange) {
  struct Case {
    const char* nimi;
    const char* poistettu;
    const char* lisatty;    // with ".dat"
    const char* vaihdettu;  // to ".bak"
  };
  const Case cases[] = {
      {"jasenet.dat", "jasenet", "jasenet.dat", "jasenet.bak"},
      {"jasenet", "jasenet", "jasenet.dat", "jasenet.bak"},
      {"jasenet.txt", "jasenet", "jasenet.txt", "jasenet.bak"},
      {"data.old/jasenet", "data.old/jasenet", "data.old/jasenet.dat", "data.old/jasenet.bak"},
      {"data.old\\jasenet", "data.old\\jasenet", "data.old\\jasenet.dat", "data.old\\jasenet.bak"},
      {".dat", "", ".dat", ".bak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nimi);
    // Each function edits its argument in place, so each gets a copy of its own.
    std::string a = c.nimi, b = c.nimi, d = c.nimi;
    // The reference returned is the argument itself, not a copy.
    EXPECT_EQ(&poista_tarkenne(a), &a);
    EXPECT_EQ(a, c.poistettu);
    EXPECT_EQ(lisaa_tarkenne(b, ".dat"), c.lisatty);
    EXPECT_EQ(vaihda_tarkenne(d, ".bak"), c.vaihdettu);
  }
}

TEST(LueRivi, FileStreamUsesLineSemantics) {
  // The third line is longer than the 400-byte buffer, and the last one has no line end.
  std::istringstream in("eka\n\n" + std::string(500, 'x') + "\nviimeinen");
  char buf[400] = "alku";
  lue_rivi(in, buf, sizeof buf);
  EXPECT_TRUE(in);
  EXPECT_STREQ(buf, "eka");
  lue_rivi(in, buf, sizeof buf);
  EXPECT_TRUE(in);
  EXPECT_STREQ(buf, "");
  // A line too long for the buffer: 399 characters and the failed state.
  lue_rivi(in, buf, sizeof buf);
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(std::string(buf), std::string(399, 'x'));
}

TEST(LueJono, ReplacesTheStringFromAFile) {
  std::istringstream in("Kerho ry\n\nviimeinen");
  std::string s = "vanha";
  EXPECT_TRUE(lue_jono(in, s));
  EXPECT_EQ(s, "Kerho ry");
  s = "vanha";
  lue_jono(in, s);
  EXPECT_EQ(s, "");  // an empty line empties the string
  lue_jono(in, s);
  EXPECT_EQ(s, "viimeinen");  // a last line without a line end
  EXPECT_FALSE(in.fail());
  lue_jono(in, s);
  EXPECT_TRUE(in.fail());  // no line at all

  // Unlike a last line without a line end, a line over 399 characters sets the failed state,
  // though its first 399 characters are still delivered.
  std::istringstream pitka(std::string(1000, 'y') + "\n");
  lue_jono(pitka, s);
  EXPECT_TRUE(pitka.fail());
  EXPECT_EQ(s.size(), 399u);
}

TEST(LueLuku, DefaultUnlessALineStartsWithANumber) {
  struct Case {
    const char* rivi;
    int odotettu;
  };
  // The default, -7, is not the value of a number in the table, so a result of -7 shows that the
  // default was used.
  const Case cases[] = {
      {"  42", 42},
      {"x", -7},
      {"", -7},
      {"12abc", 12},
      {" -5", -5},
      {"+3", 3},
      {"-", -7},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"0", 0},
      {"\t8", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rivi);
    std::istringstream in(std::string(c.rivi) + "\n");
    int luku = 123;
    // A line without a number is not a stream failure: the stream stays good and the default is
    // stored.
    EXPECT_TRUE(lue_luku(in, luku, -7));
    EXPECT_EQ(luku, c.odotettu);
  }
  std::istringstream tyhja("");
  int luku = 5;
  // With no line to read the stream fails, yet luku still gets the default and does not keep its
  // 5.
  lue_luku(tyhja, luku, 9);
  EXPECT_TRUE(tyhja.fail());
  EXPECT_EQ(luku, 9);
}

TEST(LueKokonaisluku, LeadingIntegerHeldAtTheIntRange) {
  struct Case {
    const char* jono;
    bool luettu;
    int odotettu;  // when read
  };
  // A sign counts only with a digit right after it, and reading stops at the first character that
  // is not a digit, so "0x1A" gives 0 and "1e5" gives 1. Values outside int are held at the nearer
  // end: 2147483648 becomes INT_MAX.
  const Case cases[] = {
      {"", false, 0},
      {" \t", false, 0},
      {"abc", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"- 5", false, 0},
      {"+-5", false, 0},
      {"0", true, 0},
      {"-0", true, 0},
      {"42", true, 42},
      {" \t\n\v\f\r-17", true, -17},
      {"+8", true, 8},
      {"12abc", true, 12},
      {"0x1A", true, 0},
      {"1e5", true, 1},
      {"7 8", true, 7},
      {"2147483647", true, INT_MAX},
      {"2147483648", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"-2147483649", true, INT_MIN},
      {"9223372036854775808", true, INT_MAX},  // beyond a 64-bit integer too
      {"99999999999999999999999999999", true, INT_MAX},
      {"-99999999999999999999999999999", true, INT_MIN},
      {"00000000000000000000000000042", true, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jono);
    int luku = 123;
    EXPECT_EQ(lue_kokonaisluku(c.jono, luku), c.luettu);
    // When nothing is read luku must keep its old value, here 123. There is no default as in
    // lue_luku.
    EXPECT_EQ(luku, c.luettu ? c.odotettu : 123);
  }
}

// Standard input goes through the keyboard line input, whose buffer starts
// with the current value; std::cin itself is never read.
class StandardInput : public ::testing::Test {
 protected:
  // The hook is a static function without an object, so what it records and what it answers have
  // to be static as well.
  static inline std::string alku;     // the buffer's text when the hook ran
  static inline std::string vastaus;  // the line the hook gives
  static int koukku(char* puskuri, int koko) {
    // The starting text must be saved before the next line overwrites the buffer with the answer.
    alku = puskuri;
    kopioi(puskuri, koko, vastaus.c_str());
    return RIVI_OK;
  }
  void SetUp() override {
    edellinen_ = aseta_syottokoukku(koukku);
    // std::cin is given a line of its own, so that a read from it by mistake would take that line
    // and be noticed.
    vanha_ = std::cin.rdbuf(syote_.rdbuf());
  }
  void TearDown() override {
    // std::cin must get its own buffer back before syote_ is destroyed with the fixture, or it
    // would point to freed memory.
    std::cin.rdbuf(vanha_);
    aseta_syottokoukku(edellinen_);
  }
  std::istringstream syote_{"tiedostosta\n"};

 private:
  cSyottokoukku edellinen_ = nullptr;
  std::streambuf* vanha_ = nullptr;
};

TEST_F(StandardInput, LinesComeFromTheKeyboardInput) {
  vastaus = "Kerho ry";
  std::string s = "vanha nimi";
  lue_jono(std::cin, s);
  EXPECT_EQ(alku, "vanha nimi");
  EXPECT_EQ(s, "Kerho ry");

  vastaus = "25";
  int luku = 0;
  lue_luku(std::cin, luku, 10);
  // The default is offered as the starting text, as decimal digits.
  EXPECT_EQ(alku, "10");
  EXPECT_EQ(luku, 25);

  // The starting text is cut to 399 characters.
  vastaus = "";
  s = std::string(500, 'z');
  lue_jono(std::cin, s);
  EXPECT_EQ(alku, std::string(399, 'z'));
  EXPECT_EQ(s, "");

  // The line is still there, so neither lue_jono nor lue_luku read from std::cin itself.
  std::string jaljella;
  std::getline(std::cin, jaljella);
  EXPECT_EQ(jaljella, "tiedostosta");
}

TEST(Erota, CutsAtFirstOrLastSeparator) {
  struct Case {
    const char* jono;
    const char* erottimet;
    bool lopusta;
    const char* pala;
    const char* jaljella;
  };
  // The piece before the separator is returned and the rest stays in the string, also when cutting
  // from the end: "a|b|c" then gives "a|b" and leaves "c". Without a separator in the text, or
  // with an empty or null set, the whole text is returned and the string is left empty.
  const Case cases[] = {
      {"a|b|c", "|", false, "a", "b|c"}, {"|b", "|", false, "", "b"},
      {"abc", "|", false, "abc", ""},    {"", "|", false, "", ""},
      {"a|b|c", "|", true, "a|b", "c"},  {"a;b|c", "|;", false, "a", "b|c"},
      {"a;b|c", "|;", true, "a;b", "c"}, {"abc|", "|", false, "abc", ""},
      {"a|b", "", false, "a|b", ""},     {"a|b", nullptr, false, "a|b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.jono) + (c.lopusta ? " from end" : ""));
    std::string s = c.jono;
    EXPECT_EQ(erota(s, c.erottimet, c.lopusta), c.pala);
    EXPECT_EQ(s, c.jaljella);
  }
  // Pieces keep embedded NULs.
  std::string nul("a\0b|c", 5);
  // The text was built with its length, 5, since a plain literal would have ended at the NUL.
  EXPECT_EQ(erota(nul, "|"), std::string("a\0b", 3));
  EXPECT_EQ(nul, "c");
}

}  // namespace
