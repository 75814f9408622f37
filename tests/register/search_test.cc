// Wildcard search by a field and the stable ordering by its text.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "register/member_table.h"
#include "tests/register/fixture.h"
#include "util/latin1.h"
#include "util/text.h"

namespace {

// Latin-1 texts, named: clang 14 cannot take a _l1 literal straight into a
// braced list of strings.
const std::string kVaisanen = "Väisänen"_l1;
const std::string kVaisanenPieni = "väisänen"_l1;
const std::string kVaisanenIso = "VÄISÄNEN"_l1;
const std::string kBack = "Bäck"_l1;
const std::string kAe = "ä"_l1;
const std::string kAeIso = "Ä"_l1;
const std::string kOe = "ö"_l1;
const std::string kAeTahti = "ä*"_l1;

// A table whose members have the given texts in field k (ids 1, 2, ...).
void Fill(cJasenet& t, int k, const std::vector<std::string>& texts) {
  int id = 1;
  for (const std::string& s : texts) {
    cJasen j = Member(Line(id++, ""));
    j.aseta_kentta(k, s);
    ASSERT_EQ(t.lisaa(j), "");
  }
}

std::vector<int> Search(const cJasenet& t, int k, const std::string& mask,
                        std::vector<int> start = {}) {
  cPermutaatio p;
  p.assign(start.begin(), start.end());
  t.etsi(p, k, mask);
  return std::vector<int>(p.begin(), p.end());
}

TEST(Search, EmptyTableAndNoMatchAppendNothing) {
  cJasenet empty;
  EXPECT_EQ(Search(empty, 1, "*", {}), std::vector<int>{});
  EXPECT_EQ(Search(empty, 1, "*", {3, 1}), (std::vector<int>{3, 1}));
  cJasenet t;
  Fill(t, 1, {"Virtanen", "Aho"});
  EXPECT_EQ(Search(t, 1, "X*"), std::vector<int>{});
}

TEST(Search, OrdersByFieldTextKeepingTableOrderAmongEquals) {
  struct Case {
    int k;
    std::vector<std::string> texts;
    std::string mask;
    std::vector<int> expected;
  } cases[] = {
      {1, {"Virtanen", "Aho", "Virtanen"}, "*", {1, 0, 2}},
      // Selection ignores case; the order is by bytes: i (0x69) < ä (0xE4).
      {1, {kVaisanen, "Aho", "Virtanen", "Oja"}, "v*", {2, 0}},
      {12, {kVaisanenPieni, "VIRTANEN", "aho"}, "V*", {1, 0}},
      {12, {kVaisanenIso, "virtanen"}, "v*", {0, 1}},
      // Numbers sort by their text; capitals before small letters.
      {9, {"9", "10", "100", ""}, "*", {3, 1, 2, 0}},
      {12, {"aho", "Aho", kBack, "ahola"}, "*", {1, 2, 0, 3}},
      // Surplus spaces and '?' in the mask.
      {12, {"Aho  Ari", "Aho", "Oja Ari"}, " aho ari ", {0}},
      {12, {"Aho", "Oja", "Ahola"}, "?ho", {0}},
  };
  for (const Case& c : cases) {
    cJasenet t;
    Fill(t, c.k, c.texts);
    EXPECT_EQ(Search(t, c.k, c.mask), c.expected) << "field " << c.k << " mask " << c.mask;
  }
}

TEST(Search, SecondSearchWithoutEmptyingSortsBothCopiesTogether) {
  cJasenet t;
  Fill(t, 1, {"Virtanen", "Aho", "Virtanen"});
  cPermutaatio p;
  t.etsi(p, 1, "*");
  // Among equal texts the first call's copies stay ahead of the second's.
  t.etsi(p, 1, "*");
  EXPECT_EQ(std::vector<int>(p.begin(), p.end()), (std::vector<int>{1, 1, 0, 2, 0, 2}));
}

// The search's result equals a stable sort of the selection with
// cKenttaVertailija, on registers with many equal and prefix texts.
TEST(Search, MatchesStableSortWithTheFieldComparator) {
  std::mt19937 rng(7);
  // Short pieces give many equal texts and prefixes; the long ones make
  // texts that agree in their first sixteen bytes and differ later.
  const std::vector<std::string> parts = {"a",
                                          "A",
                                          kAe,
                                          kAeIso,
                                          "b",
                                          " ",
                                          "1",
                                          "10",
                                          kOe,
                                          "Virtanen Matti Ja",
                                          "Virtanen Matti Jaakko"};
  cJasenet t;
  for (int i = 0; i < 400; ++i) {
    std::string name, info;
    for (int n = rng() % 4; n > 0; --n) name += parts[rng() % parts.size()];
    for (int n = rng() % 4; n > 0; --n) info += parts[rng() % parts.size()];
    cJasen j = Member(Line(i + 1, ""));
    j.aseta_kentta(1, name);
    j.aseta_kentta(12, info);
    j.aseta_kentta(9, std::to_string(rng() % 30));
    ASSERT_EQ(t.lisaa(j), "");
  }
  for (int k : {1, 9, 12}) {
    for (const std::string& mask :
         std::vector<std::string>{"*", "a*", "*1*", "?", kAeTahti, "v*", "*ko"}) {
      std::vector<int> expected;
      for (int i = 0; i < t.anna_lkm(); ++i) {
        if (vertaa_maskiin_siistien(t.anna(i).kentan_jono(k).c_str(), mask.c_str()) == 0) {
          expected.push_back(i);
        }
      }
      std::vector<int> start = {5, 399, 0, 5};
      expected.insert(expected.begin(), start.begin(), start.end());
      std::stable_sort(expected.begin(), expected.end(), cKenttaVertailija(&t, k));
      EXPECT_EQ(Search(t, k, mask, start), expected) << "field " << k << " mask " << mask;
    }
  }
}

// With no memory for the keys the search still gives the same list.
TEST(SearchDeathTest, OutOfMemoryGivesTheSameOrder) {
  if (kAddressSanitizer) GTEST_SKIP() << "memory limit";
  std::mt19937 rng(3);
  cJasenet t;
  for (int i = 0; i < 100000; ++i) {
    std::string name = std::string(1, static_cast<char>('A' + rng() % 5)) + "ho " +
                       std::string(1 + rng() % 3, static_cast<char>('a' + rng() % 3));
    ASSERT_EQ(t.lisaa(Member(Line(i + 1, name))), "");
  }
  cPermutaatio expected;
  t.etsi(expected, 1, "*");
  ASSERT_EQ(expected.size(), 100000u);
  auto run = [&] {
    cPermutaatio p;
    p.reserve(expected.size());
    // Far less than the keys of 100 000 members take.
    LimitMemory(1L << 20);
    t.etsi(p, 1, "*");
    std::_Exit(p == expected ? 0 : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
