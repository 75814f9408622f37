#include "util/text.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/charset.h"
#include "util/latin1.h"

namespace {

// The one static empty text handed out for null arguments. It is a writable
// array so that an in-place function given it can never fault, but no
// function here ever stores anything other than its terminator into it.
char tyhja[1] = {'\0'};

inline unsigned char tavu(char c) { return static_cast<unsigned char>(c); }

// Byte-to-byte mapping tables built at compile time.
using cTaulu = std::array<unsigned char, 256>;

constexpr cTaulu identiteetti() {
  cTaulu t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  return t;
}

// The Finnish letters: lower and upper case in Latin-1 and in the DOS code
// page. Index k of each row is the same letter.
struct cKirjain {
  unsigned char latin1_pieni, latin1_iso, dos_pieni, dos_iso;
};
constexpr cKirjain kSuomalaiset[] = {
    {0xE5, 0xC5, 0x86, 0x8F},  // å Å
    {0xE4, 0xC4, 0x84, 0x8E},  // ä Ä
    {0xF6, 0xD6, 0x94, 0x99},  // ö Ö
    {0xFC, 0xDC, 0x81, 0x9A},  // ü Ü
};

constexpr cTaulu tee_isoksi() {
  cTaulu t = identiteetti();
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
  for (const cKirjain& k : kSuomalaiset) {
    t[k.latin1_pieni] = k.latin1_iso;
    t[k.dos_pieni] = k.dos_iso;
  }
  return t;
}

constexpr cTaulu tee_pieneksi() {
  cTaulu t = identiteetti();
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c - 'A' + 'a');
  for (const cKirjain& k : kSuomalaiset) {
    t[k.latin1_iso] = k.latin1_pieni;
    t[k.dos_iso] = k.dos_pieni;
  }
  return t;
}

constexpr cTaulu tee_latin1_dos() {
  cTaulu t = identiteetti();
  for (const cKirjain& k : kSuomalaiset) {
    t[k.latin1_pieni] = k.dos_pieni;
    t[k.latin1_iso] = k.dos_iso;
  }
  return t;
}

constexpr cTaulu tee_dos_latin1() {
  cTaulu t = identiteetti();
  for (const cKirjain& k : kSuomalaiset) {
    t[k.dos_pieni] = k.latin1_pieni;
    t[k.dos_iso] = k.latin1_iso;
  }
  return t;
}

constexpr cTaulu kIsoksi = tee_isoksi();
constexpr cTaulu kPieneksi = tee_pieneksi();
constexpr cTaulu kLatin1Dos = tee_latin1_dos();
constexpr cTaulu kDosLatin1 = tee_dos_latin1();

inline char kuvaa(const cTaulu& t, char c) { return static_cast<char>(t[tavu(c)]); }

// Runs every character of s through table t in place.
char* kuvaa_teksti(const cTaulu& t, char* s) {
  if (!s) return tyhja;
  for (char* p = s; *p; ++p) *p = kuvaa(t, *p);
  return s;
}

// A set of bytes, for the membership tests of the counting and filtering
// functions. The terminator is never a member. Held as 256 bits, so that
// building one for a call on a short text costs little.
struct cJoukko {
  std::uint64_t bitit[4] = {};
  explicit cJoukko(const char* merkit) {
    for (const char* p = merkit; *p; ++p)
      bitit[tavu(*p) >> 6] |= std::uint64_t{1} << (tavu(*p) & 63);
  }
  bool sisaltaa(char c) const { return (bitit[tavu(c) >> 6] >> (tavu(c) & 63)) & 1; }
};

constexpr const char kSananErottimet[] = " .,-;:?!";

// The word separators as a table by byte value (the terminator is none).
constexpr std::array<bool, 256> tee_erotintaulu() {
  std::array<bool, 256> t{};
  for (const char* p = kSananErottimet; *p; ++p) t[static_cast<unsigned char>(*p)] = true;
  return t;
}
constexpr std::array<bool, 256> kErotintaulu = tee_erotintaulu();

inline bool sanan_erotin(char c) { return kErotintaulu[tavu(c)]; }

// Length of s, but at most koko: never reads s[koko] or beyond.
inline int rajattu_pituus(const char* s, int koko) {
  int n = 0;
  while (n < koko && s[n]) ++n;
  return n;
}

// The state of palastele: the text being cut, its length at the first call
// and the end index of the previous piece.
struct cPalasteluTila {
  char* jono = nullptr;
  int pituus = 0;
  int loppu = -1;
};
cPalasteluTila palastelu;

}  // namespace

char* tyhja_teksti() { return tyhja; }

// --- Copying and appending ---

char* tee_kopio(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* kopio = static_cast<char*>(std::malloc(n));
  if (!kopio) return nullptr;
  std::memcpy(kopio, s, n);
  return kopio;
}

int kopioi(char* kohde, int koko, const char* lahde) {
  if (!kohde || koko <= 0) return lahde ? tavu(lahde[0]) : 0;
  if (!lahde) {
    kohde[0] = '\0';
    return 0;
  }
  // The characters before the terminator or the limit, whichever comes
  // first, copied in one piece.
  const std::size_t raja = static_cast<std::size_t>(koko - 1);
  const void* loppu = std::memchr(lahde, '\0', raja);
  const std::size_t i =
      loppu ? static_cast<std::size_t>(static_cast<const char*>(loppu) - lahde) : raja;
  std::memmove(kohde, lahde, i);
  kohde[i] = '\0';
  return tavu(lahde[i]);
}

int liita(char* kohde, int koko, const char* lahde) {
  if (!lahde || !lahde[0]) return 0;
  if (!kohde || koko <= 0) return 1;
  int pituus = rajattu_pituus(kohde, koko);
  if (pituus >= koko - 1) return 1;
  return kopioi(kohde + pituus, koko - pituus, lahde) != 0 ? 1 : 0;
}

// --- Spaces ---

char* poista_alkutyhjat(char* s) {
  if (!s) return tyhja;
  const char* p = s;
  while (*p == ' ') ++p;
  if (p != s) std::memmove(s, p, std::strlen(p) + 1);
  return s;
}

char* poista_lopputyhjat(char* s) {
  if (!s) return tyhja;
  char* loppu = s + std::strlen(s);
  while (loppu > s && loppu[-1] == ' ') --loppu;
  if (*loppu) *loppu = '\0';
  return s;
}

char* poista_tuplatyhjat(char* s) {
  if (!s) return tyhja;
  char* w = s;
  for (const char* r = s; *r; ++r) {
    if (*r == ' ' && w > s && w[-1] == ' ') continue;
    *w++ = *r;
  }
  if (*w) *w = '\0';
  return s;
}

char* poista_tyhjat(char* s) {
  if (!s) return tyhja;
  // Most texts are tidy already: nothing to do when no space starts or ends
  // the text and none follows another.
  if (*s != ' ') {
    const char* v = std::strchr(s, ' ');
    while (v && v[1] != ' ' && v[1] != '\0') v = std::strchr(v + 1, ' ');
    if (!v) return s;
  }
  // One pass: skip the leading run, copy words, and write a single space
  // between words only when another word follows.
  const char* r = s;
  char* w = s;
  while (*r == ' ') ++r;
  bool valissa = false;
  for (; *r; ++r) {
    if (*r == ' ') {
      valissa = true;
      continue;
    }
    if (valissa) {
      *w++ = ' ';
      valissa = false;
    }
    *w++ = *r;
  }
  if (*w) *w = '\0';
  return s;
}

char* poista_alku_ja_tuplatyhjat(char* s) {
  if (!s) return tyhja;
  const char* r = s;
  char* w = s;
  while (*r == ' ') ++r;
  for (; *r; ++r) {
    if (*r == ' ' && w > s && w[-1] == ' ') continue;
    *w++ = *r;
  }
  if (*w) *w = '\0';
  return s;
}

// --- Case ---

char isoksi_merkki(char c) { return kuvaa(kIsoksi, c); }
char pieneksi_merkki(char c) { return kuvaa(kPieneksi, c); }
char* isoksi(char* s) { return kuvaa_teksti(kIsoksi, s); }
char* pieneksi(char* s) { return kuvaa_teksti(kPieneksi, s); }

char* sanojen_alut_isoksi(char* s) {
  if (!s) return tyhja;
  bool sanan_alussa = true;  // the next non-separator starts a word
  for (char* p = s; *p; ++p) {
    if (sanan_erotin(*p)) {
      sanan_alussa = true;
    } else {
      *p = sanan_alussa ? isoksi_merkki(*p) : pieneksi_merkki(*p);
      sanan_alussa = false;
    }
  }
  return s;
}

char* alkukirjain_isoksi(char* s) {
  if (!s) return tyhja;
  if (*s) *s = isoksi_merkki(*s);
  return s;
}

// --- Code pages ---

char latin1_dos(char c) { return kuvaa(kLatin1Dos, c); }
char* latin1_dos(char* s) { return kuvaa_teksti(kLatin1Dos, s); }
void latin1_dos(char* kohde, const char* lahde, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) kohde[i] = kuvaa(kLatin1Dos, lahde[i]);
}
char dos_latin1(char c) { return kuvaa(kDosLatin1, c); }
char* dos_latin1(char* s) { return kuvaa_teksti(kDosLatin1, s); }

static_assert(static_cast<unsigned char>(latin1::kEuro) == platform::kEuroByte &&
                  kLatin1Dos[platform::kEuroByte] == platform::kEuroByte,
              "the euro byte is the same in the program's text and on the console");

char32_t tekstin_merkki(unsigned char tavu) {
  if (tavu < 0x80) return tavu;
  return platform::dos_glyph(kLatin1Dos[tavu]);
}

int merkin_tavu(char32_t c) {
  // The characters up to 0xFF (every one a text from a Latin-1 or UTF-8
  // file is likely to hold) by table; the rest of the code page by search.
  static const std::array<short, 256> kTavut = [] {
    std::array<short, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const int d = platform::cp850_from_unicode(static_cast<char32_t>(c));
      t[c] = static_cast<short>(d < 0 ? -1 : kDosLatin1[d]);
    }
    return t;
  }();
  if (c < 0x100) return kTavut[c];
  const int d = platform::cp850_from_unicode(c);
  return d < 0 ? -1 : kDosLatin1[d];
}

// --- Matching ---

int vertaa_maskiin(const char* jono, const char* maski) {
  // Greedy matching that remembers only the latest '*': when the part of the
  // mask after it fails, that star takes one more text character and the
  // part is tried again. Earlier stars never need to take more, because the
  // latest star can absorb whatever they would have taken. This decides
  // exactly what the plain recursive search decides, in at most
  // length(jono) * length(maski) steps.
  const char* t = jono ? jono : "";
  const char* m = maski ? maski : "";
  const char* tahden_jalkeen = nullptr;  // mask position after the latest '*'
  const char* tahden_teksti = nullptr;   // text position that star was tried from
  for (;;) {
    if (*m == '*') {
      while (*m == '*') ++m;
      if (!*m) return 0;  // a trailing star matches any rest
      tahden_jalkeen = m;
      tahden_teksti = t;
      continue;
    }
    if (*t) {
      if (*m == '?' || (*m && *m == *t)) {
        ++t;
        ++m;
        continue;
      }
    } else {
      // The text has ended: a match only if the mask has too. A star taking
      // more text cannot help, as the mask's next character still needs one.
      return *m ? 1 : 0;
    }
    // Mismatch here: let the latest star take one more character. With no
    // star behind, a mask that ended before the text gives the text's
    // character there.
    if (!tahden_jalkeen) return *m ? 1 : tavu(*t);
    m = tahden_jalkeen;
    t = ++tahden_teksti;
  }
}

int vertaa_maskiin_siistien(const char* jono, const char* maski) {
  char j[80];
  char m[80];
  kopioi(j, sizeof j, jono);
  kopioi(m, sizeof m, maski);
  isoksi(poista_tyhjat(j));
  isoksi(poista_tyhjat(m));
  return vertaa_maskiin(j, m);
}

int vertaa_tarkasti(const char* a, const char* b) { return std::strcmp(a, b); }

int vertaa_listaan(const char* jono, const char* lista, const char* erottimet, cVertailu vertailu) {
  if (!jono || !lista || !erottimet || !vertailu) return 1;
  char* kopio = tee_kopio(lista);
  if (!kopio) return 1;
  int tulos = 1;
  int jaljella = 0;
  char* pala = palastele(kopio, erottimet, jaljella);
  for (;;) {
    if (vertailu(jono, pala) == 0) {
      tulos = 0;
      break;
    }
    if (jaljella <= 0) break;
    pala = palastele(nullptr, erottimet, jaljella);
  }
  std::free(kopio);
  return tulos;
}

// --- Searching and counting ---

int merkin_paikka(const char* s, char c) {
  if (!s || !c) return -1;
  const char* p = std::strchr(s, c);
  return p ? static_cast<int>(p - s) : -1;
}

int laske_merkit(const char* s, const char* joukko) {
  if (!s || !joukko) return 0;
  const cJoukko j(joukko);
  int n = 0;
  for (const char* p = s; *p; ++p) n += j.sisaltaa(*p);
  return n;
}

int ensimmainen_vieras(const char* s, const char* joukko) {
  if (!s) return -1;
  if (!joukko) return 0;
  const cJoukko j(joukko);
  for (const char* p = s; *p; ++p)
    if (!j.sisaltaa(*p)) return static_cast<int>(p - s);
  return -1;
}

// --- Cutting ---

char* palastele(char* jono, const char* erottimet, int& jaljella) {
  int alku;
  if (jono) {
    palastelu.jono = jono;
    palastelu.pituus = static_cast<int>(std::strlen(jono));
    alku = 0;
  } else {
    if (!palastelu.jono) {
      jaljella = -1;
      return tyhja;
    }
    alku = palastelu.loppu + 1;
  }
  char* t = palastelu.jono;
  if (alku > palastelu.pituus) {
    jaljella = -1;
    return t + palastelu.pituus;
  }
  int loppu = alku + static_cast<int>(std::strcspn(t + alku, erottimet ? erottimet : ""));
  t[loppu] = '\0';
  palastelu.loppu = loppu;
  jaljella = palastelu.pituus - loppu;
  return t + alku;
}

// --- Editing in place ---

char* poista_alusta(char* s, int n) {
  if (!s) return tyhja;
  if (n <= 0) return s;
  for (int i = 0; i < n; ++i) {
    if (!s[i]) {
      s[0] = '\0';
      return s;
    }
  }
  std::memmove(s, s + n, std::strlen(s + n) + 1);
  return s;
}

int lisaa_alkuun(char* puskuri, int koko, const char* lisays) {
  if (!puskuri) return -1;
  if (!lisays) return 0;
  if (koko <= 0) return -1;
  const int raja = koko - 1;  // the most characters the buffer holds
  const int n = static_cast<int>(std::strlen(lisays));
  const int m = rajattu_pituus(puskuri, koko);
  const bool katkaistu = static_cast<long long>(n) + m + 1 > koko;
  if (n >= raja) {
    std::memcpy(puskuri, lisays, static_cast<size_t>(raja));
    puskuri[raja] = '\0';
  } else {
    const int sailyy = m < raja - n ? m : raja - n;
    std::memmove(puskuri + n, puskuri, static_cast<size_t>(sailyy));
    puskuri[n + sailyy] = '\0';
    std::memcpy(puskuri, lisays, static_cast<size_t>(n));
  }
  return katkaistu ? -1 : 0;
}

char* lisaa_merkki(char* puskuri, int koko, char c, int paikka) {
  if (!puskuri) return tyhja;
  if (paikka < 0 || paikka >= koko) return puskuri;
  // A position past the end of the text would insert after bytes that are
  // not part of it; such a call changes nothing.
  if (paikka > rajattu_pituus(puskuri, koko)) return puskuri;
  const char lisays[2] = {c, '\0'};
  lisaa_alkuun(puskuri + paikka, koko - paikka, lisays);
  return puskuri;
}

char* korvaa_kaikki(char* puskuri, int koko, const char* mita, const char* milla) {
  if (!puskuri) return tyhja;
  if (!mita || koko <= 0) return puskuri;
  const bool ankkuroitu = mita[0] == '^';
  if (ankkuroitu) ++mita;
  const int lm = static_cast<int>(std::strlen(mita));
  // An empty pattern would match at every position without consuming
  // anything; only the anchored form (an insertion in front) makes sense.
  if (lm == 0 && !ankkuroitu) return puskuri;
  const int lw = milla ? static_cast<int>(std::strlen(milla)) : 0;
  if (rajattu_pituus(puskuri, koko) == koko) puskuri[koko - 1] = '\0';
  int paikka = 0;
  while (paikka < koko && puskuri[paikka] && (!ankkuroitu || paikka == 0)) {
    if (lm <= koko - 1 - paikka && std::strncmp(puskuri + paikka, mita, lm) == 0) {
      poista_alusta(puskuri + paikka, lm);
      if (milla) lisaa_alkuun(puskuri + paikka, koko - paikka, milla);
      paikka += lw;
      if (lm == 0) break;  // anchored insertion: done after the first
    } else {
      ++paikka;
    }
  }
  return puskuri;
}

char* poista_vieraat(char* s, const char* sallitut) {
  if (!s) return tyhja;
  if (!sallitut) return s;
  const cJoukko j(sallitut);
  char* w = s;
  for (const char* r = s; *r; ++r)
    if (j.sisaltaa(*r)) *w++ = *r;
  if (*w) *w = '\0';
  return s;
}
