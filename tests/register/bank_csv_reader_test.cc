// The bank CSV reader: labels, separators, character sets and amounts.
#include "register/bank_csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/reference.h"
#include "tests/register/bank_reader_fixture.h"

namespace {

// Runs the CSV reader through the fixture, which gathers the outcome in tulos and the payments in
// maksut.
Luettu lue(const std::string& t) { return lue_pankkiteksti_lukijalla(lue_pankki_csv, t); }

TEST(PankkiCsv, ReadsEitherLabelsSeparatorAndCharacterSet) {
  struct Tapaus {
    std::string teksti;
  };
  // The same two payments in four exports.
  const std::string utf8 =
      "Kirjauspäivä;Arvopäivä;Määrä EUROA;Saaja/Maksaja;Viite;Arkistointitunnus\r\n"
      "15.01.2026;14.01.2026;+25,50;Mäkelä Örjä;00000000000000010016;A1\r\n"
      "2026-01-16;;-1 234,00;Kettu Ari; 13013 ;A2\r\n";
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // UTF-8 writes U+00C0 to U+00FF as C3 and a second byte 0x40 below the Latin-1 code: C3 A4
    // becomes E4. The inner ++i consumes that second byte. Letters outside this range in the
    // sample text would come out wrong.
    if (c == 0xC3) {
      latin1 += static_cast<char>(static_cast<unsigned char>(utf8[++i]) + 0x40);
    } else {
      latin1 += utf8[i];
    }
  }
  // The last export has other labels, commas between fields, a decimal point, quoted names, no
  // value date column and a blank line at the end, which must not count as a third payment.
  const std::string tiedostot[] = {
      utf8,
      "\xEF\xBB\xBF" + utf8,
      latin1,
      "Maksupäivä,Summa,Nimi,Viitenumero,Arkistotunnus,Valuutta\n"
      "15.1.2026,25.50,\"Mäkelä Örjä\",10016,A1,EUR\n"
      "16.01.2026,-1234,\"Kettu Ari\",13013,A2,EUR\n\n",
  };
  for (const std::string& t : tiedostot) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(on_pankki_csv(t));
    const Luettu l = lue(t);
    ASSERT_TRUE(l.tulos.ok) << l.tulos.virhe;
    // The checks below index both payments, so a wrong count has to stop the test here.
    ASSERT_EQ(l.maksut.size(), 2u);
    EXPECT_EQ(l.maksut[0].senttia, 2550);
    EXPECT_FALSE(l.maksut[0].veloitus);
    EXPECT_EQ(l.maksut[0].maksaja, "M\xE4kel\xE4 \xD6rj\xE4");
    EXPECT_EQ(viite_koneelle(l.maksut[0].viite), "10016");
    EXPECT_EQ(l.maksut[0].arkistotunnus, "A1");
    EXPECT_EQ(l.maksut[0].kirjauspaiva, 20260115);
    // The amount is kept without its sign, in cents, and veloitus holds the direction: -1 234,00
    // gives 123400 and true.
    EXPECT_EQ(l.maksut[1].senttia, 123400);
    EXPECT_TRUE(l.maksut[1].veloitus);
    EXPECT_EQ(l.maksut[1].kirjauspaiva, 20260116);
    // With the value date empty or its column absent, the booking date is used.
    EXPECT_EQ(l.maksut[1].arvopaiva, 20260116);
    EXPECT_EQ(l.maksut[1].rivi, 3);
  }
}

TEST(PankkiCsv, FaultsNameTheirLine) {
  const std::string otsake = "Viite;Summa;Arkistotunnus;Maksupäivä\n";
  struct Tapaus {
    std::string teksti;
    const char* alku;
  };
  const Tapaus tapaukset[] = {
      {"Summa;Arkistotunnus\n10016;1\n", "Rivi 1: "},
      {"Viite;Arkistotunnus\n10016;1\n", "Rivi 1: "},
      {"Viite;Summa\n10016;1\n", "Rivi 1: "},
      {otsake + "10016;25,50;A1;1.1.2026\n10016;kolme;A2;1.1.2026\n", "Rivi 3: "},
      {otsake + "10016;25,505;A1;1.1.2026\n", "Rivi 2: "},
      {otsake + "10016;25,50;;1.1.2026\n", "Rivi 2: "},
      {otsake + "10016;25,50;A1;32.1.2026\n", "Rivi 2: "},
      {otsake + "10016;25,50;A1;2026/01/01\n", "Rivi 2: "},
      {otsake + "10016;25,50;A1\n", "Rivi 2: "},
      {otsake + "10016;25,50;A1;1.1.2026\n\"10016;1;A2;1.1.2026\n", "Rivi 3: "},
      {otsake + "10016;25,50;A1;1.1.2026\n10016;1;" + std::string(70000, 'x') + ";1.1.2026\n", "Rivi 3: "},
      // Short lines, but one quoted value joins them into one long record.
      {otsake + "10016;25,50;\"" + std::string(70000, '\n') + "\";1.1.2026\n",
       "Rivi 2: rivi on yli 64 KiB"},
      {"", "Tiedosto on tyhj"},
  };
  for (const Tapaus& t : tapaukset) {
    const Luettu l = lue(t.teksti);
    EXPECT_FALSE(l.tulos.ok) << t.teksti.substr(0, 200);
    // Searching backwards from position 0 can match only at the very start, so this compares the
    // prefix and leaves the rest of the message free.
    EXPECT_EQ(l.tulos.virhe.rfind(t.alku, 0), 0u) << l.tulos.virhe.substr(0, 200);
  }
  EXPECT_FALSE(on_pankki_csv("Nimi;Osoite\nx;y\n"));
  EXPECT_FALSE(on_pankki_csv(""));
}

}  // namespace
