// Making and reading the line of one journal record.
#include "storage/journal_record.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "storage/crc32.h"

namespace journal::record {
namespace {

struct KindWord {
  Kind kind;
  std::string_view word;
};
constexpr std::array<KindWord, 5> kKinds{{
    {Kind::kIdentity, "rekisteri"},
    {Kind::kAdded, "lisays"},
    {Kind::kChanged, "korjaus"},
    {Kind::kDeleted, "poisto"},
    {Kind::kFee, "maksu"},
}};
constexpr int kFormat = 1;

// Reads an unsigned decimal number of at most max_digits digits (no sign,
// no leading zero unless it is 0) from the front of s and removes it.
template <typename T>
bool take_number(std::string_view& s, std::size_t max_digits, T& value) {
  std::size_t n = 0;
  while (n < s.size() && n <= max_digits && s[n] >= '0' && s[n] <= '9') ++n;
  if (n == 0 || n > max_digits || (n > 1 && s[0] == '0')) return false;
  const auto r = std::from_chars(s.data(), s.data() + n, value);
  if (r.ec != std::errc() || r.ptr != s.data() + n) return false;
  s.remove_prefix(n);
  return true;
}

// Removes c from the front of s; false when s does not start with it.
bool take(std::string_view& s, char c) {
  if (s.empty() || s[0] != c) return false;
  s.remove_prefix(1);
  return true;
}

// The payload's fields into out for its kind, its text (kAdded, kChanged,
// kFee) into text; false when they do not fit.
bool read_payload(std::string_view p, Record& out, std::string_view& text) {
  switch (out.kind) {
    case Kind::kIdentity: {
      int format = 0;
      return take_number(p, 9, format) && format == kFormat && take(p, ' ') &&
             take_number(p, 20, out.identity.size) && take(p, ' ') &&
             take_number(p, 19, out.identity.mtime_ns) && take(p, ' ') &&
             take_number(p, 20, out.identity.generation) && p.empty();
    }
    case Kind::kAdded:
    case Kind::kFee:
      text = p;
      return true;
    case Kind::kChanged:
      if (!take_number(p, 10, out.id) || !take(p, ' ')) return false;
      text = p;
      return true;
    case Kind::kDeleted:
      return take_number(p, 10, out.id) && p.empty();
  }
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string_view kind_word(Kind kind) {
  for (const KindWord& k : kKinds) {
    if (k.kind == kind) return k.word;
  }
  return "?";
}

std::string payload(const Record& r) {
  switch (r.kind) {
    case Kind::kChanged: return std::to_string(r.id) + ' ' + r.text;
    case Kind::kDeleted: return std::to_string(r.id);
    default: return r.text;
  }
}

std::string identity_payload(const Identity& identity) {
  return std::to_string(kFormat) + ' ' + std::to_string(identity.size) + ' ' +
         std::to_string(identity.mtime_ns) + ' ' + std::to_string(identity.generation);
}

std::string encode(Kind kind, std::int64_t time, std::string_view payload) {
  std::string body(kind_word(kind));
  body += ' ';
  body += std::to_string(time < 0 ? 0 : time);
  body += ' ';
  body += std::to_string(payload.size());
  body += ' ';
  body += payload;
  char crc[10];
  std::snprintf(crc, sizeof crc, "%08x ", static_cast<unsigned>(checksum::crc32(body)));
  std::string line;
  line.reserve(9 + body.size() + 1);
  line.append(crc, 9);
  line += body;
  line += '\n';
  return line;
}

Parsed parse(std::string_view bytes, bool at_eof, Record& out, bool copy_text) {
  // Whatever cannot be read is a torn last record when no line end follows
  // before the end of the file, damage otherwise.
  const auto bad = [&]() -> Parsed {
    const bool torn = at_eof && bytes.find('\n') == std::string_view::npos;
    return {torn ? Status::kIncomplete : Status::kBadFrame, 0};
  };

  std::string_view s = bytes;
  std::uint32_t crc = 0;
  for (int i = 0; i < 8; ++i) {
    const int d = s.size() > static_cast<std::size_t>(i) ? hex_digit(s[i]) : -1;
    if (d < 0) return bad();
    crc = crc << 4 | static_cast<std::uint32_t>(d);
  }
  s.remove_prefix(8);
  if (!take(s, ' ')) return bad();
  std::size_t w = 0;
  while (w < s.size() && w < 10 && s[w] >= 'a' && s[w] <= 'z') ++w;
  const std::string_view word = s.substr(0, w);
  s.remove_prefix(w);
  std::int64_t time = 0;
  std::size_t length = 0;
  if (word.empty() || !take(s, ' ') || !take_number(s, 19, time) || !take(s, ' ') ||
      !take_number(s, 9, length) || !take(s, ' ')) {
    return bad();
  }
  if (length > kMaxPayload) return {Status::kTooLarge, 0};
  const std::size_t header = bytes.size() - s.size();
  const std::size_t end = header + length + 1;
  if (end > bytes.size()) return bad();
  if (bytes[end - 1] != '\n') return {Status::kBadFrame, end};
  const std::string_view checked = bytes.substr(9, end - 1 - 9);
  if (checksum::crc32(checked) != crc) return {Status::kBadChecksum, end};

  // The fields one by one: the text keeps its storage for the next record.
  out.kind = Kind::kAdded;
  out.time = time;
  out.id = 0;
  out.text.clear();
  out.identity = Identity{};
  bool known = false;
  for (const KindWord& k : kKinds) {
    if (k.word == word) {
      out.kind = k.kind;
      known = true;
      break;
    }
  }
  std::string_view text = bytes.substr(header, 0);
  if (!known || !read_payload(bytes.substr(header, length), out, text)) return {Status::kBadKind, end};
  if (copy_text) out.text.assign(text);
  return {Status::kOk, end, static_cast<std::size_t>(text.data() - bytes.data()), text.size()};
}

}  // namespace journal::record
