#include "util/input_hook.h"

#include "util/abbreviations.h"
#include "util/console.h"
#include "util/line_editor.h"
#include "util/line_input.h"

const char* const komentosanat = "q|.|,|$|^";
const char* const tarkat_komentosanat = "?";

int rivin_koko = 0;
bool siistitaan = true;
cMuunnos rivin_muunnos = nullptr;
int kaytossa = 0;

namespace {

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
  if (kaytossa == 0) avaa_naytto();
  ++kaytossa;
  lue_lyhenteet(tiedosto);  // a missing file just means no abbreviations
  aseta_syottokoukku(lue_rivi_muokaten);
  return 0;
}

int lopeta_syotto(const char* tiedosto) {
  talleta_lyhenteet(tiedosto);
  if (kaytossa > 0 && --kaytossa == 0) sulje_naytto();
  return 0;
}

int aseta_rivin_muunnos(cMuunnos muunnos) {
  rivin_muunnos = muunnos;
  return 0;
}

int lue_rivi_muokaten(char* puskuri, int koko) {
  if (puskuri == nullptr || koko < 1) return RIVI_VIRHE;
  rivin_koko = koko;
  siistitaan = true;
  int koodi = muokkaa_rivia(puskuri, koko, rivin_kasittely);
  kasittele_lyhenteet(puskuri, koko, false);
  rivin_muunnos = nullptr;
  kirjoita("\n");
  if (const char* teksti = nappaimen_teksti(koodi)) kopioi(puskuri, koko, teksti);
  return RIVI_OK;
}

char* rivin_kasittely(char* rivi) {
  if (rivi == nullptr) return rivi;
  if (laske_merkit(rivi, erikoismerkit) > 0) siistitaan = false;
  kasittele_lyhenteet(rivi, rivin_koko, true);
  if (rivi[0] != 0 && (vertaa_listaan(rivi, komentosanat, "|", vertaa_maskiin) == 0 ||
                       vertaa_listaan(rivi, tarkat_komentosanat, "|", vertaa_tarkasti) == 0)) {
    return rivi;
  }
  if (siistitaan) {
    poista_alku_ja_tuplatyhjat(rivi);
    if (rivin_muunnos != nullptr) rivin_muunnos(rivi);
  }
  return rivi;
}

const char* nappaimen_teksti(int koodi) {
  for (const cNappainTeksti& n : nappainten_tekstit) {
    if (n.koodi == koodi) return n.teksti;
  }
  return nullptr;
}
