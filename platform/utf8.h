#pragma once
// UTF-8, its rules written once: which bytes start a character and how
// many follow, and which characters count (the shortest form, nothing past
// U+10FFFF, no surrogates). The terminal's input, the CSV files and the
// command-line arguments are all read by them.
#include <string_view>

namespace platform {

// A byte that starts a character of `more` continuation bytes, bits its
// payload; more is -1 for a byte that cannot start a character (a
// continuation byte, 0xF8 and above). ASCII is a character of its own.
struct Utf8Lead {
  int more;
  char32_t bits;
  char32_t least;  // the smallest character that needs this many bytes
};
constexpr Utf8Lead utf8_lead(unsigned char b) {
  if (b < 0x80) return {0, b, 0};
  if ((b & 0xE0) == 0xC0) return {1, b & 0x1Fu, 0x80};
  if ((b & 0xF0) == 0xE0) return {2, b & 0x0Fu, 0x800};
  if ((b & 0xF8) == 0xF0) return {3, b & 0x07u, 0x10000};
  return {-1, 0, 0};
}
constexpr bool utf8_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
// True when c, collected from a lead byte of that least, is a character.
constexpr bool utf8_acceptable(char32_t c, char32_t least) {
  return c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// True when text is valid UTF-8.
bool valid_utf8(std::string_view text);

// Decodes UTF-8 one byte at a time.
class Utf8Decoder {
 public:
  static constexpr char32_t kMore = 0xFFFFFFFFu;     // a character is being collected
  static constexpr char32_t kInvalid = 0xFFFFFFFEu;  // malformed, dropped
  // Feeds one byte; gives the character once it is complete. A byte that
  // breaks off a sequence drops the sequence and is taken on its own.
  char32_t feed(unsigned char b);
  bool in_sequence() const { return need_ > 0; }
  void reset() { need_ = 0; }

 private:
  char32_t code_ = 0;
  char32_t least_ = 0;
  int need_ = 0;
};

}  // namespace platform
