#include "util/abbreviations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "util/line_input.h"
#include "storage/safe_file.h"
#include "util/text.h"

namespace {

// The module's state: the table, the markers and the flags, one for the
// program.
struct cLyhennetila {
  // Used entries first, by decreasing key length; entry LYHENTEITA is
  // always free and ends every scan.
  cLyhenne lyhenteet[LYHENTEITA + 1] = {};
  char alkumerkki[MERKIN_PITUUS + 1] = "\\{";
  char valimerkki[MERKIN_PITUUS + 1] = "\\}";
  char loppumerkki[MERKIN_PITUUS + 1] = "\\/";
  char naytamerkki[MERKIN_PITUUS + 1] = "\\?";
  char erotin[2] = "|";
  char erikoismerkit[4] = "\\";
  bool lyhenteet_muutettu = false;
};
cLyhennetila tila;

int pituus(const char* s) { return static_cast<int>(std::strlen(s)); }

// The first occurrence of merkki in s; null when there is none or the
// marker is empty (an empty marker never matches).
char* etsi(char* s, const char* merkki) {
  if (merkki[0] == 0) return nullptr;
  return std::strstr(s, merkki);
}

// Copies the n characters at alku into kohde (koko bytes), cut to fit.
void kopioi_osa(char* kohde, int koko, const char* alku, int n) {
  if (n > koko - 1) n = koko - 1;
  if (n < 0) n = 0;
  std::memcpy(kohde, alku, n);
  kohde[n] = 0;
}

// Takes definitions out of rivi; valmiit: only those whose end marker has
// been typed. The count of definitions, -1 when the table became full.
int poimi(char* rivi, bool valmiit) {
  if (rivi == nullptr) return 0;
  const int alku_pit = pituus(tila.alkumerkki);
  const int vali_pit = pituus(tila.valimerkki);
  const int loppu_pit = pituus(tila.loppumerkki);
  int maara = 0;
  for (;;) {
    char* vali = etsi(rivi, tila.valimerkki);
    if (vali == nullptr) return maara;
    char* avain = vali + vali_pit;
    char* loppu = etsi(avain, tila.loppumerkki);
    if (valmiit && loppu == nullptr) return maara;

    char* teksti = rivi;
    char* alku = etsi(rivi, tila.alkumerkki);
    if (alku != nullptr && alku + alku_pit <= vali) {
      poista_alusta(alku, alku_pit);
      teksti = alku;
      vali -= alku_pit;
      avain -= alku_pit;
      if (loppu != nullptr) loppu -= alku_pit;
    }
    ++maara;

    // The key ends at the end marker, else at the next start marker (which
    // is kept, so that the next definition keeps its own text), else at the
    // end of the line.
    int poistettava_loppu = 0;
    if (loppu != nullptr) {
      poistettava_loppu = loppu_pit;
    } else {
      loppu = etsi(avain, tila.alkumerkki);
      if (loppu == nullptr) loppu = avain + pituus(avain);
    }
    char lyhenne[LYHENTEEN_PITUUS + 1];
    char sisalto[LYHENTEEN_TEKSTI + 1];
    kopioi_osa(lyhenne, sizeof(lyhenne), avain, static_cast<int>(loppu - avain));
    kopioi_osa(sisalto, sizeof(sisalto), teksti, static_cast<int>(vali - teksti));
    if (aseta_lyhenne(lyhenne, sisalto) == 1) {
      *vali = 0;  // the line keeps the text; the key and the rest are lost
      return -1;
    }
    poista_alusta(vali, static_cast<int>(loppu - vali) + poistettava_loppu);
  }
}

// Sets a marker from one header field of n characters at kentta: spaces
// removed, cut to 9 characters; an empty field leaves the marker as it was.
void aseta_merkki(char* merkki, const char* kentta, int n) {
  char puskuri[LYHENNERIVIN_KOKO];
  kopioi_osa(puskuri, sizeof(puskuri), kentta, n);
  poista_tyhjat(puskuri);
  if (puskuri[0] != 0) kopioi(merkki, MERKIN_PITUUS + 1, puskuri);
}

// Applies a header line: its first character is the separator, the rest
// holds the four markers between separators.
void lue_otsake(const char* rivi) {
  tila.erotin[0] = rivi[0];
  tila.erotin[1] = 0;
  char kentat[LYHENNERIVIN_KOKO];
  kopioi(kentat, sizeof(kentat), rivi + 1);
  char* merkit[] = {tila.alkumerkki, tila.valimerkki, tila.loppumerkki, tila.naytamerkki};
  int jaljella = 0;
  char* kentta = palastele(kentat, tila.erotin, jaljella);
  for (char* merkki : merkit) {
    aseta_merkki(merkki, kentta, pituus(kentta));
    if (jaljella <= 0) break;
    kentta = palastele(nullptr, tila.erotin, jaljella);
  }
}

// Writes the file's header line: "| %s | %s | %s | %s |" with erotin for "|".
std::string otsake() {
  std::string e(1, tila.erotin[0]);
  return e + " " + tila.alkumerkki + " " + e + " " + tila.valimerkki + " " + e + " " + tila.loppumerkki + " " + e +
         " " + tila.naytamerkki + " " + e + "\n";
}

}  // namespace

int etsi_lyhenne(const char* lyhenne) {
  if (lyhenne == nullptr) lyhenne = "";
  int i = 0;
  for (; tila.lyhenteet[i].lyhenne[0] != 0; ++i) {
    if (std::strcmp(tila.lyhenteet[i].lyhenne, lyhenne) == 0) return i;
  }
  return -i;
}

int aseta_lyhenne(const char* lyhenne, const char* teksti) {
  // The key is cut before the look-up, so that redefining a long key
  // replaces its entry instead of adding a second one.
  char avain[LYHENTEEN_PITUUS + 1];
  kopioi(avain, sizeof(avain), lyhenne);
  int i = etsi_lyhenne(avain);
  if (i < 0) i = -i;
  if (i >= LYHENTEITA) return 1;
  kopioi(tila.lyhenteet[i].lyhenne, sizeof(tila.lyhenteet[i].lyhenne), avain);
  kopioi(tila.lyhenteet[i].teksti, sizeof(tila.lyhenteet[i].teksti), teksti);
  if (tila.lyhenteet[i].teksti[0] == 0) tila.lyhenteet[i].lyhenne[0] = 0;
  std::stable_sort(tila.lyhenteet, tila.lyhenteet + LYHENTEITA, [](const cLyhenne& a, const cLyhenne& b) {
    return std::strlen(a.lyhenne) > std::strlen(b.lyhenne);
  });
  tila.lyhenteet_muutettu = true;
  return 0;
}

int poimi_maaritykset(char* rivi) { return poimi(rivi, false); }

int poimi_valmiit_maaritykset(char* rivi) { return poimi(rivi, true); }

int laajenna(char* rivi, int koko) {
  if (rivi == nullptr || koko < 1) return 0;
  if (pituus(rivi) > koko - 1) rivi[koko - 1] = 0;
  const int vali_pit = pituus(tila.valimerkki);
  for (int askel = 0; askel < LAAJENNUKSIA_ENINTAAN; ++askel) {
    bool laajennettu = false;
    for (int i = 0; tila.lyhenteet[i].lyhenne[0] != 0; ++i) {
      char* kohta = std::strstr(rivi, tila.lyhenteet[i].lyhenne);
      if (kohta == nullptr) continue;
      // The key of a definition being typed stands right after the key
      // marker and stays as typed.
      if (vali_pit > 0 && kohta - rivi >= vali_pit &&
          std::memcmp(kohta - vali_pit, tila.valimerkki, vali_pit) == 0) {
        continue;
      }
      poista_alusta(kohta, pituus(tila.lyhenteet[i].lyhenne));
      if (lisaa_alkuun(kohta, koko - static_cast<int>(kohta - rivi), tila.lyhenteet[i].teksti) != 0) {
        return 1;
      }
      laajennettu = true;
      break;
    }
    if (!laajennettu) return 0;
  }
  return 0;
}

void nayta_lyhenteet() {
  if (tila.lyhenteet[0].lyhenne[0] == 0) return;
  const std::string viiva(63, '-');
  nayta_teksti(("\n" + viiva + "\n").c_str());
  for (int i = 0; tila.lyhenteet[i].lyhenne[0] != 0; ++i) {
    // "%-10s => %s\n": the key left-aligned in 10 columns.
    std::string rivi = tila.lyhenteet[i].lyhenne;
    if (rivi.size() < 10) rivi.resize(10, ' ');
    rivi = rivi + " => " + tila.lyhenteet[i].teksti + "\n";
    nayta_teksti(rivi.c_str());
  }
  nayta_teksti((viiva + "\n").c_str());
}

int kasittele_lyhenteet(char* rivi, int koko, bool kirjoitettaessa) {
  if (rivi == nullptr) return 0;
  bool naytetaan = false;
  if (char* kohta = etsi(rivi, tila.naytamerkki)) {
    poista_alusta(kohta, pituus(tila.naytamerkki));
    naytetaan = true;
  }
  if (kirjoitettaessa) {
    poimi_valmiit_maaritykset(rivi);
  } else {
    poimi_maaritykset(rivi);
  }
  int tulos = laajenna(rivi, koko);
  if (naytetaan) nayta_lyhenteet();
  return tulos;
}

int lue_lyhenteet(const char* tiedosto) {
  if (tiedosto == nullptr) return 1;
  std::FILE* f = std::fopen(tiedosto, "r");
  if (f == nullptr) return 1;
  char rivi[LYHENNERIVIN_KOKO];
  int tulos = lue_rivi_tiedostosta(f, rivi, sizeof(rivi));
  if (tulos == RIVI_OK || tulos == RIVI_LIIAN_PITKA) lue_otsake(rivi);
  if (tulos != RIVI_LOPPU && tulos != RIVI_VIRHE) {
    for (;;) {
      tulos = lue_rivi_tiedostosta(f, rivi, sizeof(rivi));
      if (tulos == RIVI_LOPPU || tulos == RIVI_VIRHE) break;
      if (poimi_maaritykset(rivi) < 0) break;  // the table is full
    }
  }
  std::fclose(f);
  tila.lyhenteet_muutettu = false;
  tila.erikoismerkit[0] = tila.alkumerkki[0];
  tila.erikoismerkit[1] = tila.valimerkki[0];
  tila.erikoismerkit[2] = tila.naytamerkki[0];
  tila.erikoismerkit[3] = 0;
  return 0;
}

int talleta_lyhenteet(const char* tiedosto) {
  if (!tila.lyhenteet_muutettu) return 0;
  if (tiedosto == nullptr) return 1;
  std::string sisalto = otsake();
  const std::string viiva = std::string(60, '-') + "\n";
  sisalto += viiva;
  for (int i = 0; tila.lyhenteet[i].lyhenne[0] != 0; ++i) {
    sisalto += tila.lyhenteet[i].teksti;
    sisalto += tila.valimerkki;
    sisalto += tila.lyhenteet[i].lyhenne;
    sisalto += '\n';
  }
  sisalto += viiva;
  safe_file::Replacement tiedosto_uusi(tiedosto);
  if (!tiedosto_uusi.ok() || !tiedosto_uusi.write(sisalto) || !tiedosto_uusi.commit()) return 1;
  return 0;
}

const cLyhenne* lyhenteet() { return tila.lyhenteet; }
const char* alkumerkki() { return tila.alkumerkki; }
const char* valimerkki() { return tila.valimerkki; }
const char* loppumerkki() { return tila.loppumerkki; }
const char* naytamerkki() { return tila.naytamerkki; }
const char* erotin() { return tila.erotin; }
const char* erikoismerkit() { return tila.erikoismerkit; }
bool lyhenteet_muutettu() { return tila.lyhenteet_muutettu; }

void palauta_lyhenteet_alkutilaan() { tila = cLyhennetila{}; }
