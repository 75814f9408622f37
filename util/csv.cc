// CSV records and the conversions of the program's texts to and from UTF-8
// and Latin-1.
#include "util/csv.h"

#include <cstring>

#include "platform/bytes8.h"
#include "platform/charset.h"
#include "util/text.h"

namespace csv {
namespace {

// The forms each byte of the program's text takes in a CSV file: its
// character in UTF-8, and in Latin-1 ('?' where Latin-1 has none).
struct cMuodot {
  char utf8[256][4];
  unsigned char utf8_pituus[256];
  char latin1[256];
};

const cMuodot& muodot() {
  static const cMuodot m = [] {
    cMuodot u{};
    for (int b = 0; b < 256; ++b) {
      const char32_t c = tekstin_merkki(static_cast<unsigned char>(b));
      std::string s;
      platform::append_utf8(c, s);
      std::memcpy(u.utf8[b], s.data(), s.size());
      u.utf8_pituus[b] = static_cast<unsigned char>(s.size());
      u.latin1[b] = c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return u;
  }();
  return m;
}

// Where the line that holds position p ends: after its '\n', or n.
std::size_t rivin_loppu(const char* d, std::size_t p, std::size_t n) {
  const void* lf = std::memchr(d + p, '\n', n - p);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - d) + 1 : n;
}

}  // namespace

void lisaa_kentta(std::string& ulos, std::string_view teksti, char erotin, bool utf8) {
  const cMuodot& m = muodot();
  // The length of the result first, then the bytes written into place.
  std::size_t lisaa = 0;
  bool lainataan = false;
  bool korkeita = false;
  for (char c : teksti) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      korkeita = true;
      if (utf8) lisaa += m.utf8_pituus[b] - 1u;
    } else if (c == erotin || c == '"' || c == '\r' || c == '\n') {
      lainataan = true;
      lisaa += c == '"';
    }
  }
  if (!lainataan && !korkeita) {
    ulos.append(teksti);
    return;
  }
  const std::size_t alku = ulos.size();
  ulos.resize(alku + teksti.size() + lisaa + (lainataan ? 2 : 0));
  char* d = ulos.data() + alku;
  if (lainataan) *d++ = '"';
  for (char c : teksti) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      if (utf8) {
        std::memcpy(d, m.utf8[b], m.utf8_pituus[b]);
        d += m.utf8_pituus[b];
      } else {
        *d++ = m.latin1[b];
      }
    } else {
      if (c == '"') *d++ = '"';
      *d++ = c;
    }
  }
  if (lainataan) *d = '"';
}

std::size_t lue_tietue(std::string_view teksti, std::size_t p, char erotin, cTietue& tietue) {
  tietue.kentat.clear();
  tietue.virhe = cLukuvirhe::EI;
  const char* const d = teksti.data();
  const std::size_t n = teksti.size();
  for (;;) {
    if (p < n && d[p] == '"') {
      // A quoted field runs to the first quote that is not doubled.
      const std::size_t alku = p + 1;
      std::size_t q = alku;
      for (;;) {
        const void* lainaus = std::memchr(d + q, '"', n - q);
        if (!lainaus) {
          tietue.kentat.push_back({teksti.substr(alku), true});
          tietue.virhe = cLukuvirhe::AVOIN_LAINAUS;
          tietue.virheen_kentta = tietue.kentat.size() - 1;
          return n;
        }
        q = static_cast<std::size_t>(static_cast<const char*>(lainaus) - d);
        if (q + 1 < n && d[q + 1] == '"') {
          q += 2;
          continue;
        }
        break;
      }
      tietue.kentat.push_back({teksti.substr(alku, q - alku), true});
      p = q + 1;
      if (p >= n) return n;
      if (d[p] == erotin) {
        ++p;
        continue;
      }
      if (d[p] == '\n') return p + 1;
      if (d[p] == '\r' && (p + 1 == n || d[p + 1] == '\n')) return p + 1 == n ? n : p + 2;
      tietue.virhe = cLukuvirhe::TEKSTIA_LAINAUKSEN_JALKEEN;
      tietue.virheen_kentta = tietue.kentat.size() - 1;
      return rivin_loppu(d, p, n);
    }
    // An unquoted field runs to the separator or the line end; a CR before
    // the line's end belongs to the line end.
    std::size_t q = p;
    while (q < n && d[q] != erotin && d[q] != '\n') ++q;
    std::size_t loppu = q;
    const bool rivi_loppuu = q == n || d[q] == '\n';
    if (rivi_loppuu && loppu > p && d[loppu - 1] == '\r') --loppu;
    tietue.kentat.push_back({teksti.substr(p, loppu - p), false});
    if (rivi_loppuu) return q == n ? n : q + 1;
    p = q + 1;
  }
}

void kentan_arvo(const cKentta& kentta, std::string& arvo) {
  arvo.clear();
  if (!kentta.lainattu) {
    arvo.assign(kentta.teksti);
    return;
  }
  const std::string_view t = kentta.teksti;
  arvo.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    arvo += t[i];
    if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"') ++i;
  }
}

char tunnista_erotin(std::string_view teksti) {
  std::size_t pilkkuja = 0;
  std::size_t puolipisteita = 0;
  bool lainattu = false;
  for (char c : teksti) {
    if (c == '"') {
      lainattu = !lainattu;
    } else if (!lainattu) {
      if (c == '\n') break;
      pilkkuja += c == ',';
      puolipisteita += c == ';';
    }
  }
  return puolipisteita > pilkkuja ? ';' : ',';
}

bool on_utf8(std::string_view teksti) {
  const auto* p = reinterpret_cast<const unsigned char*>(teksti.data());
  const auto* const loppu = p + teksti.size();
  while (p < loppu) {
    if (loppu - p >= 8 && !bytes8::high(bytes8::load(reinterpret_cast<const char*>(p)))) {
      p += 8;
      continue;
    }
    const unsigned b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int jatko;
    char32_t c;
    char32_t pienin;
    if ((b & 0xE0) == 0xC0) {
      jatko = 1, c = b & 0x1F, pienin = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      jatko = 2, c = b & 0x0F, pienin = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      jatko = 3, c = b & 0x07, pienin = 0x10000;
    } else {
      return false;
    }
    if (loppu - p <= jatko) return false;
    for (int i = 1; i <= jatko; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < pienin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    p += jatko + 1;
  }
  return true;
}

char32_t tekstiksi(std::string_view teksti, bool utf8, std::string& ulos) {
  char32_t puuttuva = 0;
  const auto* d = reinterpret_cast<const unsigned char*>(teksti.data());
  const std::size_t n = teksti.size();
  for (std::size_t i = 0; i < n;) {
    // A run of ASCII at once.
    std::size_t j = i;
    while (j < n && d[j] < 0x80) ++j;
    ulos.append(teksti.data() + i, j - i);
    if (j == n) break;
    i = j;
    char32_t c = d[i++];
    if (utf8) {
      // Valid UTF-8: the lead byte tells the length.
      std::size_t pituus = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      c &= 0x7Fu >> pituus;
      for (; --pituus > 0 && i < n; ++i) c = (c << 6) | (d[i] & 0x3Fu);
    }
    const int tavu = merkin_tavu(c);
    if (tavu >= 0) {
      ulos += static_cast<char>(tavu);
    } else {
      if (!puuttuva) puuttuva = c;
      ulos += '?';
    }
  }
  return puuttuva;
}

std::string ohjelman_tekstiksi(std::string_view teksti, char32_t* puuttuva) {
  std::string tulos;
  const char32_t eka = tekstiksi(teksti, on_utf8(teksti), tulos);
  if (puuttuva) *puuttuva = eka;
  return tulos;
}

}  // namespace csv
