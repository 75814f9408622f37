// Commands 3 and ?: the register listing and the help browser.
#include <ostream>
#include <string>
#include <vector>

#include "model/member.h"
#include "register/club.h"
#include "register/member_texts.h"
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
  // The display forms are formatted a round of members at a time on
  // several threads, one round while the one before it goes to the console
  // in large pieces. The screen gets the same characters as from one
  // display form after another, but the flush at the end of each display
  // form stays out, so the listing reaches the terminal in large writes
  // (paina_jotakin sends the rest before it waits) instead of one system
  // call per member.
  kirjoita_jasenet(
      static_cast<std::size_t>(rekisteri.jasenet().anna_lkm()),
      [this](std::size_t i, std::string& pala) {
        rekisteri.jasenet().anna(static_cast<int>(i)).lisaa_nayttomuoto(pala);
        pala += '\n';
      },
      [](const std::string& pala) {
        konsoli.write(pala.data(), static_cast<std::streamsize>(pala.size()));
        return true;
      });
  viiva(VIIVAN_PITUUS, '-');
  paina_jotakin();
}

// Command ?: the help browser, from the contents page on.
void cNaytto::avustus(char nappain) {
  otsikko(nappain, "Avustus");
  ohje.nayta_help();
}
