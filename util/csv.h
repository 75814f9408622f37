#pragma once
// CSV text (RFC 4180): records of fields separated by ',' or ';', a field
// quoted when it holds the separator, a quote or a line end (a quote inside
// doubled), records ended by CR LF; a field of the program's text written
// in UTF-8 or Latin-1 (util/encoding.h reads them back).
//
// Reading is lenient where spreadsheets and hand-edited files differ from
// the RFC and strict where a record could be misread: a line may end with
// LF alone, a quote inside an unquoted field is an ordinary character, but
// a quoted field must be closed and followed by a separator or a line end.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

// The byte-order mark that tells some spreadsheets a file is UTF-8.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

// --- Writing ---

// Appends a text of the program as one field: quoted when it holds separator,
// a quote, CR or LF. Its characters (util/text.h tekstin_merkki: what the
// console shows) are written in UTF-8 when utf8, otherwise in Latin-1
// ('?' for one that Latin-1 lacks, such as the code page's line drawing;
// the euro sign as the Windows code page's 0x80, which the reading side
// takes back as "€").
void append_field(std::string& out, std::string_view text, char separator, bool utf8);
// Ends a record: CR LF.
inline void end_record(std::string& out) { out += "\r\n"; }

// --- Reading ---

// One field as it stands in the text: for a quoted field the text between
// its quotes, with its doubled quotes still doubled.
struct Field {
  std::string_view text;
  bool quoted = false;
};

enum class ReadError : unsigned char {
  kNone,
  // A quoted field is not closed before the end of the text; it holds all
  // the rest.
  kOpenQuote,
  // A quoted field is followed by something else than a separator or a
  // line end; the record then ends at the next line end.
  kTextAfterQuote,
  // The record does not end within kMaxRecord bytes (its line end
  // included); it is taken to end at the first line end after them.
  kTooLong,
};

// The longest record read: far beyond any row of members, and a bound on
// the memory one record of a hostile file can take.
constexpr std::size_t kMaxRecord = std::size_t{1} << 16;

struct Record {
  std::vector<Field> fields;
  ReadError error = ReadError::kNone;
  // The field the error is in.
  std::size_t error_field = 0;
};

// Reads the record that starts at start (< text.size()) into record and
// returns where the next record starts: after its line end ("\n" or
// "\r\n"), or text.size(). An empty line is a record of one empty field.
// Of a record longer than kMaxRecord only the fields within its first
// kMaxRecord bytes are read.
std::size_t read_record(std::string_view text, std::size_t start, char separator, Record& record);
// The value of a field: a quoted field's doubled quotes made single.
void field_value(const Field& field, std::string& value);
// The separator of a file from its first record: ';' when a ';' stands
// outside quotes more often than a ',', otherwise ','.
char detect_separator(std::string_view text);

}  // namespace csv
