#pragma once
// Members as CSV: a header row of the field labels and one row per member
// with each field's stored text; and rows of a CSV file read into new
// members, every value set and checked as the field entry sets a typed one.
//
// Texts here are Latin-1, as everywhere in the program; the CSV text itself
// is UTF-8 or Latin-1 (util/csv.h writes it, util/encoding.h reads it).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/member.h"
#include "register/club.h"

// The labels of the fields, by index, in the money unit in use
// (model/money_unit.h), or in the unit given.
const std::vector<std::string>& kenttien_otsikot();
const std::vector<std::string>& kenttien_otsikot(cRahayksikko yksikko);
// The field whose label is nimi (Latin-1), letter case and surrounding
// spaces ignored ("Jäsennumero" also names the id, and a money label names
// its field in either unit, "Jäsenmaksu mk" and "Jäsenmaksu €" alike, in
// whichever unit the register is); -1 when no field has that label.
int kentta_otsikosta(std::string_view nimi);

// --- Export ---

struct cCsvMuoto {
  char erotin = ',';
  bool utf8 = true;  // otherwise the register's own Latin-1 bytes
  bool bom = false;  // a byte-order mark first (UTF-8 only)
  bool desimaalipilkku = false;  // money as 25,50 rather than 25.50
};

// Makes the CSV text of the register: the header row of the thirteen labels,
// then every member in table order, each field's text as kentan_jono gives
// it (the money fields with the decimal comma when muoto asks for it). The
// text is handed to kirjoita piece by piece in order; when
// kirjoita returns false, nothing more is made and the result is false.
// std::bad_alloc when memory runs out.
// tehty (when set) is told now and then, on several threads at once, of the
// index of a member being written.
bool vie_csv(const cVorna& rekisteri, const cCsvMuoto& muoto,
             const std::function<bool(const std::string&)>& kirjoita,
             const std::function<void(std::size_t)>& tehty = {});

// --- Import ---

// One message about the file: an error (nothing may be stored) or a
// warning (a value was changed, or another member has the same value).
struct cTuontiviesti {
  long rivi = 0;     // line of the file where the row starts; 1 is the header
  int kentta = -1;   // the field, or -1 for the row or a header label
  std::string arvo;  // the value (or label) as the file gives it, cut when long
  std::string viesti;
  bool virhe = false;
  bool nayta_arvo = true;  // false for a message about a whole row
};

// What an import does with the id column.
struct cTuontitapa {
  // Each row's id (the id column's number, or none when it is empty) goes
  // into its member: a positive number that no earlier row has.
  bool tunnukset = false;
  // A row with an id replaces the member of the register that has it (an
  // id no member has is an error), keeping the member's values of the
  // fields the file has no column for; implies tunnukset. The members being
  // replaced do not count as holders of the values the file replaces.
  bool paivitys = false;
};

struct cTuonti {
  // The new members in file order, in pieces; without tunnukset none of
  // them has an id yet. Made on the heap, for the register to take over.
  std::vector<std::vector<std::unique_ptr<cJasen>>> jasenet;
  // With paivitys, for each member the index in the register of the member
  // it replaces, or -1 for a new one; in the pieces of jasenet.
  std::vector<std::vector<int>> korvattavat;
  long virheita = 0;
  long varoituksia = 0;
  // The lines that hold errors: how many, and the first kNaytettaviaRiveja.
  long virheriveja = 0;
  std::vector<long> virherivit;
  static constexpr std::size_t kNaytettaviaRiveja = 10;

  std::size_t lkm() const;
};

// How the messages of an import reach the user: muotoile appends the text
// of one message to a text (it is called on several threads at once),
// kirjoita gets those texts in the order of the lines.
struct cTuontiviestit {
  std::function<void(const cTuontiviesti&, std::string&)> muotoile;
  std::function<void(const std::string&)> kirjoita;
};

// Reads the CSV text into new members. The separator (',' or ';') comes from
// the header row, a byte-order mark is skipped, and the text is UTF-8 when it
// is valid UTF-8 and Latin-1 otherwise; a UTF-16 file, and one that is not
// UTF-8 but holds UTF-8 characters, are refused as what they are. Columns go
// to the fields by their labels (kentta_otsikosta; a money label may end in
// "€" in place of "mk"); an unknown label is refused with the list of the
// known ones. The id column is ignored unless tapa says otherwise, a missing
// column leaves its field empty. Each value is tidied of spaces and set with
// aseta_kentta exactly as a typed value, except that a line end or tab in it
// becomes a space and, in a money field, a lone decimal comma becomes the
// point. Whatever the field would store other than the value given is an
// error: a number whose text the field would change beyond its spaces
// (dropped characters, a number too large, more than two decimals), a
// wrong check character of an identity code, a text longer than the field
// keeps, a postal code of fewer than five digits. Other refused values
// (TT_VIRHE) whose stored form the field then accepts, such as a phone
// number's dropped characters, are warnings that name the stored text. A
// value that must be unique (TT_AINUTKERTAINEN) may not be the text of the
// same field of a member of rekisteri or of an earlier row; one that only
// warns of duplicates (TT_VAROITA_SAMASTA) is a warning then.
// Rows that hold nothing are skipped; a row without a name is an error.
// Every message goes through viestit, in the order of the lines.
// vapauta(alku, loppu) (when set) is told of the bytes of teksti that are no
// longer needed as the reading goes on, on several threads at once, and at
// last of the whole text. std::bad_alloc when memory runs out.
cTuonti tuo_csv(std::string_view teksti, const cVorna& rekisteri, const cTuontiviestit& viestit,
                const cTuontitapa& tapa = {},
                const std::function<void(std::size_t, std::size_t)>& vapauta = {});

namespace member_csv_testing {
// Test seam: the import cuts the file into pieces of about this many bytes
// for its threads (0 restores the usual size).
void aseta_palan_koko(std::size_t tavuja);
}  // namespace member_csv_testing
