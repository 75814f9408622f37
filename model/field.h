#pragma once
// Field kinds: typed values of a member record. Every kind takes its value
// from text, normalises and checks it, says what was wrong in a
// cTarkistusTulos, and gives the value back as text (jonona), which is what
// is displayed, compared, searched, sorted and stored.
//
// No field operation throws or prints anything. Messages are static Latin-1
// texts.
#include <ostream>
#include <string>

#include "util/text.h"

// Result codes of setting a field.
constexpr char TT_OK = 0;               // accepted
constexpr char TT_ILMOITUS = 1;         // stored; show the message
constexpr char TT_VIRHE = 2;            // refused; the field still holds the normalised text
constexpr char TT_EI_KAYTOSSA = 3;      // given by no field; a refusal like TT_VIRHE
constexpr char TT_AINUTKERTAINEN = 4;   // accept only if no other member has the same text
constexpr char TT_VAROITA_SAMASTA = 5;  // accept after a confirmation if another has it

// The result of setting a field: a code and a static message ("" for none).
struct cTarkistusTulos {
  char koodi;
  const char* viesti;

  // A code alone: the message is "".
  constexpr cTarkistusTulos(char k = TT_OK) : koodi(k), viesti("") {}
  // A code and a static message (a null message becomes "").
  constexpr cTarkistusTulos(char k, const char* v) : koodi(k), viesti(v ? v : "") {}
};

// Abstract base of the field kinds. The virtual operations come in this order:
// aseta, puhdista, destructor, jonona, tarkistuksen_nimi, tarkistusfunktio.
class cKentta {
 public:
  // Sets the field from the text s (null counts as "").
  virtual cTarkistusTulos aseta(const char* s) = 0;
  // Copies s into buf (at most koko - 1 characters), applies the kind's
  // normaliser, compares the result with s as a tidied wildcard mask, then
  // applies jalki (when not null). 0 when the normaliser changed nothing
  // beyond letter case and blanks; 0 also when buf is null. Kept as one of
  // the field kinds' operations in their fixed order; the kinds themselves
  // do this work through aseta_normalisoiden.
  virtual int puhdista(char* buf, int koko, const char* s, cMuunnos jalki);
  virtual ~cKentta() = default;
  // The field's text form.
  virtual std::string jonona() const = 0;
  // The check name, also the help topic of the field: "NULL" for the base.
  virtual const char* tarkistuksen_nimi() const;
  // The kind's normaliser for the line input; null for none.
  virtual cMuunnos tarkistusfunktio() const;

  // Sets the field from the characters of s (up to its first NUL).
  cTarkistusTulos aseta(const std::string& s) { return aseta(s.c_str()); }
};

// Writes jonona() and nothing else.
std::ostream& operator<<(std::ostream& os, const cKentta& kentta);

// A number of type T. cIntKentta is a 32-bit integer, cDoubleKentta a money
// amount; for both "" stands for TYHJA_ARVO and "==" for YHTASUURUUS_ARVO.
//
// aseta keeps the kind's characters (the digits, for a money amount also '.',
// a decimal comma read as '.'; at most 29 characters) and answers code 2 "Laittomia merkkejä!" when
// anything else was dropped; the number read is stored in every case. A digit
// string beyond the int range is stored as the largest int.
template <typename T>
class cLukuKentta final : public cKentta {
 public:
  explicit cLukuKentta(T alku) : luku(alku) {}
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  // The integer's digits as "%d", the money amount as "%4.2lf" cut to 19
  // characters.
  std::string jonona() const override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
  // Stores n unchecked and returns it.
  T aseta_arvo(T n) {
    luku = n;
    return luku;
  }
  T arvo() const { return luku; }

  // The text form written into buf (at least 20 bytes); returns buf.
  char* jonona_puskuriin(char* buf, int koko) const;

 private:
  T luku;
};

extern template class cLukuKentta<int>;
extern template class cLukuKentta<double>;
using cIntKentta = cLukuKentta<int>;
using cDoubleKentta = cLukuKentta<double>;

// What sets one text kind apart: its check name, its normaliser and the rule
// that stores a text and gives the result.
struct cTekstilaji {
  // The check name, also the help topic of the field.
  const char* nimi;
  // The kind's normaliser for the line input; null for none.
  cMuunnos normalisoija;
  // Stores syote (never null) in jono and tells how it went.
  cTarkistusTulos (*saanto)(std::string& jono, const char* syote, const cTekstilaji& laji);
};

// The most characters a text kind other than plain text keeps.
constexpr int TEKSTIN_PITUUS = 99;

// Copies s into a 100-byte buffer (at most TEKSTIN_PITUUS characters stay), normalises
// and compares it as cKentta::puhdista does with normalisoija, tidies the
// blanks with jalki (poista_tyhjat when null), replaces '|' by '/' and
// stores the result in jono. Returns puhdista's result.
int aseta_normalisoiden(std::string& jono, const char* s, cMuunnos normalisoija, cMuunnos jalki);

// A text of the kind LAJI. Every kind stores the record separator '|' as '/'
// (except the error field), so that a stored text never splits a record
// line.
template <const cTekstilaji& LAJI>
class cTekstiKentta final : public cKentta {
 public:
  explicit cTekstiKentta(const char* alku = "") : jono(alku ? alku : "") {}
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override { return LAJI.saanto(jono, s ? s : "", LAJI); }
  std::string jonona() const override { return jono; }
  const char* tarkistuksen_nimi() const override { return LAJI.nimi; }
  cMuunnos tarkistusfunktio() const override { return LAJI.normalisoija; }
  // Stores s normalised by the kind's normaliser, then tidied by jalki (see
  // aseta_normalisoiden). Returns puhdista's result. Kept as part of the
  // text kinds' interface; the program sets texts through aseta.
  int aseta_jono(const char* s, cMuunnos jalki) {
    return aseta_normalisoiden(jono, s, LAJI.normalisoija, jalki);
  }
  // Sets the field with aseta, ignores the result and returns s.
  const char* sijoita(const char* s) {
    aseta(s);
    return s;
  }

  // The stored text without a copy.
  const std::string& teksti() const { return jono; }

 private:
  std::string jono;
};

// The text kinds, each a row of the table in field.cc. What each rule does:
// Plain text ("t_ok"): stored as given, any length, blanks as typed; code 0.
extern const cTekstilaji LAJI_JONO;
// Upper case throughout ("t_isoksi"); code 0.
extern const cTekstilaji LAJI_ISOKSI;
// The first character upper case ("t_1_isoksi"); code 0.
extern const cTekstilaji LAJI_1_ISOKSI;
// A name: every word capitalised ("t_nimi"); code 0.
extern const cTekstilaji LAJI_NIMI;
// A name that asks for a duplicate warning: code 5 ("t_nimi_1").
extern const cTekstilaji LAJI_NIMI_1;
// A postal code of five digits ("t_postinumero"); code 2 for anything else.
extern const cTekstilaji LAJI_POSTINUMERO;
// A phone number: digits, '-' and blanks, and a '+' as its first character
// ("t_puh"); code 2 for anything else.
extern const cTekstilaji LAJI_PUH;
// A personal identity code, checked by tarkista_hetu ("t_hetu").
extern const cTekstilaji LAJI_HETU;
// An identity code that must be unique: codes 4 and 5 ("t_hetu_1").
extern const cTekstilaji LAJI_HETU_1;
// The field handed out for an invalid index: stores any text unchanged, '|'
// too, and answers code 1 "Kenttävirhe" ("t_virhe").
extern const cTekstilaji LAJI_VIRHE;

using cJonoKentta = cTekstiKentta<LAJI_JONO>;
using cJonoIsoksiKentta = cTekstiKentta<LAJI_ISOKSI>;
using cJono1isoksiKentta = cTekstiKentta<LAJI_1_ISOKSI>;
using cNimiKentta = cTekstiKentta<LAJI_NIMI>;
using cNimi1Kentta = cTekstiKentta<LAJI_NIMI_1>;
using cPostinumeroKentta = cTekstiKentta<LAJI_POSTINUMERO>;
using cPuhKentta = cTekstiKentta<LAJI_PUH>;
using cHetuKentta = cTekstiKentta<LAJI_HETU>;
using cHetu1Kentta = cTekstiKentta<LAJI_HETU_1>;
using cVirheKentta = cTekstiKentta<LAJI_VIRHE>;

// The shared error field, initial text "VIRHE".
extern cVirheKentta virhekentta;
