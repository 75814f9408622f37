// The help reader: finds the help file once, then shows its topics page by
// page through the line-input layer's writers.
#include "ui/help.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "util/console.h"
#include "util/latin1.h"
#include "util/line_input.h"
#include "util/text.h"

namespace {

// Room for a whole Linux path: the program's own path is absolute when it
// was found through PATH, and a cut name would be some other file.
constexpr int NIMEN_KOKO = PATH_MAX;
constexpr int RIVIN_KOKO = 90;
constexpr int AVAIMEN_KOKO = 60;
constexpr int VASTAUKSEN_KOKO = 60;
constexpr const char* HELP_TARKENNE = ".hlp";
constexpr const char* JATKA = "Jatka RETURN >";
// Where an installed help file lies, from the program's folder.
constexpr const char* ASENNETTU_KANSIO = "../share/vorna/";

// The name buffer that help_tiedosto points into.
char help_nimi[NIMEN_KOKO] = "";

// Writes n characters of teksti (n may exceed what nayta_teksti takes at once).
void kirjoita_osa(const char* teksti, int n) {
  char pala[400];
  while (n > 0) {
    int m = n < static_cast<int>(sizeof pala) - 1 ? n : static_cast<int>(sizeof pala) - 1;
    std::memcpy(pala, teksti, m);
    pala[m] = '\0';
    nayta_teksti(pala);
    teksti += m;
    n -= m;
  }
}

// True when nimi can be opened for reading as a file (not a directory).
bool voi_lukea(const char* nimi) {
  FILE* f = std::fopen(nimi, "r");
  if (!f) return false;
  struct stat tila;
  bool tiedosto = fstat(fileno(f), &tila) == 0 && !S_ISDIR(tila.st_mode);
  std::fclose(f);
  return tiedosto;
}

// Index just past the last '/' or '\' of s; 0 when there is none.
int nimen_alku(const char* s) {
  int alku = 0;
  for (int i = 0; s[i]; ++i)
    if (s[i] == '/' || s[i] == '\\') alku = i + 1;
  return alku;
}

// The installed help file: for a program in P/bin, P/share/vorna beside its
// bin folder. help_nimi holds the program's folder and then nimi, the help
// file's name; when that file can be read in the installed folder,
// help_nimi becomes its path and the result is true.
bool asennettu_ohje(const char* nimi) {
  const std::size_t kansio = static_cast<std::size_t>(nimi - help_nimi);
  const std::string polku = std::string(help_nimi, kansio) + ASENNETTU_KANSIO + nimi;
  if (polku.size() >= NIMEN_KOKO || !voi_lukea(polku.c_str())) return false;
  kopioi(help_nimi, NIMEN_KOKO, polku.c_str());
  return true;
}

// Prepares a help-file line for comparison with a key: the comment from the
// first ';' is cut, spaces tidied, the rest upper-cased.
void valmistele(char* rivi) {
  char* kommentti = std::strchr(rivi, ';');
  if (kommentti) *kommentti = '\0';
  poista_tyhjat(rivi);
  isoksi(rivi);
}

bool on_q(const char* s) { return (s[0] == 'q' || s[0] == 'Q') && s[1] == '\0'; }

// Lines on a page: SIVUN_RIVIT, or in a window shorter than the 25 rows they
// are made for, as many as leave the pause line and the line before the
// page on the screen, so that the page's top never scrolls away unread.
int sivun_rivit() {
  const int rivit = ikkunan_korkeus();
  if (rivit <= 0 || rivit >= SIVUN_RIVIT + 2) return SIVUN_RIVIT;
  return std::max(rivit - 2, 1);
}

}  // namespace

const char* help_tiedosto = nullptr;
int rivilaskuri = 0;
char help_rivi[RIVIN_KOKO] = "";
char help_avain[AVAIMEN_KOKO] = "";
char aihevastaus[VASTAUKSEN_KOKO] = "";

int help_ilmoitus(const char* teksti) {
  char viesti[500];
  kopioi(viesti, sizeof viesti, teksti);
  latin1_dos(viesti);
  tulosta_teksti(viesti);
  return tulosta_teksti("\n#");
}

int sivun_vaihto(int tyhjia) {
  char vastaus[2] = "";
  if (rivilaskuri != 0) {
    nayta_teksti(JATKA);
    lue_rivi_nappaimistolta(vastaus, sizeof vastaus);
  }
  toista_merkki(tyhjia, '\n');
  rivilaskuri = 0;
  return on_q(vastaus) ? 1 : 0;
}

int tulosta_rivi(const char* rivi, int pituus) {
  if (rivi[0] == ';') return 0;
  if (rivi[0] == '#') return sivun_vaihto(0);
  if (pituus <= 0) return 0;
  kirjoita_osa(rivi, pituus);
  if (rivi[pituus - 1] == '\n') {
    ++rivilaskuri;
    if (rivilaskuri >= sivun_rivit()) return sivun_vaihto(0);
  }
  return 0;
}

int tulosta_teksti(const char* teksti) {
  if (!teksti) return 0;
  const char* alku = teksti;
  for (const char* loppu; (loppu = std::strchr(alku, '\n')) != nullptr; alku = loppu + 1) {
    if (tulosta_rivi(alku, static_cast<int>(loppu - alku) + 1) == 1) return 1;
  }
  return tulosta_rivi(alku, static_cast<int>(std::strlen(alku)));
}

int tulosta_aihe(FILE* tiedosto) {
  for (;;) {
    help_rivi[0] = '\0';
    int tulos = lue_rivi_tiedostosta(tiedosto, help_rivi, RIVIN_KOKO);
    if (tulos == RIVI_LOPPU || tulos == RIVI_VIRHE) return 0;
    if (help_rivi[0] == '[') return 0;
    liita(help_rivi, RIVIN_KOKO, "\n");
    latin1_dos(help_rivi);
    if (tulosta_teksti(help_rivi) == 1) return 1;
  }
}

FILE* etsi_aihe(FILE* tiedosto, const char* avain) {
  if (!tiedosto) return nullptr;
  char k[RIVIN_KOKO];
  kopioi(k, sizeof k, avain);
  isoksi(k);
  for (;;) {
    if (help_rivi[0] == '\0') {
      int tulos = lue_rivi_tiedostosta(tiedosto, help_rivi, RIVIN_KOKO);
      if (tulos == RIVI_LOPPU || tulos == RIVI_VIRHE) {
        std::fclose(tiedosto);
        help_rivi[0] = '\0';
        return nullptr;
      }
    }
    valmistele(help_rivi);
    if (vertaa_maskiin(help_rivi, k) == 0) return tiedosto;
    help_rivi[0] = '\0';
  }
}

const char* tee_avain(const char* aihe, const char* lisa, const char* loppu) {
  if (!aihe) aihe = "";
  if (aihe[0] == '[') ++aihe;
  kopioi(help_avain, AVAIMEN_KOKO, "[");
  liita(help_avain, AVAIMEN_KOKO, aihe);
  size_t n = std::strlen(help_avain);
  if (n > 1 && help_avain[n - 1] == ']') help_avain[n - 1] = '\0';
  liita(help_avain, AVAIMEN_KOKO, lisa);
  liita(help_avain, AVAIMEN_KOKO, "]");
  liita(help_avain, AVAIMEN_KOKO, loppu);
  return help_avain;
}

int nayta_aiheet(const char* avain, int tyhjia) {
  if (!help_tiedosto) return 2;
  FILE* tiedosto = std::fopen(help_tiedosto, "r");
  if (!tiedosto) return 2;
  help_rivi[0] = '\0';
  tiedosto = etsi_aihe(tiedosto, avain);
  if (!tiedosto) return 2;
  if (tyhjia > 0) {
    toista_merkki(tyhjia, '\n');
    rivilaskuri = 0;
  }
  for (;;) {
    int tulos = tulosta_aihe(tiedosto);
    tiedosto = etsi_aihe(tiedosto, avain);
    if (!tiedosto) return tulos;
    if (sivun_vaihto(3) == 1) {
      std::fclose(tiedosto);
      return 1;
    }
  }
}

cHelp::cHelp(const char* ohjelman_nimi) {
  if (ohjelman_nimi) alusta_help(ohjelman_nimi);
}

cHelp::~cHelp() { help_tiedosto = nullptr; }

void cHelp::alusta_help(const char* ohjelman_nimi) {
  help_tiedosto = nullptr;
  bool mahtuu = kopioi(help_nimi, NIMEN_KOKO, ohjelman_nimi) == 0;
  // Only the file-name part is lower-cased and cut at ".exe": directory
  // names are case-sensitive here and may contain ".exe" themselves.
  char* nimi = help_nimi + nimen_alku(help_nimi);
  pieneksi(nimi);
  char* exe = std::strstr(nimi, ".exe");
  if (exe) *exe = '\0';
  mahtuu = liita(help_nimi, NIMEN_KOKO, HELP_TARKENNE) == 0 && mahtuu;
  if (mahtuu && nimi != help_nimi && voi_lukea(nimi)) {
    help_tiedosto = nimi;
  } else if (mahtuu && voi_lukea(help_nimi)) {
    help_tiedosto = help_nimi;
  } else if (mahtuu && nimi != help_nimi && asennettu_ohje(nimi)) {
    help_tiedosto = help_nimi;
  } else {
    help_ilmoitus("Ei löydy help-tiedostoa!"_l1);
  }
}

void cHelp::nayta_help() {
  if (!help_tiedosto) {
    help_ilmoitus("Help-tiedostoa ei ole alustettu!");
    return;
  }
  if (nayta_aiheet("[SISÄLLYS]"_l1, 3) == 1) return;
  for (;;) {
    kysy_oletuksella("Valitse aihe (voi olla myös *)"_l1, 0, aihevastaus, aihevastaus,
                     VASTAUKSEN_KOKO);
    if (aihevastaus[0] == '\0' || on_q(aihevastaus)) return;
    const char* avain = std::strpbrk(aihevastaus, "*?") ? tee_avain(aihevastaus, "", "")
                                                        : tee_avain(aihevastaus, "*", "");
    if (nayta_aiheet(avain, 3) == 1) return;
  }
}

void cHelp::kentan_help(const char* nimi) {
  if (!help_tiedosto) {
    help_ilmoitus("Help-tiedostoa ei ole alustettu!");
    return;
  }
  nayta_aiheet(tee_avain(nimi, "", "*"), 0);
}
