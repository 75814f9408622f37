// Commands 3, 5 and ?: the register listing, the fee update that does not
// work yet, and the help browser.
#include <ostream>
#include <sstream>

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
  // Each member's display form is formatted first and written to the console
  // in one piece: the screen gets the same characters, but the flush at the
  // end of each display form stays in the formatting stream, so the whole
  // listing reaches the terminal in large writes (paina_jotakin sends the
  // rest before it waits) instead of one system call per member.
  std::ostringstream muoto;
  const int lkm = rekisteri.anna_lkm();
  for (int i = 0; i < lkm; ++i) {
    muoto.str(std::string());
    rekisteri.anna(i).tulosta(muoto);
    muoto << '\n';
    konsoli << muoto.view();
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
