#pragma once
// CSV text (RFC 4180): records of fields separated by ',' or ';', a field
// quoted when it holds the separator, a quote or a line end (a quote inside
// doubled), records ended by CR LF; and the conversions between the
// program's texts and UTF-8 or Latin-1.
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

// Appends a text of the program as one field: quoted when it holds erotin,
// a quote, CR or LF. Its characters (util/text.h tekstin_merkki: what the
// console shows) are written in UTF-8 when utf8, otherwise in Latin-1
// ('?' for one that Latin-1 lacks, such as the code page's line drawing).
void lisaa_kentta(std::string& ulos, std::string_view teksti, char erotin, bool utf8);
// Ends a record: CR LF.
inline void lopeta_tietue(std::string& ulos) { ulos += "\r\n"; }

// --- Reading ---

// One field as it stands in the text: for a quoted field the text between
// its quotes, with its doubled quotes still doubled.
struct cKentta {
  std::string_view teksti;
  bool lainattu = false;
};

enum class cLukuvirhe : unsigned char {
  EI,
  // A quoted field is not closed before the end of the text; it holds all
  // the rest.
  AVOIN_LAINAUS,
  // A quoted field is followed by something else than a separator or a
  // line end; the record then ends at the next line end.
  TEKSTIA_LAINAUKSEN_JALKEEN,
};

struct cTietue {
  std::vector<cKentta> kentat;
  cLukuvirhe virhe = cLukuvirhe::EI;
  // The field the error is in.
  std::size_t virheen_kentta = 0;
};

// Reads the record that starts at alku (< teksti.size()) into tietue and
// returns where the next record starts: after its line end ("\n" or
// "\r\n"), or teksti.size(). An empty line is a record of one empty field.
std::size_t lue_tietue(std::string_view teksti, std::size_t alku, char erotin, cTietue& tietue);
// The value of a field: a quoted field's doubled quotes made single.
void kentan_arvo(const cKentta& kentta, std::string& arvo);
// The separator of a file from its first record: ';' when a ';' stands
// outside quotes more often than a ',', otherwise ','.
char tunnista_erotin(std::string_view teksti);

}  // namespace csv
