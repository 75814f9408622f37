// Opening or creating the register at the start of a run, saving it at the
// end with a backup of the previous file, and the fixed texts around them.
#include <cerrno>
#include <iostream>
#include <string>

#include "register/club.h"
#include "ui/screen.h"
#include "util/console.h"
#include "util/error_texts.h"
#include "util/latin1.h"
#include "util/line_input.h"
#include "util/string_functions.h"

namespace {

const char* const LOGO[] = {
    "",
    "      ###################################",
    "      #   J Ä S E N R E K I S T E R I   #"_l1,
    "      #     versio 9.95                 #",
    "      #     Pekka Pesue                 #",
    "      ###################################",
};

// Writes each line of rivit followed by a line end.
template <std::size_t N>
void kirjoita_rivit(const char* const (&rivit)[N]) {
  for (const char* rivi : rivit) konsoli << rivi << '\n';
}

}  // namespace

void cNaytto::logo() { kirjoita_rivit(LOGO); }

void cNaytto::alkuohje() {
  logo();
  konsoli << '\n' << "Tällä ohjelmalla ylläpidetään vornan jäsenrekisteriä."_l1 << '\n';
}

void cNaytto::kiitos() {
  konsoli << '\n' << "KIITOS KÄYTÖSTÄ JA TERVETULOA UUDELLEEN"_l1 << '\n' << "\n\n\n";
}

int cNaytto::avaa_rekisteri(const std::string& annettu) {
  std::string nimi = annettu.empty() ? rekisteri.tiedosto().anna_tiedoston_nimi() : annettu;
  bool kysytaan = nimi.empty();
  for (;;) {
    if (kysytaan) {
      // The previous name (extension included) is the editable default.
      konsoli << '\n' << "Anna vornan nimi>" << std::flush;
      lue_jono(std::cin, nimi);
      if (nimi.empty()) {
        ilmoitus("Tiedoston nimeä ei annettu"_l1);
        return 1;
      }
    }
    kysytaan = true;
    nimi = rekisterin_tiedosto(nimi);
    const cAvauksenVaiheet vaiheet{[&] {
                                     konsoli << "Tiedostoa " << nimi << " ei ole!" << '\n';
                                     return true;
                                   },
                                   [] { return kysy_kylla_ei("Luodaanko uusi tiedosto?"); }};
    const cAvauksenTulos avaus = rekisteri.tiedosto().avaa(nimi, true, vaiheet);
    if (avaus.tila == cAvaus::kVainLuku) {
      nayta_teksti(avaus.viesti.c_str(), "\n");
      if (!kysy_kylla_ei("Jatketaanko vain lukien?")) return 1;
      rekisteri.tiedosto().aseta_vain_luku(avaus.viesti);
    }
    if (avaus.tila == cAvaus::kLadattu || avaus.tila == cAvaus::kIlmestyi ||
        avaus.tila == cAvaus::kVainLuku) {
      if (avaus.tila == cAvaus::kIlmestyi) {
        const std::string viesti =
            "Tiedosto " + nimi + " luotiin muualla kysymyksen aikana; se luettiin.";
        nayta_teksti(viesti.c_str(), "\n");
      }
      lataa_maksut();
      palauta_muutokset();
      return 0;
    }
    if (avaus.tila == cAvaus::kVarattu) break;
    if (avaus.tila == cAvaus::kPeruttu) continue;
    if (avaus.tila == cAvaus::kKansio) {
      // Written whole, not clipped at the screen's edge: the folder may
      // have a long name.
      nayta_teksti(avaus.viesti.c_str(), "\n");
      if (!kysy_kylla_ei("Annetaanko toinen nimi?")) return 1;
      continue;
    }
    ilmoitus(avaus.viesti.c_str());
    return 1;
  }

  std::string koko_nimi;
  int max = 0;
  // The two prompts are padded so that their '>' stand in the same column.
  konsoli << '\n' << "Anna vornan koko nimi    >" << std::flush;
  lue_jono(std::cin, koko_nimi);
  // A capacity that cannot be had is asked again.
  for (;;) {
    konsoli << "Anna vornan maksimi koko >" << std::flush;
    lue_luku(std::cin, max, 0);
    const std::string virhe = rekisteri.tiedosto().alusta(nimi, koko_nimi, max);
    if (virhe.empty()) break;
    ilmoitus(virhe.c_str());
  }
  lataa_maksut();
  palauta_muutokset();
  return 0;
}

void cNaytto::lataa_maksut() {
  // Every fee change confirmed here is journalled as the member changes are.
  rekisteri.maksut().kirjauskoukku = [this](const std::string& kuvaus) {
    kirjattu(rekisteri.tiedosto().kirjaa_maksu(kuvaus));
  };
  const std::string virhe =
      rekisteri.maksut().lataa(rekisteri.tiedosto().anna_tiedoston_nimi(), rekisteri.jasenet());
  if (!virhe.empty()) ilmoitus(virhe.c_str());
}

namespace {

// After a save that failed: offers to save under another name, asked until
// the user declines or a name is accepted. true when the register's file is
// now that name (the save is to be tried again), false when declined.
bool toinen_nimi(cVorna& rekisteri) {
  for (;;) {
    if (!kysy_kylla_ei("Talletetaanko toisella nimellä?"_l1)) return false;
    std::string nimi = rekisteri.tiedosto().anna_tiedoston_nimi();
    konsoli << '\n' << "Anna tiedoston nimi>" << std::flush;
    lue_jono(std::cin, nimi);
    if (nimi.empty()) return false;
    nimi = rekisterin_tiedosto(nimi);
    // The same name again: perhaps the cause is gone now.
    if (nimi == rekisteri.tiedosto().anna_tiedoston_nimi()) return true;
    std::string virhe = kansiovirhe(nimi);
    if (virhe.empty() && rekisteri_olemassa(nimi)) {
      const std::string kysymys =
          "Tiedosto " + nimi + " on jo olemassa. Kirjoitetaanko sen päälle?"_l1;
      if (!kysy_kylla_ei(kysymys.c_str())) continue;
    }
    if (virhe.empty()) virhe = rekisteri.tiedosto().vaihda_tiedosto(nimi);
    if (virhe.empty()) return true;
    ilmoitus(virhe.c_str());
  }
}

}  // namespace

int cNaytto::talleta_rekisteri() {
  logo();
  if (rekisteri.jasenet().onko_muutettu() == 0) return 0;
  const std::string oma_tiedosto = rekisteri.tiedosto().anna_tiedoston_nimi();
  // An emergency copy that found no place brings the question of another
  // name back once more.
  for (int kierros = 0; kierros < 2; ++kierros) {
    if ((kierros == 0 || toinen_nimi(rekisteri)) && talleta_kysyen()) {
      return rekisteri.tiedosto().anna_tiedoston_nimi() == oma_tiedosto ? 0 : 1;
    }
    // Declined: the typed members are not lost all the same. The copy's
    // full name is written whole, past the screen's edge if need be.
    konsoli << '\n' << std::flush;
    bool tehty = false;
    nayta_rivit(rekisteri.tiedosto().kirjoita_hatakopio(&tehty));
    if (tehty) break;
  }
  return 1;
}

bool cNaytto::talleta_kysyen() {
  for (;;) {
    // A file replaced or changed by someone else since it was loaded is
    // written over only when the user says so.
    const bool saa_kirjoittaa =
        !rekisteri.tiedosto().muutettu_muualla() ||
        kysy_kylla_ei("Rekisteritiedostoa on muutettu muualla. Kirjoitetaanko sen päälle?"_l1);
    if (saa_kirjoittaa) {
      rekisteri.tiedosto().hyvaksy_muutos_muualla();
      int varmuuskopio = 0;
      std::string virhe = rekisteri.tiedosto().talleta_varmuuskopioiden(varmuuskopio);
      if (virhe.empty()) {
        // Both texts are 29 characters long, so the file names line up.
        konsoli << '\n'
                << "Tiedot talletettu tiedostoon " << rekisteri.tiedosto().anna_tiedoston_nimi()
                << '\n';
        if (!rekisteri.tiedosto().uusi_orig().empty()) {
          konsoli << "Ennen korjauksia tiedostossa " << rekisteri.tiedosto().uusi_orig() << '\n';
        }
        if (varmuuskopio == 0) {
          konsoli << "Vanhat tiedot tiedostossa    " << rekisteri.tiedosto().anna_bak_nimi()
                  << '\n';
        } else if (rekisteri.tiedosto().varmuuskopion_syy() != 0) {
          // The old file was replaced without a backup: said with the reason.
          const std::string syy =
              "Varmuuskopiota "_l1 + rekisteri.tiedosto().anna_bak_nimi() + " ei tehty: " +
              virheen_syy(rekisteri.tiedosto().varmuuskopion_syy(), cToimi::kKirjoitus);
          nayta_teksti(syy.c_str(), "\n");
        }
        return true;
      }
      ilmoitus(virhe.c_str());
    }
    if (!toinen_nimi(rekisteri)) return false;
  }
}

int cNaytto::kysy_talletus() {
  if (rekisteri.jasenet().onko_muutettu() == 0) return 0;
  // A register from a load that failed part-way is never offered for
  // saving: it would replace the file it came from with a part of it.
  if (rekisteri.tiedosto().onko_lataus_kesken()) return 1;
  // No: nothing is written.
  if (!kysy_kylla_ei("Talletetaanko tiedot")) return 1;
  return talleta_rekisteri();
}

void cNaytto::palauta_muutokset() {
  const cRekisteritiedosto::cPaivakirjanTila loydetty = rekisteri.tiedosto().tutki_paivakirja();
  if (loydetty.tila == cRekisteritiedosto::cLoydetty::kEi) return;
  // Written whole: the names of the files may be long.
  konsoli << '\n' << std::flush;
  if (loydetty.tila != cRekisteritiedosto::cLoydetty::kKysy) {
    nayta_teksti(loydetty.huom.c_str(), "\n");
    return;
  }
  if (!loydetty.huom.empty()) nayta_teksti(loydetty.huom.c_str(), "\n");
  const std::string virhe = kysy_kylla_ei(loydetty.kysymys.c_str())
                                ? rekisteri.tiedosto().palauta_paivakirja(
                                      [this](const std::string& kuvaus) {
                                        return rekisteri.maksut().toista(rekisteri.jasenet(),
                                                                         kuvaus);
                                      })
                                : rekisteri.tiedosto().siirra_paivakirja_sivuun();
  if (!virhe.empty()) nayta_teksti(virhe.c_str(), "\n");
}

void cNaytto::kirjattu(const std::string& virhe) {
  if (virhe.empty()) return;
  // The disk or the file size limit is full, or the disk fails: saving now
  // may still work and keeps what was typed so far. Any other reason (the
  // folder or the rights) would stop the save too, so it is only told, once.
  const int e = rekisteri.tiedosto().anna_paivakirjan_virhe();
  const bool levy = e == ENOSPC || e == EFBIG || e == EIO || e == EDQUOT;
  static bool kerrottu = false;
  if (!levy && kerrottu) return;
  kerrottu = true;
  konsoli << '\n' << std::flush;
  nayta_teksti(virhe.c_str(), "\n");
  if (!levy) return;
  if (!kysy_kylla_ei("Talletetaanko rekisteri nyt, niin tähänastiset muutokset ovat tallessa?"_l1))
    return;
  int varmuuskopio = 0;
  const std::string tulos = rekisteri.tiedosto().talleta_varmuuskopioiden(varmuuskopio);
  if (!tulos.empty()) {
    ilmoitus(tulos.c_str());
    return;
  }
  konsoli << "Tiedot talletettu tiedostoon " << rekisteri.tiedosto().anna_tiedoston_nimi() << '\n';
  if (varmuuskopio == 0)
    konsoli << "Vanhat tiedot tiedostossa    " << rekisteri.tiedosto().anna_bak_nimi() << '\n';
}
