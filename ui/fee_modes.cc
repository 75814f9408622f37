// vorna --unpaid REKISTERI [--csv], vorna --payments TIEDOSTO REKISTERI
// [--dry-run] and vorna --fees REKISTERI: the fee command's unpaid list,
// bank import and summary without asking anything.
#include <unistd.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "register/fee_register.h"
#include "register/club.h"
#include "register/member_texts.h"
#include "register/register_session.h"
#include "ui/command_line.h"
#include "ui/fee_texts.h"
#include "ui/modes.h"
#include "util/latin1.h"
#include "util/parallel.h"
#include "util/terminal_writer.h"

namespace {

// Opens the register (locked, to be edited, when muokattava) and reads its
// ledger (the members' amounts into maksajat, when given: see
// cMaksut::lataa); TILA_VALMIS or the status after a message. A damaged
// ledger only stops a run that would change it.
int lataa_maksuineen(cVorna& rekisteri, const std::string& nimi, bool muokattava,
                     std::vector<cMaksajaJasen>* maksajat = nullptr) {
  const std::string tiedosto = rekisterin_tiedosto(nimi);
  if (!muokattava) {
    if (const int tila = lataa_rekisteri(rekisteri, tiedosto)) return tila;
  } else {
    if (!rekisteri_olemassa(tiedosto)) {
      ilmoita("Tiedostoa " + latin1_argumentti(tiedosto) + " ei ole!");
      return TILA_VIRHEELLINEN;
    }
    const cAvauksenTulos avaus = rekisteri.tiedosto().avaa(tiedosto, true);
    if (avaus.tila == cAvaus::kKansio) {
      ilmoita(avaus.viesti + ". Mitään ei kirjattu."_l1);
      return TILA_EI_KIRJOITETTU;
    }
    if (avaus.tila != cAvaus::kLadattu) {
      ilmoita(latin1_argumentti(tiedosto) + ": " +
              (avaus.viesti.empty() ? std::string("ei ole!") : avaus.viesti));
      return TILA_VIRHEELLINEN;
    }
    // The changes of a run that ended unsaved are offered back by the next
    // interactive run; a write over them would leave them behind.
    const std::string paivakirja = cRekisteritiedosto::jaljella_paivakirja(tiedosto);
    if (!paivakirja.empty()) {
      ilmoita(latin1_argumentti(tiedosto) + ": tallentamattomia muutoksia tiedostossa "_l1 +
              latin1_argumentti(paivakirja) + "; avaa rekisteri ohjelmalla ensin. Mitään ei kirjattu."_l1);
      return TILA_VIRHEELLINEN;
    }
  }
  const std::string virhe = rekisteri.maksut().lataa(tiedosto, rekisteri.jasenet(), maksajat);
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

// Starts fetching the name of the row a little after row k: in name order
// the names lie apart in memory.
void ennakoi(const cMaksamattomat& lista, std::size_t k) {
  if (k + 32 < lista.koko()) __builtin_prefetch(lista[k + 32].nimen_alku);
}

}  // namespace

int luettele_maksamattomat(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--unpaid"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 1) return kayttovirhe("--unpaid tarvitsee rekisterin nimen");
  // The list comes from the members' fields alone: the ledger is not read.
  cVorna rekisteri;
  const cJasenet& jasenet = rekisteri.jasenet();
  if (const int tila = lataa_rekisteri(rekisteri, rekisterin_tiedosto(rivi.nimet()[0])))
    return tila;
  try {
    const cMaksamattomat lista = maksamattomat(jasenet);
    // The rows are made on several threads a round at a time, as --list
    // makes its members' texts.
    bool kirjoitettu;
    if (rivi.annettu("csv")) {
      auto kirjoita = [](std::string_view pala) { return kirjoita_kaikki(STDOUT_FILENO, pala); };
      kirjoitettu = kirjoita(maksamattomien_csv_otsikko()) &&
                    kirjoita_jasenet(
                        lista.koko(),
                        [&](std::size_t i, std::string& pala) {
                          ennakoi(lista, i);
                          lisaa_maksamattoman_csv_rivi(pala, lista[i]);
                        },
                        kirjoita);
    } else {
      cPaatekirjoitin tuloste(STDOUT_FILENO);
      kirjoitettu = tuloste.kirjoita(maksamattomien_otsikko() + "\n") &&
                    kirjoita_jasenet(
                        lista.koko(),
                        [&](std::size_t i, std::string& pala) {
                          ennakoi(lista, i);
                          thread_local std::string teksti;
                          teksti.clear();
                          lisaa_maksamattoman_rivi(teksti, lista[i]);
                          teksti += '\n';
                          tuloste.muunna(teksti, pala);
                        },
                        [&](const std::string& pala) { return tuloste.kirjoita_muunnettu(pala); }) &&
                    tuloste.kirjoita(maksamattomien_yhteensa(lista) + "\n") && tuloste.laheta_puskuri();
    }
    if (kirjoitettu) return TILA_VALMIS;
    ilmoita("Vakiotulosteeseen ei voi kirjoittaa!");
    return TILA_EI_KIRJOITETTU;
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
  const cMaksut& maksut = rekisteri.maksut();
  const cJasenet& jasenet = rekisteri.jasenet();
  if (const int tila = lataa_maksuineen(rekisteri, rivi.nimet()[0], false)) return tila;
  if (!maksut.kaytossa() && !maksut.vain_luku()) {
    ilmoita("Rekisterillä ei ole maksuasetuksia"_l1);
    return TILA_VIRHEELLINEN;
  }
  return kirjoita_rivit(yhteenvedon_rivit(jasenet, maksut));
}

int kirjaa_pankkitiedosto(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--payments"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 2)
    return kayttovirhe("--payments tarvitsee pankin tiedoston ja rekisterin nimen");
  const bool kokeilu = rivi.annettu("dry-run");
  // The bank file's memory, a hundred MiB for a million payments, is given
  // back on a thread of its own once its payments are classified, while
  // the run goes on; declared before the register, so that the register's
  // memory is given back meanwhile too.
  std::optional<parallel::background> vapautus;
  cVorna rekisteri;
  cMaksut& maksut = rekisteri.maksut();
  cJasenet& jasenet = rekisteri.jasenet();
  // The bank file does not depend on the register: a KTL file is read and
  // checked on another thread (and one helper: the register's loading has
  // threads of its own, and more helpers made the opening slower) while
  // the register is opened. That thread writes nothing: the messages come
  // in the same order as ever, the register's first, and its faults stop
  // the run before the file's are told.
  cEsiluettuPankkitiedosto pankkitiedosto;
  pankkitiedosto.nimi = rivi.nimet()[0];
  parallel::background lukija([&pankkitiedosto, nimi = pankkitiedosto.nimi] {
    try {
      pankkitiedosto = esilue_pankkitiedosto(nimi, 2);
    } catch (const std::bad_alloc&) {  // left to be read in its turn
    }
  });
  // Recording edits the register as an import does: another run's lock and
  // a folder that cannot take a save are found before anything is touched,
  // and the register stays locked to the end; a dry run only reads.
  std::vector<cMaksajaJasen> maksajat;
  if (const int tila = lataa_maksuineen(rekisteri, rivi.nimet()[1], !kokeilu, &maksajat)) return tila;
  if (!maksut.kaytossa()) {
    ilmoita("Rekisterillä ei ole maksuasetuksia; anna ne komennolla 5"_l1);
    return TILA_VIRHEELLINEN;
  }
  try {
    lukija.wait();
    const cPankkituonti tuonti = lue_pankkimaksut(pankkitiedosto, jasenet, maksut, !kokeilu, std::move(maksajat));
    vapautus.emplace([luettu = std::make_shared<cEsiluettuPankkitiedosto>(std::move(pankkitiedosto))]() mutable {
      luettu.reset();
    });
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
    std::string virhe = kirjaa_pankkimaksut(tuonti, jasenet, maksut);
    // The register's save writes the ledger after it, as its companion.
    if (virhe.empty() && jasenet.onko_muutettu()) {
      int varmuuskopio = 0;
      virhe = rekisteri.tiedosto().talleta_varmuuskopioiden(varmuuskopio);
    }
    if (!virhe.empty()) {
      ilmoita(virhe + " Mitään ei kirjattu."_l1);
      return TILA_EI_KIRJOITETTU;
    }
    kerro("Kirjattiin " + std::to_string(n) + " maksua.");
    return TILA_VALMIS;
  } catch (const std::bad_alloc&) {
    ilmoita("Muisti loppui kesken! Mitään ei kirjattu."_l1);
    return TILA_EI_KIRJOITETTU;
  }
}
