#include "util/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Encoding, Utf8Validity) {
  const std::string pitka_ascii(100, 'a');
  struct Tapaus {
    std::string teksti;
    bool kelpaa;
  } tapaukset[] = {
      {"", true},
      {pitka_ascii + "J\xC3\xA4sen" + pitka_ascii, true},
      {"\xE2\x82\xAC \xC5\xA0 \xF0\x9F\x98\x80", true},  // € Š and an emoji
      {pitka_ascii + "J\xE4sen", false},                 // Latin-1
      {"\xC3", false},                                   // cut short
      {"\xC3\x28", false},
      {"\x80", false},              // a lone continuation byte
      {"\xC0\xAF", false},          // an overlong form
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {std::string("a\0b", 3), true},
  };
  for (const Tapaus& t : tapaukset) EXPECT_EQ(encoding::valid_utf8(t.teksti), t.kelpaa) << t.teksti;
}

// Characters come in as typing stores them: the Finnish letters as
// Latin-1, every other one as its byte of the DOS code page (é as 0x82), in
// UTF-8 and in Latin-1 texts alike; a character the code page lacks is the
// first one reported and stands as '?'.
TEST(Encoding, TextsComeInAsTypingStoresThem) {
  struct Tapaus {
    std::string teksti;
    bool utf8;
    std::string ohjelman;
    char32_t puuttuva;
  };
  const Tapaus tapaukset[] = {
      {"J\xC3\xA4sen \xC3\x96\xC3\x85", true, "J\xE4sen \xD6\xC5", 0},
      {"Ren\xC3\xA9 \xC3\xBF", true, "Ren\x82 \x98", 0},
      {"\xE2\x94\x82", true, "\xB3", 0},  // a line drawing of the code page
      {"\xC5\xA0kki \xE2\x82\xAC \xC2\xA4", true, "?kki \xCF \xCF", 0x160},
      {"a\xC2\x82"
       "b",
       true, "a?b", 0x82},  // a C1 control character
      {"J\xE4sen Ren\xE9", false, "J\xE4sen Ren\x82", 0},
      {"x\x80\xA4", false, "x\xCF\xCF", 0},  // the Windows code page's euro sign
      {"x\x81", false, "x?", 0x81},
  };
  for (const Tapaus& t : tapaukset) {
    std::string ulos;
    EXPECT_EQ(encoding::append_program_text(t.teksti, t.utf8, ulos), t.puuttuva) << t.teksti;
    EXPECT_EQ(ulos, t.ohjelman) << t.teksti;
  }
  char32_t puuttuva = 1;
  EXPECT_EQ(encoding::program_text("Ren\xC3\xA9", &puuttuva), "Ren\x82");
  EXPECT_EQ(puuttuva, 0u);
  EXPECT_EQ(encoding::program_text("Ren\xE9", &puuttuva), "Ren\x82");  // not UTF-8
  EXPECT_EQ(encoding::program_text("\xE2\x82\xAC\xCE\xA9", &puuttuva), "\xCF?");
  EXPECT_EQ(puuttuva, 0x3A9u);
}

// The whole-text check and the terminal's byte-by-byte decoder read UTF-8
// alike: a sequence is valid exactly when the decoder makes one character
// of it, finds nothing malformed and breaks off no sequence.
TEST(Encoding, TheCheckAndTheDecoderAgree) {
  const auto decodes = [](const std::string& s) {
    platform::Utf8Decoder d;
    int characters = 0;
    for (char ch : s) {
      const auto b = static_cast<unsigned char>(ch);
      // A byte that breaks off a sequence drops it without a word.
      if (d.in_sequence() && !platform::utf8_continuation(b)) return false;
      const char32_t c = d.feed(b);
      if (c == platform::Utf8Decoder::kInvalid) return false;
      if (c != platform::Utf8Decoder::kMore) ++characters;
    }
    return characters == 1 && !d.in_sequence();
  };
  int valid = 0;
  for (int a = 0x80; a < 0x100; ++a) {
    for (int b = 0; b < 0x100; ++b) {
      std::string s{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(encoding::valid_utf8(s), decodes(s)) << a << " " << b;
      valid += encoding::valid_utf8(s);
      for (int c : {0x80, 0xBF}) {
        s.resize(2);
        s += static_cast<char>(c);
        ASSERT_EQ(encoding::valid_utf8(s), decodes(s)) << a << " " << b << " " << c;
        s += static_cast<char>(0x80);
        ASSERT_EQ(encoding::valid_utf8(s), decodes(s)) << a << " " << b << " " << c;
      }
    }
  }
  EXPECT_EQ(valid, 30 * 64);  // the two-byte characters U+0080..U+07FF
}

}  // namespace
