// Fee letters read back by real readers: zbarimg decodes the QR code and
// the bank barcode from each rendered page, pdftotext reads the text.
#include "ui/fee_letters.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "ui/pdf_tools.h"
#include "util/encoding.h"
#include "util/latin1.h"

namespace {

// One row drives one letter: kirje() copies the input fields into a cMaksukirje, and the remaining
// fields are compared with what is read from that letter's page. The expected strings are written
// out in full rather than computed, so changing an input means working out the QR text, the
// barcode and the printed forms again by hand.
struct KirjeCase {
  const char* kuvaus;
  const char* iban;
  const char* viite;
  // Empty means the letter carries only the plain reference. When filled, this form replaces it in
  // the QR code and in print, and the expected barcode starts with 5 instead of 4.
  const char* rf_viite;
  // Both are in cents, so 488315 is 4883.15 euros. The second is what a reminder asks for; rows
  // that are not reminders leave it 0.
  std::int64_t summa, maksamatta;
  bool muistutus;
  cPvm erapaiva;
  // What the readers must find.
  const char* qr;
  // Always 54 digits. The reminder row splits into 4, the account 2112345600000785, the sum
  // 00001250, 000, the reference padded with zeros to 20 digits, and the due date 260430 as year,
  // month, day. In the form starting with 5, the two RF check digits follow the sum and the
  // reference is padded to 21 digits.
  const char* viivakoodi;
  const char* tilinumero;  // the account as printed
  // A plain reference is grouped in fives from the right, so 20260040 prints as 202 60040. An RF
  // reference is grouped in fours from the left, which can leave a short last group, as in 7890 1.
  const char* viite_tekstina;
  const char* summa_tekstina;
};

// The row order matters: row i becomes page i + 1 of the first test's PDF, and the other tests
// build their letters from KIRJEET[2], an ordinary fee letter with a plain reference. A new row is
// best added at the end.
const KirjeCase KIRJEET[] = {
    {"fee with cents (the published barcode)",
     "FI7944052020036082",
     "868516259619897",
     "",
     488315,
     0,
     false,
     {12, 6, 2010},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nVähäjärven kerho ry\nFI7944052020036082\nEUR4883.15\n\n\n"
     "868516259619897",
     "479440520200360820048831500000000868516259619897100612",
     "FI79 4405 2020 0360 82",
     "86851 62596 19897",
     "4 883,15"},
    {"RF reference (the published barcode)",
     "FI79 4405 2020 0360 82",
     "868516259619897",
     "RF09868516259619897",
     488315,
     0,
     false,
     {12, 6, 2010},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nVähäjärven kerho ry\nFI7944052020036082\nEUR4883.15\n\n"
     "RF09868516259619897",
     "579440520200360820048831509000000868516259619897100612",
     "FI79 4405 2020 0360 82",
     "RF09 8685 1625 9619 897",
     "4 883,15"},
    {"reference with check digit 0",
     "FI2112345600000785",
     "20260040",
     "",
     3000,
     0,
     false,
     {31, 3, 2026},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nVähäjärven kerho ry\nFI2112345600000785\nEUR30.00\n\n\n20260040",
     "421123456000007850000300000000000000000020260040260331",
     "FI21 1234 5600 0007 85",
     "202 60040",
     "30,00"},
    {"the longest RF reference",
     "FI2112345600000785",
     "123456789012345678901",
     "RF40123456789012345678901",
     2550,
     0,
     false,
     {15, 4, 2026},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nVähäjärven kerho ry\nFI2112345600000785\nEUR25.50\n\n"
     "RF40123456789012345678901",
     "521123456000007850000255040123456789012345678901260415",
     "FI21 1234 5600 0007 85",
     "RF40 1234 5678 9012 3456 7890 1",
     "25,50"},
    {"the largest sum a barcode holds",
     "FI2112345600000785",
     "1232",
     "",
     99999999,
     0,
     false,
     {31, 12, 2026},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nVähäjärven kerho ry\nFI2112345600000785\nEUR999999.99\n\n\n1232",
     "421123456000007859999999900000000000000000001232261231",
     "FI21 1234 5600 0007 85",
     "1232",
     "999 999,99"},
    {"a reminder asks for what is still owed",
     "FI2112345600000785",
     "1232",
     "",
     5000,
     1250,
     true,
     {30, 4, 2026},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nVähäjärven kerho ry\nFI2112345600000785\nEUR12.50\n\n\n1232",
     "421123456000007850000125000000000000000000001232260430",
     "FI21 1234 5600 0007 85",
     "1232",
     "12,50"},
};

// The text fields are Latin-1, while the QR text in the table is an ordinary literal without _l1.
// Everything not taken from the row is the same in each letter, which is why one name and BIC
// recur in the expected QR texts.
cMaksukirje kirje(const KirjeCase& c) {
  cMaksukirje k;
  k.kerho = "Vähäjärven kerho"_l1;
  k.saaja = "Vähäjärven kerho ry"_l1;
  k.iban = c.iban;
  k.bic = "NDEAFIHH";
  k.viite = c.viite;
  k.rf_viite = c.rf_viite;
  k.summa_sentit = c.summa;
  k.maksamatta_sentit = c.maksamatta;
  k.vuosi = 2026;
  k.erapaiva = c.erapaiva;
  k.paivays = {1, 3, 2026};
  k.nimi = "Kettu Äijä"_l1;
  k.katuosoite = "Kettukuja 6"_l1;
  k.postinumero = "12345";
  k.postitoimipaikka = "KETTULA";
  k.muistutus = c.muistutus;
  return k;
}

class FeeLettersTest : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so a machine without the readers reports
  // skipped tests, not failed ones.
  void SetUp() override {
    const std::string missing = pdf_tools::missing_tools();
    if (!missing.empty()) GTEST_SKIP() << "missing PDF or barcode readers:" << missing;
  }
  TempFolder kansio_{"vorna-letters"};
};

TEST_F(FeeLettersTest, ReadersDecodeEachPagesCodesAndFindItsPaymentDetails) {
  std::vector<cMaksukirje> kirjeet;
  for (const KirjeCase& c : KIRJEET) kirjeet.push_back(kirje(c));
  const std::string pdf = kansio_.path("kirjeet.pdf");
  const cPdfTulos tulos = tee_maksukirjeet(pdf, kirjeet);
  ASSERT_EQ(tulos.virhe, "");
  EXPECT_TRUE(tulos.huomautukset.empty());
  // Both counts must hold before the loop, which takes page i + 1 to be the letter of row i; one
  // dropped letter would shift all later pages.
  ASSERT_EQ(tulos.sivuja, static_cast<int>(std::size(KIRJEET)));
  ASSERT_EQ(pdf_tools::page_count(pdf), tulos.sivuja);

  // The shape of a Finnish identity code, such as 131052-308T. It may not appear anywhere on a
  // page.
  const std::regex hetu("[0-9]{6}[-+A-FU-Y][0-9]{3}[0-9A-Y]");
  for (std::size_t i = 0; i < std::size(KIRJEET); ++i) {
    const KirjeCase& c = KIRJEET[i];
    const int sivu = static_cast<int>(i) + 1;
    SCOPED_TRACE(c.kuvaus);
    const std::string kuva = pdf_tools::rendered_page(pdf, sivu, kansio_.dir());
    EXPECT_EQ(pdf_tools::decoded(kuva, "qrcode"), c.qr);
    EXPECT_EQ(pdf_tools::decoded(kuva, "code128"), c.viivakoodi);
    const std::string teksti = pdf_tools::page_text(pdf, sivu);
    EXPECT_NE(teksti.find(c.tilinumero), std::string::npos) << teksti;
    EXPECT_NE(teksti.find(c.viite_tekstina), std::string::npos) << teksti;
    EXPECT_NE(teksti.find(c.summa_tekstina), std::string::npos) << teksti;
    EXPECT_NE(teksti.find(c.viivakoodi), std::string::npos) << "the digits are printed too";
    EXPECT_NE(teksti.find(c.muistutus ? "MAKSUMUISTUTUS" : "JÄSENMAKSU"), std::string::npos);
    EXPECT_FALSE(std::regex_search(teksti, hetu)) << teksti;
  }
}

TEST_F(FeeLettersTest, AddressIsFittedInsideTheEnvelopeWindow) {
  // A name that fits on its line in smaller type, and one that has to be
  // wrapped as well; a long street address under both.
  const char* const NIMI = "Kettunen-Hämäläinen Äijä Öljynen";
  const struct {
    const char* nimi;
    // Searched for one by one, because wrapping may put a line end between any two words of the
    // name.
    std::vector<std::string> sanat;
  } OSOITTEET[] = {
      {NIMI, {"Kettunen-Hämäläinen", "Äijä", "Öljynen"}},
      {"Aleksanteri Maximilian Kettunen Hämäläinen Väätäinen von Vähäjärvi af Ölkky",
       {"Aleksanteri", "Maximilian", "Kettunen", "Hämäläinen", "Väätäinen", "von", "Vähäjärvi",
        "af", "Ölkky"}},
  };
  std::vector<cMaksukirje> kirjeet;
  for (const auto& o : OSOITTEET) {
    cMaksukirje k = kirje(KIRJEET[2]);
    // The letter gets the name converted to the program's encoding, while NIMI and sanat stay as
    // written for comparison with the text read back from the page.
    k.nimi = encoding::program_text(o.nimi);
    k.katuosoite = "Pitkäjärventien kaukaisin sivupolku 123 B 45 as. 678"_l1;
    kirjeet.push_back(k);
  }
  const std::string pdf = kansio_.path("ikkuna.pdf");
  const cPdfTulos tulos = tee_maksukirjeet(pdf, kirjeet);
  ASSERT_EQ(tulos.virhe, "");
  ASSERT_EQ(tulos.sivuja, 2);
  for (int sivu = 1; sivu <= 2; ++sivu) {
    const auto& o = OSOITTEET[sivu - 1];
    std::vector<std::string> sanat = o.sanat;
    for (const char* s : {"Pitkäjärventien", "sivupolku", "678", "12345", "KETTULA"})
      sanat.push_back(s);
    // The window (20, 45, 90 x 45 mm) holds every word; the page beside
    // and below it none.
    const std::string ikkuna = pdf_tools::page_text(pdf, sivu, 20, 45, 90, 45);
    // The window ends at 20 + 90 = 110 mm across and 45 + 45 = 90 mm down. This strip starts at
    // its right edge and reaches from 10 mm above it to 5 mm below; the next one covers the full
    // page width from 90 to 99 mm down.
    const std::string oikealla = pdf_tools::page_text(pdf, sivu, 110, 35, 100, 60);
    const std::string alla = pdf_tools::page_text(pdf, sivu, 0, 90, 210, 9);
    for (const std::string& sana : sanat) {
      EXPECT_NE(ikkuna.find(sana), std::string::npos) << sivu << ": " << sana << " in " << ikkuna;
      EXPECT_EQ(oikealla.find(sana), std::string::npos) << sivu << ": " << sana;
      EXPECT_EQ(alla.find(sana), std::string::npos) << sivu << ": " << sana;
    }
  }
  // The line end right after the whole name shows that it was only set smaller, not wrapped.
  EXPECT_NE(pdf_tools::raw_page_text(pdf, 1, 20, 45, 90, 45).find(std::string(NIMI) + "\n"),
            std::string::npos)
      << "the shorter name stays on one line";
}

TEST_F(FeeLettersTest, ALetterThatCannotBeMadeIsNamedAndTheOthersStillAre) {
  std::vector<cMaksukirje> kirjeet(5, kirje(KIRJEET[2]));
  const char* const NIMET[] = {"Aalto Anna", "Berg Bertil", "Castr\xE9n Carl", "Dahl Doris",
                               "Eklund Erik"};
  for (std::size_t i = 0; i < kirjeet.size(); ++i) kirjeet[i].nimi = NIMET[i];
  kirjeet[1].iban = "SE4550000000058398257466";  // no barcode for a foreign account
  kirjeet[2].pohja = "Hyvä {jasen}";             // a misspelt place
  kirjeet[3].katuosoite = std::string(60, 'x') + std::string(40, '\n');  // does not fit the window

  // This has to come before any other file is made, since the next check wants the folder empty.
  EXPECT_NE(tee_maksukirjeet(kansio_.path("tyhja.pdf"), {}).virhe, "");
  EXPECT_TRUE(kansio_.entries().empty()) << "no file without letters";

  const std::string pdf = kansio_.path("osa.pdf");
  const cPdfTulos tulos = tee_maksukirjeet(pdf, kirjeet);
  // Letters left out do not make the whole run an error: virhe stays empty and each problem gets
  // its own entry in huomautukset.
  ASSERT_EQ(tulos.virhe, "");
  EXPECT_EQ(tulos.sivuja, 3);
  EXPECT_EQ(pdf_tools::page_count(pdf), 3);
  ASSERT_EQ(tulos.huomautukset.size(), 3u);
  const struct {
    // Index into kirjeet, counted from 0, not a page number. Letters 2 and 3 get no page, so
    // letter 4 lands on page 3.
    std::size_t kirje;
    bool sivu_tehty;
    const char* syyn_alku;
  } HUOMAUTUKSET[] = {
      {1, true, "Ei pankkiviivakoodia: Pankkiviivakoodi tehd"},
      {2, false, "Kirjepohjassa on tuntematon kohta {jasen}"},
      {3, false, "Nimi ja osoite eiv"},
  };
  for (std::size_t i = 0; i < std::size(HUOMAUTUKSET); ++i) {
    EXPECT_EQ(tulos.huomautukset[i].kirje, HUOMAUTUKSET[i].kirje);
    EXPECT_EQ(tulos.huomautukset[i].sivu_tehty, HUOMAUTUKSET[i].sivu_tehty);
    // rfind from position 0 matches only at the start. The expected beginnings are pure ASCII, so
    // the comparison does not depend on how the rest of the message is encoded.
    EXPECT_EQ(tulos.huomautukset[i].syy.rfind(HUOMAUTUKSET[i].syyn_alku, 0), 0u)
        << tulos.huomautukset[i].syy;
  }
  // The pages are the first, second and last letters'; the second has its
  // QR code (the EPC text takes any IBAN) but no barcode.
  EXPECT_NE(pdf_tools::page_text(pdf, 1).find("Aalto Anna"), std::string::npos);
  EXPECT_NE(pdf_tools::page_text(pdf, 2).find("Berg Bertil"), std::string::npos);
  EXPECT_NE(pdf_tools::page_text(pdf, 3).find("Eklund Erik"), std::string::npos);
  const std::string kuva = pdf_tools::rendered_page(pdf, 2, kansio_.dir());
  // The line ends on both sides make sure the account fills a whole line of the QR text.
  EXPECT_NE(pdf_tools::decoded(kuva, "qrcode").find("\nSE4550000000058398257466\n"),
            std::string::npos);
  EXPECT_EQ(pdf_tools::decoded(kuva, "code128"), "");
}

}  // namespace
