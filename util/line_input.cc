// Console line input and prompts. Every write goes to the console device in
// order (the device buffers); none of these writes moves the console layer's
// own cursor record, just as plain standard-output writes would not.
#include "util/line_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console_device.h"
#include "util/console.h"
#include "util/latin1.h"
#include "util/text.h"

namespace {

constexpr int NAYTA_ENINTAAN = 499;
constexpr int KEHOTE_KOKO = 80;

// The one hook slot; the start-up hook is in place before any code runs.
cSyottokoukku syottokoukku = lue_rivi_virrasta;

void kirjoita_laitteelle(std::string_view cp850) { platform::console_device().write(cp850); }

}  // namespace

void nayta_teksti(const char* teksti, const char* loppu) {
  if (teksti) {
    char puskuri[NAYTA_ENINTAAN + 1];
    std::size_t n = strnlen(teksti, NAYTA_ENINTAAN);
    std::memcpy(puskuri, teksti, n);
    puskuri[n] = '\0';
    latin1_dos(puskuri);
    kirjoita_laitteelle(std::string_view(puskuri, n));
  }
  if (loppu) kirjoita_laitteelle(loppu);
}

void nayta_rivit(const std::string& teksti) {
  std::size_t alku = 0;
  while (alku < teksti.size()) {
    std::size_t loppu = teksti.find('\n', alku);
    if (loppu == std::string::npos) loppu = teksti.size();
    nayta_teksti(teksti.substr(alku, loppu - alku).c_str(), "\n");
    alku = loppu + 1;
  }
}

void toista_merkki(int n, char c) {
  char rivi[256];
  std::memset(rivi, latin1_dos(c), sizeof rivi);
  while (n > 0) {
    int osa = n < static_cast<int>(sizeof rivi) ? n : static_cast<int>(sizeof rivi);
    kirjoita_laitteelle(std::string_view(rivi, static_cast<std::size_t>(osa)));
    n -= osa;
  }
}

void viiva(int n, char c) {
  toista_merkki(n, c);
  kirjoita_laitteelle("\n");
}

void otsikko(char c, const char* teksti) {
  if (!teksti) teksti = "";
  kirjoita_laitteelle("\n\n\n\n");
  char alku[4] = {c, '.', ' ', '\0'};
  nayta_teksti(alku);
  nayta_teksti(teksti, "\n");
  std::size_t pituus = std::strlen(teksti) + 3;
  toista_merkki(pituus > INT_MAX ? INT_MAX : static_cast<int>(pituus), '=');
  kirjoita_laitteelle("\n\n");
}

int lue_nappain() { return lue_koodi(); }

char odota_nappain(const char* sallitut, char oletus, bool isoksi) {
  for (;;) {
    char c = static_cast<char>(lue_nappain() & 0xFF);
    if (c == '\0') continue;
    if (isoksi) c = isoksi_merkki(c);
    if (oletus != '\0' && (c == '\r' || c == '\n')) return oletus;
    if (!sallitut || std::strchr(sallitut, c)) return c;
  }
}

void paina_jotakin() {
  nayta_teksti("Paina jotakin!", "\n");
  odota_nappain(nullptr, '\0', false);
}

int kylla_vai_ei() { return odota_nappain("KE", 'K', true) == 'K' ? 1 : 0; }

int kysy_kylla_ei(const char* kysymys) {
  nayta_teksti(kysymys ? kysymys : "", " (K/e):");
  int vastaus = kylla_vai_ei();
  kirjoita_laitteelle("\n");
  return vastaus;
}

int ilmoitus(const char* teksti) {
  if (!teksti) return 0;
  kirjoita_laitteelle("\n");
  nayta_teksti(teksti, "\n");
  paina_jotakin();
  return 1;
}

void ei_toimi_viela() {
  nayta_teksti("Ei toimi vielä! "_l1, "\n");
  paina_jotakin();
}

int tiedosto_olemassa(const char* nimi) {
  if (!nimi) return 0;
  // Decided by the name, never by opening it: a file that cannot be read,
  // a link to nothing, or a name whose folder cannot be searched all stand
  // there, and a new register must not be made over them.
  struct stat st;
  if (::lstat(nimi, &st) == 0) return 1;
  return errno == ENOENT || errno == ENOTDIR ? 0 : 1;
}

int lue_rivi_tiedostosta(FILE* tiedosto, char* puskuri, int koko) {
  if (!puskuri || koko <= 0) return RIVI_VIRHE;
  puskuri[0] = '\0';
  if (!tiedosto) return RIVI_VIRHE;
  int c = std::getc(tiedosto);
  if (c == EOF) return std::ferror(tiedosto) ? RIVI_VIRHE : RIVI_LOPPU;
  std::ungetc(c, tiedosto);

  // Up to koko - 1 characters, stopping after a line end.
  int n = 0;
  bool rivinvaihto = false;
  while (n < koko - 1) {
    c = std::getc(tiedosto);
    if (c == EOF) break;
    if (c == '\n') {
      rivinvaihto = true;
      break;
    }
    if (c == '\r') {  // CR LF is one line end, as in text mode on DOS
      int seuraava = std::getc(tiedosto);
      if (seuraava == '\n') {
        rivinvaihto = true;
        break;
      }
      if (seuraava != EOF) std::ungetc(seuraava, tiedosto);
    }
    puskuri[n++] = static_cast<char>(c);
  }
  puskuri[n] = '\0';
  if (std::ferror(tiedosto)) return RIVI_VIRHE;
  if (rivinvaihto) return n == 0 ? RIVI_TYHJA : RIVI_OK;
  if (c == EOF) return RIVI_OK;  // a last line without a line end

  // The buffer is full: the line fitted exactly if a line end follows.
  c = std::getc(tiedosto);
  if (c == '\r') {
    int seuraava = std::getc(tiedosto);
    if (seuraava == '\n') return RIVI_OK;
    c = seuraava;
  }
  if (c == '\n') return RIVI_OK;
  while (c != EOF && c != '\n') c = std::getc(tiedosto);
  return RIVI_LIIAN_PITKA;
}

cSyottokoukku aseta_syottokoukku(cSyottokoukku koukku) {
  cSyottokoukku edellinen = syottokoukku;
  syottokoukku = koukku;
  return edellinen;
}

int lue_rivi_nappaimistolta(char* puskuri, int koko) {
  int tulos;
  if (syottokoukku) {
    tulos = syottokoukku(puskuri, koko);
  } else {
    platform::console_device().discard_pending_input();
    tulos = lue_rivi_virrasta(puskuri, koko);
  }
  if (puskuri && koko > 0) dos_latin1(puskuri);
  return tulos;
}

int kysy_oletuksella(const char* kehote, int leveys, const char* oletus, char* vastaus, int koko) {
  char oma_oletus[KEHOTE_KOKO];
  char oma_kehote[KEHOTE_KOKO];
  kopioi(oma_oletus, KEHOTE_KOKO, oletus ? oletus : "");
  kopioi(oma_kehote, KEHOTE_KOKO, kehote ? kehote : "");

  int valit = leveys - static_cast<int>(std::strlen(oma_kehote)) - 1;
  if (valit <= 0) valit = 1;
  if (leveys < 0) valit = leveys == INT_MIN ? INT_MAX : -leveys;

  if (vastaus && koko > 0) kopioi(vastaus, koko, oma_oletus);

  latin1_dos(oma_kehote);
  kirjoita_laitteelle(oma_kehote);
  toista_merkki(valit, ' ');
  kirjoita_laitteelle(">");

  if (!vastaus || koko <= 0) return 2;
  lue_rivi_nappaimistolta(vastaus, koko);
  return std::strcmp(vastaus, oma_oletus) == 0 ? 0 : 2;
}

// One line from the console device's normal line mode, cut to koko - 1
// characters, with the file reader's codes.
int lue_rivi_virrasta(char* puskuri, int koko) {
  if (!puskuri || koko <= 0) return RIVI_VIRHE;
  puskuri[0] = '\0';
  std::string rivi;
  if (!platform::console_device().read_line(rivi)) return RIVI_LOPPU;
  kopioi(puskuri, koko, rivi.c_str());
  if (rivi.size() >= static_cast<std::size_t>(koko)) return RIVI_LIIAN_PITKA;
  return rivi.empty() ? RIVI_TYHJA : RIVI_OK;
}
