// Filling a letter template's places.
#include "ui/letter_template.h"

#include <gtest/gtest.h>

namespace {

// Checks how tayta_pohja puts named values into a letter template's places in braces, first with
// small templates and the values in ARVOT, then with both built-in templates. A refused template
// gives an empty text and a message in virhe.
const cPohjanArvot ARVOT = {{"nimi", "Kettu Äijä"}, {"summa", "30,00"}, {"vuosi", "2026"}};

// Doubled braces stand for single ones and names are case-sensitive. An empty template also gives
// an empty text, so only virhe tells success from refusal.
TEST(LetterTemplateTest, PlacesAreFilledAndUnknownOnesRefused) {
  const struct {
    const char* pohja;
    const char* teksti;  // null: refused
  } CASES[] = {
      {"Hyvä {nimi}, maksu {summa} € vuodelle {vuosi}.",
       "Hyvä Kettu Äijä, maksu 30,00 € vuodelle 2026."},
      {"{nimi}{nimi}", "Kettu ÄijäKettu Äijä"},
      {"{{nimi}} ja }}", "{nimi} ja }"},
      {"", ""},
      {"Hyvä {Nimi}", nullptr},
      {"Hyvä {nimi", nullptr},
      {"Hyvä nimi}", nullptr},
      {"{}", nullptr},
  };
  for (const auto& c : CASES) {
    std::string virhe;
    const std::string teksti = tayta_pohja(c.pohja, ARVOT, virhe);
    if (c.teksti) {
      EXPECT_EQ(teksti, c.teksti) << c.pohja;
      EXPECT_EQ(virhe, "") << c.pohja;
    } else {
      EXPECT_EQ(teksti, "") << c.pohja;
      EXPECT_NE(virhe, "") << c.pohja;
    }
  }
}

TEST(LetterTemplateTest, BuiltInTemplatesNameKnownPlaces) {
  // One-letter values show which place was used: "S €" in the plain letter, "M €" in the reminder.
  const cPohjanArvot kaikki = {
      {"kerho", "K"},      {"nimi", "N"},     {"vuosi", "V"}, {"summa", "S"}, {"maksamatta", "M"},
      {"maksettava", "T"}, {"erapaiva", "E"}, {"viite", "R"}, {"saaja", "P"}, {"pvm", "D"}};
  for (bool muistutus : {false, true}) {
    std::string virhe;
    const std::string teksti = tayta_pohja(oletuspohja(muistutus), kaikki, virhe);
    EXPECT_EQ(virhe, "") << muistutus;
    EXPECT_NE(teksti.find(" R"), std::string::npos) << "the reference is named";
    EXPECT_NE(teksti.find(muistutus ? "M €" : "S €"), std::string::npos) << teksti;
  }
}

}  // namespace
