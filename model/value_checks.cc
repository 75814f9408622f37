#include "model/value_checks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/string_functions.h"
#include "util/text.h"

namespace {

constexpr const char kNumerot[] = "0123456789";
constexpr const char kHetunMerkit[] = "0123456789ABCDEFHJKLMNPRSTUVWXY";
constexpr const char kHetunLisat[] = "A+-";

// The reserved number values and their texts.
struct cErikoisarvo {
  int arvo;
  const char* jono;
};
constexpr cErikoisarvo kErikoisarvot[] = {
    {TYHJA_ARVO, ""},
    {YHTASUURUUS_ARVO, "=="},
};

// The reserved value whose text is exactly jono, or null.
const cErikoisarvo* erikoisarvo_jonolle(const char* jono) {
  for (const cErikoisarvo& e : kErikoisarvot)
    if (std::strcmp(jono, e.jono) == 0) return &e;
  return nullptr;
}

constexpr int kKuukaudenPaivat[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Reads a text that is nothing but digits with at most one '.' among them
// (what the money fields hold), of at most 15 significant digits and 22
// decimals: then the digits m form an exact double and so does 10^k, and
// m / 10^k is the correctly rounded value that strtod gives. False for any
// other text, which strtod reads instead.
//
// What it buys: the money fields are read for every member loaded or
// imported; with strtod alone, opening and leaving a register of 1 000 000
// members took 1.05 x as long (paired runs through the program).
bool lue_desimaaliluku(const char* jono, double& tulos) {
  static constexpr double kPotenssit[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t m = 0;
  int merkitsevia = 0, desimaaleja = 0, numeroita = 0;
  bool piste = false;
  for (const char* p = jono; *p; ++p) {
    if (*p == '.') {
      if (piste) return false;
      piste = true;
    } else if (*p >= '0' && *p <= '9') {
      ++numeroita;
      if (piste) ++desimaaleja;
      if (m != 0 || *p != '0') ++merkitsevia;
      m = m * 10 + static_cast<std::uint64_t>(*p - '0');
      if (merkitsevia > 15 || desimaaleja > 22) return false;
    } else {
      return false;
    }
  }
  if (numeroita == 0) return false;
  tulos = static_cast<double>(m) / kPotenssit[desimaaleja];
  return true;
}

// The characters a check keeps, as a table by byte value built at compile
// time: the checks run on every field of every member loaded, and building
// the set of poista_vieraat on each call was most of their cost.
struct cSallitut {
  bool merkki[256] = {};
  constexpr cSallitut(const char* a, const char* b = "") {
    for (; *a; ++a) merkki[static_cast<unsigned char>(*a)] = true;
    for (; *b; ++b) merkki[static_cast<unsigned char>(*b)] = true;
  }
};
constexpr cSallitut kIntMerkit(kNumerot);
constexpr cSallitut kDoubleMerkit(kNumerot, ".");
constexpr cSallitut kPuhMerkit(kNumerot, "- ");
constexpr cSallitut kHetuMerkit(kHetunMerkit, kHetunLisat);

// poista_vieraat with a set of kept characters built beforehand.
char* suodata(char* s, const cSallitut& sallitut) {
  if (!s) return tyhja_teksti();
  char* w = s;
  for (const char* r = s; *r; ++r)
    if (sallitut.merkki[static_cast<unsigned char>(*r)]) *w++ = *r;
  if (*w) *w = '\0';
  return s;
}

}  // namespace

char* t_int(char* s) { return suodata(s, kIntMerkit); }
char* t_postinumero(char* s) { return t_int(s); }
// A decimal comma is the decimal point: "25,50" is 25.50, not 2550.
char* t_double(char* s) {
  if (!s) return tyhja_teksti();
  for (char* p = std::strchr(s, ','); p; p = std::strchr(p + 1, ',')) *p = '.';
  return suodata(s, kDoubleMerkit);
}
// A '+' that begins the number (only blanks before it) is the international
// call prefix and stays; anywhere else it goes like any other character.
char* t_puh(char* s) {
  if (!s) return tyhja_teksti();
  char* alku = s + std::strspn(s, " ");
  if (*alku == '+') ++alku;
  suodata(alku, kPuhMerkit);
  return s;
}

char* t_hetu(char* s) { return suodata(isoksi(s), kHetuMerkit); }

char* int_jonoksi(char* buf, int koko, int luku, const char* muoto) {
  if (!buf) return tyhja_teksti();
  for (const cErikoisarvo& e : kErikoisarvot) {
    if (luku == e.arvo) {
      kopioi(buf, koko, e.jono);
      return buf;
    }
  }
  char jono[64];
  if (!muoto || std::strcmp(muoto, "%d") == 0) {
    // The common format without the cost of a printf: the same digits.
    *std::to_chars(jono, jono + sizeof jono - 1, luku).ptr = '\0';
  } else {
    std::snprintf(jono, sizeof jono, muoto, luku);
  }
  kopioi(buf, koko, jono);
  return buf;
}

char* double_jonoksi(char* buf, int koko, double luku, const char* muoto) {
  if (!buf) return tyhja_teksti();
  for (const cErikoisarvo& e : kErikoisarvot) {
    if (luku == static_cast<double>(e.arvo)) {
      kopioi(buf, koko, e.jono);
      return buf;
    }
  }
  // Large enough for "%f" of the largest double (309 digits and decimals).
  char jono[400];
  if (muoto && std::strcmp(muoto, "%4.2lf") == 0 && std::isfinite(luku)) {
    // The money format without the cost of a printf: to_chars with a
    // precision rounds exactly as printf does, and two decimals always
    // give at least four characters, so the width adds nothing.
    *std::to_chars(jono, jono + sizeof jono - 1, luku, std::chars_format::fixed, 2).ptr = '\0';
  } else {
    std::snprintf(jono, sizeof jono, muoto ? muoto : "%lf", luku);
  }
  kopioi(buf, koko, jono);
  return buf;
}

int jono_intiksi(const char* jono, const char* muoto) {
  if (!jono) return TYHJA_ARVO;
  if (const cErikoisarvo* e = erikoisarvo_jonolle(jono)) return e->arvo;
  int tulos = TYHJA_ARVO;
  if (!muoto || std::strcmp(muoto, "%d") == 0) {
    // What "%d" reads, held at the int range's ends instead of overflowing.
    return lue_kokonaisluku(jono, tulos) ? tulos : TYHJA_ARVO;
  }
  if (std::sscanf(jono, muoto, &tulos) != 1) return TYHJA_ARVO;
  return tulos;
}

double jono_doubleksi(const char* jono, const char* muoto) {
  if (!jono) return TYHJA_ARVO;
  if (const cErikoisarvo* e = erikoisarvo_jonolle(jono)) return e->arvo;
  double tulos = TYHJA_ARVO;
  if (!muoto || std::strcmp(muoto, "%lf") == 0) {
    // strtod skips leading white space like "%lf" and returns HUGE_VAL
    // instead of overflowing.
    double arvo;
    if (lue_desimaaliluku(jono, arvo)) return arvo;
    char* loppu = nullptr;
    arvo = std::strtod(jono, &loppu);
    return loppu == jono ? TYHJA_ARVO : arvo;
  }
  if (std::sscanf(jono, muoto, &tulos) != 1) return TYHJA_ARVO;
  return tulos;
}

bool karkausvuosi(int vuosi) {
  if (vuosi % 100 != 0) return vuosi % 4 == 0;
  return vuosi % 400 == 0;
}

int tarkista_pvm(const cPvm& pvm) {
  if (pvm.kk < 1) return 1;
  if (pvm.kk > 12) return 2;
  if (pvm.pv < 1) return 3;
  const int paivia = kKuukaudenPaivat[pvm.kk - 1] + (pvm.kk == 2 && karkausvuosi(pvm.vv) ? 1 : 0);
  if (pvm.pv > paivia) return 4;
  return 0;
}

int tarkista_ppkkvv(const char* jono, int vuosisata) {
  if (!jono) return 1;
  for (int i = 0; i < 6; ++i)
    if (!jono[i]) return 1;
  int pv = 0, kk = 0, vv = 0;
  if (long n; kuusi_numeroa(jono, n)) {
    pv = static_cast<int>(n / 10000);
    kk = static_cast<int>(n / 100 % 100);
    vv = static_cast<int>(n % 100);
  } else if (std::sscanf(jono, "%2d%2d%2d", &pv, &kk, &vv) != 3) {
    return 1;
  }
  int vuosi = 0;
  if (__builtin_add_overflow(vuosisata, vv, &vuosi)) return 1;
  return tarkista_pvm(cPvm{pv, kk, vuosi});
}

// What it buys: an identity code's date is read twice for every member
// loaded or imported (the date check and the check character); with the
// scans alone, opening and leaving a register of 1 000 000 members took
// 1.08 x as long (the date) and 1.05 x (the check character's number).
bool kuusi_numeroa(const char* jono, long& luku) {
  long n = 0;
  for (int i = 0; i < 6; ++i) {
    if (jono[i] < '0' || jono[i] > '9') return false;
    n = n * 10 + (jono[i] - '0');
  }
  luku = n;
  return true;
}
