// Address labels laid out sheet by sheet.
#include "ui/address_labels.h"

#include "ui/pdf_page.h"
#include "util/latin1.h"

namespace {
// Common A4 sheets. 3x8: 70 x 37 mm edge to edge, 0.5 mm from the top;
// 2x7: 99.1 x 38.1 mm with a 2.5 mm gap between the columns (L7163 and its
// kind).
constexpr cTarraArkki ARKIT[] = {
    {"3x8", 3, 8, 70, 37, 0, 0.5, 70, 37},
    {"2x7", 2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1},
};
// The address keeps this far from a label's edges.
constexpr double REUNA_X = 6, REUNA_Y = 4;
constexpr pdf::Fit TYYLI{11, 8};
}  // namespace

const cTarraArkki* tarra_arkki(std::string_view nimi) {
  for (const cTarraArkki& a : ARKIT)
    if (nimi == a.nimi) return &a;
  return nullptr;
}

std::string tarra_arkkien_nimet() {
  std::string s;
  for (const cTarraArkki& a : ARKIT) s += (s.empty() ? "" : ", ") + std::string(a.nimi);
  return s;
}

cPdfTulos tee_osoitetarrat(const std::string& polku, const cTarraArkki& arkki,
                           const std::vector<cOsoitetarra>& tarrat) {
  cPdfTulos tulos;
  if (tarrat.empty()) {
    tulos.virhe = "Ei yhtään osoitetarraa tehtäväksi"_l1;
    return tulos;
  }
  pdf::Document doc(polku);
  tulos.virhe = doc.open_error();
  if (!tulos.virhe.empty()) return tulos;
  const std::size_t arkille = static_cast<std::size_t>(arkki.sarakkeita * arkki.riveja);
  cairo_t* cr = doc.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (std::size_t i = 0; i < tarrat.size(); ++i) {
    const std::size_t paikka = i % arkille;
    if (i > 0 && paikka == 0) doc.next_page();
    const double x = arkki.vasen + static_cast<double>(paikka % arkki.sarakkeita) * arkki.vaakavali;
    const double y = arkki.yla + static_cast<double>(paikka / arkki.sarakkeita) * arkki.pystyvali;
    const cOsoitetarra& t = tarrat[i];
    const std::string teksti =
        osoitteen_rivit(t.nimi, t.katuosoite, t.postinumero, t.postitoimipaikka);
    const pdf::Box laatikko = pdf::mm_box(x + REUNA_X, y + REUNA_Y, arkki.leveys - 2 * REUNA_X,
                                          arkki.korkeus - 2 * REUNA_Y);
    if (!pdf::draw_fitted(doc, laatikko, teksti, TYYLI))
      tulos.huomautukset.push_back({i, false, "Nimi ja osoite eivät mahdu tarraan"_l1});
  }
  doc.next_page();
  tulos.sivuja = doc.pages();
  tulos.virhe = doc.finish();
  return tulos;
}
