#pragma once
// Finnish text literals for a program whose texts are single-byte Latin-1.
//
// Source files are UTF-8. Writing "Laittomia merkkejä!"_l1 yields a pointer
// to a static, NUL-terminated array holding the Latin-1 bytes of the text
// (ä becomes the single byte 0xE4). The one character beyond Latin-1 that
// a literal may hold is the euro sign, which becomes the program's euro byte
// (kEuro). The conversion runs at compile time, so any other character
// outside Latin-1 or malformed UTF-8 is a compile error. GCC and Clang both
// keep plain literals in UTF-8 by default, so the bytes are the same under
// either compiler.
#include <cstddef>

namespace latin1 {

// The program's byte for the euro sign. As ISO-8859-15 puts "€" where
// ISO-8859-1 has the generic currency sign "¤", the program's text does
// the same with its byte of "¤": the DOS code page's 0xCF (util/text.h; the
// Latin-1 byte 0xA4 is the code page's "ñ" there). Typing "¤" or "€" gives
// it, the screen shows "€" where the terminal has it, files get U+20AC.
inline constexpr char kEuro = '\xCF';

// A UTF-8 string literal captured at compile time, to be re-encoded as Latin-1.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N];
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

template <std::size_t N>
struct Text {
  char data[N] = {};
};

template <std::size_t N>
consteval Text<N> convert(const char (&in)[N]) {
  Text<N> out;
  std::size_t o = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out.data[o++] = static_cast<char>(b);
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 2 < N) {
      unsigned char c = static_cast<unsigned char>(in[i + 1]);
      if ((c & 0xC0) != 0x80) throw "invalid UTF-8 in a Latin-1 literal";
      unsigned cp = ((b & 0x1Fu) << 6) | (c & 0x3Fu);
      if (cp < 0x80 || cp > 0xFF) throw "character outside Latin-1";
      out.data[o++] = static_cast<char>(cp);
      i += 2;
    } else if (b == 0xE2 && i + 3 < N && static_cast<unsigned char>(in[i + 1]) == 0x82 &&
               static_cast<unsigned char>(in[i + 2]) == 0xAC) {
      out.data[o++] = kEuro;  // U+20AC
      i += 3;
    } else {
      throw "character outside Latin-1";
    }
  }
  return out;
}

template <Utf8Literal S>
inline constexpr Text<sizeof(S.bytes)> holder = convert(S.bytes);

}  // namespace latin1

template <latin1::Utf8Literal S>
constexpr const char* operator""_l1() {
  return latin1::holder<S>.data;
}
