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
constexpr int RIVIN_KOKO = HELP_RIVIN_KOKO;
constexpr int AVAIMEN_KOKO = HELP_AVAIMEN_KOKO;
constexpr int VASTAUKSEN_KOKO = AIHEVASTAUKSEN_KOKO;
constexpr const char* HELP_TARKENNE = ".hlp";
constexpr const char* JATKA = "Jatka RETURN >";
// Where an installed help file lies, from the program's folder.
constexpr const char* ASENNETTU_KANSIO = "../share/vorna/";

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
// bin folder. help_nimi (NIMEN_KOKO bytes) holds the program's folder and
// then nimi, the help file's name; when that file can be read in the
// installed folder, help_nimi becomes its path and the result is true.
bool asennettu_ohje(char* help_nimi, const char* nimi) {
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

struct cHelp::cTila {
  // The name buffer that help_tiedosto points into.
  char help_nimi[NIMEN_KOKO] = "";
  const char* help_tiedosto = nullptr;
  int rivilaskuri = 0;
  char help_rivi[RIVIN_KOKO] = "";
  char help_avain[AVAIMEN_KOKO] = "";
  char aihevastaus[VASTAUKSEN_KOKO] = "";
};

int cHelp::help_ilmoitus(const char* teksti) {
  char viesti[500];
  kopioi(viesti, sizeof viesti, teksti);
  latin1_dos(viesti);
  tulosta_teksti(viesti);
  return tulosta_teksti("\n#");
}

int cHelp::sivun_vaihto(int tyhjia) {
  char vastaus[2] = "";
  if (tila_->rivilaskuri != 0) {
    nayta_teksti(JATKA);
    lue_rivi_nappaimistolta(vastaus, sizeof vastaus);
  }
  toista_merkki(tyhjia, '\n');
  tila_->rivilaskuri = 0;
  return on_q(vastaus) ? 1 : 0;
}

int cHelp::tulosta_rivi(const char* rivi, int pituus) {
  if (rivi[0] == ';') return 0;
  if (rivi[0] == '#') return sivun_vaihto(0);
  if (pituus <= 0) return 0;
  kirjoita_osa(rivi, pituus);
  if (rivi[pituus - 1] == '\n') {
    ++tila_->rivilaskuri;
    if (tila_->rivilaskuri >= sivun_rivit()) return sivun_vaihto(0);
  }
  return 0;
}

int cHelp::tulosta_teksti(const char* teksti) {
  if (!teksti) return 0;
  const char* alku = teksti;
  for (const char* loppu; (loppu = std::strchr(alku, '\n')) != nullptr; alku = loppu + 1) {
    if (tulosta_rivi(alku, static_cast<int>(loppu - alku) + 1) == 1) return 1;
  }
  return tulosta_rivi(alku, static_cast<int>(std::strlen(alku)));
}

int cHelp::tulosta_aihe(FILE* tiedosto) {
  for (;;) {
    tila_->help_rivi[0] = '\0';
    int tulos = lue_rivi_tiedostosta(tiedosto, tila_->help_rivi, RIVIN_KOKO);
    if (tulos == RIVI_LOPPU || tulos == RIVI_VIRHE) return 0;
    if (tila_->help_rivi[0] == '[') return 0;
    liita(tila_->help_rivi, RIVIN_KOKO, "\n");
    latin1_dos(tila_->help_rivi);
    if (tulosta_teksti(tila_->help_rivi) == 1) return 1;
  }
}

FILE* cHelp::etsi_aihe(FILE* tiedosto, const char* avain) {
  if (!tiedosto) return nullptr;
  char k[RIVIN_KOKO];
  kopioi(k, sizeof k, avain);
  isoksi(k);
  for (;;) {
    if (tila_->help_rivi[0] == '\0') {
      int tulos = lue_rivi_tiedostosta(tiedosto, tila_->help_rivi, RIVIN_KOKO);
      if (tulos == RIVI_LOPPU || tulos == RIVI_VIRHE) {
        std::fclose(tiedosto);
        tila_->help_rivi[0] = '\0';
        return nullptr;
      }
    }
    valmistele(tila_->help_rivi);
    if (vertaa_maskiin(tila_->help_rivi, k) == 0) return tiedosto;
    tila_->help_rivi[0] = '\0';
  }
}

const char* cHelp::tee_avain(const char* aihe, const char* lisa, const char* loppu) {
  if (!aihe) aihe = "";
  if (aihe[0] == '[') ++aihe;
  kopioi(tila_->help_avain, AVAIMEN_KOKO, "[");
  liita(tila_->help_avain, AVAIMEN_KOKO, aihe);
  size_t n = std::strlen(tila_->help_avain);
  if (n > 1 && tila_->help_avain[n - 1] == ']') tila_->help_avain[n - 1] = '\0';
  liita(tila_->help_avain, AVAIMEN_KOKO, lisa);
  liita(tila_->help_avain, AVAIMEN_KOKO, "]");
  liita(tila_->help_avain, AVAIMEN_KOKO, loppu);
  return tila_->help_avain;
}

int cHelp::nayta_aiheet(const char* avain, int tyhjia) {
  if (!tila_->help_tiedosto) return 2;
  FILE* tiedosto = std::fopen(tila_->help_tiedosto, "r");
  if (!tiedosto) return 2;
  tila_->help_rivi[0] = '\0';
  tiedosto = etsi_aihe(tiedosto, avain);
  if (!tiedosto) return 2;
  if (tyhjia > 0) {
    toista_merkki(tyhjia, '\n');
    tila_->rivilaskuri = 0;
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

cHelp::cHelp(const char* ohjelman_nimi) : tila_(std::make_unique<cTila>()) {
  if (ohjelman_nimi) alusta_help(ohjelman_nimi);
}

// The state goes with the reader, the help file's name with it.
cHelp::~cHelp() = default;

const char* cHelp::help_tiedosto() const { return tila_->help_tiedosto; }
int cHelp::rivilaskuri() const { return tila_->rivilaskuri; }
const char* cHelp::help_rivi() const { return tila_->help_rivi; }
const char* cHelp::help_avain() const { return tila_->help_avain; }
const char* cHelp::aihevastaus() const { return tila_->aihevastaus; }

void cHelp::alusta_help(const char* ohjelman_nimi) {
  tila_->help_tiedosto = nullptr;
  bool mahtuu = kopioi(tila_->help_nimi, NIMEN_KOKO, ohjelman_nimi) == 0;
  // Only the file-name part is lower-cased and cut at ".exe": directory
  // names are case-sensitive here and may contain ".exe" themselves.
  char* nimi = tila_->help_nimi + nimen_alku(tila_->help_nimi);
  pieneksi(nimi);
  char* exe = std::strstr(nimi, ".exe");
  if (exe) *exe = '\0';
  mahtuu = liita(tila_->help_nimi, NIMEN_KOKO, HELP_TARKENNE) == 0 && mahtuu;
  if (mahtuu && nimi != tila_->help_nimi && voi_lukea(nimi)) {
    tila_->help_tiedosto = nimi;
  } else if (mahtuu && voi_lukea(tila_->help_nimi)) {
    tila_->help_tiedosto = tila_->help_nimi;
  } else if (mahtuu && nimi != tila_->help_nimi && asennettu_ohje(tila_->help_nimi, nimi)) {
    tila_->help_tiedosto = tila_->help_nimi;
  } else {
    help_ilmoitus("Ei löydy help-tiedostoa!"_l1);
  }
}

void cHelp::nayta_help() {
  if (!tila_->help_tiedosto) {
    help_ilmoitus("Help-tiedostoa ei ole alustettu!");
    return;
  }
  if (nayta_aiheet("[SISÄLLYS]"_l1, 3) == 1) return;
  for (;;) {
    kysy_oletuksella("Valitse aihe (voi olla myös *)"_l1, 0, tila_->aihevastaus, tila_->aihevastaus,
                     VASTAUKSEN_KOKO);
    if (tila_->aihevastaus[0] == '\0' || on_q(tila_->aihevastaus)) return;
    const char* avain = std::strpbrk(tila_->aihevastaus, "*?") ? tee_avain(tila_->aihevastaus, "", "")
                                                        : tee_avain(tila_->aihevastaus, "*", "");
    if (nayta_aiheet(avain, 3) == 1) return;
  }
}

void cHelp::kentan_help(const char* nimi) {
  if (!tila_->help_tiedosto) {
    help_ilmoitus("Help-tiedostoa ei ole alustettu!");
    return;
  }
  nayta_aiheet(tee_avain(nimi, "", "*"), 0);
}
