#pragma once
// The club's side of the sample fee letters that the letter probe and the
// letter timing write. Header only: it needs the ui layer, which the support
// library itself does not link; only programs linked with vorna_ui include it.
#include <string>

#include "ui/fee_letters.h"
#include "util/latin1.h"

// A letter of Vornan Kettulan kerho ry for the fee year 2026 (dated 1 March,
// due 31 March) into account iban, with a member in KETTULA; the caller
// fills in the reference, the sums and the member's name and street address.
inline cMaksukirje kettulan_kirje(const std::string& iban) {
  cMaksukirje k;
  k.kerho = "Vornan Kettulan kerho ry"_l1;
  k.saaja = "Kettulan kerho ry"_l1;
  k.iban = iban;
  k.bic = "NDEAFIHH";
  k.vuosi = 2026;
  k.erapaiva = {31, 3, 2026};
  k.paivays = {1, 3, 2026};
  k.postitoimipaikka = "KETTULA";
  return k;
}
