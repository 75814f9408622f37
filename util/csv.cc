// CSV records, and the program's texts written into them in UTF-8 or
// Latin-1.
#include "util/csv.h"

#include <cstring>

#include "platform/charset.h"
#include "util/text.h"

namespace csv {
namespace {

// The euro sign in a Latin-1 file: the Windows code page's 0x80, which
// Latin-1 leaves to a control character and spreadsheets read as "€".
constexpr char kWindowsEuro = '\x80';

// The forms each byte of the program's text takes in a CSV file: its
// character in UTF-8, and in Latin-1 ('?' where Latin-1 has none).
struct Forms {
  char utf8[256][4];
  unsigned char utf8_length[256];
  char latin1[256];
};

const Forms& forms() {
  static const Forms m = [] {
    Forms u{};
    for (int b = 0; b < 256; ++b) {
      const char32_t c = tekstin_merkki(static_cast<unsigned char>(b));
      std::string s;
      platform::append_utf8(c, s);
      std::memcpy(u.utf8[b], s.data(), s.size());
      u.utf8_length[b] = static_cast<unsigned char>(s.size());
      u.latin1[b] = c <= 0xFF ? static_cast<char>(c) : c == 0x20AC ? kWindowsEuro : '?';
    }
    return u;
  }();
  return m;
}

// Where the line that holds position p ends: after its '\n', or n.
std::size_t line_end(const char* d, std::size_t p, std::size_t n) {
  const void* lf = std::memchr(d + p, '\n', n - p);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - d) + 1 : n;
}

}  // namespace

void append_field(std::string& out, std::string_view text, char separator, bool utf8) {
  const Forms& m = forms();
  // The length of the result first, then the bytes written into place.
  std::size_t extra = 0;
  bool quote = false;
  bool high = false;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      high = true;
      if (utf8) extra += m.utf8_length[b] - 1u;
    } else if (c == separator || c == '"' || c == '\r' || c == '\n') {
      quote = true;
      extra += c == '"';
    }
  }
  if (!quote && !high) {
    out.append(text);
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + text.size() + extra + (quote ? 2 : 0));
  char* d = out.data() + start;
  if (quote) *d++ = '"';
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      if (utf8) {
        std::memcpy(d, m.utf8[b], m.utf8_length[b]);
        d += m.utf8_length[b];
      } else {
        *d++ = m.latin1[b];
      }
    } else {
      if (c == '"') *d++ = '"';
      *d++ = c;
    }
  }
  if (quote) *d = '"';
}

namespace {

// read_record with no bound on the record's length.
std::size_t read_whole_record(std::string_view text, std::size_t p, char separator,
                              Record& record) {
  record.fields.clear();
  record.error = ReadError::kNone;
  const char* const d = text.data();
  const std::size_t n = text.size();
  for (;;) {
    if (p < n && d[p] == '"') {
      // A quoted field runs to the first quote that is not doubled.
      const std::size_t start = p + 1;
      std::size_t q = start;
      for (;;) {
        const void* quote_at = std::memchr(d + q, '"', n - q);
        if (!quote_at) {
          record.fields.push_back({text.substr(start), true});
          record.error = ReadError::kOpenQuote;
          record.error_field = record.fields.size() - 1;
          return n;
        }
        q = static_cast<std::size_t>(static_cast<const char*>(quote_at) - d);
        if (q + 1 < n && d[q + 1] == '"') {
          q += 2;
          continue;
        }
        break;
      }
      record.fields.push_back({text.substr(start, q - start), true});
      p = q + 1;
      if (p >= n) return n;
      if (d[p] == separator) {
        ++p;
        continue;
      }
      if (d[p] == '\n') return p + 1;
      if (d[p] == '\r' && (p + 1 == n || d[p + 1] == '\n')) return p + 1 == n ? n : p + 2;
      record.error = ReadError::kTextAfterQuote;
      record.error_field = record.fields.size() - 1;
      return line_end(d, p, n);
    }
    // An unquoted field runs to the separator or the line end; a CR before
    // the line's end belongs to the line end.
    std::size_t q = p;
    while (q < n && d[q] != separator && d[q] != '\n') ++q;
    std::size_t end = q;
    const bool line_ends = q == n || d[q] == '\n';
    if (line_ends && end > p && d[end - 1] == '\r') --end;
    record.fields.push_back({text.substr(p, end - p), false});
    if (line_ends) return q == n ? n : q + 1;
    p = q + 1;
  }
}

}  // namespace

std::size_t read_record(std::string_view text, std::size_t p, char separator, Record& record) {
  if (text.size() - p <= kMaxRecord) return read_whole_record(text, p, separator, record);
  // The record is read within a window of kMaxRecord bytes: it is whole
  // when it ends before the window does, or at its last byte with a line
  // end outside quotes.
  const std::string_view window = text.substr(0, p + kMaxRecord);
  const std::size_t next = read_whole_record(window, p, separator, record);
  if (next < window.size() || (window.back() == '\n' && record.error != ReadError::kOpenQuote)) {
    return next;
  }
  record.error = ReadError::kTooLong;
  record.error_field = 0;
  return line_end(text.data(), window.size(), text.size());
}

void field_value(const Field& field, std::string& value) {
  value.clear();
  if (!field.quoted) {
    value.assign(field.text);
    return;
  }
  const std::string_view t = field.text;
  value.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    value += t[i];
    if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"') ++i;
  }
}

char detect_separator(std::string_view text) {
  std::size_t commas = 0;
  std::size_t semicolons = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == '\n') break;
      commas += c == ',';
      semicolons += c == ';';
    }
  }
  return semicolons > commas ? ';' : ',';
}

}  // namespace csv
