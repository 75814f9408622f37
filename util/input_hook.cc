#include "util/input_hook.h"

#include "util/abbreviations.h"
#include "util/console.h"
#include "util/line_editor.h"
#include "util/line_input.h"

const char* const komentosanat = "q|.|,|$|^";
const char* const tarkat_komentosanat = "?";

namespace {

// The module's state: one for the program.
struct cSyotonTila {
  int rivin_koko = 0;               // size of the buffer being edited
  bool siistitaan = true;           // live tidying on for this line
  cMuunnos rivin_muunnos = nullptr;  // per-line transform, cleared after a line
  int kaytossa = 0;                 // aloita_syotto calls not yet ended
  int naytetty = 0;                 // starting text kept by the editor, last line
};
cSyotonTila tila;

// The answers that keys ending the input stand for.
struct cNappainTeksti {
  int koodi;
  const char* teksti;
};
constexpr cNappainTeksti nappainten_tekstit[] = {
    {KOODI_ESC, "q"},
    {KOODI_YLOS, "^"},
};

}  // namespace

int aloita_syotto(const char* tiedosto) {
  if (tila.kaytossa == 0) avaa_naytto();
  ++tila.kaytossa;
  lue_lyhenteet(tiedosto);  // a missing file just means no abbreviations
  aseta_syottokoukku(lue_rivi_muokaten);
  return 0;
}

int lopeta_syotto(const char* tiedosto) {
  talleta_lyhenteet(tiedosto);
  if (tila.kaytossa > 0 && --tila.kaytossa == 0) sulje_naytto();
  return 0;
}

int aseta_rivin_muunnos(cMuunnos muunnos) {
  tila.rivin_muunnos = muunnos;
  return 0;
}

cMuunnos rivin_muunnos() { return tila.rivin_muunnos; }

int kaytossa() { return tila.kaytossa; }

void aloita_rivi(int koko) {
  tila.rivin_koko = koko;
  tila.siistitaan = true;
}

int lue_rivi_muokaten(char* puskuri, int koko) {
  if (puskuri == nullptr || koko < 1) return RIVI_VIRHE;
  aloita_rivi(koko);
  // The line is edited where the cursor stands, within the screen's width.
  int x = 0;
  int y = 0;
  kursori(x, y);
  int koodi = muokkaa_rivia(puskuri, koko, rivin_kasittely, {x, y, max_x()}, &tila.naytetty);
  kasittele_lyhenteet(puskuri, koko, false);
  tila.rivin_muunnos = nullptr;
  kirjoita("\n");
  if (const char* teksti = nappaimen_teksti(koodi)) kopioi(puskuri, koko, teksti);
  return RIVI_OK;
}

char* rivin_kasittely(char* rivi) {
  if (rivi == nullptr) return rivi;
  if (laske_merkit(rivi, erikoismerkit()) > 0) tila.siistitaan = false;
  kasittele_lyhenteet(rivi, tila.rivin_koko, true);
  if (rivi[0] != 0 && (vertaa_listaan(rivi, komentosanat, "|", vertaa_maskiin) == 0 ||
                       vertaa_listaan(rivi, tarkat_komentosanat, "|", vertaa_tarkasti) == 0)) {
    return rivi;
  }
  if (tila.siistitaan) {
    poista_alku_ja_tuplatyhjat(rivi);
    if (tila.rivin_muunnos != nullptr) tila.rivin_muunnos(rivi);
  }
  return rivi;
}

int alkutekstista_naytetty() { return tila.naytetty; }

const char* nappaimen_teksti(int koodi) {
  for (const cNappainTeksti& n : nappainten_tekstit) {
    if (n.koodi == koodi) return n.teksti;
  }
  return nullptr;
}

void palauta_syotto_alkutilaan() { tila = cSyotonTila{}; }
