// Fee letters: one page per letter, laid out from fixed boxes.
#include "ui/fee_letters.h"

#include "model/bank_barcode.h"
#include "model/epc_qr.h"
#include "model/payment_format.h"
#include "model/reference.h"
#include "ui/letter_template.h"
#include "ui/pdf_codes.h"
#include "ui/pdf_page.h"
#include "util/latin1.h"

namespace {
using pdf::MM;
using pdf::mm_box;

// The page's boxes, in millimetres from the top left corner.
constexpr pdf::Box KERHO = mm_box(20, 15, 110, 14);
constexpr pdf::Box LAJI = mm_box(135, 15, 55, 7);
constexpr pdf::Box PAIVAYS = mm_box(135, 23, 55, 6);
constexpr pdf::Box OSOITE = mm_box(24, 49, 82, 37);  // inside the window 20, 45, 90 x 45
constexpr pdf::Box TEKSTI = mm_box(20, 100, 170, 82);
// The payment box: a label column and a value column of rows, the QR code
// on the right.
constexpr double MAKSU_X = 20, MAKSU_Y = 190, MAKSU_LEVEYS = 170;
constexpr double RIVIN_KORKEUS = 10;
constexpr double ARVO_X = 58, QR_X = 148;
constexpr double QR_SIVU = 38;
// The barcode: bars 93 mm wide and 10 mm high with 6 mm of quiet zone on
// either side, 105 mm in all; its digits above it.
constexpr double NUMEROT_Y = 267;
constexpr pdf::Box VIIVAT = mm_box(26, 272, 93, 10);

constexpr pdf::Fit KERHON_TYYLI{16, 9, true};
constexpr pdf::Fit OSOITTEEN_TYYLI{11, 9};
constexpr pdf::Fit TEKSTIN_TYYLI{11, 8, false, true};
constexpr pdf::Fit ARVON_TYYLI{10, 6, true};
constexpr pdf::Fit OTSAKKEEN_TYYLI{7, 5};

// The boxes of a payment row's label and value, the row beginning at y.
pdf::Box otsakkeen_laatikko(double y) {
  return mm_box(MAKSU_X + 1.2, y + 0.8, ARVO_X - MAKSU_X - 2.4, 4);
}
pdf::Box arvon_laatikko(double y) {
  return mm_box(ARVO_X + 2, y + 3.5, QR_X - ARVO_X - 4, RIVIN_KORKEUS - 4);
}

struct cMaksurivi {
  const char* otsake;
  std::string arvo;
};

// The sum this letter asks for: a reminder asks what is still owed, and so
// does a letter to a member who has paid part of the fee (asking the whole
// fee again would have them pay the part twice); otherwise the year's fee.
std::int64_t maksettava(const cMaksukirje& k) {
  const bool osittain = k.maksamatta_sentit > 0 && k.maksamatta_sentit < k.summa_sentit;
  return k.muistutus || osittain ? k.maksamatta_sentit : k.summa_sentit;
}

// The reference the letter prints and the codes carry.
const std::string& viite(const cMaksukirje& k) { return k.rf_viite.empty() ? k.viite : k.rf_viite; }

// The text with no-break spaces for its spaces, so that a line never
// breaks inside a reference.
std::string sitoen(const std::string& s) {
  std::string ulos;
  for (char c : s) ulos += c == ' ' ? std::string("\xC2\xA0") : std::string(1, c);
  return ulos;
}

// The letter's text from its template; empty and why in virhe.
std::string leipateksti(const cMaksukirje& k, std::string& virhe) {
  const cPohjanArvot arvot = {
      {"kerho", utf8_tekstina(k.kerho)},
      {"nimi", utf8_tekstina(k.nimi)},
      {"vuosi", std::to_string(k.vuosi)},
      {"summa", euroina(k.summa_sentit)},
      {"maksamatta", euroina(k.maksamatta_sentit)},
      {"maksettava", euroina(maksettava(k))},
      {"erapaiva", paivana(k.erapaiva)},
      {"viite", sitoen(viite_ryhmiin(viite(k)))},
      {"saaja", utf8_tekstina(k.saaja)},
      {"pvm", paivana(k.paivays)},
  };
  const std::string pohja =
      k.pohja.empty() ? std::string(oletuspohja(k.muistutus)) : k.pohja;
  return tayta_pohja(pohja, arvot, virhe);
}

void viiva(cairo_t* cr, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x1 * MM, y1 * MM);
  cairo_line_to(cr, x2 * MM, y2 * MM);
}

// The payment box's frame, rows and QR code; the rows' values must fit.
// Adds a note to huomautukset when there is no QR code.
bool maksulaatikko(const pdf::Document& doc, const cMaksukirje& k, std::size_t indeksi,
                   std::vector<cKirjeenHuomautus>& huomautukset, std::string& virhe) {
  cairo_t* cr = doc.cr();
  const cMaksurivi rivit[] = {
      {"Saaja", utf8_tekstina(k.saaja)},
      {"Saajan tilinumero (IBAN)", iban_ryhmiin(k.iban)},
      {"BIC", ilman_valeja(k.bic)},
      {"Maksaja", utf8_tekstina(k.nimi)},
      {k.rf_viite.empty() ? "Viitenumero" : "Viite (RF)", viite_ryhmiin(viite(k))},
      {"Eräpäivä", paivana(k.erapaiva)},
      {"Euro", euroina(maksettava(k))},
  };
  constexpr std::size_t RIVEJA = std::size(rivit);
  pdf::FittedText otsakkeet[RIVEJA], arvot[RIVEJA];
  for (std::size_t i = 0; i < RIVEJA; ++i) {
    const double y = MAKSU_Y + i * RIVIN_KORKEUS;
    otsakkeet[i] = pdf::fit_text(doc, otsakkeen_laatikko(y), rivit[i].otsake, OTSAKKEEN_TYYLI);
    arvot[i] = pdf::fit_text(doc, arvon_laatikko(y), rivit[i].arvo, ARVON_TYYLI);
    if (!otsakkeet[i] || !arvot[i]) {
      virhe = "Maksutiedot eivät mahdu kirjeeseen"_l1;
      return false;
    }
  }
  const double korkeus = RIVEJA * RIVIN_KORKEUS;
  cairo_set_line_width(cr, 0.3 * MM);
  cairo_rectangle(cr, MAKSU_X * MM, MAKSU_Y * MM, MAKSU_LEVEYS * MM, korkeus * MM);
  viiva(cr, ARVO_X, MAKSU_Y, ARVO_X, MAKSU_Y + korkeus);
  viiva(cr, QR_X, MAKSU_Y, QR_X, MAKSU_Y + korkeus);
  for (std::size_t i = 1; i < RIVEJA; ++i)
    viiva(cr, MAKSU_X, MAKSU_Y + i * RIVIN_KORKEUS, QR_X, MAKSU_Y + i * RIVIN_KORKEUS);
  cairo_stroke(cr);
  for (std::size_t i = 0; i < RIVEJA; ++i) {
    const double y = MAKSU_Y + i * RIVIN_KORKEUS;
    pdf::draw(doc, otsakkeen_laatikko(y), otsakkeet[i]);
    pdf::draw(doc, arvon_laatikko(y), arvot[i]);
  }

  std::string qr;
  const char* syy = epc_qr_teksti({k.bic, k.saaja, k.iban, maksettava(k), viite(k)}, qr);
  std::string piirto_virhe;
  if (syy == nullptr)
    piirto_virhe = pdf::draw_qr(cr, (QR_X + (MAKSU_X + MAKSU_LEVEYS - QR_X - QR_SIVU) / 2) * MM,
                                (MAKSU_Y + 4) * MM, QR_SIVU * MM, qr);
  if (syy != nullptr || !piirto_virhe.empty())
    huomautukset.push_back(
        {indeksi, true, "Ei QR-koodia: "_l1 + (syy ? std::string(syy) : piirto_virhe)});
  else
    pdf::draw_line(doc, (QR_X + 4) * MM, (MAKSU_Y + 4 + QR_SIVU + 1) * MM, "Maksa QR-koodilla", 7);
  return true;
}

// The barcode's digits and bars, or a note why there are none.
void viivakoodi(const pdf::Document& doc, const cMaksukirje& k, std::size_t indeksi,
                std::vector<cKirjeenHuomautus>& huomautukset) {
  cairo_t* cr = doc.cr();
  std::string numerot;
  const char* syy = virtuaaliviivakoodi({k.iban, maksettava(k), viite(k), k.erapaiva}, numerot);
  std::string piirto_virhe;
  if (syy == nullptr) piirto_virhe = pdf::draw_code128(cr, VIIVAT, numerot);
  if (syy != nullptr || !piirto_virhe.empty()) {
    huomautukset.push_back(
        {indeksi, true, "Ei pankkiviivakoodia: "_l1 + (syy ? std::string(syy) : piirto_virhe)});
    return;
  }
  pdf::draw_line(doc, VIIVAT.x, NUMEROT_Y * MM, numerot, 8);
}

// Draws letter k on the current page; false and why in virhe, drawing
// nothing, when its address, text or payment details do not fit.
bool kirjeen_sivu(const pdf::Document& doc, const cMaksukirje& k, std::size_t indeksi,
                  std::vector<cKirjeenHuomautus>& huomautukset, std::string& virhe) {
  const std::string teksti = leipateksti(k, virhe);
  if (!virhe.empty()) return false;
  pdf::FittedText kerho = pdf::fit_text(doc, KERHO, utf8_tekstina(k.kerho), KERHON_TYYLI);
  pdf::FittedText vastaanottaja = pdf::fit_text(
      doc, OSOITE, osoitteen_rivit(k.nimi, k.katuosoite, k.postinumero, k.postitoimipaikka),
      OSOITTEEN_TYYLI);
  pdf::FittedText leipa = pdf::fit_text(doc, TEKSTI, teksti, TEKSTIN_TYYLI);
  if (!kerho || !vastaanottaja || !leipa) {
    virhe = !kerho           ? "Kerhon nimi ei mahdu kirjeeseen"_l1
            : !vastaanottaja ? "Nimi ja osoite eivät mahdu ikkunaan"_l1
                             : "Kirjeen teksti ei mahdu sivulle"_l1;
    return false;
  }
  cairo_set_source_rgb(doc.cr(), 0, 0, 0);
  if (!maksulaatikko(doc, k, indeksi, huomautukset, virhe)) return false;
  pdf::draw(doc, KERHO, kerho);
  pdf::draw(doc, OSOITE, vastaanottaja);
  pdf::draw(doc, TEKSTI, leipa);
  pdf::draw_line(doc, LAJI.x, LAJI.y, k.muistutus ? "MAKSUMUISTUTUS" : "JÄSENMAKSU", 12, true);
  pdf::draw_line(doc, PAIVAYS.x, PAIVAYS.y, paivana(k.paivays), 10);
  viivakoodi(doc, k, indeksi, huomautukset);
  return true;
}
}  // namespace

std::string osoitteen_rivit(const std::string& nimi, const std::string& katuosoite,
                            const std::string& postinumero, const std::string& postitoimipaikka) {
  std::string s = utf8_tekstina(nimi);
  if (!katuosoite.empty()) {
    s += '\n';
    s += utf8_tekstina(katuosoite);
  }
  s += '\n';
  s += utf8_tekstina(postinumero);
  s += "  ";
  s += utf8_tekstina(postitoimipaikka);
  return s;
}

std::string pohjan_virhe(const std::string& pohja) {
  cMaksukirje k;
  k.pohja = pohja;
  std::string virhe;
  leipateksti(k, virhe);
  return virhe;
}

cPdfTulos tee_maksukirjeet(const std::string& polku, const std::vector<cMaksukirje>& kirjeet) {
  cPdfTulos tulos;
  if (kirjeet.empty()) {
    tulos.virhe = "Ei yhtään kirjettä tehtäväksi"_l1;
    return tulos;
  }
  pdf::Document doc(polku);
  tulos.virhe = doc.open_error();
  if (!tulos.virhe.empty()) return tulos;
  for (std::size_t i = 0; i < kirjeet.size(); ++i) {
    std::string virhe;
    if (kirjeen_sivu(doc, kirjeet[i], i, tulos.huomautukset, virhe))
      doc.next_page();
    else
      tulos.huomautukset.push_back({i, false, virhe});
  }
  tulos.sivuja = doc.pages();
  tulos.virhe = doc.finish();
  return tulos;
}
