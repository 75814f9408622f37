// CP850 to the terminal's character set and back; text is shown, never
// obeyed.
#include "platform/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <iterator>
#include <random>
#include <string>

#include "tests/support/encoding_check.h"

namespace {

using platform::Charset;
using platform::OutputEncoder;

std::string encode(Charset cs, const std::string& cp850) {
  std::string out;
  OutputEncoder(cs).encode(cp850, out);
  return out;
}

// glibc's own CP850 converter.
std::string iconv_cp850_to_utf8(unsigned char b) {
  iconv_t cd = iconv_open("UTF-8", "CP850");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  char in[1] = {static_cast<char>(b)};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "?";
  return std::string(out, static_cast<size_t>(op - out));
}

// The system's CP850, but for the euro sign in place of the currency sign.
TEST(Charset, UpperHalfAgreesWithTheSystemsCp850) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string byte(1, static_cast<char>(b));
    const std::string expected =
        b == platform::kEuroByte ? "\xE2\x82\xAC" : iconv_cp850_to_utf8(static_cast<unsigned char>(b));
    EXPECT_EQ(encode(Charset::kUtf8, byte), expected) << std::hex << b;
    // And every one of them comes back as the same byte when typed.
    EXPECT_EQ(platform::text_to_cp850(encode(Charset::kUtf8, byte), Charset::kUtf8), byte)
        << std::hex << b;
  }
}

TEST(Charset, ControlBytesAreShownAsDosGlyphs) {
  // A member name holding ESC [ 2 J shows the arrow glyph and the text.
  EXPECT_EQ(encode(Charset::kUtf8, "Matti\x1b[2J"), "Matti\xe2\x86\x90[2J");
  EXPECT_EQ(encode(Charset::kUtf8, std::string("\x01\x07\x09\x0c\x7f\x00", 6)),
            "\xe2\x98\xba\xe2\x80\xa2\xe2\x97\x8b\xe2\x99\x80\xe2\x8c\x82 ");
  // Line ends pass; a lone CR would move the cursor back over the text.
  EXPECT_EQ(encode(Charset::kUtf8, "a\r\nb\n"), "a\r\nb\n");
  EXPECT_EQ(encode(Charset::kUtf8, "Matti\rX\r"), "Matti\xe2\x99\xaaX\xe2\x99\xaa");
  EXPECT_EQ(encode(Charset::kAscii, "Matti\rX"), "Matti?X");
  // No control character but the line end survives in any set: no C0 byte,
  // no C1 byte in the single-byte sets, no C1 character in UTF-8.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (Charset cs : {Charset::kUtf8, Charset::kAscii, Charset::kLatin1, Charset::kLatin9}) {
    const std::string out = encode(cs, all);
    for (char c : out) {
      const unsigned char u = static_cast<unsigned char>(c);
      const bool c0 = (u < 0x20 && u != '\r' && u != '\n') || u == 0x7F;
      EXPECT_FALSE(c0) << "byte " << int(u);
      if (cs != Charset::kUtf8) {
        EXPECT_FALSE(u >= 0x80 && u < 0xA0) << "byte " << int(u);
      }
      if (cs == Charset::kAscii) {
        EXPECT_LT(u, 0x80) << "byte " << int(u);
      }
    }
    if (cs == Charset::kUtf8) {
      platform::Utf8Decoder d;
      for (char c : out) {
        const char32_t ch = d.feed(static_cast<unsigned char>(c));
        EXPECT_NE(ch, platform::Utf8Decoder::kInvalid);
        EXPECT_FALSE(ch >= 0x80 && ch < 0xA0)
            << "character " << std::hex << static_cast<unsigned>(ch);
      }
    }
  }
}

TEST(Charset, AsciiAndLatinSets) {
  // Plain ASCII: everything beyond it and the control bytes as '?'.
  EXPECT_EQ(encode(Charset::kAscii, "J\x84sen\x1b\x9b"), "J?sen??");
  // Latin-1: letters by their Latin-1 bytes, graphics without a form as '?'.
  EXPECT_EQ(encode(Charset::kLatin1, "J\x84sen \xcd\x14\x15"), "J\xe4sen ?\xb6\xa7");
}

// The euro byte on each terminal, one column wide everywhere, and a typed
// euro or currency sign in each set.
TEST(Charset, TheEuroSign) {
  struct Case {
    Charset cs;
    const char* shown;  // of "1 \xCF x"
    const char* typed;  // gives the euro byte
  } cases[] = {
      {Charset::kUtf8, "1 \xE2\x82\xAC x", "\xE2\x82\xAC"},
      {Charset::kLatin9, "1 \xA4 x", "\xA4"},
      {Charset::kLatin1, "1 \xA4 x", "\xA4"},  // "¤", the sign it stands in for
      {Charset::kAscii, "1 ? x", nullptr},
  };
  for (const Case& c : cases) {
    const OutputEncoder encoder(c.cs);
    std::string out;
    platform::CursorTracker tracker;
    encoder.encode("1 \xCF x", out, tracker);
    EXPECT_EQ(out, c.shown) << static_cast<int>(c.cs);
    EXPECT_EQ(tracker.column(), 6) << static_cast<int>(c.cs);  // after five columns
    if (c.typed) {
      EXPECT_EQ(platform::text_to_cp850(c.typed, c.cs), "\xCF") << static_cast<int>(c.cs);
    }
  }
  // A currency sign typed on a UTF-8 terminal is the same byte; the
  // code page's other characters keep their places.
  EXPECT_EQ(platform::text_to_cp850("\xC2\xA4\xC3\xB1", Charset::kUtf8), "\xCF\xA4");
  EXPECT_EQ(platform::dos_glyph(0xA4), U'\u00F1');
}

// Long texts, which are encoded in strides, come out as the same text
// encoded piece by piece (each byte alone, a CR LF as one), with the cursor
// followed to the same place.
TEST(Charset, LongTextsEncodeLikeTheirPieces) {
  std::mt19937 random(7);
  const std::string pieces[] = {"Kettu Ari ", "\x84\x94", "\r\n", "\n", "\r", "\x1b[2J",
                                "\x7f", "12345678", "\xff\x80", "\t", "a"};
  for (Charset cs : {Charset::kUtf8, Charset::kAscii, Charset::kLatin1, Charset::kLatin9}) {
    const OutputEncoder encoder(cs);
    for (int round = 0; round < 200; ++round) {
      std::string text;
      while (text.size() < 300) text += pieces[random() % std::size(pieces)];
      ASSERT_EQ(platform::whole_and_pieces_differ(encoder, text, 40, 5), "")
          << testing::PrintToString(text);
    }
  }
}

TEST(Charset, CodesetNames) {
  struct Case {
    const char* name;
    Charset cs;
  } cases[] = {{"UTF-8", Charset::kUtf8},           {"utf8", Charset::kUtf8},
               {"ANSI_X3.4-1968", Charset::kAscii}, {"ISO-8859-1", Charset::kLatin1},
               {"ISO-8859-15", Charset::kLatin9},   {"KOI8-R", Charset::kAscii}};
  for (const Case& c : cases) EXPECT_EQ(platform::charset_from_codeset(c.name), c.cs) << c.name;
}

TEST(Charset, LocalesAndTheirSets) {
  struct Case {
    const char* name;
    const char* codeset;  // "" when the system lacks the locale
    Charset cs;
  } cases[] = {
      {"C", "ANSI_X3.4-1968", Charset::kUtf8},
      {"POSIX", "ANSI_X3.4-1968", Charset::kUtf8},
      {"", "", Charset::kUtf8},
      {"C.UTF-8", "UTF-8", Charset::kUtf8},
      {"fi_FI.ISO-8859-1", "ISO-8859-1", Charset::kLatin1},
      {"fi_FI@euro", "ISO-8859-15", Charset::kLatin9},
      {"en_US", "ANSI_X3.4-1968", Charset::kAscii},
      {"ru_RU.KOI8-R", "KOI8-R", Charset::kAscii},
      // Locales the system does not have: the name tells the set.
      {"fi_FI.ISO-8859-15@euro", "", Charset::kLatin9},
      {"fi_FI.iso88591", "", Charset::kLatin1},
      {"fi_FI.UTF-8", "", Charset::kUtf8},
      {"fi_FI", "", Charset::kUtf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::charset_for_locale(c.name, c.codeset), c.cs) << c.name << " " << c.codeset;
  }
}

TEST(Charset, DetectionLeavesTheProcessLocaleAtC) {
  struct Case {
    const char* lc_all;
    Charset cs;
  } cases[] = {{"C.UTF-8", Charset::kUtf8},
               {"C", Charset::kUtf8},
               {"POSIX", Charset::kUtf8},
               {"fi_FI.ISO-8859-1", Charset::kLatin1}};
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    EXPECT_EQ(platform::detect_charset(), c.cs) << c.lc_all;
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
  }
  unsetenv("LC_ALL");
}

TEST(Charset, TypedLinesToCp850) {
  EXPECT_EQ(platform::text_to_cp850("M\xc3\xa4ki\t\xf0\x9f\x98\x80!", Charset::kUtf8), "M\x84ki!");
  EXPECT_EQ(platform::text_to_cp850("M\xe4ki\x1b\x9b", Charset::kLatin1), "M\x84ki");
  EXPECT_EQ(platform::text_to_cp850("M\xc3\xa4ki\x84", Charset::kAscii), "Mki");
}

}  // namespace
