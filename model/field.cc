// Field kinds: normalising, checking and text forms of the member values.
#include "model/field.h"

#include <cstring>

#include "model/identity_code.h"
#include "model/value_checks.h"
#include "util/latin1.h"

namespace {

// Work buffer sizes: number kinds and checking text kinds.
constexpr int LUKU_PUSKURI = 30;
constexpr int JONO_PUSKURI = TEKSTIN_PITUUS + 1;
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

const char* laittomia() { return "Laittomia merkkejä!"_l1; }
const char* vaaria() { return "Vääriä merkkejä!"_l1; }

// cKentta::puhdista with the normaliser given.
int puhdista_muuntaen(char* buf, int koko, const char* s, cMuunnos normalisoija, cMuunnos jalki) {
  if (!buf) return 0;
  if (!s) s = "";
  kopioi(buf, koko, s);
  if (normalisoija) normalisoija(buf);
  // A text always matches itself as a mask after identical tidying, so an
  // unchanged buffer needs no comparison.
  const int tulos = std::strcmp(buf, s) == 0 ? 0 : vertaa_maskiin_siistien(buf, s);
  if (jalki) jalki(buf);
  return tulos;
}

// The rules of the text kinds: each stores syote in jono and gives the result.

cTarkistusTulos sellaisenaan(std::string& jono, const char* syote, const cTekstilaji&) {
  jono = syote;
  korvaa_erottimet(jono);
  return cTarkistusTulos(TT_OK);
}

cTarkistusTulos normalisoiden(std::string& jono, const char* syote, const cTekstilaji& laji) {
  aseta_normalisoiden(jono, syote, laji.normalisoija, nullptr);
  return cTarkistusTulos(TT_OK);
}

cTarkistusTulos varoittaen_samasta(std::string& jono, const char* syote, const cTekstilaji& laji) {
  aseta_normalisoiden(jono, syote, laji.normalisoija, nullptr);
  return cTarkistusTulos(TT_VAROITA_SAMASTA);
}

// Refused when the normaliser dropped a character.
cTarkistusTulos vain_sallitut(std::string& jono, const char* syote, const cTekstilaji& laji) {
  if (aseta_normalisoiden(jono, syote, laji.normalisoija, nullptr))
    return cTarkistusTulos(TT_VIRHE, vaaria());
  return cTarkistusTulos(TT_OK);
}

// vain_sallitut, and a text that is not empty must have five characters.
cTarkistusTulos viisi_merkkia(std::string& jono, const char* syote, const cTekstilaji& laji) {
  const cTarkistusTulos tulos = vain_sallitut(jono, syote, laji);
  if (tulos.koodi != TT_OK) return tulos;
  if (!jono.empty() && jono.size() != 5)
    return cTarkistusTulos(TT_VIRHE, "Postinumerossa täytyy olla 5 numeroa!"_l1);
  return tulos;
}

cTarkistusTulos hetuna(std::string& jono, const char* syote, const cTekstilaji&) {
  const cTarkistusTulos tulos = tarkista_hetu(jono, syote, false);
  korvaa_erottimet(jono);
  return tulos;
}

cTarkistusTulos ainutkertaisena_hetuna(std::string& jono, const char* syote, const cTekstilaji&) {
  const cTarkistusTulos tulos = tarkista_hetu(jono, syote, true);
  korvaa_erottimet(jono);
  return tulos;
}

cTarkistusTulos kenttavirheena(std::string& jono, const char* syote, const cTekstilaji&) {
  jono = syote;
  return cTarkistusTulos(TT_ILMOITUS, "Kenttävirhe"_l1);
}

}  // namespace

// The text kinds: check name, normaliser, rule.
const cTekstilaji LAJI_JONO{"t_ok", nullptr, sellaisenaan};
const cTekstilaji LAJI_ISOKSI{"t_isoksi", isoksi, normalisoiden};
const cTekstilaji LAJI_1_ISOKSI{"t_1_isoksi", alkukirjain_isoksi, normalisoiden};
const cTekstilaji LAJI_NIMI{"t_nimi", sanojen_alut_isoksi, normalisoiden};
const cTekstilaji LAJI_NIMI_1{"t_nimi_1", sanojen_alut_isoksi, varoittaen_samasta};
const cTekstilaji LAJI_POSTINUMERO{"t_postinumero", t_postinumero, viisi_merkkia};
const cTekstilaji LAJI_PUH{"t_puh", t_puh, vain_sallitut};
const cTekstilaji LAJI_HETU{"t_hetu", t_hetu, hetuna};
const cTekstilaji LAJI_HETU_1{"t_hetu_1", t_hetu, ainutkertaisena_hetuna};
const cTekstilaji LAJI_VIRHE{"t_virhe", nullptr, kenttavirheena};

cVirheKentta virhekentta("VIRHE");

std::ostream& operator<<(std::ostream& os, const cKentta& kentta) { return os << kentta.jonona(); }

// --- cKentta ---

int cKentta::puhdista(char* buf, int koko, const char* s, cMuunnos jalki) {
  return puhdista_muuntaen(buf, koko, s, tarkistusfunktio(), jalki);
}

const char* cKentta::tarkistuksen_nimi() const { return "NULL"; }
cMuunnos cKentta::tarkistusfunktio() const { return nullptr; }

// --- Text kinds ---

int aseta_normalisoiden(std::string& jono, const char* s, cMuunnos normalisoija, cMuunnos jalki) {
  char buf[JONO_PUSKURI];
  const int tulos =
      puhdista_muuntaen(buf, sizeof buf, s, normalisoija, jalki ? jalki : poista_tyhjat);
  korvaa_erottimet(buf);
  jono = buf;
  return tulos;
}

// --- Number kinds ---

namespace {

// What the two number kinds differ in.
template <typename T>
struct cLukulaji;

template <>
struct cLukulaji<int> {
  static constexpr const char* nimi = "t_int";
  static constexpr cMuunnos normalisoija = t_int;
  static constexpr bool pilkku_pisteeksi = false;
  // Only digits are left; jono_intiksi holds a number beyond the int range
  // at the largest int.
  static int lue(const char* s) { return jono_intiksi(s, "%d"); }
  static char* kirjoita(char* buf, int koko, int n) { return int_jonoksi(buf, koko, n, "%d"); }
};

template <>
struct cLukulaji<double> {
  static constexpr const char* nimi = "t_double";
  static constexpr cMuunnos normalisoija = t_double;
  static constexpr bool pilkku_pisteeksi = true;
  static double lue(const char* s) { return jono_doubleksi(s, "%lf"); }
  static char* kirjoita(char* buf, int koko, double d) {
    return double_jonoksi(buf, koko, d, "%4.2lf");
  }
};

}  // namespace

template <typename T>
cTarkistusTulos cLukuKentta<T>::aseta(const char* s) {
  char buf[LUKU_PUSKURI];
  // The typed text the normalised one is compared with: a decimal comma
  // of a money amount counts as its point, not as a dropped character.
  std::string syote;
  if (cLukulaji<T>::pilkku_pisteeksi && s && std::strchr(s, ',')) {
    syote = s;
    for (char& c : syote)
      if (c == ',') c = '.';
    s = syote.c_str();
  }
  const int muutettu = puhdista_muuntaen(buf, sizeof buf, s, cLukulaji<T>::normalisoija, nullptr);
  luku = cLukulaji<T>::lue(buf);
  return muutettu ? cTarkistusTulos(TT_VIRHE, laittomia()) : cTarkistusTulos(TT_OK);
}

template <typename T>
char* cLukuKentta<T>::jonona_puskuriin(char* buf, int koko) const {
  return cLukulaji<T>::kirjoita(buf, koko, luku);
}

template <typename T>
std::string cLukuKentta<T>::jonona() const {
  char buf[TEKSTI_PUSKURI];
  return jonona_puskuriin(buf, sizeof buf);
}

template <typename T>
const char* cLukuKentta<T>::tarkistuksen_nimi() const {
  return cLukulaji<T>::nimi;
}

template <typename T>
cMuunnos cLukuKentta<T>::tarkistusfunktio() const {
  return cLukulaji<T>::normalisoija;
}

template class cLukuKentta<int>;
template class cLukuKentta<double>;
