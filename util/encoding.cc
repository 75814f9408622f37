#include "util/encoding.h"

#include "util/text.h"

namespace encoding {
namespace {

// The euro sign of the Windows code page 1252, which a Latin-1 file from a
// spreadsheet holds where ISO-8859-1 has a control character (and which the
// Latin-1 CSV export writes, util/csv.h).
constexpr char32_t kWindowsEuro = 0x80;

}  // namespace

char32_t append_program_text(std::string_view text, bool utf8, std::string& out) {
  char32_t missing = 0;
  const auto* d = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    // A run of ASCII at once.
    std::size_t j = i;
    while (j < n && d[j] < 0x80) ++j;
    out.append(text.data() + i, j - i);
    if (j == n) break;
    i = j;
    char32_t c = d[i++];
    if (utf8) {
      // Valid UTF-8: the lead byte tells the length.
      const platform::Utf8Lead lead = platform::utf8_lead(static_cast<unsigned char>(c));
      c = lead.bits;
      for (int more = lead.more; more > 0 && i < n; --more, ++i) c = (c << 6) | (d[i] & 0x3Fu);
    } else if (c == kWindowsEuro) {
      c = 0x20AC;
    }
    const int byte = merkin_tavu(c);
    if (byte >= 0) {
      out += static_cast<char>(byte);
    } else {
      if (!missing) missing = c;
      out += '?';
    }
  }
  return missing;
}

std::string program_text(std::string_view text, char32_t* missing) {
  std::string result;
  const char32_t first = append_program_text(text, valid_utf8(text), result);
  if (missing) *missing = first;
  return result;
}

}  // namespace encoding
