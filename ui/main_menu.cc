// The main menu: the register's name and size, the command list, and the
// dispatch of one key to its command until the key 0.
#include <cstring>

#include "ui/screen.h"
#include "util/console.h"
#include "util/latin1.h"
#include "util/line_input.h"

namespace {

// The menu's keys in the order of the menu lines; the accepted keys are
// exactly these characters.
constexpr const char* VALIKON_NAPPAIMET = "?012345";

struct cValinta {
  char nappain;
  const char* rivi;
  void (cNaytto::*komento)(char);  // null for the key that ends the menu
  bool muuttaa;                    // the command changes members
};

const cValinta VALINNAT[] = {
    {'?', "   ?  = avustus", &cNaytto::avustus, false},
    {'0', "   0  = lopetus", nullptr, false},
    {'1', "   1  = lisää uusi jäsen"_l1, &cNaytto::lisaa_jasenia, true},
    {'2', "   2  = etsi jäsenen tiedot"_l1, &cNaytto::etsi_tietoja, false},
    {'3', "   3  = tulosteet", &cNaytto::tulosteet, false},
    {'4', "   4  = tietojen korjailu", &cNaytto::korjaile_tietoja, true},
    {'5', "   5  = päivitä jäsenmaksuja"_l1, &cNaytto::paivita_maksuja, true},
};

}  // namespace

void cNaytto::nayta_valikko() {
  konsoli << "\n\n\n\n\n\n";
  konsoli << "Jäsenrekisteri"_l1 << '\n';
  konsoli << "==============" << '\n';
  konsoli << '\n';
  konsoli << "Vornassa " << rekisteri.anna_koko_nimi() << " on " << rekisteri.jasenet().anna_lkm()
          << " jäsentä."_l1 << '\n';
  konsoli << '\n';
  konsoli << "Valitse:" << '\n';
  for (const cValinta& v : VALINNAT) konsoli << v.rivi << '\n';
  konsoli << "   :" << std::flush;
}

int cNaytto::paavalikko() {
  for (;;) {
    nayta_valikko();
    char nappain = odota_nappain(VALIKON_NAPPAIMET, '\0', true);
    for (const cValinta& v : VALINNAT) {
      if (v.nappain != nappain) continue;
      if (!v.komento) return 0;
      // A register read only: the commands that change members say why not.
      if (v.muuttaa && !rekisteri.tiedosto().vain_luku().empty()) {
        konsoli << '\n' << std::flush;
        ilmoitus(rekisteri.tiedosto().vain_luku().c_str());
        break;
      }
      (this->*v.komento)(nappain);
      break;
    }
  }
}
