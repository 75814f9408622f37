// The unpaid list's rows and totals and its CSV rows: the columns, what is
// cut and what is not.
#include "ui/fee_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "register/club.h"
#include "tests/common/temp_folder.h"
#include "util/latin1.h"

namespace {

using namespace std::string_literals;

// Pins byte for byte the text made for members who owe fees: list rows, the totals line and CSV
// rows. Single rows come from hand-made cVelallinen values, through Rivi for the list, which also
// checks that a row is appended to the caller's string. The totals instead start from a member
// file on disk, which cVorna reads, maksamattomat filters and maksamattomien_yhteensa formats.
// List text is expected in Latin-1, CSV text in UTF-8.
std::string Rivi(const cVelallinen& v) {
  std::string rivi = "alku|";  // appended to, never replaced
  lisaa_maksamattoman_rivi(rivi, v);
  EXPECT_EQ(rivi.substr(0, 5), "alku|");
  return rivi.substr(5);
}

// A row is the name in 28 bytes and a space, the reference right-aligned in 12, then fee, paid and
// owed right-aligned in 11. For id 1 the reference is 1001 and a check digit: weights 7, 3, 1 from
// the right give 7 + 7 = 14, and 6 more reach 20, hence 10016.
TEST(MaksamattomanRivi, ColumnsCutsAndWideAmounts) {
  const std::string nimi28 = "Hämäläinen Päivi Anna Maija "_l1;  // 28 bytes
  struct Case {
    const char* what;
    std::string nimi;
    int tunnus;
    std::int64_t maksu, maksettu;
    std::string expected;
  } cases[] = {
      {"the usual row", "Aho Into", 1, 3000, 1000,
       "Aho Into                     " "       10016" "      30.00" "      10.00" "      20.00"},
      {"a name of 28 bytes fills its column", nimi28, 301, 2550, 0,
       nimi28 + " " "       13013" "      25.50" "       0.00" "      25.50"},
      {"a longer name is cut at 28", nimi28 + "Kaisa", 301, 2550, 0,
       nimi28 + " " "       13013" "      25.50" "       0.00" "      25.50"},
      {"a name is cut at a NUL", "Aho\0Into"s, 1, 5, 0,
       "Aho                          " "       10016" "       0.05" "       0.00" "       0.05"},
      {"no reference below id 1, a negative paid amount", "", 0, 3000, -250,
       "                             " "            " "      30.00" "      -2.50" "      32.50"},
      {"a reference of more than 12 characters is cut at 12", "X", 2147483647, 100, 0,
       "X                            " "2 14748 4647" "       1.00" "       0.00" "       1.00"},
      {"amounts wider than their column are not cut and keep a space before", "Y", 99999,
       123456789012, 0,
       "Y                            " "    10 09990" " 1234567890.12" "       0.00" " 1234567890.12"},
      {"an amount of exactly 11 characters keeps a space before", "Z", 1, 1000000000, 0,
       "Z                            " "       10016" " 10000000.00" "       0.00" " 10000000.00"},
  };
  // The fields are filled by position, and fee and paid share a type, so swapping them would still
  // compile; the cases with unequal amounts would catch it.
  for (const Case& c : cases) {
    EXPECT_EQ(Rivi({0, c.tunnus, c.maksu, c.maksettu, c.nimi}), c.expected) << c.what;
  }
}

// Karhu has paid in full and is neither counted nor summed: 30.00 + 30.00 + 9999.99 = 10059.99,
// less 10.00 paid leaves 10049.99.
TEST(MaksamattomatYhteensa, CountAndSumsOfThoseWhoOweInTheirColumns) {
  struct Case {
    const char* what;
    std::string jasenet;
    std::string expected;
  };
  const Case cases[] = {
      {"those who owe, in 11 columns each",
       "1|Aho Into|||||||||30.00|||\n"
       "2|Susi Sanna|||||||||30.00|10.00||\n"
       "3|Karhu Kalle|||||||||20.00|20.00||\n"
       "4|Ilves Iida|||||||||9999.99|||\n",
       "Yhteensä 3 maksamatonta                  "_l1 "   10059.99      10.00   10049.99"},
      {"sums wider than their columns are neither cut nor run together",
       "1|Aho Into|||||||||60000000.00|||\n"
       "2|Susi Sanna|||||||||60000000.00|10.00||\n",
       "Yhteensä 2 maksamatonta                  "_l1 " 120000000.00      10.00 119999990.00"},
  };
  for (const Case& c : cases) {
    TempFolder kansio;
    const std::string tiedosto = kansio.path("j.dat");
    ASSERT_TRUE(TempFolder::write_file(tiedosto, "Kerho\n10\n" + c.jasenet));
    cVorna vorna;
    ASSERT_EQ(vorna.tiedosto().lue_tiedostosta(tiedosto), "") << c.what;
    EXPECT_EQ(maksamattomien_yhteensa(maksamattomat(vorna.jasenet())), c.expected) << c.what;
  }
}

TEST(MaksamattomatCsv, HeaderAndRowsAsTheExportWritesThem) {
  EXPECT_EQ(maksamattomien_csv_otsikko(),
            "J\xC3\xA4senen nimi,Viitenumero,J\xC3\xA4senmaksu,Maksettu,Maksamatta\r\n");
  std::string rivit = maksamattomien_csv_otsikko();
  const std::size_t otsikko = rivit.size();
  lisaa_maksamattoman_csv_rivi(rivit, {0, 2, 3000, 1000, "Susi, Sanna"});
  // Quotes inside a field are doubled and the field is quoted, as is one with a comma; id 0 leaves
  // the reference field empty.
  const std::string lainattu = "Öhman \"Ö\""_l1;
  lisaa_maksamattoman_csv_rivi(rivit, {0, 0, 3000, -250, lainattu});
  EXPECT_EQ(rivit.substr(otsikko),
            "\"Susi, Sanna\",10029,30.00,10.00,20.00\r\n"
            "\"\xC3\x96hman \"\"\xC3\x96\"\"\",,30.00,-2.50,32.50\r\n");
}

}  // namespace
