/*
 * Runs the C-string helpers over tables of inputs and expected results. The helpers mostly edit
 * the caller's buffer in place, so the tests first copy an input into a std::string or, where a
 * size is passed, often into a buffer with guard bytes that show a write outside it. Null texts,
 * sizes of 0 and 1, and bytes above 0x7F come back in many of the tables, because these are where
 * such functions tend to differ. Non-ASCII letters are written as hex escapes, which fixes the
 * byte under test whatever the encoding of the source.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "util/latin1.h"

namespace {

// A buffer with guard bytes on both sides, to show writes past the size a
// function was given.
class cVartioitu {
 public:
  // The usable bytes lie between two runs of 8 '#'. The starting text is cut to koko - 1
  // characters and terminated: with koko 4, "abcdef" becomes "abc" in a block of 20 bytes. With
  // koko 0 nothing but guards exists, so a write of another byte at puskuri() is caught.
  explicit cVartioitu(int koko, const char* alku = "") : koko_(koko), tila_(koko + 2 * kVara, '#') {
    if (koko > 0) std::strncpy(puskuri(), alku, static_cast<size_t>(koko));
    if (koko > 0) puskuri()[koko - 1] = '\0';
  }
  char* puskuri() { return tila_.data() + kVara; }
  // For koko 4 this looks at bytes 0 to 7 and 12 to 19.
  bool ehja() const {
    for (int i = 0; i < kVara; ++i)
      if (tila_[i] != '#' || tila_[kVara + koko_ + i] != '#') return false;
    return true;
  }

 private:
  static constexpr int kVara = 8;
  int koko_;
  std::vector<char> tila_;
};

// Building a std::string from a null pointer is undefined, so trace messages go through this.
std::string teksti(const char* s) { return s ? std::string(s) : std::string("<null>"); }

TEST(TyhjaTeksti, IsOneSharedEmptyText) {
  EXPECT_STREQ(tyhja_teksti(), "");
  // Compares the pointers, not the texts: callers may recognise the shared text by its address.
  EXPECT_EQ(tyhja_teksti(), tyhja_teksti());
  // Every text function given a null text hands back that same text.
  const std::vector<char* (*)(char*)> muunnokset = {
      poista_alkutyhjat, poista_lopputyhjat,         poista_tuplatyhjat,
      poista_tyhjat,     poista_alku_ja_tuplatyhjat, isoksi,
      pieneksi,          sanojen_alut_isoksi,        alkukirjain_isoksi};
  for (auto f : muunnokset) EXPECT_EQ(f(nullptr), tyhja_teksti());
  // The cast picks the overload for a text; there are others for a single character and for a run
  // of a given length.
  EXPECT_EQ(latin1_dos(static_cast<char*>(nullptr)), tyhja_teksti());
  EXPECT_EQ(dos_latin1(static_cast<char*>(nullptr)), tyhja_teksti());
  EXPECT_EQ(poista_alusta(nullptr, 3), tyhja_teksti());
  EXPECT_EQ(lisaa_merkki(nullptr, 10, 'x', 0), tyhja_teksti());
  EXPECT_EQ(korvaa_kaikki(nullptr, 10, "a", "b"), tyhja_teksti());
  EXPECT_EQ(poista_vieraat(nullptr, "abc"), tyhja_teksti());
  // The calls above were told of room for 10 characters that did not exist. Had one of them
  // written into the shared text, it would no longer be empty.
  EXPECT_STREQ(tyhja_teksti(), "");
}

TEST(TeeKopio, CopiesIntoNewStorage) {
  const char alkup[] = "Kettu \xE4";
  char* kopio = tee_kopio(alkup);
  ASSERT_NE(kopio, nullptr);
  EXPECT_NE(kopio, alkup);
  EXPECT_STREQ(kopio, alkup);
  // The copy belongs to the caller and is released with free, so it must come from malloc or its
  // kin, not from new.
  std::free(kopio);
  // A null stays null here instead of becoming the shared empty text, which could not be passed to
  // free. An empty text does get storage of its own.
  EXPECT_EQ(tee_kopio(nullptr), nullptr);
  char* tyhja = tee_kopio("");
  ASSERT_NE(tyhja, nullptr);
  EXPECT_STREQ(tyhja, "");
  std::free(tyhja);
}

TEST(Kopioi, CopiesWithinSize) {
  struct Tapaus {
    const char* lahde;
    int koko;
    const char* odotettu;
    int tulos;
  };
  // The result is the first character that did not fit, or 0 when the whole text was copied:
  // "abcdef" into 4 bytes leaves "abc" and gives 'd'. It is the unsigned code, so 0xF6 comes back
  // as 246 and not as a negative number.
  const Tapaus tapaukset[] = {
      {"abcdef", 4, "abc", 'd'}, {"abc", 4, "abc", 0},
      {nullptr, 4, "", 0},       {"", 4, "", 0},
      {"abc", 1, "", 'a'},       {"\xE4\xF6", 2, "\xE4", 0xF6},
      {"abc", 3, "ab", 'c'},     {"abcdef", 100, "abcdef", 0},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(teksti(t.lahde) + " size " + std::to_string(t.koko));
    // The buffer starts with other text, to show that a null or empty source clears it.
    cVartioitu v(t.koko, "old");
    EXPECT_EQ(kopioi(v.puskuri(), t.koko, t.lahde), t.tulos);
    EXPECT_STREQ(v.puskuri(), t.odotettu);
    EXPECT_TRUE(v.ehja());
  }
}

TEST(Kopioi, SizeZeroAndNullDestinationWriteNothing) {
  cVartioitu v(0);
  // Even with no room for a terminator the loss is reported, and the guards show that none was
  // written.
  EXPECT_NE(kopioi(v.puskuri(), 0, "abc"), 0);
  EXPECT_TRUE(v.ehja());
  EXPECT_NE(kopioi(nullptr, 10, "abc"), 0);
  // Nothing was there to copy, so nothing was lost and the result is 0 even without a destination.
  EXPECT_EQ(kopioi(nullptr, 10, nullptr), 0);
}

TEST(Liita, AppendsWithinSize) {
  struct Tapaus {
    const char* alku;
    int koko;
    const char* lahde;
    const char* odotettu;
    int tulos;
  };
  // The size counts the terminator. "abc" in 6 bytes has room for two more characters, so "def"
  // gives "abcde" and 1; in 7 bytes it fits exactly and gives 0. The result only tells whether
  // something was cut, not which character as kopioi does.
  const Tapaus tapaukset[] = {
      {"abc", 6, "def", "abcde", 1}, {"abc", 7, "def", "abcdef", 0}, {"abc", 7, nullptr, "abc", 0},
      {"abc", 4, "d", "abc", 1},     {"abc", 4, "", "abc", 0},       {"", 1, "x", "", 1},
      {"", 5, "wxyz", "wxyz", 0},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(std::string(t.alku) + " + " + teksti(t.lahde) + " size " + std::to_string(t.koko));
    cVartioitu v(t.koko, t.alku);
    EXPECT_EQ(liita(v.puskuri(), t.koko, t.lahde), t.tulos);
    EXPECT_STREQ(v.puskuri(), t.odotettu);
    EXPECT_TRUE(v.ehja());
  }
}

TEST(Liita, FullOrUnterminatedDestinationIsLeftAlone) {
  char puskuri[4] = {'a', 'b', 'c', 'd'};  // no terminator within the size
  // The search for the end of the text must stop at the given size. Going on past it would read
  // beyond the array.
  EXPECT_EQ(liita(puskuri, 4, "x"), 1);
  EXPECT_EQ(std::string(puskuri, 4), "abcd");
  EXPECT_EQ(liita(puskuri, 0, "x"), 1);
  EXPECT_EQ(liita(nullptr, 4, "x"), 1);
}

TEST(Tyhjat, EachFunctionOnTheSameInputs) {
  struct Tapaus {
    const char* syote;
    const char* alku;     // poista_alkutyhjat
    const char* loppu;    // poista_lopputyhjat
    const char* tupla;    // poista_tuplatyhjat
    const char* kaikki;   // poista_tyhjat
    const char* alkutup;  // poista_alku_ja_tuplatyhjat
  };
  // Removing double spaces turns each run into one space, at the ends too, so "   " becomes " ".
  // The last column drops the leading run entirely but keeps one trailing space, and only
  // poista_tyhjat clears both ends as well as the doubles.
  const Tapaus tapaukset[] = {
      {"  Kettu   Ari  ", "Kettu   Ari  ", "  Kettu   Ari", " Kettu Ari ", "Kettu Ari",
       "Kettu Ari "},
      {"", "", "", "", "", ""},
      {"   ", "", "", " ", "", ""},
      {"a", "a", "a", "a", "a", "a"},
      {"a b  c", "a b  c", "a b  c", "a b c", "a b c", "a b c"},
      {"\ta\t ", "\ta\t ", "\ta\t", "\ta\t ", "\ta\t", "\ta\t "},  // only 0x20 is a space
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(std::string("'") + t.syote + "'");
    std::string s;
    s = t.syote;
    EXPECT_STREQ(poista_alkutyhjat(s.data()), t.alku);
    // Each function changes the text in place, so the input is restored before the next one.
    s = t.syote;
    EXPECT_STREQ(poista_lopputyhjat(s.data()), t.loppu);
    s = t.syote;
    EXPECT_STREQ(poista_tuplatyhjat(s.data()), t.tupla);
    s = t.syote;
    EXPECT_STREQ(poista_tyhjat(s.data()), t.kaikki);
    s = t.syote;
    EXPECT_STREQ(poista_alku_ja_tuplatyhjat(s.data()), t.alkutup);
  }
}

// One mapping serves both code pages without being told which is in use. That works because the
// Latin-1 bytes here are 0xC4 and up while the DOS bytes are 0x81 to 0x9A, so no byte has two
// meanings.
TEST(Kirjainkoko, FinnishLettersOfBothCodePagesAndAscii) {
  // Upper/lower pairs: Latin-1 å ä ö ü, DOS å ä ö ü, two ASCII letters.
  const unsigned char parit[][2] = {{0xE5, 0xC5}, {0xE4, 0xC4}, {0xF6, 0xD6}, {0xFC, 0xDC},
                                    {0x86, 0x8F}, {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A},
                                    {'a', 'A'},   {'z', 'Z'}};
  for (const auto& p : parit) {
    const char pieni = static_cast<char>(p[0]);
    const char iso = static_cast<char>(p[1]);
    SCOPED_TRACE(static_cast<int>(p[0]));
    EXPECT_EQ(isoksi_merkki(pieni), iso);
    EXPECT_EQ(isoksi_merkki(iso), iso);
    EXPECT_EQ(pieneksi_merkki(iso), pieni);
    EXPECT_EQ(pieneksi_merkki(pieni), pieni);
  }
  // No other byte changes: every byte outside the pairs maps to itself.
  int muuttuneet = 0;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (isoksi_merkki(c) != c) ++muuttuneet;
    if (pieneksi_merkki(c) != c) ++muuttuneet;
  }
  // There are 26 ASCII letters and 8 others, and each pair is counted twice: once when its small
  // letter is raised and once when its capital is lowered, 68 in total.
  EXPECT_EQ(muuttuneet, 2 * (26 + 8));
  EXPECT_EQ(isoksi_merkki('\xE9'), '\xE9');  // é has no mapping
  EXPECT_EQ(pieneksi_merkki('\xC9'), '\xC9');
  // Where char is signed this byte is -1, the value most easily mistaken for EOF or used as a bad
  // index.
  EXPECT_EQ(isoksi_merkki('\xFF'), '\xFF');
}

TEST(Kirjainkoko, TextFunctions) {
  std::string s = "\xE4\xF6\xE5 \xC4\xD6\xC5 abc \xE9";
  EXPECT_EQ(std::string(isoksi(s.data())), "\xC4\xD6\xC5 \xC4\xD6\xC5 ABC \xE9");
  // Works on the text already raised by the call above, so the original capitals and small letters
  // both come back small.
  EXPECT_EQ(std::string(pieneksi(s.data())), "\xE4\xF6\xE5 \xE4\xF6\xE5 abc \xE9");
  s = "\x84\x94\x86";
  EXPECT_EQ(std::string(isoksi(s.data())), "\x8E\x99\x8F");

  struct Tapaus {
    const char* syote;
    const char* sanat;  // sanojen_alut_isoksi
    const char* alku;   // alkukirjain_isoksi
  };
  // A word starts at the beginning or after a space, '-' or one of . , ; : ? ! but not after '/',
  // so "ANNA/LIISA" becomes "Anna/liisa". The rest of each word is lowered. alkukirjain_isoksi
  // touches the very first character only: "KETTULA" stays, and so does a text that begins with
  // spaces.
  const Tapaus tapaukset[] = {
      {"kettu ari", "Kettu Ari", "Kettu ari"},
      {"KETTULA", "Kettula", "KETTULA"},
      {"ANNA-LIISA virta", "Anna-Liisa Virta", "ANNA-LIISA virta"},
      {"ANNA/LIISA", "Anna/liisa", "ANNA/LIISA"},
      {"  a.b,c;d:e?f!g", "  A.B,C;D:E?F!G", "  a.b,c;d:e?f!g"},
      {"\xE4iti \xD6RN", "\xC4iti \xD6rn", "\xC4iti \xD6RN"},
      {"", "", ""},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.syote);
    s = t.syote;
    EXPECT_STREQ(sanojen_alut_isoksi(s.data()), t.sanat);
    s = t.syote;
    EXPECT_STREQ(alkukirjain_isoksi(s.data()), t.alku);
  }
}

TEST(Merkisto, OnlyTheEightLettersAreConverted) {
  const std::string latin1 = "\xC5\xC4\xD6\xDC\xE5\xE4\xF6\xFC";
  const std::string dos = "\x8F\x8E\x99\x9A\x86\x84\x94\x81";
  std::string s = latin1 + " a\xE9";
  EXPECT_EQ(std::string(latin1_dos(s.data())), dos + " a\xE9");
  // Converts the result of the previous line back in place, so a letter lost on the way there
  // would show here.
  EXPECT_EQ(std::string(dos_latin1(s.data())), latin1 + " a\xE9");
  for (size_t i = 0; i < latin1.size(); ++i) {
    EXPECT_EQ(latin1_dos(latin1[i]), dos[i]);
    EXPECT_EQ(dos_latin1(dos[i]), latin1[i]);
  }
  int muuttuneet = 0;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    muuttuneet += latin1_dos(c) != c;
    muuttuneet += dos_latin1(c) != c;
  }
  // Eight letters in each direction; the remaining bytes map to themselves.
  EXPECT_EQ(muuttuneet, 16);
  // A run of a given length, a NUL within it, into another buffer.
  const std::string ajo = latin1 + std::string(1, '\0') + "x\xE4";
  std::string kohde(ajo.size(), '-');
  // The length and not the NUL ends the run. It is one less than the source's 11 bytes, so the
  // final 0xE4 is not converted and the '-' in its place must survive.
  latin1_dos(kohde.data(), ajo.data(), ajo.size() - 1);
  EXPECT_EQ(kohde, dos + std::string(1, '\0') + "x-");
}

TEST(VertaaMaskiin, MatchesLikeWildcards) {
  struct Tapaus {
    const char* jono;
    const char* maski;
    bool osuu;
  };
  // '*' stands for a run of characters, possibly empty, and '?' for exactly one. In "abcbc"
  // against "*bc" the first "bc" is not at the end, so the '*' has to be stretched and the rest
  // tried again. A '*' in the text itself is an ordinary character, and case matters.
  const Tapaus tapaukset[] = {
      {"Kettula", "K*", true},
      {"Kettula", "*la", true},
      {"Kettula", "K?ttula", true},
      {"Kettula", "*", true},
      {"Kettula", "K*t*a", true},
      {"", "", true},
      {"", "*", true},
      {"", "**", true},
      {"ab", "ab**", true},
      {"Kettula", "kettula", false},
      {"Kettula", "Kettu", false},
      {"Kettula", "Kettula?", false},
      {"", "?", false},
      {"a", "", false},
      {"abc", "a*c*", true},
      {"abcbc", "*bc", true},
      {"abcb", "*bc", false},
      {"aXbXc", "a*b*c", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ippi?", false},
      {"a*b", "a?b", true},
      {"axb", "a*b", true},
      {"a", "a*?", false},
      {"ab", "a*?", true},
      {"\xC4ij\xE4", "\xC4*\xE4", true},
      {"\xE4", "\xC4", false},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(std::string("'") + t.jono + "' ~ '" + t.maski + "'");
    // Only zero means a match. The nonzero values differ from case to case and are tested
    // separately below.
    EXPECT_EQ(vertaa_maskiin(t.jono, t.maski) == 0, t.osuu);
  }
  EXPECT_EQ(vertaa_maskiin(nullptr, nullptr), 0);
  // A null text or mask counts as an empty one: "*" matches it and "?" does not.
  EXPECT_EQ(vertaa_maskiin(nullptr, "*"), 0);
  EXPECT_NE(vertaa_maskiin(nullptr, "?"), 0);
  EXPECT_NE(vertaa_maskiin("a", nullptr), 0);
}

TEST(VertaaMaskiin, NoMatchGivesTheTextCharacterWhereTheMaskEnded) {
  // Without a '*' on the way, a mask that ends before the text gives that
  // text character's code; every other mismatch gives 1.
  struct Tapaus {
    const char* jono;
    const char* maski;
    int tulos;
  };
  // "Kettu" runs out at the sixth character of "Kettula", so the result is 'l'. With "K*u" the
  // mask has a '*' before it fails, and the result is plain 1. The character is given as its
  // unsigned code, 0xE4 and not a negative number.
  const Tapaus tapaukset[] = {
      {"Kettula", "Kettu", 'l'},
      {"a", "", 'a'},
      {"Kettu\xE4", "Kettu", 0xE4},
      {"Kettula", "kettula", 1},
      {"Kettula", "K*u", 1},
      {"Kettula", "K*t?", 1},
      {"", "?", 1},
      {"Kettu", "Kettula", 1},
      {"Kettula", "Kettula", 0},
  };
  for (const Tapaus& t : tapaukset) {
    EXPECT_EQ(vertaa_maskiin(t.jono, t.maski), t.tulos) << t.jono << " ~ " << t.maski;
  }
}

TEST(VertaaMaskiin, BacktrackingWorstCaseIsFast) {
  // The text has no 'b', so the mask can only fail at its very end, after each '*' could have been
  // tried in many places.
  const std::string jono(79, 'a');
  std::string maski = "a";  // "a*a*a...*a*b", 79 characters
  while (maski.size() < 77) maski += "*a";
  // The loop stops at 77 characters, 39 letters with 38 stars between them, and these two make 79.
  maski += "*b";
  // The same mask ending in 'a' needs 40 letters out of the 79, so it matches. This keeps a quick
  // but wrong refusal from passing.
  std::string osuva = maski;
  osuva.back() = 'a';
  const auto alku = std::chrono::steady_clock::now();
  EXPECT_NE(vertaa_maskiin(jono.c_str(), maski.c_str()), 0);
  EXPECT_EQ(vertaa_maskiin(jono.c_str(), osuva.c_str()), 0);
  const auto kesto = std::chrono::steady_clock::now() - alku;
  // Naive backtracking takes astronomically long here; a generous bound
  // still separates the two even under sanitizers.
  EXPECT_LT(kesto, std::chrono::milliseconds(50));
}

TEST(VertaaMaskiinSiistien, TidiesAndUpperCasesCopies) {
  struct Tapaus {
    const char* jono;
    const char* maski;
    bool osuu;
  };
  // Leading and repeated spaces go and letters are raised in both arguments: "  kettu   ari " is
  // compared as "KETTU ARI". The mask must still cover the whole text, so "kettu" does not match
  // "Kettu Ari".
  const Tapaus tapaukset[] = {
      {"  kettu   ari ", "KETTU A*", true},
      {"Kettu Ari", "kettu", false},
      {"\xE4ij\xE4", "\xC4IJ?", true},
      {"[Sis\xE4llys]", " [SIS\xC4LLYS] ", true},
      {nullptr, "", true},
      {"x", nullptr, false},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(teksti(t.jono) + " ~ " + teksti(t.maski));
    EXPECT_EQ(vertaa_maskiin_siistien(t.jono, t.maski) == 0, t.osuu);
  }
  // Only the first 79 characters of each take part; the inputs are left alone.
  const std::string pitka = std::string(79, 'a') + "b";
  // The text's 80th character, 'b', has nothing to match it in this mask, so a match shows that it
  // was cut off.
  const std::string maski = std::string(79, 'a');
  EXPECT_EQ(vertaa_maskiin_siistien(pitka.c_str(), maski.c_str()), 0);
  const char syote[] = "  abc ";
  // The result does not matter here; the call is made to see that the tidying is done on a copy.
  vertaa_maskiin_siistien(syote, "*");
  EXPECT_STREQ(syote, "  abc ");
}

// An exact comparison to pass as the cVertailu argument, next to vertaa_maskiin, which reads each
// list item as a mask.
int tasmalleen(const char* a, const char* b) { return std::strcmp(a, b); }

TEST(VertaaListaan, FindsAnItem) {
  struct Tapaus {
    const char* jono;
    const char* lista;
    const char* erottimet;
    cVertailu vertailu;
    int tulos;
  };
  // The result is 0 as soon as one piece compares equal and 1 otherwise, whatever the comparison
  // itself returned. With vertaa_maskiin the pieces are the masks: "Kettula" fails "X*" and then
  // matches "K*". A null text, list, separator set or comparison gives 1.
  const Tapaus tapaukset[] = {
      {".", "q|.|,|$|^", "|", tasmalleen, 0},
      {"Q", "q|.|,|$|^", "|", tasmalleen, 1},
      {"^", "q|.|,|$|^", "|", tasmalleen, 0},
      {"", "a||b", "|", tasmalleen, 0},  // empty pieces are items too
      {"", "ab", "|", tasmalleen, 1},
      {"b", "a;b,c", ";,", tasmalleen, 0},
      {"Kettula", "X*|K*", "|", vertaa_maskiin, 0},
      {nullptr, "a", "|", tasmalleen, 1},
      {"a", nullptr, "|", tasmalleen, 1},
      {"a", "a", nullptr, tasmalleen, 1},
      {"a", "a", "|", nullptr, 1},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(teksti(t.jono) + " in " + teksti(t.lista));
    EXPECT_EQ(vertaa_listaan(t.jono, t.lista, t.erottimet, t.vertailu), t.tulos);
  }
  const char lista[] = "a|b";
  vertaa_listaan("b", lista, "|", tasmalleen);
  EXPECT_STREQ(lista, "a|b");  // cut on a copy
}

TEST(Haku, PositionsAndCounts) {
  EXPECT_EQ(merkin_paikka("abcabc", 'c'), 2);
  EXPECT_EQ(merkin_paikka("abc", 'x'), -1);
  // The terminator is not part of the text, so searching for it finds nothing, unlike strchr.
  EXPECT_EQ(merkin_paikka("abc", '\0'), -1);
  EXPECT_EQ(merkin_paikka(nullptr, 'a'), -1);
  EXPECT_EQ(merkin_paikka("a\xE4", '\xE4'), 1);

  // Counts each occurrence of a character in the set, not the different characters: 1, 2, 3, 4 and
  // 5 make five.
  EXPECT_EQ(laske_merkit("12-34 5a", "0123456789"), 5);
  EXPECT_EQ(laske_merkit("\xE4\xE4x", "\xE4"), 2);
  EXPECT_EQ(laske_merkit("abc", ""), 0);
  EXPECT_EQ(laske_merkit(nullptr, "a"), 0);
  EXPECT_EQ(laske_merkit("a", nullptr), 0);

  // Gives the index of the first character outside the set, or -1 when there is none, which
  // includes an empty text.
  EXPECT_EQ(ensimmainen_vieras("123a5", "0123456789"), 3);
  EXPECT_EQ(ensimmainen_vieras("12345", "0123456789"), -1);
  EXPECT_EQ(ensimmainen_vieras("", "0123456789"), -1);
  EXPECT_EQ(ensimmainen_vieras("1\xFF", "1"), 1);
  EXPECT_EQ(ensimmainen_vieras(nullptr, "1"), -1);
  // A null set allows nothing, so the first character is already foreign.
  EXPECT_EQ(ensimmainen_vieras("abc", nullptr), 0);
}

// What one call of palastele gives: the piece, and the count it left in jaljella. The comparison
// lets whole sequences be checked at once.
struct Pala {
  std::string teksti;
  int jaljella;
  bool operator==(const Pala&) const = default;
};
// Lets a failed comparison print the pieces in readable form.
std::ostream& operator<<(std::ostream& os, const Pala& p) {
  return os << "'" << p.teksti << "'/" << p.jaljella;
}

// Cuts s the way callers do, plus one call past the end.
std::vector<Pala> palat(std::string& s, const char* erottimet) {
  std::vector<Pala> tulos;
  int jaljella = 0;
  // Only the first call passes the text. The later ones pass null and go on from the place
  // palastele remembers.
  char* pala = palastele(s.data(), erottimet, jaljella);
  tulos.push_back({pala, jaljella});
  // A positive count means another piece is coming, even an empty one. Zero marks the last piece,
  // and the extra call after the loop must then give -1.
  while (jaljella > 0) {
    pala = palastele(nullptr, erottimet, jaljella);
    tulos.push_back({pala, jaljella});
  }
  pala = palastele(nullptr, erottimet, jaljella);
  tulos.push_back({pala, jaljella});
  return tulos;
}

TEST(Palastele, PiecesAndRemainingCounts) {
  struct Tapaus {
    const char* syote;
    const char* erottimet;
    std::vector<Pala> odotettu;
  };
  // The count covers what follows the piece, including the separator that ended it. In "a||b", 4
  // characters long, "a" leaves 3, the empty piece leaves 2 and "b" leaves 0. This is why "a|"
  // still has 1 left after "a" and yields a final empty piece.
  const Tapaus tapaukset[] = {
      {"a||b", "|", {{"a", 3}, {"", 2}, {"b", 0}, {"", -1}}},
      {"a|", "|", {{"a", 1}, {"", 0}, {"", -1}}},
      {"", "|", {{"", 0}, {"", -1}}},
      {"abc", "|", {{"abc", 0}, {"", -1}}},
      {"rivi1\nrivi2\n", "\n", {{"rivi1", 7}, {"rivi2", 1}, {"", 0}, {"", -1}}},
      {"x;y,z", ";,", {{"x", 4}, {"y", 2}, {"z", 0}, {"", -1}}},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.syote);
    std::string s = t.syote;
    EXPECT_EQ(palat(s, t.erottimet), t.odotettu);
  }
}

TEST(Palastele, SeparatorsBecomeTerminatorsInTheCallersBuffer) {
  char s[] = "ab|cd";
  int jaljella = 0;
  char* eka = palastele(s, "|", jaljella);
  // Pieces are not copies but pointers into the caller's buffer, so they last only as long as it
  // does.
  EXPECT_EQ(eka, s);
  char* toka = palastele(nullptr, "|", jaljella);
  // The second piece starts just after the separator at index 2, which has been overwritten with a
  // NUL to end the first.
  EXPECT_EQ(toka, s + 3);
  EXPECT_EQ(s[2], '\0');
  // Past the end the result is the text's own terminator, repeatedly.
  EXPECT_EQ(palastele(nullptr, "|", jaljella), s + 5);
  EXPECT_EQ(jaljella, -1);
  EXPECT_EQ(palastele(nullptr, "|", jaljella), s + 5);
  EXPECT_EQ(jaljella, -1);
}

TEST(PoistaAlusta, RemovesUpToN) {
  struct Tapaus {
    const char* syote;
    int n;
    const char* odotettu;
  };
  // Asking for more characters than there are empties the text without reading past its end, and
  // zero or a negative count changes nothing.
  const Tapaus tapaukset[] = {{"abc", 5, ""},    {"abc", 3, ""},     {"abc", 1, "bc"},
                              {"abc", 0, "abc"}, {"abc", -2, "abc"}, {"", 1, ""}};
  for (const Tapaus& t : tapaukset) {
    std::string s = t.syote;
    EXPECT_STREQ(poista_alusta(s.data(), t.n), t.odotettu) << t.syote << " by " << t.n;
  }
}

TEST(LisaaAlkuun, InsertsAndCuts) {
  struct Tapaus {
    const char* alku;
    int koko;
    const char* lisays;
    const char* odotettu;
    int tulos;
  };
  // The insertion goes first and the old text is cut from its end to fit. In the first row the
  // 5-byte buffer starts out holding "abcd", and "XY" before it leaves room for "XYab". The result
  // is -1 when something was lost and 0 otherwise; an insertion longer than the buffer is itself
  // cut, as "WXYZ" to "WX".
  const Tapaus tapaukset[] = {
      {"abcdef", 5, "XY", "XYab", -1}, {"abc", 10, "XY", "XYabc", 0}, {"abc", 6, "XY", "XYabc", 0},
      {"abc", 5, "XY", "XYab", -1},    {"ab", 3, "WXYZ", "WX", -1},   {"", 3, "XY", "XY", 0},
      {"abc", 10, nullptr, "abc", 0},  {"abc", 10, "", "abc", 0},     {"", 1, "X", "", -1},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(teksti(t.lisays) + " + " + t.alku + " size " + std::to_string(t.koko));
    cVartioitu v(t.koko, t.alku);
    EXPECT_EQ(lisaa_alkuun(v.puskuri(), t.koko, t.lisays), t.tulos);
    EXPECT_STREQ(v.puskuri(), t.odotettu);
    EXPECT_TRUE(v.ehja());
  }
  EXPECT_EQ(lisaa_alkuun(nullptr, 10, "x"), -1);
  cVartioitu nolla(0);
  EXPECT_EQ(lisaa_alkuun(nolla.puskuri(), 0, "x"), -1);
  EXPECT_TRUE(nolla.ehja());
}

TEST(LisaaMerkki, InsertsBeforePosition) {
  struct Tapaus {
    const char* alku;
    int koko;
    int paikka;
    const char* odotettu;
  };
  // A position equal to the length appends, while one beyond it or below zero leaves the text
  // alone. In a full buffer the last character falls out: "abc" in 4 bytes with 'x' at 1 becomes
  // "axb". At position 3 it is the 'x' itself that has no room.
  const Tapaus tapaukset[] = {
      {"abc", 10, 2, "abxc"}, {"abc", 10, 0, "xabc"}, {"abc", 10, 3, "abcx"},
      {"abc", 10, 10, "abc"}, {"abc", 4, 1, "axb"},   {"abc", 4, 3, "abc"},
      {"abc", 10, 5, "abc"},  {"abc", 10, -1, "abc"}, {"", 1, 0, ""},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(std::string(t.alku) + " at " + std::to_string(t.paikka) + " size " +
                 std::to_string(t.koko));
    cVartioitu v(t.koko, t.alku);
    // The buffer is returned even when nothing was inserted.
    EXPECT_EQ(lisaa_merkki(v.puskuri(), t.koko, 'x', t.paikka), v.puskuri());
    EXPECT_STREQ(v.puskuri(), t.odotettu);
    EXPECT_TRUE(v.ehja());
  }
}

TEST(KorvaaKaikki, ReplacesWithoutRescanning) {
  struct Tapaus {
    const char* alku;
    int koko;
    const char* mita;
    const char* milla;
    const char* odotettu;
  };
  // The scan goes on after the inserted text, otherwise replacing "%" with "%%" would never end. A
  // leading '^' ties the search to the start, so "^x" changes only the first 'x' of "xax", and "^"
  // alone inserts at the start of a text that is not empty. A null replacement deletes. In 7 bytes
  // "aXYZaXYZ" is cut to six characters, "aXYZaX".
  const Tapaus tapaukset[] = {
      {"a%b%", 300, "%", "%%", "a%%b%%"},
      {"xax", 300, "^x", "y", "yax"},
      {"axx", 300, "^x", "y", "axx"},
      {"abcabc", 300, "bc", nullptr, "aa"},
      {"abcabc", 300, "bc", "", "aa"},
      {"aaaa", 300, "aa", "b", "bb"},
      {"abab", 7, "b", "XYZ", "aXYZaX"},  // cut to the buffer
      {"abc", 300, "", "x", "abc"},
      {"abc", 300, "^", "x", "xabc"},
      {"", 300, "^", "x", ""},
      {"abc", 300, nullptr, "x", "abc"},
      {"abc", 300, "abcd", "x", "abc"},
      {"\xE4-\xE4", 300, "\xE4", "ae", "ae-ae"},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(std::string(t.alku) + ": " + teksti(t.mita) + " -> " + teksti(t.milla));
    cVartioitu v(t.koko, t.alku);
    EXPECT_EQ(korvaa_kaikki(v.puskuri(), t.koko, t.mita, t.milla), v.puskuri());
    EXPECT_STREQ(v.puskuri(), t.odotettu);
    EXPECT_TRUE(v.ehja());
  }
}

TEST(PoistaVieraat, KeepsOnlyAllowed) {
  std::string s = "12-34 5a";
  EXPECT_STREQ(poista_vieraat(s.data(), "0123456789"), "12345");
  s = "\xE4x\xE4";
  EXPECT_STREQ(poista_vieraat(s.data(), "\xE4"), "\xE4\xE4");
  s = "abc";
  // A null set means no filtering and leaves the text whole, while the empty set on the next line
  // allows nothing and removes it entirely. ensimmainen_vieras treats null the other way, as a set
  // that allows nothing.
  EXPECT_STREQ(poista_vieraat(s.data(), nullptr), "abc");
  EXPECT_STREQ(poista_vieraat(s.data(), ""), "");
}

}  // namespace
