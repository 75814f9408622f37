// vorna --list REKISTERI [--sort=KENTTÄ]: the display form of every member,
// as command 3 lists them (or in the order a search by the field gives,
// members without the value last), to standard output for printing or
// paging.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "model/member.h"
#include "register/member_csv.h"
#include "register/club.h"
#include "register/member_texts.h"
#include "ui/command_line.h"
#include "ui/modes.h"
#include "ui/screen.h"
#include "util/latin1.h"
#include "util/progress.h"
#include "util/text.h"
#include "util/terminal_writer.h"

namespace {

// The words of a Latin-1 text in upper case.
std::vector<std::string> sanat(const std::string& teksti) {
  std::vector<std::string> tulos;
  std::string sana;
  for (char c : teksti + " ") {
    if (c != ' ') {
      sana += c;
    } else if (!sana.empty()) {
      isoksi(sana.data());
      tulos.push_back(sana);
      sana.clear();
    }
  }
  return tulos;
}

// The field --sort names: its key on the search screen (1-9, A, B, C, in
// either case), its number 1-12, its label, or a word of its label that no
// other label has (the first word of each label is one: "nimi" is
// "Jäsenen nimi"); -1 for none.
int lajittelukentta(const std::string& arvo) {
  const cJasen jasen;
  const std::string nimi = latin1_argumentti(arvo);
  if (nimi.size() == 1) {
    const char avain = static_cast<char>(nimi[0] >= 'a' && nimi[0] <= 'z' ? nimi[0] - 'a' + 'A'
                                                                          : nimi[0]);
    for (int k = jasen.eka_kentta(); k < jasen.kenttia(); ++k) {
      if (KENTTAMERKIT[k] == avain) return k;
    }
  }
  char* loppu = nullptr;
  const long numero = std::strtol(nimi.c_str(), &loppu, 10);
  if (!nimi.empty() && *loppu == '\0') {
    return numero >= jasen.eka_kentta() && numero < jasen.kenttia() ? static_cast<int>(numero) : -1;
  }
  const int k = kentta_otsikosta(nimi);
  if (k >= jasen.eka_kentta()) return k;
  const std::vector<std::string> haettu = sanat(nimi);
  if (haettu.size() != 1) return -1;
  int loydetty = -1;
  for (int i = jasen.eka_kentta(); i < jasen.kenttia(); ++i) {
    const std::vector<std::string> otsikon = sanat(jasen.kentan_nimi(i));
    if (otsikon.front() == haettu[0]) return i;
    if (std::find(otsikon.begin(), otsikon.end(), haettu[0]) == otsikon.end()) continue;
    if (loydetty >= 0) return -1;  // a word of two labels names neither
    loydetty = i;
  }
  return loydetty;
}

}  // namespace

int luettele_rekisteri(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--list"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 1) return kayttovirhe("--list tarvitsee rekisterin nimen");
  const int kentta = rivi.annettu("sort") ? lajittelukentta(rivi.arvo("sort")) : 0;
  if (kentta < 0) {
    return kayttovirhe("Tuntematon kenttä "_l1 + latin1_argumentti(rivi.arvo("sort")) +
                       "; anna kentän näppäin 1-9, A, B tai C, numero 1-12 tai nimen sana "
                       "(esim. nimi, postinumero)"_l1);
  }

  cVorna rekisteri;
  // The run's time counts from here: loading a large register is part of
  // the wait (the line is drawn only once the work itself tells of itself).
  progress::Line edistyminen;
  if (const int tila = lataa_rekisteri(rekisteri, rekisterin_tiedosto(rivi.nimet()[0])))
    return tila;
  try {
    // Table order, or the order a search by the field gives.
    cPermutaatio jarjestys;
    if (kentta > 0) {
      rekisteri.jasenet().etsi(jarjestys, kentta, "*");
      // Members without the value come last, in the same order.
      std::stable_partition(jarjestys.begin(), jarjestys.end(), [&](int i) {
        return !rekisteri.jasenet().anna(i).kentan_jono(kentta).empty();
      });
    } else {
      jarjestys.resize(static_cast<std::size_t>(rekisteri.jasenet().anna_lkm()));
      std::iota(jarjestys.begin(), jarjestys.end(), 0);
    }
    cPaatekirjoitin tuloste(STDOUT_FILENO);
    // The progress goes beside a listing into a file, never into a
    // terminal's.
    const bool tiedostoon = ::isatty(STDOUT_FILENO) != 1;
    if (tiedostoon) edistyminen.step("Luetellaan jäseniä"_l1, jarjestys.size());
    const bool kirjoitettu = kirjoita_jasenet(
        jarjestys.size(),
        [&](std::size_t i, std::string& pala) {
          if (tiedostoon && i % 4096 == 0) edistyminen.update(i);
          thread_local std::string muoto;
          muoto.clear();
          rekisteri.jasenet().anna(jarjestys[i]).lisaa_nayttomuoto(muoto);
          muoto += '\n';
          tuloste.muunna(muoto, pala);
        },
        [&](const std::string& pala) { return tuloste.kirjoita_muunnettu(pala); });
    if (kirjoitettu && tuloste.laheta_puskuri()) return TILA_VALMIS;
    ilmoita("Vakiotulosteeseen ei voi kirjoittaa!");
  } catch (const std::bad_alloc&) {
    ilmoita("Muisti loppui kesken!");
  }
  return TILA_EI_KIRJOITETTU;
}
