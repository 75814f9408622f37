#pragma once
// Address labels on A4 label sheets, as a PDF file.
#include <string>
#include <string_view>
#include <vector>

#include "ui/fee_letters.h"

// A sheet of labels: columns x rows labels of a size, from a top left
// margin, one label's corner the pitch from the next one's. Millimetres.
struct cTarraArkki {
  const char* nimi;
  int sarakkeita, riveja;
  double leveys, korkeus;
  double vasen, yla;
  double vaakavali, pystyvali;
};

// The sheet by its name ("3x8" for 70 x 37 mm, "2x7" for 99.1 x 38.1 mm,
// ...); null for a name there is no sheet of.
const cTarraArkki* tarra_arkki(std::string_view nimi);
// The sheets' names, separated by ", " (for a message).
std::string tarra_arkkien_nimet();

// One label. The texts are program texts.
struct cOsoitetarra {
  std::string nimi;
  std::string katuosoite;
  std::string postinumero;
  std::string postitoimipaikka;
};

// Writes the labels in the order given (the caller sorts them) onto as
// many sheets as they need into the PDF file polku. A label whose address
// does not fit even wrapped in small type is left empty and named in
// huomautukset (kirje: its index). With no labels nothing is written and
// virhe says so.
cPdfTulos tee_osoitetarrat(const std::string& polku, const cTarraArkki& arkki,
                           const std::vector<cOsoitetarra>& tarrat);
