// Opening and saving the register file.
#include "ui/register_files.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>

#include "util/error_texts.h"
#include "util/latin1.h"
#include "util/line_input.h"
#include "storage/safe_file.h"
#include "util/string_functions.h"

namespace {

constexpr const char* REKISTERIN_TARKENNE = ".dat";
constexpr const char* VARMUUSKOPION_TARKENNE = ".bak";
// At most this many bytes of the register's name go into an emergency
// copy's name.
constexpr std::size_t HATAKOPION_NIMESSA = 64;

// The working folder's full name ("." when it cannot be found).
std::string tyokansio() {
  char polku[PATH_MAX];
  return ::getcwd(polku, sizeof polku) ? std::string(polku) : std::string(".");
}

// The user's home folder ("" when not known).
std::string kotikansio() {
  const char* koti = std::getenv("HOME");
  if (koti && *koti) return koti;
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The file name of this run's emergency copies of the register tiedosto:
// fixed at the first call, so later copies replace the first.
const std::string& hatakopion_nimi(const std::string& tiedosto) {
  static const std::string nimi = [&] {
    std::string perus = tiedosto.substr(tiedosto.rfind('/') + 1);
    vaihda_tarkenne(perus, "");
    if (perus.empty()) perus = "rekisteri";
    if (perus.size() > HATAKOPION_NIMESSA) perus.resize(HATAKOPION_NIMESSA);
    char aika[32] = "0";
    const std::time_t nyt = std::time(nullptr);
    std::tm paikallinen;
    if (::localtime_r(&nyt, &paikallinen)) {
      std::strftime(aika, sizeof aika, "%Y%m%d-%H%M%S", &paikallinen);
    }
    return "vorna-hata-" + perus + "-" + aika + "-" + std::to_string(::getpid()) + ".dat";
  }();
  return nimi;
}

}  // namespace

std::string rekisterin_tiedosto(std::string nimi) {
  lisaa_tarkenne(nimi, REKISTERIN_TARKENNE);
  return nimi;
}

bool rekisteri_olemassa(const std::string& tiedosto) { return tiedosto_olemassa(tiedosto.c_str()); }

std::string kansiovirhe(const std::string& tiedosto) {
  const std::string kohde = safe_file::resolve(tiedosto);
  const int virhe = safe_file::check_folder(kohde);
  if (virhe == 0) return "";
  std::string kansio = safe_file::folder_of(kohde);
  if (kansio == ".") kansio = tyokansio();
  return "Kansioon " + kansio + " ei voi kirjoittaa: " + virheen_syy(virhe, cToimi::kKirjoitus);
}

std::string talleta_varmuuskopioiden(cVorna& rekisteri, int& varmuuskopio) {
  varmuuskopio = 1;
  if (rekisteri.muutettu_muualla()) return cJasenet::kMuutettuMuuallaViesti;
  varmuuskopio = rekisteri.tee_varmuuskopio(VARMUUSKOPION_TARKENNE);
  return rekisteri.talleta();
}

std::string kirjoita_hatakopio(const cVorna& rekisteri) {
  if (rekisteri.onko_muutettu() == 0 || rekisteri.onko_lataus_kesken()) return "";
  const std::string& nimi = hatakopion_nimi(rekisteri.anna_tiedoston_nimi());
  std::string virhe;
  for (const std::string& kansio : {kotikansio(), tyokansio()}) {
    if (kansio.empty()) continue;
    const std::string polku = (kansio == "/" ? "" : kansio) + "/" + nimi;
    virhe = rekisteri.kirjoita_kopio(polku);
    if (virhe.empty()) return "Tiedot talletettu hätäkopioon "_l1 + polku;
  }
  return "Hätäkopiota ei voitu kirjoittaa: "_l1 + virhe;
}
