// Commands 3, 5 and ?: the register listing, the fee update that does not
// work yet, and the help browser.
#include <ostream>

#include "model/member.h"
#include "register/member_table.h"
#include "ui/help.h"
#include "ui/screen.h"
#include "util/console.h"
#include "util/latin1.h"
#include "util/line_input.h"

namespace {
// Width of the rules above and below the listing.
constexpr int VIIVAN_PITUUS = 78;
}  // namespace

// Command 3: lists every member in table order, each display form followed
// by an empty line, between two rules; one key press at the end.
void cNaytto::tulosteet(char nappain) {
  otsikko(nappain, "Tulosteet");
  konsoli << "Toimii toistaiseksi vain näytölle"_l1 << std::endl;
  viiva(VIIVAN_PITUUS, '-');
  const int lkm = rekisteri.anna_lkm();
  for (int i = 0; i < lkm; ++i) {
    rekisteri.anna(i).tulosta(konsoli);
    konsoli << '\n';
  }
  viiva(VIIVAN_PITUUS, '-');
  paina_jotakin();
}

// Command 5: the membership-fee update; it only says it does not work yet.
void cNaytto::paivita_maksuja(char nappain) {
  otsikko(nappain, "Päivitä jäsenmaksuja"_l1);
  ei_toimi_viela();
}

// Command ?: the help browser, from the contents page on.
void cNaytto::avustus(char nappain) {
  otsikko(nappain, "Avustus");
  ohje.nayta_help();
}
