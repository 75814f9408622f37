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

}  // namespace csv
