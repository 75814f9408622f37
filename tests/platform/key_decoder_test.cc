// Terminal byte sequences to DOS key bytes.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Charset;
using platform::KeyDecoder;

// Feeds every byte; with `silence` the input then goes quiet (finish).
std::string decode(const std::string& bytes, bool silence = true, Charset charset = Charset::kUtf8,
                   unsigned char erase = 0x7F) {
  KeyDecoder d(charset, erase);
  std::string keys;
  for (char c : bytes) d.feed(static_cast<unsigned char>(c), keys);
  if (silence) d.finish(keys);
  return keys;
}

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(KeyDecoder, SequencesBecomeDosKeys) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", ext(0x48) + ext(0x50) + ext(0x4D) + ext(0x4B)},
      {"SS3 arrows", "\x1bOA\x1bOD", ext(0x48) + ext(0x4B)},
      {"Home forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", ext(0x47) + ext(0x47) + ext(0x47) + ext(0x47)},
      {"End forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", ext(0x4F) + ext(0x4F) + ext(0x4F) + ext(0x4F)},
      {"Insert Delete PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       ext(0x52) + ext(0x53) + ext(0x49) + ext(0x51)},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", ext(0x3B) + ext(0x3C) + ext(0x3D) + ext(0x3E)},
      {"F5 F10 F11 F12", "\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       ext(0x3F) + ext(0x44) + ext(0x85) + ext(0x86)},
      {"Linux console F1 F5", "\x1b[[A\x1b[[E", ext(0x3B) + ext(0x3F)},
      {"Shift+Up is Up", "\x1b[1;2A", ext(0x48)},
      {"Ctrl+Right, Ctrl+Home", "\x1b[1;5C\x1b[1;5H", ext(0x74) + ext(0x77)},
      {"Alt+Delete, Ctrl+Delete", "\x1b[3;3~\x1b[3;5~", ext(0xA3) + ext(0x93)},
      {"Shift+F1 via CSI 1;2P", "\x1b[1;2P", ext(0x54)},
      {"modified keys without a DOS form vanish", "\x1b[1;5Za\x1b[1;4Z", "a"},
      {"Shift+Tab", "\x1b[Z", ext(0x0F)},
      {"keypad Enter and digit", "\x1bOM\x1bOq", "\r1"},
      {"Alt+Backspace", "\x1b\x7f", ext(0x0E)},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.name;
}

TEST(KeyDecoder, UnknownAndForeignSequencesNeverBecomeText) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"unknown final", "\x1b[99qx", "x"},
      {"unknown tilde number", "\x1b[200~pasted\x1b[201~", "pasted"},
      {"private marker", "\x1b[?1;2cz", "z"},
      {"intermediate byte", "\x1b[1 qz", "z"},
      {"cursor position report", "\x1b[12;40Rz", "z"},
      {"overlong parameters", "\x1b[" + std::string(200, '1') + ";5Az", "z"},
      {"kitty CSI u", "\x1b[97;5uz", "z"},
      {"unknown SS3", "\x1bOzy", "y"},
      {"control byte breaks a sequence", "\x1b[1\rA", "\rA"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.name;
}

TEST(KeyDecoder, LoneEscape) {
  // Silence after Esc: the Esc key.
  EXPECT_EQ(decode("\x1b"), "\x1b");
  // Without silence it waits: the next byte could start a sequence.
  KeyDecoder d(Charset::kUtf8);
  std::string keys;
  d.feed(0x1B, keys);
  EXPECT_TRUE(d.escape_pending());
  EXPECT_EQ(keys, "");
  // A byte that starts no sequence: Esc, then that key.
  d.feed('x', keys);
  EXPECT_EQ(keys, "\x1bx");
  EXPECT_FALSE(d.escape_pending());
  // Esc Esc [ A: one Esc key, then Up.
  EXPECT_EQ(decode("\x1b\x1b[A"), std::string("\x1b") + ext(0x48));
  // Esc then Enter.
  EXPECT_EQ(decode("\x1b\r"), "\x1b\r");
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAndUnfinishedOnes) {
  KeyDecoder d(Charset::kUtf8);
  std::string keys;
  for (char c : std::string("\x1b[1;")) d.feed(static_cast<unsigned char>(c), keys);
  EXPECT_TRUE(d.in_sequence());
  EXPECT_EQ(keys, "");
  d.feed('5', keys);
  d.feed('D', keys);
  EXPECT_EQ(keys, ext(0x73));
  // Input ends inside a sequence: dropped, nothing leaks.
  EXPECT_EQ(decode("ab\x1b[1;5"), "ab");
  EXPECT_EQ(decode("ab\x1bO"), "ab");
}

TEST(KeyDecoder, BackspaceAndCtrlBackspace) {
  // The erase character is Backspace (DOS 0x08); 0x08 is Ctrl+Backspace
  // (DOS 0x7F).
  EXPECT_EQ(decode("\x7f\x08"), "\x08\x7f");
  // A terminal whose erase character is ^H: the other way round.
  EXPECT_EQ(decode("\x08\x7f", true, Charset::kUtf8, 0x08), "\x08\x7f");
  EXPECT_EQ(decode("\x1b\x08", true, Charset::kUtf8, 0x08), ext(0x0E));
  // NUL (Ctrl+Space) would pose as an extended key prefix: dropped.
  EXPECT_EQ(decode(std::string("a\0b", 3)), "ab");
}

TEST(KeyDecoder, LettersBecomeCp850Bytes) {
  struct Case {
    const char* name;
    Charset charset;
    std::string in;
    std::string out;
  } cases[] = {
      {"UTF-8 letters", Charset::kUtf8, "\xc3\xa4\xc3\xb6\xc3\xa5\xc3\x84\xc3\x96\xc3\x85\xc3\xbc",
       "\x84\x94\x86\x8e\x99\x8f\x81"},
      {"UTF-8 box drawing", Charset::kUtf8, "\xe2\x95\x90", "\xcd"},
      {"no CP850 form: emoji", Charset::kUtf8, "a\xf0\x9f\x98\x80z", "az"},
      {"UTF-8 euro and currency signs", Charset::kUtf8, "\xe2\x82\xac\xc2\xa4", "\xcf\xcf"},
      {"malformed UTF-8 is dropped", Charset::kUtf8, "\xc3z\x80\xff\xc0\xafy", "zy"},
      {"UTF-8 broken by Esc", Charset::kUtf8, "\xc3\x1b[A", ext(0x48)},
      {"Latin-1", Charset::kLatin1, "\xe4\xf6\xc5\x85", "\x84\x94\x8f"},
      {"Latin-9 euro", Charset::kLatin9, "\xa4\xe4", "\xcf\x84"},
      {"Latin-1 currency sign", Charset::kLatin1, "\xa4", "\xcf"},
      {"ASCII: bytes above it are no characters", Charset::kAscii, "a\x84\x9b\xc3\xa4z", "az"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.in, true, c.charset), c.out) << c.name;
}

}  // namespace
