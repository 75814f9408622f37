// Writes sample fee letters or address labels from built-in plain inputs:
//   letter_probe letters OUT.pdf [reminder|fee] [NAME]
//   letter_probe labels OUT.pdf SHEET COUNT
// Prints each note about a letter or label and exits with 1 when the file
// could not be written.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/sample_letter.h"
#include "ui/address_labels.h"
#include "ui/fee_letters.h"
#include "util/encoding.h"
#include "util/latin1.h"

namespace {
cMaksukirje esimerkki(bool muistutus) {
  cMaksukirje k = kettulan_kirje("FI7944052020036082");
  k.viite = "868516259619897";
  k.rf_viite = "";
  k.summa_sentit = 488315;
  k.maksamatta_sentit = 238315;
  k.nimi = "Kettu Äijä"_l1;
  k.katuosoite = "Kettukuja 6 B 12"_l1;
  k.postinumero = "12345";
  k.muistutus = muistutus;
  return k;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: letter_probe letters OUT.pdf [reminder|fee] [NAME] | labels OUT.pdf SHEET "
                 "COUNT\n";
    return 2;
  }
  const std::string mode = argv[1];
  cPdfTulos tulos;
  if (mode == "letters") {
    cMaksukirje k = esimerkki(argc > 3 && std::string(argv[3]) == "reminder");
    if (argc > 4) k.nimi = encoding::program_text(argv[4]);
    tulos = tee_maksukirjeet(argv[2], {k});
  } else if (mode == "labels" && argc == 5) {
    const cTarraArkki* arkki = tarra_arkki(argv[3]);
    if (arkki == nullptr) {
      std::cerr << "sheets: " << tarra_arkkien_nimet() << "\n";
      return 2;
    }
    std::vector<cOsoitetarra> tarrat;
    for (int i = 0; i < std::atoi(argv[4]); ++i)
      tarrat.push_back(
          {"Kettu Äijä "_l1 + std::to_string(i + 1), "Kettukuja 6", "12345", "KETTULA"});
    tulos = tee_osoitetarrat(argv[2], *arkki, tarrat);
  } else {
    std::cerr << "unknown mode\n";
    return 2;
  }
  for (const cKirjeenHuomautus& h : tulos.huomautukset)
    std::cerr << h.kirje << ": " << h.syy << "\n";
  if (!tulos.virhe.empty()) std::cerr << tulos.virhe << "\n";
  std::cout << tulos.sivuja << " pages\n";
  return tulos.virhe.empty() ? 0 : 1;
}
