#include "util/abbreviations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "util/line_input.h"
#include "util/safe_file.h"
#include "util/text.h"

cLyhenne lyhenteet[LYHENTEITA + 1];
char alkumerkki[MERKIN_PITUUS + 1] = "\\{";
char valimerkki[MERKIN_PITUUS + 1] = "\\}";
char loppumerkki[MERKIN_PITUUS + 1] = "\\/";
char naytamerkki[MERKIN_PITUUS + 1] = "\\?";
char erotin[2] = "|";
char erikoismerkit[4] = "\\";
bool lyhenteet_muutettu = false;

namespace {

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
  const int alku_pit = pituus(alkumerkki);
  const int vali_pit = pituus(valimerkki);
  const int loppu_pit = pituus(loppumerkki);
  int maara = 0;
  for (;;) {
    char* vali = etsi(rivi, valimerkki);
    if (vali == nullptr) return maara;
    char* avain = vali + vali_pit;
    char* loppu = etsi(avain, loppumerkki);
    if (valmiit && loppu == nullptr) return maara;

    char* teksti = rivi;
    char* alku = etsi(rivi, alkumerkki);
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
      loppu = etsi(avain, alkumerkki);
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
  erotin[0] = rivi[0];
  erotin[1] = 0;
  char kentat[LYHENNERIVIN_KOKO];
  kopioi(kentat, sizeof(kentat), rivi + 1);
  char* merkit[] = {alkumerkki, valimerkki, loppumerkki, naytamerkki};
  int jaljella = 0;
  char* kentta = palastele(kentat, erotin, jaljella);
  for (char* merkki : merkit) {
    aseta_merkki(merkki, kentta, pituus(kentta));
    if (jaljella <= 0) break;
    kentta = palastele(nullptr, erotin, jaljella);
  }
}

// Writes the file's header line: "| %s | %s | %s | %s |" with erotin for "|".
std::string otsake() {
  std::string e(1, erotin[0]);
  return e + " " + alkumerkki + " " + e + " " + valimerkki + " " + e + " " + loppumerkki + " " + e +
         " " + naytamerkki + " " + e + "\n";
}

}  // namespace

int etsi_lyhenne(const char* lyhenne) {
  if (lyhenne == nullptr) lyhenne = "";
  int i = 0;
  for (; lyhenteet[i].lyhenne[0] != 0; ++i) {
    if (std::strcmp(lyhenteet[i].lyhenne, lyhenne) == 0) return i;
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
  kopioi(lyhenteet[i].lyhenne, sizeof(lyhenteet[i].lyhenne), avain);
  kopioi(lyhenteet[i].teksti, sizeof(lyhenteet[i].teksti), teksti);
  if (lyhenteet[i].teksti[0] == 0) lyhenteet[i].lyhenne[0] = 0;
  std::stable_sort(lyhenteet, lyhenteet + LYHENTEITA, [](const cLyhenne& a, const cLyhenne& b) {
    return std::strlen(a.lyhenne) > std::strlen(b.lyhenne);
  });
  lyhenteet_muutettu = true;
  return 0;
}

int poimi_maaritykset(char* rivi) { return poimi(rivi, false); }

int poimi_valmiit_maaritykset(char* rivi) { return poimi(rivi, true); }

int laajenna(char* rivi, int koko) {
  if (rivi == nullptr || koko < 1) return 0;
  if (pituus(rivi) > koko - 1) rivi[koko - 1] = 0;
  const int vali_pit = pituus(valimerkki);
  for (int askel = 0; askel < LAAJENNUKSIA_ENINTAAN; ++askel) {
    bool laajennettu = false;
    for (int i = 0; lyhenteet[i].lyhenne[0] != 0; ++i) {
      char* kohta = std::strstr(rivi, lyhenteet[i].lyhenne);
      if (kohta == nullptr) continue;
      // The key of a definition being typed stands right after the key
      // marker and stays as typed.
      if (vali_pit > 0 && kohta - rivi >= vali_pit &&
          std::memcmp(kohta - vali_pit, valimerkki, vali_pit) == 0) {
        continue;
      }
      poista_alusta(kohta, pituus(lyhenteet[i].lyhenne));
      if (lisaa_alkuun(kohta, koko - static_cast<int>(kohta - rivi), lyhenteet[i].teksti) != 0) {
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
  if (lyhenteet[0].lyhenne[0] == 0) return;
  const std::string viiva(63, '-');
  nayta_teksti(("\n" + viiva + "\n").c_str());
  for (int i = 0; lyhenteet[i].lyhenne[0] != 0; ++i) {
    // "%-10s => %s\n": the key left-aligned in 10 columns.
    std::string rivi = lyhenteet[i].lyhenne;
    if (rivi.size() < 10) rivi.resize(10, ' ');
    rivi = rivi + " => " + lyhenteet[i].teksti + "\n";
    nayta_teksti(rivi.c_str());
  }
  nayta_teksti((viiva + "\n").c_str());
}

int kasittele_lyhenteet(char* rivi, int koko, bool kirjoitettaessa) {
  if (rivi == nullptr) return 0;
  bool naytetaan = false;
  if (char* kohta = etsi(rivi, naytamerkki)) {
    poista_alusta(kohta, pituus(naytamerkki));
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
  lyhenteet_muutettu = false;
  erikoismerkit[0] = alkumerkki[0];
  erikoismerkit[1] = valimerkki[0];
  erikoismerkit[2] = naytamerkki[0];
  erikoismerkit[3] = 0;
  return 0;
}

int talleta_lyhenteet(const char* tiedosto) {
  if (!lyhenteet_muutettu) return 0;
  if (tiedosto == nullptr) return 1;
  std::string sisalto = otsake();
  const std::string viiva = std::string(60, '-') + "\n";
  sisalto += viiva;
  for (int i = 0; lyhenteet[i].lyhenne[0] != 0; ++i) {
    sisalto += lyhenteet[i].teksti;
    sisalto += valimerkki;
    sisalto += lyhenteet[i].lyhenne;
    sisalto += '\n';
  }
  sisalto += viiva;
  safe_file::Replacement tiedosto_uusi(tiedosto);
  if (!tiedosto_uusi.ok() || !tiedosto_uusi.write(sisalto) || !tiedosto_uusi.commit()) return 1;
  return 0;
}

void palauta_lyhenteet_alkutilaan() {
  for (cLyhenne& l : lyhenteet) l = cLyhenne{};
  std::strcpy(alkumerkki, "\\{");
  std::strcpy(valimerkki, "\\}");
  std::strcpy(loppumerkki, "\\/");
  std::strcpy(naytamerkki, "\\?");
  std::strcpy(erotin, "|");
  std::strcpy(erikoismerkit, "\\");
  lyhenteet_muutettu = false;
}
