// Commands 3, 5 and ?: the register listing, the fee update that does not
// work yet, and the help browser.
#include <algorithm>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "model/member.h"
#include "register/member_table.h"
#include "ui/help.h"
#include "ui/screen.h"
#include "util/console.h"
#include "util/latin1.h"
#include "util/line_input.h"
#include "util/parallel.h"

namespace {
// Width of the rules above and below the listing.
constexpr int VIIVAN_PITUUS = 78;
// The listing formats this many members a round, on at most
// LISTAUKSEN_SAIKEITA threads with at least JASENIA_SAIKEELLE members each.
constexpr int LISTAUKSEN_KIERROS = 1 << 14;
constexpr int LISTAUKSEN_SAIKEITA = 4;
constexpr std::size_t JASENIA_SAIKEELLE = 1024;

// One round of the listing: the display forms of each run of members.
struct Kierros {
  std::vector<std::string> palat;
  bool muisti_loppui = false;
};
}  // namespace

// Command 3: lists every member in table order, each display form followed
// by an empty line, between two rules; one key press at the end.
void cNaytto::tulosteet(char nappain) {
  otsikko(nappain, "Tulosteet");
  konsoli << "Toimii toistaiseksi vain näytölle"_l1 << std::endl;
  viiva(VIIVAN_PITUUS, '-');
  // The display forms are formatted a round of members at a time, shared
  // out among threads, while the round before goes to the console in large
  // pieces. The screen gets the same characters as from one display form
  // after another, but the flush at the end of each display form stays
  // out, so the listing reaches the terminal in large writes (paina_jotakin
  // sends the rest before it waits) instead of one system call per member.
  const int lkm = rekisteri.anna_lkm();
  Kierros kierrokset[2];
  auto muotoile = [&](int kierros, int puskuri) {
    Kierros& k = kierrokset[puskuri];
    const int alku = kierros * LISTAUKSEN_KIERROS;
    const int maara = std::min(LISTAUKSEN_KIERROS, lkm - alku);
    const int osia = parallel::run_count(static_cast<std::size_t>(maara), JASENIA_SAIKEELLE,
                                         LISTAUKSEN_SAIKEITA);
    std::vector<char> loppui;
    try {
      k.palat.resize(static_cast<std::size_t>(osia));
      loppui.assign(static_cast<std::size_t>(osia), 0);
    } catch (const std::bad_alloc&) {
      k.muisti_loppui = true;
      return;
    }
    parallel::for_runs(static_cast<std::size_t>(maara), osia,
                       [&](int t, std::size_t mista, std::size_t mihin) {
                         std::string& pala = k.palat[static_cast<std::size_t>(t)];
                         pala.clear();
                         try {
                           for (std::size_t i = mista; i < mihin; ++i) {
                             rekisteri.anna(alku + static_cast<int>(i)).lisaa_nayttomuoto(pala);
                             pala += '\n';
                           }
                         } catch (const std::bad_alloc&) {
                           loppui[static_cast<std::size_t>(t)] = 1;
                         }
                       });
    k.muisti_loppui = std::find(loppui.begin(), loppui.end(), 1) != loppui.end();
  };
  auto kirjoita = [&](int, int puskuri) {
    const Kierros& k = kierrokset[puskuri];
    if (k.muisti_loppui) throw std::bad_alloc();
    for (const std::string& pala : k.palat) {
      konsoli.write(pala.data(), static_cast<std::streamsize>(pala.size()));
    }
    return true;
  };
  parallel::pipeline((lkm + LISTAUKSEN_KIERROS - 1) / LISTAUKSEN_KIERROS, muotoile, kirjoita);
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
