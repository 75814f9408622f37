// vorna --import TIEDOSTO.csv REKISTERI: every row of the file as a new
// member of the register, all or nothing.
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "model/member.h"
#include "register/member_csv.h"
#include "register/club.h"
#include "ui/command_line.h"
#include "ui/modes.h"
#include "storage/file_contents.h"
#include "util/encoding.h"
#include "util/error_texts.h"
#include "util/latin1.h"
#include "util/terminal_writer.h"

namespace {

// Running out of memory anywhere in the import: the register's own message
// for it, and nothing is written.
const std::string kMuistiLoppui =
    std::string(cJasenet::kMuistiLoppuiViesti) + " Rekisteriin ei lisätty mitään."_l1;

// Appends "TIEDOSTO:RIVI: Otsikko: "arvo": viesti" and a line end, in
// the terminal's character set.
void lisaa_viestirivi(const cPaatekirjoitin& kirjoitin, const std::string& tiedosto,
                      const cTuontiviesti& v, std::string& ulos) {
  const std::vector<std::string>& otsikot = kenttien_otsikot();
  thread_local std::string rivi;
  rivi.assign(tiedosto);
  rivi += ':';
  rivi += std::to_string(v.rivi);
  rivi += ": ";
  if (v.kentta >= 0) {
    rivi += otsikot[static_cast<std::size_t>(v.kentta)];
    rivi += ": ";
  }
  if (v.nayta_arvo) {
    rivi += '"';
    rivi += v.arvo;
    rivi += "\": ";
  }
  rivi += v.viesti;
  rivi += '\n';
  kirjoitin.muunna(rivi, ulos);
}

// "1 jäsen", "2 jäsentä": a count and its noun in the right form.
std::string maara(std::size_t n, const char* yksi, const char* monta) {
  return std::to_string(n) + " " + (n == 1 ? yksi : monta);
}

// The rest of the import once the file holds no errors: the members added
// to the register and the register saved as the program saves it.
int lisaa_ja_talleta(cVorna& rekisteri, cTuonti& tuonti, bool uusi, const std::string& tiedosto,
                     const std::string& koko_nimi) {
  const std::string nimi = latin1_argumentti(tiedosto);
  const std::size_t lisattavia = tuonti.lkm();
  std::string virhe;
  // The table can fail only for want of memory, which is no failure to
  // write.
  int tila = TILA_VIRHEELLINEN;
  if (uusi) virhe = rekisteri.tiedosto().alusta(tiedosto, koko_nimi, 0);
  for (std::vector<cJasen>& pala : tuonti.jasenet) {
    for (cJasen& jasen : pala) {
      if (!virhe.empty()) break;
      // Past the largest id every row would get the same one.
      if (rekisteri.jasenet().tunnukset_loppuneet()) {
        virhe = cJasenet::kTunnuksetLoppuneetViesti;
        tila = TILA_EI_KIRJOITETTU;
        break;
      }
      jasen.rekisteroi();
      virhe = rekisteri.jasenet().lisaa(jasen);
    }
    std::vector<cJasen>().swap(pala);  // its copies are in the register now
  }
  if (virhe.empty() && rekisteri.jasenet().onko_muutettu()) {
    int varmuuskopio = 0;
    virhe = rekisteri.tiedosto().talleta_varmuuskopioiden(varmuuskopio);
    tila = TILA_EI_KIRJOITETTU;
  }
  if (!virhe.empty()) {
    ilmoita(nimi + ": " + virhe + " Rekisteriin ei lisätty mitään."_l1);
    return tila;
  }
  kerro("Lisättiin "_l1 + maara(lisattavia, "jäsen"_l1, "jäsentä"_l1) + " rekisteriin " + nimi +
        ".");
  return TILA_VALMIS;
}

}  // namespace

int tuo_rekisteriin(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--import"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 2)
    return kayttovirhe("--import tarvitsee CSV-tiedoston ja rekisterin nimen");
  const std::string& csv_tiedosto = rivi.nimet()[0];
  const std::string tiedosto = rekisterin_tiedosto(rivi.nimet()[1]);
  const bool kokeilu = rivi.annettu("dry-run");
  char32_t puuttuva = 0;
  const std::string koko_nimi = encoding::program_text(rivi.arvo("name"), &puuttuva);
  if (puuttuva) return kayttovirhe("Vornan nimessä on merkki, jolla ei ole Latin-1-muotoa"_l1);

  cTiedostonSisalto teksti(csv_tiedosto);
  if (!teksti.ok()) {
    ilmoita(teksti.virhe() == ENOMEM
                ? kMuistiLoppui
                : "Tiedosto " + latin1_argumentti(csv_tiedosto) + " ei aukea! (" +
                      virheen_syy(teksti.virhe(), cToimi::kLuku) + ")");
    return TILA_VIRHEELLINEN;
  }
  cVorna rekisteri;
  const bool uusi = !rekisteri_olemassa(tiedosto);
  if (uusi && !kokeilu && !rivi.annettu("name")) {
    ilmoita("Rekisteriä "_l1 + latin1_argumentti(tiedosto) +
            " ei ole; uudelle rekisterille anna vornan nimi: --name=...");
    return TILA_VIRHEELLINEN;
  }
  // An import that writes edits the register as the interactive program
  // does: one that another run edits is refused before anything is tried on
  // its folder, a folder where it cannot be saved is found out next, and the
  // register stays locked against other runs until the end. A dry run only
  // reads.
  if (kokeilu) {
    if (!uusi) {
      if (const int tila = lataa_rekisteri(rekisteri, tiedosto)) return tila;
    }
  } else {
    const cAvauksenTulos avaus = rekisteri.tiedosto().avaa(tiedosto, true);
    switch (avaus.tila) {
      case cAvaus::kLadattu:
      case cAvaus::kPeruttu:
        break;
      case cAvaus::kVarattu:
        if (uusi) break;
        // Gone since it was looked for.
        ilmoita("Tiedostoa " + latin1_argumentti(tiedosto) + " ei ole!");
        return TILA_VIRHEELLINEN;
      case cAvaus::kKansio:
        ilmoita(avaus.viesti + ". Rekisteriin ei lisätty mitään."_l1);
        return TILA_EI_KIRJOITETTU;
      case cAvaus::kKaytossa:
      case cAvaus::kVirhe:
        ilmoita(latin1_argumentti(tiedosto) + ": " + avaus.viesti);
        return TILA_VIRHEELLINEN;
    }
  }

  try {
    cPaatekirjoitin virheet(STDERR_FILENO);
    const std::string nimi = latin1_argumentti(csv_tiedosto);
    const cTuontiviestit viestit{
        [&](const cTuontiviesti& v, std::string& ulos) {
          lisaa_viestirivi(virheet, nimi, v, ulos);
        },
        [&](const std::string& teksti) { virheet.kirjoita_muunnettu(teksti); }};
    cTuonti tuonti =
        tuo_csv(teksti.teksti(), rekisteri, viestit,
                [&](std::size_t alku, std::size_t loppu) { teksti.vapauta(alku, loppu); });
    virheet.laheta_puskuri();
    if (tuonti.virheita > 0) {
      ilmoita(maara(static_cast<std::size_t>(tuonti.virheita), "virhe", "virhettä"_l1) +
              "; rekisteriin ei lisätty mitään."_l1);
      return TILA_VIRHEELLINEN;
    }
    if (kokeilu) {
      kerro("Lisättäisiin "_l1 + maara(tuonti.lkm(), "jäsen"_l1, "jäsentä"_l1) + " rekisteriin " +
            latin1_argumentti(tiedosto) + "; mitään ei kirjoitettu."_l1);
      return TILA_VALMIS;
    }
    return lisaa_ja_talleta(rekisteri, tuonti, uusi, tiedosto, koko_nimi);
  } catch (const std::bad_alloc&) {
    ilmoita(kMuistiLoppui);
    return TILA_VIRHEELLINEN;
  }
}
