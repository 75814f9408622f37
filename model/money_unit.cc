// The money unit of the open register.
#include "model/money_unit.h"

#include "util/latin1.h"

namespace {

// One value for the whole process; changing it switches labels and unit texts but converts no
// amount.
cRahayksikko yksikko_nyt = cRahayksikko::MK;

constexpr char EURO[] = {latin1::kEuro, '\0'};

}  // namespace

cRahayksikko rahayksikko() { return yksikko_nyt; }

void aseta_rahayksikko(cRahayksikko yksikko) { yksikko_nyt = yksikko; }

void palauta_rahayksikko_alkutilaan() { yksikko_nyt = cRahayksikko::MK; }

// Both texts have static storage, so the pointer stays valid.
const char* rahayksikon_teksti(cRahayksikko yksikko) {
  return yksikko == cRahayksikko::EURO ? EURO : "mk";
}
