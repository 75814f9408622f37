#include "util/line_editor.h"

#include <cstring>

#include "util/console.h"

namespace {

// Writes n spaces at the cursor (at most 299); kirjoita clips the run
// before the screen's width limit like any other text.
void kirjoita_tyhjia(int n) {
  char tyhjat[300];
  if (n > static_cast<int>(sizeof(tyhjat)) - 1) n = sizeof(tyhjat) - 1;
  if (n <= 0) return;
  std::memset(tyhjat, ' ', n);
  tyhjat[n] = 0;
  kirjoita(tyhjat);
}

int pituus(const char* s) { return static_cast<int>(std::strlen(s)); }

// Said below the prompt when the window leaves no room for a single
// character after it; in short lines, so that a narrow window shows them.
constexpr const char* LIIAN_KAPEA = "\nLiian kapea\nikkuna!\nPaina jotakin!";

// A window narrower than the screen's 80 columns, so that it is the window
// that takes the room.
bool kapea_ikkuna() {
  const int leveys = ikkunan_leveys();
  return leveys > 0 && leveys < 80;
}

}  // namespace

// See the header. The editing state lives only in this call; the whole line
// is redrawn from its origin after every key, and the output of one key is
// left buffered in the device until the next key read flushes it.
int muokkaa_rivia(char* puskuri, int koko, cMuunnos muunnos, const cRivinAlue& alue,
                  int* nakyva) {
  if (nakyva != nullptr) *nakyva = 0;
  if (puskuri == nullptr) return KOODI_ENTER;
  const int alku_x = alue.x;
  const int alku_y = alue.y;
  int paikka = 0;
  bool ensimmainen = true;
  int leveys = koko;
  int pisin = pituus(puskuri);
  char talletus[MUOKKAUS_TALLETUS + 1];
  kopioi(talletus, sizeof(talletus), puskuri);

  // The text and the cursor after it must end before the last usable column.
  if (alku_x + leveys >= alue.max_x) leveys = alue.max_x - alku_x - 1;
  // A line with room for no character cannot take a key: in a narrow window
  // the user is told so, and a key lets the run go on without the line.
  if (leveys < 2 && kapea_ikkuna()) {
    kirjoita(LIIAN_KAPEA);
    lue_koodi();
    return KOODI_ENTER;
  }
  if (leveys < 1) return KOODI_ENTER;
  if (pituus(puskuri) > leveys - 1) puskuri[leveys - 1] = 0;
  if (nakyva != nullptr) *nakyva = pituus(puskuri);

  for (;;) {
    int jalkeen = pituus(puskuri) - paikka;
    if (muunnos != nullptr) muunnos(puskuri);
    int pituus_nyt = pituus(puskuri);
    if (pituus_nyt > pisin) pisin = pituus_nyt;
    // Keeps the cursor in front of the same character when the transform
    // changed text before it, and brings moves of the last key into range.
    paikka = pituus_nyt - jalkeen;
    if (paikka > pituus_nyt) paikka = pituus_nyt;
    if (paikka < 0) paikka = 0;

    siirry(alku_x, alku_y);
    kirjoita(puskuri);
    kirjoita_tyhjia(pisin - pituus_nyt);
    siirry(alku_x + paikka, alku_y);

    int koodi = lue_koodi();
    switch (koodi) {
      case KOODI_ENTER:
      case KOODI_YLOS:
      case KOODI_ALAS:
        siirry(alku_x, alku_y);
        kirjoita(puskuri);
        return koodi;
      case KOODI_ESC:
        siirry(alku_x, alku_y);
        kirjoita_tyhjia(pisin);
        kopioi(puskuri, koko, talletus);
        siirry(alku_x, alku_y);
        kirjoita(puskuri);
        return koodi;
      case KOODI_ALT_BACKSPACE:
        kopioi(puskuri, koko, talletus);
        paikka = 0;
        break;
      case KOODI_VASEN:
        --paikka;
        break;
      case KOODI_OIKEA:
        ++paikka;
        break;
      case KOODI_HOME:
        paikka = 0;
        break;
      case KOODI_END:
        paikka = alue.max_x;  // the next cycle brings it to the end of the text
        break;
      case KOODI_BACKSPACE:
        --paikka;
        if (paikka >= 0) poista_alusta(puskuri + paikka, 1);
        break;
      case KOODI_DELETE:
        if (paikka < pituus_nyt) poista_alusta(puskuri + paikka, 1);
        break;
      case KOODI_DEL_MERKKI:
        paikka = 0;
        puskuri[0] = 0;
        break;
      default:
        if (koodi < 0x20 || koodi > 0xFF) continue;  // ignored: not a handled key
        if (ensimmainen) {
          puskuri[0] = 0;
          paikka = 0;
        }
        lisaa_merkki(puskuri, leveys, static_cast<char>(koodi), paikka);
        ++paikka;
        break;
    }
    ensimmainen = false;
  }
}
