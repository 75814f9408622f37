// Fitting text into a box, and the limits of the QR and Code 128 symbols.
#include "ui/pdf_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/temp_folder.h"
#include "ui/pdf_codes.h"
#include "storage/safe_file.h"

// fontconfig, under pango, keeps its configuration and font cache for the
// life of the process and leaves blocks that LeakSanitizer cannot reach
// from anything; only allocations made inside fontconfig are let pass.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The size in points and the line count pango laid the text out with.
struct Asettelu {
  double koko;
  int riveja;
};

Asettelu asettelu(const pdf::FittedText& t) {
  const PangoFontDescription* f = pango_layout_get_font_description(t.get());
  return {static_cast<double>(pango_font_description_get_size(f)) / PANGO_SCALE,
          pango_layout_get_line_count(t.get())};
}

TEST(FitTextTest, ShrinksFirstThenWrapsAndNeverLeavesTheBox) {
  TempFolder kansio;
  pdf::Document pdf(kansio.path("sovitus.pdf"));
  const pdf::Box laatikko = pdf::mm_box(20, 20, 60, 20);
  const pdf::Fit fit{11, 8};
  const struct {
    const char* teksti;
    bool mahtuu;
    double suurin, pienin;  // the size it must be set in
    bool rivitetty;         // wrapped into more lines than it has
  } CASES[] = {
      {"Kettu Äijä", true, 11, 11, false},
      {"Kettunen-Hämäläinen Äijä ry", true, 8, 10.5, false},
      {"Aleksanteri Maximilian Kettunen Hämäläinen Väätäinen von Vähäjärvi", true, 8, 8, true},
      {"Aleksanteri Maximilian Kettunen Hämäläinen Väätäinen von Vähäjärvi Kettusenpoika "
       "Revontulinen Ölkkylä Ärjänkoski",
       true, 6, 7.5, true},
      {"Kettu Äijä\nKettukuja 6\n12345 KETTULA", true, 11, 11, false},
      {"Rivi\nRivi\nRivi\nRivi\nRivi\nRivi\nRivi\nRivi\nRivi\nRivi\nRivi\nRivi", false, 0, 0,
       false},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.teksti);
    const pdf::FittedText t = pdf::fit_text(pdf, laatikko, c.teksti, fit);
    ASSERT_EQ(t != nullptr, c.mahtuu);
    if (!t) continue;
    const Asettelu a = asettelu(t);
    EXPECT_GE(a.koko, c.suurin);
    EXPECT_LE(a.koko, c.pienin);
    const int omia_riveja =
        1 + static_cast<int>(std::count(c.teksti, c.teksti + std::strlen(c.teksti), '\n'));
    EXPECT_EQ(a.riveja > omia_riveja, c.rivitetty)
        << a.riveja << " lines in " << a.koko << " points";
    PangoRectangle ink, logical;
    pango_layout_get_extents(t.get(), &ink, &logical);
    EXPECT_GE(ink.x, 0);
    EXPECT_LE(ink.x + ink.width, laatikko.w * PANGO_SCALE);
    EXPECT_LE(logical.height, laatikko.h * PANGO_SCALE);
  }
}

TEST(CodesTest, BarcodeDigitsUseSetCAndQrStaysWithinVersion13) {
  std::string virhe;
  // Set C: start, 27 digit pairs and the check symbol of 11 modules each,
  // the stop of 13. Sets A or B would need 54 data symbols.
  EXPECT_EQ(pdf::code128_modules("479440520200360820048831500000000868516259619897100612", virhe),
            29 * 11 + 13)
      << virhe;

  TempFolder kansio;
  pdf::Document pdf(kansio.path("qr.pdf"));
  EXPECT_EQ(pdf::draw_qr(pdf.cr(), 0, 0, 100, std::string(331, 'a')), "");
  EXPECT_NE(pdf::draw_qr(pdf.cr(), 0, 0, 100, std::string(332, 'a')), "");
}

}  // namespace

namespace {

// A document of one page with a line of text at path; finish()'s result.
std::string one_page(const std::string& path) {
  pdf::Document doc(path);
  if (!doc.open_error().empty()) return doc.open_error();
  pdf::draw_line(doc, 20 * pdf::MM, 20 * pdf::MM, "Kettu Äijä", 12);
  doc.next_page();
  return doc.finish();
}

}  // namespace

TEST(DocumentTest, ReplacesTheFileOnlyWhenTheWholeDocumentWasWritten) {
  TempFolder kansio;
  const std::string polku = kansio.path("kirjeet.pdf");
  TempFolder::write_file(polku, "vanha");

  safe_file::testing::fail_writes_after(100);
  EXPECT_FALSE(one_page(polku).empty());
  safe_file::testing::fail_writes_after(-1);
  EXPECT_EQ(TempFolder::read_file(polku), "vanha");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kansio.dir()),
                          std::filesystem::directory_iterator()),
            1)
      << "the temporary file is left behind";

  EXPECT_EQ(one_page(polku), "");
  EXPECT_EQ(TempFolder::read_file(polku).rfind("%PDF-", 0), 0u);

  EXPECT_FALSE(one_page(kansio.path("puuttuva/kirjeet.pdf")).empty());
}
