// Opening or creating the register at the start of a run, saving it at the
// end with a backup of the previous file, and the fixed texts around them.
#include <iostream>
#include <string>

#include "ui/register_files.h"
#include "ui/screen.h"
#include "util/console.h"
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
  std::string nimi = annettu.empty() ? rekisteri.anna_tiedoston_nimi() : annettu;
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
    if (rekisteri_olemassa(nimi)) {
      std::string virhe = rekisteri.lue_tiedostosta(nimi);
      if (virhe.empty()) return 0;
      ilmoitus(virhe.c_str());
      return 1;
    }
    konsoli << "Tiedostoa " << nimi << " ei ole!" << '\n';
    if (kysy_kylla_ei("Luodaanko uusi tiedosto?")) break;
  }

  std::string koko_nimi;
  int max = 0;
  // The two prompts are padded so that their '>' stand in the same column.
  konsoli << '\n' << "Anna vornan koko nimi    >" << std::flush;
  lue_jono(std::cin, koko_nimi);
  konsoli << "Anna vornan maksimi koko >" << std::flush;
  lue_luku(std::cin, max, 0);
  std::string virhe = rekisteri.alusta(nimi, koko_nimi, max);
  if (virhe.empty()) return 0;
  ilmoitus(virhe.c_str());
  return 1;
}

int cNaytto::talleta_rekisteri() {
  logo();
  if (rekisteri.onko_muutettu() == 0) return 0;
  int varmuuskopio = 0;
  std::string virhe = talleta_varmuuskopioiden(rekisteri, varmuuskopio);
  if (!virhe.empty()) {
    ilmoitus(virhe.c_str());
    return 1;
  }
  // Both texts are 29 characters long, so the file names line up.
  konsoli << '\n' << "Tiedot talletettu tiedostoon " << rekisteri.anna_tiedoston_nimi() << '\n';
  if (varmuuskopio == 0)
    konsoli << "Vanhat tiedot tiedostossa    " << rekisteri.anna_bak_nimi() << '\n';
  return 0;
}

int cNaytto::kysy_talletus() {
  if (rekisteri.onko_muutettu() == 0) return 0;
  // A register from a load that failed part-way is never offered for
  // saving: it would replace the file it came from with a part of it.
  if (rekisteri.onko_lataus_kesken()) return 0;
  if (!kysy_kylla_ei("Talletetaanko tiedot")) return 0;
  return talleta_rekisteri();
}
