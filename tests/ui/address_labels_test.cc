// Address labels: the sheets by name, the pages they take, each label in
// its own cell in the order given, long names kept inside the label.
#include "ui/address_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "ui/pdf_tools.h"
#include "util/encoding.h"

namespace {

class AddressLabelsTest : public ::testing::Test {
 protected:
  // A skip raised in SetUp() keeps the test body from running, so the tests need not check for the
  // tools themselves.
  void SetUp() override {
    const std::string missing = pdf_tools::missing_tools();
    if (!missing.empty()) GTEST_SKIP() << "missing PDF readers:" << missing;
  }
  TempFolder kansio_{"vorna-labels"};
};

// Numbered from 1001, so the label at index 0 is "Jäsen 1001". The text is left unconverted here:
// tarrat() converts it for the program, while the expected page text uses it as it is.
std::string nimi(std::size_t i) { return "Jäsen " + std::to_string(1001 + i); }

// Name and postal code both change with the index, so a label that lands in the wrong cell cannot
// pass for its neighbour.
std::vector<cOsoitetarra> tarrat(std::size_t n) {
  std::vector<cOsoitetarra> t;
  for (std::size_t i = 0; i < n; ++i)
    t.push_back(
        {encoding::program_text(nimi(i)), "Kettukuja 6", std::to_string(10000 + i), "KETTULA"});
  return t;
}

// The counts sit at the page limits: 24 labels fill a 3x8 sheet, 25 start a second page and 49 (2
// x 24 + 1) a third; 14 and 15 do the same for 2x7.
TEST_F(AddressLabelsTest, LabelsFillTheSheetsCellByCellInTheGivenOrder) {
  const struct {
    const char* arkki;
    std::size_t tarroja;
    int sivuja;
  } CASES[] = {
      {"3x8", 1, 1}, {"3x8", 24, 1}, {"3x8", 25, 2}, {"3x8", 49, 3}, {"2x7", 14, 1}, {"2x7", 15, 2},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::string(c.arkki) + " " + std::to_string(c.tarroja));
    const cTarraArkki* arkki = tarra_arkki(c.arkki);
    ASSERT_NE(arkki, nullptr);
    const std::string pdf = kansio_.path(std::string(c.arkki) + ".pdf");
    const cPdfTulos tulos = tee_osoitetarrat(pdf, *arkki, tarrat(c.tarroja));
    ASSERT_EQ(tulos.virhe, "");
    EXPECT_TRUE(tulos.huomautukset.empty());
    EXPECT_EQ(tulos.sivuja, c.sivuja);
    EXPECT_EQ(pdf_tools::page_count(pdf), c.sivuja);
    // Only the two cases one label over a full sheet are read cell by cell: they cover every cell
    // of page 1 and the step to the first cell of page 2.
    if (c.tarroja != 25 && c.tarroja != 15) continue;
    // Every cell of the sheet holds the label of its place in the order.
    const std::size_t arkille = static_cast<std::size_t>(arkki->sarakkeita * arkki->riveja);
    for (std::size_t i = 0; i < c.tarroja; ++i) {
      // On 3x8, i = 4 gives column 4 % 3 = 1 and row 4 / 3 = 1 (whole-number division), so cells
      // fill from left to right, then downwards. i = 24 gives cell 0 on page 24 / 24 + 1 = 2.
      const std::size_t paikka = i % arkille;
      const double x =
          arkki->vasen + static_cast<double>(paikka % arkki->sarakkeita) * arkki->vaakavali;
      const double y =
          arkki->yla + static_cast<double>(paikka / arkki->sarakkeita) * arkki->pystyvali;
      const std::string solu = pdf_tools::page_text(pdf, static_cast<int>(i / arkille) + 1, x, y,
                                                    arkki->leveys, arkki->korkeus);
      EXPECT_EQ(solu, nimi(i) + " Kettukuja 6 " + std::to_string(10000 + i) + " KETTULA");
    }
  }
}

TEST_F(AddressLabelsTest, SheetsByNameAndLongNamesKeptInTheirLabel) {
  EXPECT_EQ(tarra_arkki("3x9"), nullptr);
  EXPECT_EQ(tarra_arkkien_nimet(), "3x8, 2x7");
  const cTarraArkki* arkki = tarra_arkki("3x8");
  ASSERT_NE(arkki, nullptr);
  EXPECT_EQ(arkki->leveys, 70);
  EXPECT_EQ(arkki->korkeus, 37);
  ASSERT_NE(tarra_arkki("2x7"), nullptr);
  EXPECT_EQ(tarra_arkki("2x7")->leveys, 99.1);
  // An empty list must give an error, and the check after it shows that no file was left either.
  EXPECT_NE(tee_osoitetarrat(kansio_.path("tyhja.pdf"), *arkki, {}).virhe, "");
  EXPECT_TRUE(kansio_.entries().empty()) << "no file without labels";

  std::vector<cOsoitetarra> t = tarrat(3);
  t[1].nimi =
      encoding::program_text("Aleksanteri Maximilian Kettunen Hämäläinen Väätäinen von Vähäjärvi");
  t[2].katuosoite = std::string(30, 'x') + std::string(20, '\n');  // cannot fit
  const std::string pdf = kansio_.path("pitka.pdf");
  const cPdfTulos tulos = tee_osoitetarrat(pdf, *arkki, t);
  ASSERT_EQ(tulos.virhe, "");
  ASSERT_EQ(tulos.huomautukset.size(), 1u);
  // The index counts from 0: 2 is t[2], the label with the impossible street address. The other
  // labels are still made, so virhe stays empty.
  EXPECT_EQ(tulos.huomautukset[0].kirje, 2u);
  EXPECT_EQ(tulos.huomautukset[0].sivu_tehty, false);
  // The long name's words are all in the second cell, none in the cells
  // beside it.
  const std::string solu = pdf_tools::page_text(pdf, 1, 70, 0.5, 70, 37);
  // The cells are 70 wide, so the first starts at 0, the second at 70 and the third at 140; a name
  // running over its edge would show up in one of the neighbours.
  const std::string vasen = pdf_tools::page_text(pdf, 1, 0, 0.5, 70, 37);
  const std::string oikea = pdf_tools::page_text(pdf, 1, 140, 0.5, 70, 37);
  for (const char* sana :
       {"Aleksanteri", "Maximilian", "Kettunen", "Hämäläinen", "Väätäinen", "von", "Vähäjärvi"}) {
    EXPECT_NE(solu.find(sana), std::string::npos) << sana << " in " << solu;
    EXPECT_EQ(vasen.find(sana), std::string::npos) << sana;
  }
  // The long name must not push out the rest of its label; 10001 is the postal code of index 1.
  EXPECT_NE(solu.find("Kettukuja 6 10001 KETTULA"), std::string::npos) << solu;
  EXPECT_EQ(oikea, "") << "the label that did not fit is left empty";
}

}  // namespace
