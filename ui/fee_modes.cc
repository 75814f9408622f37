// vorna --unpaid REKISTERI [--csv], vorna --payments TIEDOSTO REKISTERI
// [--dry-run] and vorna --fees REKISTERI: the fee command's unpaid list,
// bank import and summary without asking anything.
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "register/fee_register.h"
#include "register/member_table.h"
#include "ui/command_line.h"
#include "ui/fee_texts.h"
#include "ui/modes.h"
#include "ui/register_files.h"
#include "util/latin1.h"
#include "util/terminal_writer.h"

namespace {

// Loads the register and its ledger for reading; TILA_VALMIS or the status.
int lataa_maksuineen(cVorna& rekisteri, cMaksut& maksut, const std::string& nimi,
                     bool muokattava) {
  const std::string tiedosto = rekisterin_tiedosto(nimi);
  if (const int tila = lataa_rekisteri(rekisteri, tiedosto, muokattava)) return tila;
  const std::string virhe = maksut.lataa(tiedosto, rekisteri);
  if (!virhe.empty()) {
    ilmoita(virhe);
    if (muokattava) return TILA_VIRHEELLINEN;
  }
  return TILA_VALMIS;
}

// Writes the Latin-1 lines to standard output in the terminal's set.
int kirjoita_rivit(const std::vector<std::string>& rivit) {
  cPaatekirjoitin tuloste(STDOUT_FILENO);
  for (const std::string& rivi : rivit)
    if (!tuloste.kirjoita(rivi + "\n")) break;
  if (tuloste.laheta_puskuri()) return TILA_VALMIS;
  ilmoita("Vakiotulosteeseen ei voi kirjoittaa!");
  return TILA_EI_KIRJOITETTU;
}

}  // namespace

int luettele_maksamattomat(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--unpaid"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 1) return kayttovirhe("--unpaid tarvitsee rekisterin nimen");
  cVorna rekisteri;
  cMaksut maksut;
  if (const int tila = lataa_maksuineen(rekisteri, maksut, rivi.nimet()[0], false)) return tila;
  try {
    const std::vector<int> velalliset = maksamattomat(rekisteri);
    if (rivi.annettu("csv")) {
      const std::string csv = maksamattomat_csv(rekisteri, velalliset);
      std::size_t kirjoitettu = 0;
      while (kirjoitettu < csv.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, csv.data() + kirjoitettu, csv.size() - kirjoitettu);
        if (n <= 0) {
          ilmoita("Vakiotulosteeseen ei voi kirjoittaa!");
          return TILA_EI_KIRJOITETTU;
        }
        kirjoitettu += static_cast<std::size_t>(n);
      }
      return TILA_VALMIS;
    }
    std::vector<std::string> rivit{maksamattomien_otsikko()};
    rivit.reserve(velalliset.size() + 2);
    for (int i : velalliset) rivit.push_back(maksamattoman_rivi(rekisteri.anna(i)));
    rivit.push_back(maksamattomien_yhteensa(rekisteri, velalliset));
    return kirjoita_rivit(rivit);
  } catch (const std::bad_alloc&) {
    ilmoita("Muisti loppui kesken!");
    return TILA_EI_KIRJOITETTU;
  }
}

int nayta_maksuyhteenveto(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--fees"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 1) return kayttovirhe("--fees tarvitsee rekisterin nimen");
  cVorna rekisteri;
  cMaksut maksut;
  if (const int tila = lataa_maksuineen(rekisteri, maksut, rivi.nimet()[0], false)) return tila;
  if (!maksut.kaytossa() && !maksut.vain_luku()) {
    ilmoita("Rekisterillä ei ole maksuasetuksia"_l1);
    return TILA_VIRHEELLINEN;
  }
  return kirjoita_rivit(yhteenvedon_rivit(rekisteri, maksut));
}

int kirjaa_pankkitiedosto(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--payments"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 2)
    return kayttovirhe("--payments tarvitsee pankin tiedoston ja rekisterin nimen");
  const bool kokeilu = rivi.annettu("dry-run");
  const std::string tiedosto = rekisterin_tiedosto(rivi.nimet()[1]);
  cVorna rekisteri;
  cMaksut maksut;
  // Recording edits the register as an import does: locked, and its folder
  // checked first; a dry run only reads.
  if (!kokeilu && rekisteri_olemassa(tiedosto)) {
    const std::string kaytossa = rekisteri.kaytossa_muualla(tiedosto);
    if (!kaytossa.empty()) {
      ilmoita(latin1_argumentti(tiedosto) + ": " + kaytossa);
      return TILA_VIRHEELLINEN;
    }
    const std::string kansio = kansiovirhe(tiedosto);
    if (!kansio.empty()) {
      ilmoita(kansio + ". Mitään ei kirjattu."_l1);
      return TILA_EI_KIRJOITETTU;
    }
  }
  if (const int tila = lataa_maksuineen(rekisteri, maksut, rivi.nimet()[1], !kokeilu)) return tila;
  if (!maksut.kaytossa()) {
    ilmoita("Rekisterillä ei ole maksuasetuksia; anna ne komennolla 5"_l1);
    return TILA_VIRHEELLINEN;
  }
  try {
    const cPankkituonti tuonti = lue_pankkimaksut(rivi.nimet()[0], rekisteri, maksut);
    if (const int tila = kirjoita_rivit(esikatselun_rivit(tuonti))) return tila;
    if (!tuonti.kelpaa()) {
      ilmoita("Mitään ei kirjattu."_l1);
      return TILA_VIRHEELLINEN;
    }
    const long n = tuonti.esikatselu.kirjattavia();
    if (kokeilu) {
      kerro("Kirjattaisiin " + std::to_string(n) + " maksua; mitään ei kirjoitettu."_l1);
      return TILA_VALMIS;
    }
    std::string virhe = kirjaa_pankkimaksut(tuonti, rekisteri, maksut);
    if (virhe.empty() && rekisteri.onko_muutettu()) {
      int varmuuskopio = 0;
      virhe = talleta_varmuuskopioiden(rekisteri, varmuuskopio);
    }
    if (virhe.empty()) virhe = maksut.talleta();
    if (!virhe.empty()) {
      rekisteri.unohda_muutokset();
      ilmoita(virhe + " Mitään ei kirjattu."_l1);
      return TILA_EI_KIRJOITETTU;
    }
    kerro("Kirjattiin " + std::to_string(n) + " maksua.");
    return TILA_VALMIS;
  } catch (const std::bad_alloc&) {
    rekisteri.unohda_muutokset();
    ilmoita("Muisti loppui kesken! Mitään ei kirjattu."_l1);
    return TILA_EI_KIRJOITETTU;
  }
}
