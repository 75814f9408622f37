#pragma once
// The terminal's character set and the conversions between it and the DOS
// code page 850 that the console layer speaks.
#include <string>
#include <string_view>

#include "platform/cursor_tracker.h"
#include "platform/utf8.h"

namespace platform {

enum class Charset {
  kUtf8,
  kAscii,   // plain ASCII, and sets not known here: only ASCII is shown and typed
  kLatin1,  // ISO-8859-1
  kLatin9,  // ISO-8859-15
};

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), taken as modern runtimes take it: the C and POSIX locales (and no
// locale at all) mean UTF-8. The process's own locale is left at "C".
Charset detect_charset();
// The set for the locale called name, whose codeset nl_langinfo(CODESET)
// gives; codeset empty when the system does not have that locale, in which
// case its name tells the set ("fi_FI.ISO-8859-1" is Latin-1; a name without
// a codeset means UTF-8).
Charset charset_for_locale(std::string_view name, std::string_view codeset);
// The set for a codeset name as nl_langinfo(CODESET) gives it. A set not
// known here is kAscii.
Charset charset_from_codeset(std::string_view codeset);

// The code page's byte of the euro sign: the place of CP850's generic
// currency sign "¤", which the euro sign takes as it does in ISO-8859-15.
// Shown as "€" on UTF-8 and Latin-9 terminals and as "¤" on Latin-1 ones;
// typed "€" and "¤" both give it.
constexpr unsigned char kEuroByte = 0xCF;

// The character a DOS screen shows for the CP850 byte b: the letters and
// graphics of the upper half (U+20AC for kEuroByte), the glyphs of the
// control bytes (0x01..0x1F, 0x7F) and a space for 0.
char32_t dos_glyph(unsigned char b);
// The CP850 byte for a typed character, or -1 when it has none. ASCII maps
// to itself; control glyphs do not count as typed characters; "¤" (U+00A4)
// and "€" are both kEuroByte.
int cp850_from_unicode(char32_t c);
// The character of a byte typed in a single-byte set (kLatin1, kLatin9);
// 0 for the C1 control bytes.
char32_t decode_single_byte(unsigned char b, Charset charset);
// Appends c in UTF-8.
void append_utf8(char32_t c, std::string& out);

// Converts CP850 text into the bytes a terminal of the given set shows as
// the same characters. The line ends '\n' and CR LF pass unchanged; every
// other control byte (a lone '\r' too) becomes its glyph ('?' where the set
// has no such character), so no control sequence can come from text: no C0
// or C1 control character is ever sent, in any set. One table lookup per
// byte.
class OutputEncoder {
 public:
  explicit OutputEncoder(Charset charset);
  Charset charset() const { return charset_; }
  void encode(std::string_view cp850, std::string& out) const;
  // The same, moving tracker along with the text in the same pass.
  void encode(std::string_view cp850, std::string& out, CursorTracker& tracker) const;

 private:
  struct Form {
    unsigned char length;
    char bytes[3];
  };
  Charset charset_;
  Form forms_[256];
  // True for a byte that is shown as itself, one column wide.
  bool same_[256];
  // True when every byte from 0x80 up is shown as itself.
  bool high_same_;
};

// Converts a line of text typed in the terminal's set into CP850: characters
// without a CP850 form (in kAscii every byte from 0x80 up) and control bytes
// are left out.
std::string text_to_cp850(std::string_view typed, Charset charset);

}  // namespace platform
