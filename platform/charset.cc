#include "platform/charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bytes8.h"

namespace platform {
namespace {

// CP850 0x80..0xFF, with one change: the generic currency sign's place
// 0xCF holds the euro sign, as ISO-8859-15 puts it in place of "¤" (kEuroByte).
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x20AC,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// What a DOS screen shows for the control bytes 0x00..0x1F.
constexpr char16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr char16_t kDelGlyph = 0x2302;  // ⌂
constexpr char32_t kCurrencySign = 0x00A4;  // ¤

// The ISO-8859-15 positions that hold other characters than ISO-8859-1.
bool latin9_replaced(char32_t c) {
  switch (c) {
    case 0xA4:
    case 0xA6:
    case 0xA8:
    case 0xB4:
    case 0xB8:
    case 0xBC:
    case 0xBD:
    case 0xBE:
      return true;
    default:
      return false;
  }
}

}  // namespace

char32_t decode_single_byte(unsigned char b, Charset charset) {
  if (b < 0x80) return b;
  if (b < 0xA0) return 0;  // C1 controls
  if (charset == Charset::kLatin9) {
    switch (b) {
      case 0xA4:
        return 0x20AC;
      case 0xA6:
        return 0x0160;
      case 0xA8:
        return 0x0161;
      case 0xB4:
        return 0x017D;
      case 0xB8:
        return 0x017E;
      case 0xBC:
        return 0x0152;
      case 0xBD:
        return 0x0153;
      case 0xBE:
        return 0x0178;
      default:
        break;
    }
  }
  return b;
}

Charset charset_from_codeset(std::string_view codeset) {
  std::string n;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    n.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  if (n == "UTF8") return Charset::kUtf8;
  if (n == "ISO88591" || n == "LATIN1") return Charset::kLatin1;
  if (n == "ISO885915" || n == "LATIN9") return Charset::kLatin9;
  return Charset::kAscii;
}

Charset charset_for_locale(std::string_view name, std::string_view codeset) {
  if (name.empty() || name == "C" || name == "POSIX") return Charset::kUtf8;
  if (codeset.empty()) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return Charset::kUtf8;
    codeset = name.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
  }
  return charset_from_codeset(codeset);
}

Charset detect_charset() {
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  Charset result;
  if (const char* name = std::setlocale(LC_CTYPE, "")) {
    const std::string locale = name;
    const char* codeset = nl_langinfo(CODESET);
    result = charset_for_locale(locale, codeset ? codeset : "");
  } else {
    // The system lacks the locale: the name the environment gives, looked
    // up in the order the C library looks it up.
    const char* env = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      env = std::getenv(var);
      if (env && *env) break;
    }
    result = charset_for_locale(env ? env : "", "");
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return result;
}

char32_t dos_glyph(unsigned char b) {
  if (b < 0x20) return kControlGlyphs[b];
  if (b == 0x7F) return kDelGlyph;
  if (b < 0x80) return b;
  return kUpperHalf[b - 0x80];
}

int cp850_from_unicode(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c == kCurrencySign) return kEuroByte;  // what a Latin-1 keyboard types
  for (int i = 0; i < 128; ++i) {
    if (kUpperHalf[i] == c) return 0x80 + i;
  }
  return -1;
}

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

OutputEncoder::OutputEncoder(Charset charset) : charset_(charset) {
  for (int b = 0; b < 256; ++b) {
    Form& f = forms_[b];
    std::string s;
    unsigned char byte = static_cast<unsigned char>(b);
    bool control = b < 0x20 || b == 0x7F;
    if (b == '\n') {
      s.push_back('\n');
    } else if (charset == Charset::kUtf8) {
      append_utf8(dos_glyph(byte), s);
    } else if (charset == Charset::kAscii) {
      s.push_back(b == 0 ? ' ' : control || b >= 0x80 ? '?' : static_cast<char>(b));
    } else if (b == kEuroByte) {
      // Latin-9's euro sign; on a Latin-1 terminal the same byte is "¤",
      // the sign it stands in for, one column either way.
      s.push_back(static_cast<char>(kCurrencySign));
    } else {
      char32_t c = dos_glyph(byte);
      bool fits = c < 0x100 && (c < 0x80 || c >= 0xA0) &&
                  !(charset == Charset::kLatin9 && latin9_replaced(c));
      s.push_back(fits ? static_cast<char>(c) : '?');
    }
    f.length = static_cast<unsigned char>(s.size());
    std::memcpy(f.bytes, s.data(), s.size());
    same_[b] = !control && s.size() == 1 && s[0] == static_cast<char>(b);
  }
  high_same_ = true;
  for (int b = 0x80; b < 0x100; ++b) high_same_ = high_same_ && same_[b];
}

void OutputEncoder::encode(std::string_view cp850, std::string& out) const {
  CursorTracker unused;
  encode(cp850, out, unused);
}

void OutputEncoder::encode(std::string_view cp850, std::string& out, CursorTracker& tracker) const {
  // The output is written straight into room made for the longest possible
  // result (three bytes a character) and cut to what was written at the
  // end. Bytes that stand for themselves (the bulk of all text) are copied,
  // eight at a time while none of the eight needs a look of its own; the
  // tracker is told of each run of them at once.
  // The strides keep a large listing to a pipe within its time limit
  // (figures in bench/README.md). Texts shorter than eight bytes never take
  // a stride: the tests and the console output fuzz target compare long
  // texts with their pieces encoded one by one.
  const std::size_t start = out.size();
  out.resize(start + 3 * cp850.size());
  char* d = out.data() + start;
  const char* p = cp850.data();
  const char* const end = p + cp850.size();
  const char* run = p;  // where the run of plain columns not yet told began
  while (p < end) {
    if (end - p >= 8) {
      // Eight bytes are copied; the stride stops at the first one that does
      // not stand for itself, which is then looked at on its own.
      const std::uint64_t v = bytes8::load(p);
      const std::uint64_t odd = high_same_ ? bytes8::controls(v) : bytes8::not_printable_ascii(v);
      std::memcpy(d, &v, 8);
      if (!odd) {
        d += 8;
        p += 8;
        continue;
      }
      const int k = bytes8::first(odd);
      d += k;
      p += k;
    }
    const unsigned char b = static_cast<unsigned char>(*p);
    if (same_[b]) {
      *d++ = static_cast<char>(b);
      ++p;
      continue;
    }
    tracker.advance_plain(p - run);
    if (b == '\n') {
      *d++ = '\n';
      tracker.new_line();
    } else if (b == '\r' && p + 1 < end && p[1] == '\n') {
      *d++ = '\r';  // a CR LF line end
      *d++ = '\n';
      tracker.carriage_return();
      tracker.new_line();
      ++p;
    } else {
      const Form& f = forms_[b];
      std::memcpy(d, f.bytes, f.length);
      d += f.length;
      tracker.advance_plain(1);
    }
    run = ++p;
  }
  tracker.advance_plain(end - run);
  out.resize(static_cast<std::size_t>(d - out.data()));
}

std::string text_to_cp850(std::string_view typed, Charset charset) {
  std::string out;
  Utf8Decoder utf8;
  for (char ch : typed) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (charset == Charset::kAscii) {
      if (b >= 0x20 && b < 0x7F) out.push_back(ch);
      continue;
    }
    char32_t c = charset == Charset::kUtf8 ? utf8.feed(b) : decode_single_byte(b, charset);
    if (c == Utf8Decoder::kMore || c == Utf8Decoder::kInvalid) continue;
    if (c < 0x20 || c == 0x7F) continue;
    int d = cp850_from_unicode(c);
    if (d >= 0) out.push_back(static_cast<char>(d));
  }
  return out;
}

}  // namespace platform
