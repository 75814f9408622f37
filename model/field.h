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
  // beyond letter case and blanks; 0 also when buf is null.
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

// A 32-bit integer; "" stands for TYHJA_ARVO and "==" for YHTASUURUUS_ARVO.
class cIntKentta : public cKentta {
 public:
  explicit cIntKentta(int alku) : luku(alku) {}
  using cKentta::aseta;
  // Keeps the digits (at most 29 characters); code 2 "Laittomia merkkejä!"
  // when anything else was dropped. The number is stored in every case; a
  // digit string beyond the int range is stored as the largest int.
  cTarkistusTulos aseta(const char* s) override;
  std::string jonona() const override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
  // Stores n unchecked and returns it.
  virtual int aseta_arvo(int n) {
    luku = n;
    return luku;
  }
  virtual int arvo() const { return luku; }

  // The text form written into buf (at least 20 bytes); returns buf.
  char* jonona_puskuriin(char* buf, int koko) const;

 private:
  int luku;
};

// A money amount; its text form is "%4.2lf" cut to 19 characters.
class cDoubleKentta : public cKentta {
 public:
  explicit cDoubleKentta(int alku) : luku(alku) {}
  using cKentta::aseta;
  // Keeps digits and '.' (at most 29 characters); code 2 "Laittomia
  // merkkejä!" when anything else was dropped. The number is stored always.
  cTarkistusTulos aseta(const char* s) override;
  std::string jonona() const override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
  // Stores d unchecked and returns it.
  virtual double aseta_arvo(double d) {
    luku = d;
    return luku;
  }

  // The text form written into buf (at least 20 bytes); returns buf.
  char* jonona_puskuriin(char* buf, int koko) const;

 private:
  double luku;
};

// A text. The plain kind stores what it is given (any length, blanks as
// typed), with the record separator '|' replaced by '/' so that a
// stored text never splits a record line.
class cJonoKentta : public cKentta {
 public:
  explicit cJonoKentta(const char* alku = "") : jono(alku ? alku : "") {}
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  std::string jonona() const override { return jono; }
  const char* tarkistuksen_nimi() const override;
  // Blank-tidies with jalki (poista_tyhjat when null), normalises through
  // puhdista in a 100-byte buffer (at most 99 characters stay), replaces '|'
  // by '/' and stores the result. Returns puhdista's result.
  virtual int aseta_jono(const char* s, cMuunnos jalki);
  // Sets the field with aseta, ignores the result and returns s.
  virtual const char* sijoita(const char* s);

  // The stored text without a copy.
  const std::string& teksti() const { return jono; }

 protected:
  std::string jono;
};

// Upper case throughout ("t_isoksi").
class cJonoIsoksiKentta : public cJonoKentta {
 public:
  using cJonoKentta::cJonoKentta;
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
};

// The first character upper case ("t_1_isoksi").
class cJono1isoksiKentta : public cJonoKentta {
 public:
  using cJonoKentta::cJonoKentta;
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
};

// A name: every word capitalised ("t_nimi").
class cNimiKentta : public cJonoKentta {
 public:
  using cJonoKentta::cJonoKentta;
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
};

// A name that asks for a duplicate warning: code 5 ("t_nimi_1").
class cNimi1Kentta : public cNimiKentta {
 public:
  using cKentta::aseta;
  using cNimiKentta::cNimiKentta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
};

// A postal code of five digits ("t_postinumero").
class cPostinumeroKentta : public cJonoKentta {
 public:
  using cJonoKentta::cJonoKentta;
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
};

// A phone number: digits, '-' and blanks ("t_puh").
class cPuhKentta : public cJonoKentta {
 public:
  using cJonoKentta::cJonoKentta;
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
};

// A personal identity code, checked by tarkista_hetu ("t_hetu").
class cHetuKentta : public cJonoKentta {
 public:
  using cJonoKentta::cJonoKentta;
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
  cMuunnos tarkistusfunktio() const override;
};

// An identity code that must be unique: codes 4 and 5 ("t_hetu_1").
class cHetu1Kentta : public cHetuKentta {
 public:
  using cHetuKentta::cHetuKentta;
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
};

// The field handed out for an invalid index: stores any text unchanged and
// answers code 1 "Kenttävirhe" ("t_virhe").
class cVirheKentta : public cJonoKentta {
 public:
  using cJonoKentta::cJonoKentta;
  using cKentta::aseta;
  cTarkistusTulos aseta(const char* s) override;
  const char* tarkistuksen_nimi() const override;
};

// The shared error field, initial text "VIRHE".
extern cVirheKentta virhekentta;
