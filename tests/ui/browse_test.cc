// Commands 2 and 4: the browse screen, searching with masks, stepping,
// editing and deleting, over the in-memory console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/commands_fixture.h"

namespace {

const std::string ESC = "\x1b";
const std::string DEL = "\x7f";  // empties the input line

const std::string KEHOTE = "Valitse kenttä jonka mukaan etsitään (?=kenttälista uudel.) "_l1;
const std::string NYKYINEN = "Nykyinen henkilö:\r\n\r\n#"_l1;

class SelausTesti : public KomentoTesti {
 protected:
  SelausTesti() {
    // Table order is not name order: by name, kettu* gives ids 3, 4, 1.
    lisaa("1|Kettunen Liisa||Kettukuja 6|33100|TAMPERE||||||||");
    lisaa("2|Aho Into||Ahotie 1|00100|HELSINKI||||||||");
    lisaa("3|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA||||||||");
    lisaa("4|Kettula Ville||Kuja 2|00200|HELSINKI||||||||");
  }

  // The id numbers of the members shown, screen by screen.
  std::vector<std::string> naytetyt() const {
    std::vector<std::string> ids;
    const std::string s = tuloste();
    for (std::size_t p = s.find(NYKYINEN); p != std::string::npos; p = s.find(NYKYINEN, p + 1)) {
      const std::size_t alku = p + NYKYINEN.size();
      ids.push_back(s.substr(alku, s.find('\r', alku) - alku));
    }
    return ids;
  }
};

using Ids = std::vector<std::string>;

TEST_F(SelausTesti, StartsOnTheCurrentMemberWithOnlyFieldKeysOffered) {
  // K and P are no keys of command 2; Enter leaves.
  con->add_keys("KP\r");
  naytto->etsi_tietoja('2');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(naytetyt(), Ids({"1"}));
  const std::string s = tuloste();
  EXPECT_NE(s.find("2. Etsi jäsenen tiedot\n======================\n"_l1), std::string::npos);
  EXPECT_NE(s.find("\r\n  Kettunen Liisa  \r\n  Kettukuja 6  33100 TAMPERE\r\n"),
            std::string::npos);
  EXPECT_NE(s.find("  \r\n\r\n" + KEHOTE + ":"), std::string::npos);
  EXPECT_EQ(montako(s, "Poistetaanko"), 0);
  EXPECT_EQ(naytto->anna_nykyinen(), 0);
}

TEST_F(SelausTesti, NameMaskStepsInNameOrder) {
  // '+' on the last hit is not offered and does nothing.
  con->add_keys("1kettu*\r+++-" + ESC);
  naytto->etsi_tietoja('2');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(naytetyt(), Ids({"1", "3", "4", "1", "4"}));
  EXPECT_EQ(naytto->anna_nykyinen(), 3);
  const std::string s = tuloste();
  EXPECT_EQ(montako(s, KEHOTE + "\r\n+ = seuraava (2):"), 1);
  EXPECT_EQ(montako(s, KEHOTE + "\r\n+ = seuraava (1), - = edellinen (1):"), 2);
  EXPECT_EQ(montako(s, KEHOTE + "\r\n- = edellinen (2):"), 1);
  EXPECT_EQ(montako(s, "Jäsenen nimi      >"_l1), 1);
}

TEST_F(SelausTesti, StarMaskListsAllInPostalCodeOrder) {
  con->add_keys("4*\r+++" + ESC);
  naytto->etsi_tietoja('2');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(naytetyt(), Ids({"1", "2", "4", "3", "1"}));
}

TEST_F(SelausTesti, PreviousMaskIsTheDefaultAlsoForAnotherField) {
  // Enter keeps kettu*, which no postal code matches; with no hits command 4
  // offers no browse keys, so P does nothing.
  con->add_keys("1kettu*\r4\rP+" + ESC);
  naytto->korjaile_tietoja('4');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(vorna.jasenet().anna_lkm(), 4);
  const std::string s = tuloste();
  EXPECT_EQ(montako(s, "Postinumero       >kettu*"), 1);
  EXPECT_NE(s.find("Nykyinen henkilö:\r\n\r\nHakuhedolla ei löytynyt yhtään jäsentä!\r\n\r\n"_l1 +
                   KEHOTE + ":"),
            std::string::npos);
  EXPECT_EQ(montako(s, KEHOTE + "\r\nP = poisto, K = korjailu, + = seuraava (2):"), 1);
  EXPECT_EQ(montako(s, "Poistetaanko"), 0);
}

TEST_F(SelausTesti, EveryWayOutReturnsToTheMenu) {
  const std::string tavat[] = {
      "\r", ESC, "1q\r", "1" + ESC, "1\r", "1^\r", "1.\r", "1kettu*\r4" + DEL + "\r",
  };
  for (const std::string& nappaimet : tavat) {
    SCOPED_TRACE(nappaimet);
    con->add_keys(nappaimet);
    naytto->etsi_tietoja('2');
    EXPECT_EQ(jaljella(), 0u);
  }
}

TEST_F(SelausTesti, QuestionMarkListsTheFieldKeys) {
  con->add_keys("?" + ESC);
  naytto->etsi_tietoja('2');
  EXPECT_NE(tuloste().find(
                ":\r\n\r\n1 = Jäsenen nimi\r\n2 = Hetu\r\n3 = Katuosoite\r\n4 = Postinumero\r\n"
                "5 = Postiosoite\r\n6 = Kotipuhelin\r\n7 = Työpuhelin\r\n8 = Autopuhelin\r\n"
                "9 = Liittymisvuosi\r\nA = Jäsenmaksu mk\r\nB = Maksettu maksu mk\r\n"
                "C = Lisätietoja\r\nNykyinen henkilö:\r\n"_l1),
            std::string::npos);
  EXPECT_EQ(naytetyt().size(), 2u);
}

TEST_F(SelausTesti, DeletingKeepsTheHitListOnTheSameMembers) {
  // Hits by name: Kettu Ari (3), Kettula Ville (4), Kettunen Liisa (1).
  // No first, then delete Kettu Ari: the same place shows Kettula Ville.
  // Then delete the last hit: the one before it is shown.
  con->add_keys("1kettu*\rPePK+PK" + ESC);
  naytto->korjaile_tietoja('4');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(naytetyt(), Ids({"1", "3", "3", "4", "1", "4"}));
  ASSERT_EQ(vorna.jasenet().anna_lkm(), 2);
  EXPECT_EQ(rivi(0), "Aho Into||Ahotie 1|00100|HELSINKI||||||||");
  EXPECT_EQ(rivi(1), "Kettula Ville||Kuja 2|00200|HELSINKI||||||||");
  EXPECT_EQ(naytto->anna_nykyinen(), 1);
  const std::string s = tuloste();
  EXPECT_EQ(montako(s, "\r\n\r\nPoistetaanko jäsen (K/e):\n"_l1), 3);
  EXPECT_EQ(montako(s, KEHOTE + "\r\nP = poisto, K = korjailu, + = seuraava (1):"), 1);
  EXPECT_EQ(montako(s, KEHOTE + "\r\nP = poisto, K = korjailu, - = edellinen (1):"), 1);
  // Once at the start, once after the second deletion.
  EXPECT_EQ(montako(s, KEHOTE + "\r\nP = poisto, K = korjailu:"), 2);
}

TEST_F(SelausTesti, AfterDeletingTheLastMemberTheNextBrowseStartsInRange) {
  con->add_keys("1kettula*\rPK" + ESC);
  naytto->korjaile_tietoja('4');
  ASSERT_EQ(vorna.jasenet().anna_lkm(), 3);
  EXPECT_NE(tuloste().find("Hakuhedolla ei löytynyt yhtään jäsentä!"_l1), std::string::npos);
  // The deleted member's index is kept, and no member has it any more.
  EXPECT_EQ(naytto->anna_nykyinen(), 3);

  con->clear_output();
  con->add_keys(ESC);
  naytto->etsi_tietoja('2');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(naytetyt(), Ids({"3"}));
  EXPECT_EQ(naytto->anna_nykyinen(), 2);
}

TEST_F(SelausTesti, EditingReplacesTheMemberAndKeepsItInTheHitList) {
  vorna.tiedosto().talleta();
  ASSERT_EQ(vorna.jasenet().onko_muutettu(), 0);
  // Enter keeps the own name (no duplicate question for the member itself);
  // the new name no longer matches the mask but the member stays shown.
  con->add_keys(
      "1kettunen*\rK\r\rKatu 9\r.\r"
      "KVirtanen Liisa\r.\r" +
      ESC);
  naytto->korjaile_tietoja('4');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(rivi(0), "Virtanen Liisa||Katu 9|33100|TAMPERE||||||||");
  EXPECT_EQ(vorna.jasenet().onko_muutettu(), 1);
  EXPECT_EQ(naytetyt(), Ids({"1", "1", "1", "1"}));
  const std::string s = tuloste();
  EXPECT_EQ(montako(s, "On jo"), 0);
  EXPECT_EQ(montako(s, "\r\n  Virtanen Liisa  \r\n  Katu 9  33100 TAMPERE\r\n"), 1);
}

TEST_F(SelausTesti, CancelledOrUnchangedEditLeavesTheMember) {
  vorna.tiedosto().talleta();
  // An emptied name cancels; "." at once accepts everything unchanged.
  con->add_keys("K" + DEL + "\rK.\r" + ESC);
  naytto->korjaile_tietoja('4');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(rivi(0), "Kettunen Liisa||Kettukuja 6|33100|TAMPERE||||||||");
  EXPECT_EQ(vorna.jasenet().onko_muutettu(), 0);
  EXPECT_EQ(naytetyt(), Ids({"1", "1", "1"}));
}

TEST_F(SelausTesti, LongValuesBeyondTheInputLineSurviveAnEdit) {
  // The input line after a label shows 58 characters; Enter through every
  // field keeps the longer texts whole, while a value typed anew replaces.
  const std::string pitka(120, 'x');
  lisaa("5|Pitkanen Pekka||Kuja 1|00100|HELSINKI|||||||" + pitka + "|");
  vorna.tiedosto().talleta();
  con->add_keys("1pitkanen*\rK" + std::string(12, '\r') + ESC);
  naytto->korjaile_tietoja('4');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(vorna.jasenet().anna(4).kentan_jono(12), pitka);
  EXPECT_EQ(vorna.jasenet().onko_muutettu(), 0);
  con->add_keys("1pitkanen*\rK" + std::string(11, '\r') + "lyhyt\r" + ESC);
  naytto->korjaile_tietoja('4');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(rivi(4), "Pitkanen Pekka||Kuja 1|00100|HELSINKI|||||||lyhyt|");
}

TEST_F(KomentoTesti, EmptyRegisterHasNothingToBrowse) {
  con->add_keys("x");
  naytto->korjaile_tietoja('4');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_NE(tuloste().find(
                "4. Tietojen korjailu\n====================\n\nEi jäseniä\r\nPaina jotakin!"_l1),
            std::string::npos);
}

}  // namespace
