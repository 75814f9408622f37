// Command 5 over the in-memory console: the first settings, a payment by
// hand, a new season and the unpaid list's pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/fee_ledger.h"
#include "tests/ui/commands_fixture.h"

namespace {

class MaksuTesti : public KomentoTesti {
 protected:
  // The settings' answers: payee as offered, a wrong IBAN, then a right
  // one, no BIC, the year and the due date; the menu is left with 0.
  static constexpr const char* ASETUKSET =
      "\rFI21 1234 5600 0007 86\r\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f"
      "\x7f\x7f\x7f\x7f\x7f\x7f\x7f"
      "FI2112345600000785\r\r\x7f\x7f\x7f\x7f"
      "2026\r31.3.2026\r";

  std::string kirja() const {
    std::ifstream f("t.maksut", std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(MaksuTesti, CancelledAtTheFirstQuestionNothingChanges) {
  lisaa("1|Aho Into|||||||||30.00|||");
  vorna.tiedosto().talleta();
  naytto->lataa_maksut();
  con->add_keys("q\r");
  naytto->paivita_maksuja('5');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(vorna.jasenet().onko_muutettu(), 0);
  EXPECT_FALSE(vorna.maksut().kaytossa());
  EXPECT_NE(tuloste().find("5. Päivitä jäsenmaksuja\n"_l1), std::string::npos);
  ASSERT_EQ(vorna.tiedosto().talleta(), "");
  EXPECT_FALSE(std::filesystem::exists("t.maksut"));
}

TEST_F(MaksuTesti, SettingsRefuseABadIbanAndAPaymentTakesTheDecimalComma) {
  lisaa("1|Aho Into|||||||||30.00|10.00||");
  lisaa("2|Susi Sanna|||||||||30.00|||");
  vorna.tiedosto().talleta();
  naytto->lataa_maksut();
  con->add_keys(ASETUKSET);
  // 2: Susi by name, the owed 30,00 offered; 25,50 typed, today's date, K.
  con->add_keys("2susi\r\x7f\x7f\x7f\x7f\x7f" "25,50\r\rK");
  con->add_keys("0");
  naytto->paivita_maksuja('5');
  EXPECT_EQ(jaljella(), 0u);
  const std::string s = tuloste();
  EXPECT_NE(s.find("Tilinumero ei kelpaa!"), std::string::npos);
  EXPECT_NE(s.find("Maksamatta 30.00"), std::string::npos) << s;
  EXPECT_EQ(vorna.jasenet().anna(1).maksettu.jonona(), "25.50");
  EXPECT_EQ(vorna.jasenet().anna(0).maksettu.jonona(), "10.00");
  ASSERT_EQ(vorna.tiedosto().talleta(), "");
  const auto luettu = lue_maksukirja(kirja());
  ASSERT_TRUE(luettu);
  EXPECT_EQ(luettu->asetukset.iban, "FI2112345600000785");
  EXPECT_EQ(luettu->asetukset.erapaiva, 20260331);
  // Aho's earlier 10.00 starts the ledger as a correction; Susi's payment by hand.
  ASSERT_EQ(luettu->maksut.size(), 2u);
  EXPECT_EQ(luettu->maksut[0].laji, cMaksunLaji::KORJAUS);
  EXPECT_EQ(luettu->maksut[0].senttia, 1000);
  EXPECT_EQ(luettu->maksut[1].jasen, 2);
  EXPECT_EQ(luettu->maksut[1].senttia, 2550);
  EXPECT_EQ(luettu->maksut[1].laji, cMaksunLaji::KASI);
}

TEST_F(MaksuTesti, NewSeasonAsksOnceWithTheCountAndKeepsTheEndingYear) {
  lisaa("1|Aho Into|||||||||30.00|30.00||");
  lisaa("2|Susi Sanna|||||||||30.00|5.00||");
  lisaa("3|Karhu Kalle|||||||||20.00|||");
  vorna.tiedosto().talleta();
  naytto->lataa_maksut();
  con->add_keys(ASETUKSET);
  // Year 2027 offered, the most common fee 30,00 offered, for all, K.
  con->add_keys("1\r\rKK0");
  naytto->paivita_maksuja('5');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_NE(tuloste().find("Asetetaanko 3 jäsenelle jäsenmaksu 30.00 ja maksettu 0.00? (K/e)"_l1),
            std::string::npos);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(vorna.jasenet().anna(i).jasenmaksu.jonona(), "30.00");
    EXPECT_EQ(vorna.jasenet().anna(i).maksettu.jonona(), "0.00");
  }
  const cMaksukirja& k = vorna.maksut().kirja();
  EXPECT_EQ(k.asetukset.vuosi, 2027);
  ASSERT_EQ(k.historia.size(), 3u);
  EXPECT_EQ(k.historia[1], (cVuodenMaksu{2026, 2, 3000, 500}));
  EXPECT_EQ(k.historia[2], (cVuodenMaksu{2026, 3, 2000, 0}));
}

TEST_F(MaksuTesti, UnpaidListPausesAPageAtATimeAndQStops) {
  for (int i = 1; i <= 45; ++i)
    lisaa(std::to_string(i) + "|Jasen " + (i < 10 ? "0" : "") + std::to_string(i) +
          "|||||||||30.00|||");
  vorna.tiedosto().talleta();
  naytto->lataa_maksut();
  con->add_keys(ASETUKSET);
  con->add_keys("3\rq\r0");
  naytto->paivita_maksuja('5');
  EXPECT_EQ(jaljella(), 0u);
  const std::string s = tuloste();
  EXPECT_NE(s.find("Jasen 01"), std::string::npos);
  EXPECT_NE(s.find("Jasen 39"), std::string::npos);
  // The first page and the second were shown; q stopped before the third.
  EXPECT_EQ(s.find("Jasen 40"), std::string::npos);
  EXPECT_EQ(s.find("Yhteens"), std::string::npos);
}

}  // namespace
