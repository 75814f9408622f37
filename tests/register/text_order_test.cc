// The stable byte order of a list of texts.
#include "register/text_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "util/latin1.h"

namespace {

using namespace std::string_literals;

// The views point into the caller's strings, which stay alive for the whole call; what comes back
// is positions in texts, so nothing returned refers to the views.
std::vector<std::uint32_t> Order(const std::vector<std::string>& texts) {
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  return tekstien_jarjestys(views);
}

// What the ordering must equal: std::stable_sort of the positions by the
// texts as string_views.
std::vector<std::uint32_t> StableSorted(const std::vector<std::string>& texts) {
  // Positions start ascending, so the stable sort leaves equal texts in input order. The
  // string_view comparison takes bytes as unsigned and counts NUL bytes; when one text is a prefix
  // of the other, the shorter comes first.
  std::vector<std::uint32_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::string_view(texts[a]) < std::string_view(texts[b]);
  });
  return order;
}

TEST(TextOrder, OrdersBytesUnsignedPrefixesFirstAndEqualsInTheirOrder) {
  const std::string p16 = "Virtanen Matti J";          // sixteen bytes
  // The count of 24 holds only in Latin-1, where each ä is one byte; as UTF-8 the three of them
  // would make it 27.
  const std::string p24 = "Hämäläinen Pekka Markku "_l1;  // 24 bytes
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    // Entry i is the position in texts of the text that comes i-th, not the rank of texts[i]:
    // "ahola", "aho", "", "ah" gives 2, 3, 1, 0, as the empty text stands at position 2.
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"none", {}, {}},
      {"one", {"Aho"}, {0}},
      {"equal texts keep their order", {"b", "a", "b", "a", "b"}, {1, 3, 0, 2, 4}},
      {"a prefix before the longer text", {"ahola", "aho", "", "ah"}, {2, 3, 1, 0}},
      {"bytes above 0x7F after ASCII",
       {"\xE4", "z", "\x80", "Z", "\xFF", "\x7F"},
       {3, 1, 5, 2, 0, 4}},
      {"NUL bytes: shorter first, then by the byte",
       {"a\0"s, "a", "a\0\0"s, "a\0b"s, "a\x01"},
       {1, 0, 2, 3, 4}},
      {"equal first sixteen bytes, differing after",
       {p16 + "aakko", p16 + "a", p16, p16 + "a", p16 + "\xE4", p16 + "B"},
       {2, 5, 1, 3, 0, 4}},
      {"differing at the sixteenth and seventeenth byte",
       {p16.substr(0, 15) + "z", p16 + "z", p16.substr(0, 15) + "A", p16},
       {2, 3, 1, 0}},
      {"long equal texts keep their order", {p16 + p16, p16 + p16, p16, p16 + p16}, {2, 0, 1, 3}},
      {"equal first 24 bytes, differing after",
       {p24 + "b", p24, p24 + "a", p24 + "\0"s, p24 + "a"},
       {1, 3, 2, 4, 0}},
      {"differing at the 24th and 25th byte",
       {p24.substr(0, 23) + "z", p24 + "z", p24.substr(0, 23) + "A", p24, p24 + "A"},
       {3, 4, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Order(c.texts), c.expected) << c.what;
    // Holds the handwritten list against the reference sort too, since the random test below has
    // nothing else to compare with.
    EXPECT_EQ(StableSorted(c.texts), c.expected) << c.what << " (the yardstick itself)";
  }
}

// Many texts built of pieces that make equal texts, prefixes, high bytes and
// texts agreeing in their first sixteen bytes.
TEST(TextOrder, EqualsStableSortOnMixedLists) {
  const std::vector<std::string> pieces = {"a",
                                           "A",
                                           "\xE4",
                                           "\xC4",
                                           " ",
                                           "1",
                                           "10",
                                           "\0"s,
                                           "Virtanen Matti Ja",
                                           "Virtanen Matti Jaakko",
                                           "H\xE4m\xE4l\xE4inen Pekka Markku Juhani"};
  // The fixed seed and plain remainders give the same lists on every run. All sizes draw from this
  // one generator, so changing a size or a piece changes the lists after it.
  std::mt19937 rng(11);
  // The largest sizes are sorted in several runs that are then merged (an
  // odd number of them too).
  for (int size : {2, 3, 17, 300, 5000, 100000, 200000}) {
    // With at most one piece there are only 12 possible texts, the empty one included, so long
    // lists are mostly ties and test stability.
    for (int most_pieces : {1, 4}) {
      std::vector<std::string> texts(static_cast<std::size_t>(size));
      for (std::string& t : texts) {
        for (int n = static_cast<int>(rng() % (most_pieces + 1)); n > 0; --n) {
          t += pieces[rng() % pieces.size()];
        }
      }
      // Comparing positions rather than texts also catches two equal texts that swapped places.
      EXPECT_EQ(Order(texts), StableSorted(texts)) << size << " texts of up to " << most_pieces;
    }
  }
}

}  // namespace
