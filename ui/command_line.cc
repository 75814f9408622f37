// Arguments, messages and input files of the command-line modes.
#include "ui/command_line.h"

#include <unistd.h>

#include <algorithm>

#include "register/club.h"
#include "util/encoding.h"
#include "util/latin1.h"
#include "util/terminal_writer.h"

// Sorts a mode's arguments into names and options, and gives the modes their messages and register
// loading. The constructor scans argv once and records a bad option in virhe_ instead of stopping,
// so a caller has to check virhe() before using the values. File names stay as the raw argument
// bytes for opening and go through latin1_argumentti only for messages. Errors and warnings pass
// through ilmoita, and kayttovirhe and lataa_rekisteri also return an exit status.
cKomentorivi::cKomentorivi(int argc, char* argv[], std::vector<cValitsin> sallitut) {
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    if (a.rfind("--", 0) != 0) {
      nimet_.push_back(a);
      continue;
    }
    std::string::size_type yhtakuin = a.find('=');
    // In "--sort=nimi" the '=' is at 6, so 4 characters from position 2 give "sort".
    const std::string nimi =
        a.substr(2, yhtakuin == std::string::npos ? std::string::npos : yhtakuin - 2);
    const auto s = std::find_if(sallitut.begin(), sallitut.end(),
                                [&](const cValitsin& v) { return nimi == v.nimi; });
    // "--sort nimi": the value as the next argument.
    if (s != sallitut.end() && s->arvollinen && yhtakuin == std::string::npos && i + 1 < argc &&
        argv[i + 1] && std::string(argv[i + 1]).rfind("--", 0) != 0) {
      // Joined into the "--sort=nimi" form so both spellings share the code below; ++i keeps the
      // value from also being taken as a name.
      a = a + "=" + argv[++i];
      // Without a new search the check below would still report the value as missing.
      yhtakuin = a.find('=');
    }
    if (virhe_.empty()) {
      if (s == sallitut.end()) {
        virhe_ = "Tuntematon valitsin " + latin1_argumentti(a);
      } else if (s->arvollinen != (yhtakuin != std::string::npos)) {
        virhe_ = s->arvollinen ? "Valitsimelle --" + nimi + " kuuluu arvo: --" + nimi + "=..."
                               : "Valitsimelle --" + nimi + " ei anneta arvoa";
      }
    }
    // Stored even for a bad option, and as "" without a value, so a list in arvot_ has at least
    // one element and arvo() can call back().
    arvot_[nimi].push_back(yhtakuin == std::string::npos ? std::string() : a.substr(yhtakuin + 1));
  }
}

std::string cKomentorivi::arvo(const std::string& valitsin) const {
  const auto i = arvot_.find(valitsin);
  return i == arvot_.end() ? std::string() : i->second.back();
}

std::vector<std::string> cKomentorivi::kaikki_arvot(const std::string& valitsin) const {
  const auto i = arvot_.find(valitsin);
  return i == arvot_.end() ? std::vector<std::string>() : i->second;
}

std::string latin1_argumentti(const std::string& teksti) { return encoding::program_text(teksti); }

void ilmoita(const std::string& viesti) {
  cPaatekirjoitin virheet(STDERR_FILENO);
  virheet.kirjoita("vorna: " + viesti + "\n");
}

void kerro(const std::string& teksti) {
  cPaatekirjoitin tuloste(STDOUT_FILENO);
  tuloste.kirjoita(teksti + "\n");
}

int kayttovirhe(const std::string& viesti) {
  ilmoita(viesti + " (käyttö: vorna --help)"_l1);
  return TILA_VIRHEELLINEN;
}

bool ilmoita_korjaukset(const cVorna& rekisteri, const std::string& tiedosto) {
  const register_io::cKorjaukset& k = rekisteri.tiedosto().korjaukset();
  if (k.lkm == 0) return false;
  std::string rivit;
  for (long rivi : k.rivit) rivit += (rivit.empty() ? "" : ", ") + std::to_string(rivi);
  if (static_cast<std::size_t>(k.lkm) > k.rivit.size()) rivit += ", ...";
  ilmoita(latin1_argumentti(tiedosto) + ": " + std::to_string(k.lkm) +
          " riviä korjattiin luettaessa (rivit "_l1 + rivit + ")");
  return true;
}

int lataa_rekisteri(cVorna& rekisteri, const std::string& tiedosto) {
  const std::string nimi = latin1_argumentti(tiedosto);
  if (!rekisteri_olemassa(tiedosto)) {
    ilmoita("Tiedostoa " + nimi + " ei ole!");
    return TILA_VIRHEELLINEN;
  }
  const cAvauksenTulos avaus = rekisteri.tiedosto().avaa(tiedosto, false);
  if (avaus.tila == cAvaus::kLadattu) {
    // A leftover journal only causes a warning; the load still returns TILA_VALMIS.
    const std::string paivakirja = cRekisteritiedosto::jaljella_paivakirja(tiedosto);
    if (!paivakirja.empty())
      ilmoita("Varoitus: " + nimi + ": tallentamattomia muutoksia tiedostossa "_l1 +
              latin1_argumentti(paivakirja) + "; rekisteri on tässä sellaisena kuin se on talletettu."_l1);
    // The result is ignored because repairs do not change the exit status.
    ilmoita_korjaukset(rekisteri, tiedosto);
    return TILA_VALMIS;
  }
  ilmoita(nimi + ": " + avaus.viesti);
  return TILA_VIRHEELLINEN;
}
