/*
 * Checks that the _l1 suffix turns literals into the program's single-byte text, with ASCII and
 * the empty literal unchanged.
 */
#include "util/latin1.h"

#include <gtest/gtest.h>

#include <string>

TEST(Latin1Literal, FinnishLettersBecomeSingleBytes) {
  EXPECT_EQ(std::string("Laittomia merkkejä!"_l1), std::string("Laittomia merkkej\xE4!"));
  EXPECT_EQ(std::string("Jäsenrekisteri"_l1), std::string("J\xE4senrekisteri"));
  EXPECT_EQ(std::string("ÅÄÖÜåäöü"_l1), std::string("\xC5\xC4\xD6\xDC\xE5\xE4\xF6\xFC"));
}

TEST(Latin1Literal, TheEuroSignBecomesTheProgramsEuroByte) {
  EXPECT_EQ(std::string("Jäsenmaksu €"_l1), std::string("J\xE4senmaksu \xCF"));
  // Two signs must give exactly two bytes, though each takes three in UTF-8.
  EXPECT_EQ(std::string("€€"_l1), std::string(2, latin1::kEuro));
}

TEST(Latin1Literal, PlainAsciiIsUnchanged) {
  EXPECT_STREQ("VIRHE"_l1, "VIRHE");
  EXPECT_STREQ(""_l1, "");
}
