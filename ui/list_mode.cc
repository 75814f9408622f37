// vorna --list REKISTERI [--sort=KENTTÄ]: the display form of every member,
// as command 3 lists them, to standard output for printing or paging.
#include <unistd.h>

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
#include "util/latin1.h"
#include "util/terminal_writer.h"

namespace {

// The field --sort names, by its label or its number 1-12; -1 for none.
int lajittelukentta(const std::string& arvo) {
  const cJasen jasen;
  char* loppu = nullptr;
  const long numero = std::strtol(arvo.c_str(), &loppu, 10);
  const int k = !arvo.empty() && *loppu == '\0' ? static_cast<int>(numero)
                                                : kentta_otsikosta(latin1_argumentti(arvo));
  return k >= jasen.eka_kentta() && k < jasen.kenttia() ? k : -1;
}

}  // namespace

int luettele_rekisteri(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--list"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 1) return kayttovirhe("--list tarvitsee rekisterin nimen");
  const int kentta = rivi.annettu("sort") ? lajittelukentta(rivi.arvo("sort")) : 0;
  if (kentta < 0) {
    return kayttovirhe("Tuntematon kenttä "_l1 + latin1_argumentti(rivi.arvo("sort")) +
                       "; anna kentän nimi tai numero 1-12"_l1);
  }

  cVorna rekisteri;
  if (const int tila = lataa_rekisteri(rekisteri, rekisterin_tiedosto(rivi.nimet()[0])))
    return tila;
  try {
    // Table order, or the order a search by the field gives.
    cPermutaatio jarjestys;
    if (kentta > 0) {
      rekisteri.jasenet().etsi(jarjestys, kentta, "*");
    } else {
      jarjestys.resize(static_cast<std::size_t>(rekisteri.jasenet().anna_lkm()));
      std::iota(jarjestys.begin(), jarjestys.end(), 0);
    }
    cPaatekirjoitin tuloste(STDOUT_FILENO);
    const bool kirjoitettu = kirjoita_jasenet(
        jarjestys.size(),
        [&](std::size_t i, std::string& pala) {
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
