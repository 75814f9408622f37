// Field kinds: normalising, checking and text forms of the member values.
#include "model/field.h"

#include <climits>
#include <cstring>

#include "model/identity_code.h"
#include "model/value_checks.h"
#include "util/latin1.h"

namespace {

// Work buffer sizes: number kinds and checking text kinds.
constexpr int LUKU_PUSKURI = 30;
constexpr int JONO_PUSKURI = 100;
// Size of a number's text form buffer.
constexpr int TEKSTI_PUSKURI = 20;

// The record line's separator and what a stored text has in its place.
constexpr char EROTIN = '|';
// '/' reads the same on the console, in the file and in printouts, and no
// normaliser treats it as a word boundary or drops it.
constexpr char EROTTIMEN_KORVIKE = '/';

// Replaces every record separator of the NUL-terminated buf.
void korvaa_erottimet(char* buf) {
  for (char* p = std::strchr(buf, EROTIN); p; p = std::strchr(p + 1, EROTIN))
    *p = EROTTIMEN_KORVIKE;
}

// Replaces every record separator of s.
void korvaa_erottimet(std::string& s) {
  for (auto p = s.find(EROTIN); p != std::string::npos; p = s.find(EROTIN, p + 1))
    s[p] = EROTTIMEN_KORVIKE;
}

// True when the digit string of a normalised integer field exceeds INT_MAX.
bool yli_int_alueen(const char* numerot) {
  while (*numerot == '0') ++numerot;
  const std::size_t n = std::strlen(numerot);
  constexpr char RAJA[] = "2147483647";
  if (n != sizeof(RAJA) - 1) return n > sizeof(RAJA) - 1;
  return std::strcmp(numerot, RAJA) > 0;
}

const char* laittomia() { return "Laittomia merkkejä!"_l1; }
const char* vaaria() { return "Vääriä merkkejä!"_l1; }

}  // namespace

cVirheKentta virhekentta("VIRHE");

std::ostream& operator<<(std::ostream& os, const cKentta& kentta) { return os << kentta.jonona(); }

// --- cKentta ---

int cKentta::puhdista(char* buf, int koko, const char* s, cMuunnos jalki) {
  if (!buf) return 0;
  if (!s) s = "";
  kopioi(buf, koko, s);
  if (cMuunnos f = tarkistusfunktio()) f(buf);
  // A text always matches itself as a mask after identical tidying, so an
  // unchanged buffer needs no comparison.
  const int tulos = std::strcmp(buf, s) == 0 ? 0 : vertaa_maskiin_siistien(buf, s);
  if (jalki) jalki(buf);
  return tulos;
}

const char* cKentta::tarkistuksen_nimi() const { return "NULL"; }
cMuunnos cKentta::tarkistusfunktio() const { return nullptr; }

// --- cIntKentta ---

cTarkistusTulos cIntKentta::aseta(const char* s) {
  char buf[LUKU_PUSKURI];
  const int muutettu = puhdista(buf, sizeof buf, s, nullptr);
  // Only digits are left; a scan beyond the int range would have no defined
  // value, so such a number is held at the largest int.
  luku = yli_int_alueen(buf) ? INT_MAX : jono_intiksi(buf, "%d");
  return muutettu ? cTarkistusTulos(TT_VIRHE, laittomia()) : cTarkistusTulos(TT_OK);
}

char* cIntKentta::jonona_puskuriin(char* buf, int koko) const {
  return int_jonoksi(buf, koko, luku, "%d");
}

std::string cIntKentta::jonona() const {
  char buf[TEKSTI_PUSKURI];
  return jonona_puskuriin(buf, sizeof buf);
}

const char* cIntKentta::tarkistuksen_nimi() const { return "t_int"; }
cMuunnos cIntKentta::tarkistusfunktio() const { return t_int; }

// --- cDoubleKentta ---

cTarkistusTulos cDoubleKentta::aseta(const char* s) {
  char buf[LUKU_PUSKURI];
  const int muutettu = puhdista(buf, sizeof buf, s, nullptr);
  luku = jono_doubleksi(buf, "%lf");
  return muutettu ? cTarkistusTulos(TT_VIRHE, laittomia()) : cTarkistusTulos(TT_OK);
}

char* cDoubleKentta::jonona_puskuriin(char* buf, int koko) const {
  return double_jonoksi(buf, koko, luku, "%4.2lf");
}

std::string cDoubleKentta::jonona() const {
  char buf[TEKSTI_PUSKURI];
  return jonona_puskuriin(buf, sizeof buf);
}

const char* cDoubleKentta::tarkistuksen_nimi() const { return "t_double"; }
cMuunnos cDoubleKentta::tarkistusfunktio() const { return t_double; }

// --- cJonoKentta ---

cTarkistusTulos cJonoKentta::aseta(const char* s) {
  jono = s ? s : "";
  korvaa_erottimet(jono);
  return cTarkistusTulos(TT_OK);
}

int cJonoKentta::aseta_jono(const char* s, cMuunnos jalki) {
  char buf[JONO_PUSKURI];
  const int tulos = puhdista(buf, sizeof buf, s, jalki ? jalki : poista_tyhjat);
  korvaa_erottimet(buf);
  jono = buf;
  return tulos;
}

const char* cJonoKentta::sijoita(const char* s) {
  aseta(s);
  return s;
}

const char* cJonoKentta::tarkistuksen_nimi() const { return "t_ok"; }

// --- Checking text kinds ---

cTarkistusTulos cJonoIsoksiKentta::aseta(const char* s) {
  aseta_jono(s, nullptr);
  return cTarkistusTulos(TT_OK);
}
const char* cJonoIsoksiKentta::tarkistuksen_nimi() const { return "t_isoksi"; }
cMuunnos cJonoIsoksiKentta::tarkistusfunktio() const { return isoksi; }

cTarkistusTulos cJono1isoksiKentta::aseta(const char* s) {
  aseta_jono(s, nullptr);
  return cTarkistusTulos(TT_OK);
}
const char* cJono1isoksiKentta::tarkistuksen_nimi() const { return "t_1_isoksi"; }
cMuunnos cJono1isoksiKentta::tarkistusfunktio() const { return alkukirjain_isoksi; }

cTarkistusTulos cNimiKentta::aseta(const char* s) {
  aseta_jono(s, nullptr);
  return cTarkistusTulos(TT_OK);
}
const char* cNimiKentta::tarkistuksen_nimi() const { return "t_nimi"; }
cMuunnos cNimiKentta::tarkistusfunktio() const { return sanojen_alut_isoksi; }

cTarkistusTulos cNimi1Kentta::aseta(const char* s) {
  aseta_jono(s, nullptr);
  return cTarkistusTulos(TT_VAROITA_SAMASTA);
}
const char* cNimi1Kentta::tarkistuksen_nimi() const { return "t_nimi_1"; }

cTarkistusTulos cPostinumeroKentta::aseta(const char* s) {
  if (aseta_jono(s, nullptr)) return cTarkistusTulos(TT_VIRHE, vaaria());
  if (!jono.empty() && jono.size() != 5)
    return cTarkistusTulos(TT_VIRHE, "Postinumerossa täytyy olla 5 numeroa!"_l1);
  return cTarkistusTulos(TT_OK);
}
const char* cPostinumeroKentta::tarkistuksen_nimi() const { return "t_postinumero"; }
cMuunnos cPostinumeroKentta::tarkistusfunktio() const { return t_postinumero; }

cTarkistusTulos cPuhKentta::aseta(const char* s) {
  if (aseta_jono(s, nullptr)) return cTarkistusTulos(TT_VIRHE, vaaria());
  return cTarkistusTulos(TT_OK);
}
const char* cPuhKentta::tarkistuksen_nimi() const { return "t_puh"; }
cMuunnos cPuhKentta::tarkistusfunktio() const { return t_puh; }

cTarkistusTulos cHetuKentta::aseta(const char* s) {
  const cTarkistusTulos tulos = tarkista_hetu(jono, s, false);
  korvaa_erottimet(jono);
  return tulos;
}
const char* cHetuKentta::tarkistuksen_nimi() const { return "t_hetu"; }
cMuunnos cHetuKentta::tarkistusfunktio() const { return t_hetu; }

cTarkistusTulos cHetu1Kentta::aseta(const char* s) {
  const cTarkistusTulos tulos = tarkista_hetu(jono, s, true);
  korvaa_erottimet(jono);
  return tulos;
}
const char* cHetu1Kentta::tarkistuksen_nimi() const { return "t_hetu_1"; }

// --- cVirheKentta ---

cTarkistusTulos cVirheKentta::aseta(const char* s) {
  jono = s ? s : "";
  return cTarkistusTulos(TT_ILMOITUS, "Kenttävirhe"_l1);
}
const char* cVirheKentta::tarkistuksen_nimi() const { return "t_virhe"; }
