// Finnish personal identity code check: date, length, century sign,
// individual number and check character, tested in that order.
#include "model/identity_code.h"

#include <cstdio>
#include <cstring>

#include "model/value_checks.h"
#include "util/latin1.h"
#include "util/text.h"

namespace {

// The century each sign stands for. '+' 1800, '-' 1900, 'A' 2000, and the
// signs in use since 2023: Y X W V U for the 1900s, B C D E F for the 2000s.
struct cVuosisata {
  char merkki;
  int vuosisata;
};
constexpr cVuosisata VUOSISADAT[] = {
    {'+', 1800}, {'-', 1900}, {'Y', 1900}, {'X', 1900}, {'W', 1900}, {'V', 1900}, {'U', 1900},
    {'A', 2000}, {'B', 2000}, {'C', 2000}, {'D', 2000}, {'E', 2000}, {'F', 2000},
};

// The century of sign c, or 0 when c is no century sign.
int vuosisata(char c) {
  for (const cVuosisata& v : VUOSISADAT)
    if (v.merkki == c) return v.vuosisata;
  return 0;
}

// Check characters by the remainder modulo 31.
constexpr char TARKISTUSMERKIT[] = "0123456789ABCDEFHJKLMNPRSTUVWXY";

constexpr int PVM_PITUUS = 6;
constexpr int HETU_PITUUS = 11;
constexpr int MERKIN_PAIKKA = 6;
constexpr int TARKISTUKSEN_PAIKKA = 10;

bool numero(char c) { return c >= '0' && c <= '9'; }

}  // namespace

cTarkistusTulos tarkista_hetu(std::string& jono, const char* syote, bool tarkista_samat) {
  std::string s = syote ? syote : "";
  isoksi(s.data());
  poista_tyhjat(s.data());
  s.resize(std::strlen(s.c_str()));
  jono = s;

  if (s.empty()) return cTarkistusTulos(TT_OK);

  // A code without a sign (or with something else in its place) is dated in
  // the 1900s.
  int vuosisata_nyt = s.size() > MERKIN_PAIKKA ? vuosisata(s[MERKIN_PAIKKA]) : 0;
  if (vuosisata_nyt == 0) vuosisata_nyt = 1900;
  if (tarkista_ppkkvv(s.c_str(), vuosisata_nyt) != 0)
    return cTarkistusTulos(TT_VIRHE, "Hetussa päivämäärä väärin!"_l1);

  if (s.size() == PVM_PITUUS) return cTarkistusTulos(tarkista_samat ? TT_VAROITA_SAMASTA : TT_OK);
  if (s.size() != HETU_PITUUS)
    return cTarkistusTulos(TT_VIRHE, "Hetussa pitää olla 11 merkkiä!"_l1);
  if (vuosisata(s[MERKIN_PAIKKA]) == 0)
    return cTarkistusTulos(
        TT_VIRHE, "Hetussa pitää syntymäajan ja tunnuksen välillä olla jokin merkeistä:A+-"_l1);
  for (int i = MERKIN_PAIKKA + 1; i < TARKISTUKSEN_PAIKKA; ++i)
    if (!numero(s[i]))
      return cTarkistusTulos(TT_VIRHE, "Tunnusosan kaikki merkit eivät ole numeroita"_l1);

  // The number the date part starts with and the individual number (its
  // three digits were checked above) as one number, modulo 31.
  long pvm = 0, yksilo = 0;
  if (!kuusi_numeroa(s.c_str(), pvm)) std::sscanf(s.c_str(), "%6ld", &pvm);
  for (int i = MERKIN_PAIKKA + 1; i < TARKISTUKSEN_PAIKKA; ++i) yksilo = yksilo * 10 + (s[i] - '0');
  const long jaannos = ((pvm * 1000 + yksilo) % 31 + 31) % 31;
  const char oikea = TARKISTUSMERKIT[jaannos];
  if (s[TARKISTUKSEN_PAIKKA] != oikea) {
    s[TARKISTUKSEN_PAIKKA] = oikea;
    jono = s;
    return cTarkistusTulos(TT_VIRHE, "Tarkistusmerkki muutettu!"_l1);
  }
  return cTarkistusTulos(tarkista_samat ? TT_AINUTKERTAINEN : TT_OK);
}
