// Opening and saving the register file.
#include "ui/register_files.h"

#include "util/line_input.h"
#include "util/string_functions.h"

namespace {

constexpr const char* REKISTERIN_TARKENNE = ".dat";
constexpr const char* VARMUUSKOPION_TARKENNE = ".bak";

}  // namespace

std::string rekisterin_tiedosto(std::string nimi) {
  lisaa_tarkenne(nimi, REKISTERIN_TARKENNE);
  return nimi;
}

bool rekisteri_olemassa(const std::string& tiedosto) { return tiedosto_olemassa(tiedosto.c_str()); }

std::string talleta_varmuuskopioiden(cVorna& rekisteri, int& varmuuskopio) {
  varmuuskopio = rekisteri.tee_varmuuskopio(VARMUUSKOPION_TARKENNE);
  return rekisteri.talleta();
}
