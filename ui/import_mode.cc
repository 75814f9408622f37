// vorna --import TIEDOSTO.csv REKISTERI: every row of the file as a new
// member of the register (or, with --update, as the new values of the member
// whose id it gives), all or nothing.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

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
#include "util/progress.h"
#include "util/terminal_writer.h"

namespace {

// Running out of memory anywhere in the import: the register's own message
// for it, and nothing is written.
const std::string kMuistiLoppui =
    std::string(cJasenet::kMuistiLoppuiViesti) + " Rekisteriin ei lisätty mitään."_l1;

// Appends "TIEDOSTO:RIVI: virhe: Otsikko: "arvo": viesti" (or "huomautus"
// for a warning) and a line end, in the terminal's character set.
void lisaa_viestirivi(const cPaatekirjoitin& kirjoitin, const std::string& tiedosto,
                      const cTuontiviesti& v, std::string& ulos) {
  const std::vector<std::string>& otsikot = kenttien_otsikot();
  thread_local std::string rivi;
  rivi.assign(tiedosto);
  rivi += ':';
  rivi += std::to_string(v.rivi);
  rivi += v.virhe ? ": virhe: " : ": huomautus: ";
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

// "3 virhettä riveillä 2, 5, 9": the errors and the lines that hold them,
// the first lines named.
std::string virheiden_paikat(const cTuonti& tuonti) {
  std::string t = maara(static_cast<std::size_t>(tuonti.virheita), "virhe", "virhettä"_l1);
  const auto rivit = static_cast<std::size_t>(tuonti.virheriveja);
  if (rivit > tuonti.virherivit.size()) {
    t += ' ';
    t += std::to_string(rivit);
    t += " rivillä, ensimmäiset riveillä "_l1;
  } else {
    t += rivit == 1 ? " rivillä "_l1 : " riveillä "_l1;
  }
  for (std::size_t i = 0; i < tuonti.virherivit.size(); ++i) {
    if (i > 0) t += ", ";
    t += std::to_string(tuonti.virherivit[i]);
  }
  return t;
}

// What an import does to the members of the register.
struct cMuutokset {
  std::size_t muutettuja = 0;
  std::size_t ennallaan = 0;
  std::size_t lisattavia = 0;
};

cMuutokset laske_muutokset(const cVorna& rekisteri, const cTuonti& tuonti) {
  cMuutokset m;
  for (std::size_t p = 0; p < tuonti.jasenet.size(); ++p) {
    for (std::size_t i = 0; i < tuonti.jasenet[p].size(); ++i) {
      const int korvattava = tuonti.korvattavat.empty() ? -1 : tuonti.korvattavat[p][i];
      if (korvattava < 0) {
        ++m.lisattavia;
      } else {
        ++(rekisteri.jasenet().anna(korvattava) == *tuonti.jasenet[p][i] ? m.ennallaan
                                                                      : m.muutettuja);
      }
    }
  }
  return m;
}

// The report of an update: "Rekisteri NIMI: muutettiin 2 jäsentä,
// ennallaan 1 jäsen, lisättiin 1 jäsen", in the conditional for a dry run.
std::string paivityksen_tulos(const std::string& nimi, const cMuutokset& m, bool kokeilu) {
  return "Rekisteri " + nimi + ": " + (kokeilu ? "muutettaisiin " : "muutettiin ") +
         maara(m.muutettuja, "jäsen"_l1, "jäsentä"_l1) + ", ennallaan " +
         maara(m.ennallaan, "jäsen"_l1, "jäsentä"_l1) +
         (kokeilu ? ", lisättäisiin "_l1 : ", lisättiin "_l1) +
         maara(m.lisattavia, "jäsen"_l1, "jäsentä"_l1);
}

// The rest of the import once the file holds no errors: the members added
// to the register (those with an id kept, tapa.tunnukset; those that
// replace one put in its place, tapa.paivitys) and the register saved as
// the program saves it.
int lisaa_ja_talleta(cVorna& rekisteri, cTuonti& tuonti, const cTuontitapa& tapa, bool uusi,
                     const std::string& tiedosto, const std::string& koko_nimi,
                     progress::Line& edistyminen, bool& kirjoitettiin) {
  const std::string nimi = latin1_argumentti(tiedosto);
  const cMuutokset muutokset = laske_muutokset(rekisteri, tuonti);
  edistyminen.step("Lisätään jäseniä"_l1, tuonti.lkm());
  std::string virhe;
  // The table can fail only for want of memory, and ids that run out are
  // the input's fault: neither is a failure to write.
  int tila = TILA_VIRHEELLINEN;
  if (uusi) virhe = rekisteri.tiedosto().alusta(tiedosto, koko_nimi, 0);
  // New ids go past every id the file keeps, whatever the rows' order.
  bool suurin_pidetty = false;
  if (tapa.tunnukset) {
    for (const auto& pala : tuonti.jasenet) {
      for (const auto& jasen : pala) {
        const int n = jasen->tunnus_nro.arvo();
        if (n == TYHJA_ARVO) continue;
        cJasen::huomioi_tunnus(n);
        suurin_pidetty = suurin_pidetty || n == INT_MAX;
      }
    }
  }
  for (std::size_t p = 0; p < tuonti.jasenet.size(); ++p) {
    std::vector<std::unique_ptr<cJasen>>& pala = tuonti.jasenet[p];
    for (std::size_t i = 0; i < pala.size() && virhe.empty(); ++i) {
      if (i % 1024 == 0) edistyminen.update(i);
      std::unique_ptr<cJasen>& jasen = pala[i];
      const int korvattava = tuonti.korvattavat.empty() ? -1 : tuonti.korvattavat[p][i];
      if (korvattava >= 0) {
        if (rekisteri.jasenet().anna(korvattava) != *jasen) {
          virhe = rekisteri.jasenet().korvaa(korvattava, *jasen);
        }
        continue;
      }
      if (jasen->tunnus_nro.arvo() == TYHJA_ARVO) {
        // Past the largest id every row would get the same one.
        if (rekisteri.jasenet().tunnukset_loppuneet() || suurin_pidetty) {
          virhe = cJasenet::kTunnuksetLoppuneetViesti;
          break;
        }
        jasen->rekisteroi();
      }
      // The table takes the member over, without a copy.
      virhe = rekisteri.jasenet().lisaa_oma(jasen.get());
      if (virhe.empty()) jasen.release();
    }
    std::vector<std::unique_ptr<cJasen>>().swap(pala);  // what the register did not take
  }
  if (virhe.empty() && rekisteri.jasenet().onko_muutettu()) {
    edistyminen.step("Talletetaan " + nimi, 0);
    int varmuuskopio = 0;
    kirjoitettiin = true;
    virhe = rekisteri.tiedosto().talleta_varmuuskopioiden(varmuuskopio);
    tila = TILA_EI_KIRJOITETTU;
  }
  edistyminen.clear();
  if (!virhe.empty()) {
    ilmoita(nimi + ": " + virhe + " Rekisteriin ei lisätty mitään."_l1);
    return tila;
  }
  if (tapa.paivitys) {
    kerro(paivityksen_tulos(nimi, muutokset, false) + ".");
  } else {
    kerro("Lisättiin "_l1 + maara(muutokset.lisattavia, "jäsen"_l1, "jäsentä"_l1) +
          " rekisteriin " + nimi + ".");
  }
  return TILA_VALMIS;
}

// "" or what is wrong with the club name of --name: a line end or another
// control character, or more characters than the register's first line
// (and the interactive entry) takes.
std::string nimen_vika(const std::string& nimi) {
  constexpr std::size_t kPisin = 399;
  for (char c : nimi) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\n' || b == '\r') return "Vornan nimessä ei saa olla rivinvaihtoa"_l1;
    if (b < 0x20 || b == 0x7F) return "Vornan nimessä ei saa olla ohjausmerkkejä"_l1;
  }
  if (nimi.size() > kPisin) {
    return "Vornan nimi on liian pitkä: "_l1 + std::to_string(nimi.size()) + " merkkiä, enintään "_l1 +
           std::to_string(kPisin);
  }
  return "";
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
  cTuontitapa tapa;
  tapa.paivitys = rivi.annettu("update");
  tapa.tunnukset = tapa.paivitys || rivi.annettu("keep-ids");
  if (tapa.paivitys && rivi.annettu("keep-ids")) {
    return kayttovirhe("--update ja --keep-ids eivät käy yhdessä"_l1);
  }
  char32_t puuttuva = 0;
  const std::string koko_nimi = encoding::program_text(rivi.arvo("name"), &puuttuva);
  if (puuttuva) return kayttovirhe("Vornan nimessä on merkki, jolla ei ole Latin-1-muotoa"_l1);
  if (const std::string vika = nimen_vika(koko_nimi); !vika.empty()) return kayttovirhe(vika);

  cTiedostonSisalto teksti(csv_tiedosto);
  if (!teksti.ok()) {
    ilmoita(teksti.virhe() == ENOMEM
                ? kMuistiLoppui
                : "Tiedosto " + latin1_argumentti(csv_tiedosto) + " ei aukea! (" +
                      virheen_syy(teksti.virhe(), cToimi::kLuku) + ")");
    return TILA_VIRHEELLINEN;
  }
  cVorna rekisteri;
  struct cLuopuminen {
    cVorna* rekisteri = nullptr;
    ~cLuopuminen() {
      if (rekisteri) rekisteri->tiedosto().luovu_lukosta();
    }
  } luopuminen;
  bool uusi = !rekisteri_olemassa(tiedosto);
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
    // A damaged register is written into only when told to repair it;
    // found out by reading it alone, so that the refusal leaves no lock
    // file behind.
    if (!uusi && !rivi.annettu("repair")) {
      cVorna tarkistus;
      if (tarkistus.tiedosto().avaa(tiedosto, false).tila == cAvaus::kLadattu &&
          ilmoita_korjaukset(tarkistus, tiedosto)) {
        ilmoita(latin1_argumentti(tiedosto) +
                ": rekisteri on vaurioitunut; --repair korjaa sen. Rekisteriin ei lisätty "
                "mitään."_l1);
        return TILA_VIRHEELLINEN;
      }
    }
    const cAvauksenTulos avaus = rekisteri.tiedosto().avaa(tiedosto, true);
    // Every refusal from here on gives the lock up; a lock file this run
    // made goes with it, so that only an import that writes leaves one.
    luopuminen.rekisteri = &rekisteri;
    switch (avaus.tila) {
      case cAvaus::kLadattu:
        ilmoita_korjaukset(rekisteri, tiedosto);
        break;
      case cAvaus::kPeruttu:
        break;
      case cAvaus::kIlmestyi:
        // Made by another run since it was looked for: added to as it is.
        uusi = false;
        break;
      case cAvaus::kVarattu:
        if (uusi) break;
        // Gone since it was looked for.
        ilmoita("Tiedostoa " + latin1_argumentti(tiedosto) + " ei ole!");
        return TILA_VIRHEELLINEN;
      case cAvaus::kKansio:
      case cAvaus::kVainLuku:
        ilmoita(avaus.viesti + ". Rekisteriin ei lisätty mitään."_l1);
        return TILA_EI_KIRJOITETTU;
      case cAvaus::kKaytossa:
      case cAvaus::kVirhe:
        ilmoita(latin1_argumentti(tiedosto) + ": " + avaus.viesti);
        return TILA_VIRHEELLINEN;
    }
    // The changes of a run that ended unsaved are offered back by the next
    // interactive run; an import over them would leave them behind.
    const std::string paivakirja = cRekisteritiedosto::jaljella_paivakirja(tiedosto);
    if (!paivakirja.empty()) {
      ilmoita(latin1_argumentti(tiedosto) + ": tallentamattomia muutoksia tiedostossa "_l1 +
              latin1_argumentti(paivakirja) +
              "; avaa rekisteri ohjelmalla ensin. Rekisteriin ei lisätty mitään."_l1);
      return TILA_VIRHEELLINEN;
    }
  }
  if (tapa.tunnukset && !tapa.paivitys && rekisteri.jasenet().anna_lkm() > 0) {
    ilmoita(latin1_argumentti(tiedosto) +
            ": --keep-ids käy vain uuteen tai tyhjään rekisteriin; rekisteriin ei lisätty "
            "mitään."_l1);
    return TILA_VIRHEELLINEN;
  }

  try {
    cPaatekirjoitin virheet(STDERR_FILENO);
    const std::string nimi = latin1_argumentti(csv_tiedosto);
    progress::Line edistyminen;
    const cTuontiviestit viestit{
        [&](const cTuontiviesti& v, std::string& ulos) {
          lisaa_viestirivi(virheet, nimi, v, ulos);
        },
        [&](const std::string& teksti) {
          edistyminen.clear();
          virheet.kirjoita_muunnettu(teksti);
          virheet.laheta_puskuri();
        }};
    edistyminen.step("Luetaan " + nimi + ", tavuja", teksti.teksti().size());
    cTuonti tuonti =
        tuo_csv(teksti.teksti(), rekisteri, viestit, tapa, [&](std::size_t alku, std::size_t loppu) {
          // The last call frees the whole text; the others tell of the rows read.
          if (alku > 0) edistyminen.add(loppu - alku);
          teksti.vapauta(alku, loppu);
        });
    virheet.laheta_puskuri();
    edistyminen.clear();
    if (tuonti.virheita > 0) {
      ilmoita(virheiden_paikat(tuonti) + "; rekisteriin ei lisätty mitään."_l1);
      return TILA_VIRHEELLINEN;
    }
    if (kokeilu) {
      const std::string nimi = latin1_argumentti(tiedosto);
      const cMuutokset muutokset = laske_muutokset(rekisteri, tuonti);
      kerro((tapa.paivitys ? paivityksen_tulos(nimi, muutokset, true)
                           : "Lisättäisiin "_l1 +
                                 maara(muutokset.lisattavia, "jäsen"_l1, "jäsentä"_l1) +
                                 " rekisteriin " + nimi) +
            "; mitään ei kirjoitettu."_l1);
      return TILA_VALMIS;
    }
    bool kirjoitettiin = false;
    const int tila =
        lisaa_ja_talleta(rekisteri, tuonti, tapa, uusi, tiedosto, koko_nimi, edistyminen, kirjoitettiin);
    if (kirjoitettiin) luopuminen.rekisteri = nullptr;
    return tila;
  } catch (const std::bad_alloc&) {
    ilmoita(kMuistiLoppui);
    return TILA_VIRHEELLINEN;
  }
}
