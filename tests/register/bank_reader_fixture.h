#pragma once
// Shared helper of the bank reader tests: a bank file's text read by one
// reader, with the payments it handed out kept in order.
#include <string>
#include <string_view>
#include <vector>

#include "model/bank_payment.h"

struct Luettu {
  cLuentatulos tulos;
  std::vector<cPankkimaksu> maksut;
};

// Reads teksti with lukija (lue_pankki_csv, lue_camt, lue_ktl...) and
// returns its result and every payment it handed out.
template <typename Lukija>
Luettu lue_pankkiteksti_lukijalla(Lukija lukija, const std::string& teksti) {
  Luettu l;
  l.tulos = lukija(std::string_view(teksti), [&](const cPankkimaksu& m) { l.maksut.push_back(m); });
  return l;
}
