// Command 1 and the field-by-field entry, driven key by key over the
// in-memory console with the editing line input in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/commands_fixture.h"

namespace {

const std::string YLOS("\0\x48", 2);  // Up arrow
const std::string ESC = "\x1b";
const std::string DEL = "\x7f";      // empties the input line
const std::string END("\0\x4f", 2);  // End

using LisaysTesti = KomentoTesti;

TEST_F(LisaysTesti, OnlyWholeAlternativesAreSpecialAnswers) {
  struct Tapaus {
    const char* vastaus;
    int koodi;
  };
  const Tapaus tapaukset[] = {
      {"q", SYOTTO_PERU},
      {"^", SYOTTO_EDELLINEN},
      {",", SYOTTO_VALMIS},
      {".", SYOTTO_VALMIS},
      {"Q", 0},
      {" q", 0},
      {"q ", 0},
      {"qq", 0},
      {"", 0},
      {",|.", 0},
      {"|", 0},
      {"?", 0},
      {"..", 0},
      {"^^", 0},
  };
  for (const Tapaus& t : tapaukset)
    EXPECT_EQ(naytto->erikoisvastaus(t.vastaus), t.koodi) << '"' << t.vastaus << '"';
}

TEST_F(LisaysTesti, HouseholdSecondMemberStartsFromTheFirst) {
  con->add_keys(
      "kettu ari\r131052-308T\rkettukuja 6\r12345\rkettula\r12-1234\r98-7654\r040-1\r"
      "1996\r50\r30\rVelkaa\rK");
  // The second member: a name, then Enter keeps every default.
  con->add_keys("kettu liisa\r\r\r\r\r\r\r\r\r\r\r\rK");
  con->add_keys("\r");  // an empty name ends the command
  naytto->lisaa_jasenia('1');

  ASSERT_EQ(vorna.jasenet().anna_lkm(), 2);
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(rivi(0),
            "Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|98-7654|040-1|1996|50.00|"
            "30.00|Velkaa|");
  EXPECT_EQ(rivi(1), "Kettu Liisa||Kettukuja 6|12345|KETTULA|12-1234|98-7654||1996|50.00|30.00||");
  EXPECT_EQ(vorna.jasenet().anna(1).tunnus_nro.arvo(),
            vorna.jasenet().anna(0).tunnus_nro.arvo() + 1);
  EXPECT_EQ(naytto->anna_nykyinen(), 1);

  const std::string s = tuloste();
  EXPECT_NE(s.find("\n\n\n\n1. Uuden jäsenen lisäys\n=======================\n"_l1),
            std::string::npos);
  EXPECT_EQ(montako(s, "1. Uuden"), 1);  // the title only once
  for (const char* n : {"0", "1", "2"})
    EXPECT_NE(s.find("Jäseniä on nyt "_l1 + std::string(n) +
                     ".\r\nAnna uusi nimi muodossa sukunimi etunimi\r\n"),
              std::string::npos)
        << n;
  EXPECT_EQ(montako(s, "Lisätäänkö\r\n#"_l1), 2);
  EXPECT_EQ(montako(s, "mk.\r\n  Velkaa\r\n (K/e):"), 1);
  // Every label is padded so that '>' stands in column 18.
  const std::vector<std::string> r = rivit();
  EXPECT_NE(std::find(r.begin(), r.end(), "Maksettu maksu mk >30.00"), r.end());
  EXPECT_NE(std::find(r.begin(), r.end(), "Jäsenen nimi      >Kettu Liisa"_l1), r.end());
}

TEST_F(LisaysTesti, FirstMemberOfARunStartsEmptyWithTheNextId) {
  lisaa("900000|Aho Into|||||||||||");
  con->add_keys("kettu ari\r.\rK\r");
  naytto->lisaa_jasenia('1');
  ASSERT_EQ(vorna.jasenet().anna_lkm(), 2);
  EXPECT_EQ(rivi(1), "Kettu Ari||||||||||||");
  EXPECT_EQ(vorna.jasenet().anna(1).tunnus_nro.arvo(), 900001);
}

// With the largest id taken every new member would get it again: adding is
// refused before anything is typed, and nothing is stored.
TEST_F(LisaysTesti, NoNewMembersOnceIdsHaveRunOut) {
  lisaa("2147483647|Aho Into|||||||||||");
  con->add_keys("kettu ari\r.\rK\r");
  naytto->lisaa_jasenia('1');
  EXPECT_EQ(vorna.jasenet().anna_lkm(), 1);
  EXPECT_EQ(montako(tuloste(), "\nJäsennumerot ovat loppuneet!\nPaina jotakin!\n"_l1), 1);
  EXPECT_EQ(montako(tuloste(), "Jäsenen nimi"_l1), 0);
}

TEST_F(LisaysTesti, RefusedValuesAreAskedAgainWithTheirNormalisedText) {
  con->add_keys("kettu ari\r131052-308a\r\r\r0010x\r" + END + "0\r.\rK\r");
  naytto->lisaa_jasenia('1');
  ASSERT_EQ(vorna.jasenet().anna_lkm(), 1);
  EXPECT_EQ(rivi(0), "Kettu Ari|131052-308T||00100|||||||||");
  EXPECT_EQ(jaljella(), 0u);

  const std::string s = tuloste();
  EXPECT_EQ(montako(s, "\r\nTarkistusmerkki muutettu!\r\n"), 1);
  EXPECT_EQ(montako(s, "\r\nPostinumerossa täytyy olla 5 numeroa!\r\n"_l1), 1);
  const std::vector<std::string> r = rivit();
  // The refused text came back as the default: End and one more digit
  // completed it.
  EXPECT_EQ(std::count(r.begin(), r.end(), "Postinumero       >0010"), 1);
  EXPECT_EQ(std::count(r.begin(), r.end(), "Postinumero       >00100"), 1);
  EXPECT_EQ(std::count(r.begin(), r.end(), "Hetu              >131052-308A"), 1);
  EXPECT_EQ(std::count(r.begin(), r.end(), "Hetu              >131052-308T"), 1);
}

TEST_F(LisaysTesti, DuplicateIdentityCodeIsRefusedAndDuplicateNameConfirmed) {
  lisaa("7|Kettu Ari|131052-308T|Kettukuja 6||||||||||");
  // The same name: no, then the same name again and yes; the same identity
  // code is refused and the prompt comes back empty.
  con->add_keys(
      "kettu ari\re"
      "kettu ari\rK"
      "131052-308T\r"
      "\r"
      ".\rK"
      "\r");
  naytto->lisaa_jasenia('1');
  ASSERT_EQ(vorna.jasenet().anna_lkm(), 2);
  EXPECT_EQ(rivi(1), "Kettu Ari||||||||||||");
  EXPECT_EQ(jaljella(), 0u);

  const std::string s = tuloste();
  const std::string toinen = "#7\n  Kettu Ari  131052-308T\n  Kettukuja 6   \n";
  std::string toinen_ruudulla;  // line ends reach the console as CR LF
  for (char c : toinen) toinen_ruudulla += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(montako(s, toinen_ruudulla), 3);
  EXPECT_EQ(montako(s, "mk.\r\n  \r\nOn jo, lisätäänkö silti uusi! (K/e):\n"_l1), 2);
  EXPECT_EQ(montako(s, "mk.\r\n  \r\nOn jo ennestään!\r\n"_l1), 1);
}

TEST_F(LisaysTesti, DeclinedDuplicateNamePutsTheOldValueBack) {
  lisaa("7|Kettu Ari|||||||||||");
  // After no the name is empty again, so Enter cancels the entry.
  con->add_keys("kettu ari\re\r");
  naytto->lisaa_jasenia('1');
  EXPECT_EQ(vorna.jasenet().anna_lkm(), 1);
  EXPECT_EQ(jaljella(), 0u);
}

TEST_F(LisaysTesti, QuestionMarkShowsTheTopicOfTheField) {
  con->add_keys("kettu ari\r?\r131052-308T\r.\rK\r");
  naytto->lisaa_jasenia('1');
  ASSERT_EQ(vorna.jasenet().anna_lkm(), 1);
  EXPECT_EQ(rivi(0), "Kettu Ari|131052-308T|||||||||||");
  const std::string s = tuloste();
  EXPECT_EQ(montako(s, "Hetun ohje"), 1);
  EXPECT_EQ(montako(s, "Nimen ohje"), 0);
  EXPECT_EQ(montako(s, "Hetu              >"), 2);
}

// Keys typed at command 1 and the member they leave at the end of the
// table; "" when nothing may be added.
struct Syotto {
  const char* nimi;
  std::string nappaimet;
  std::string tulos;
};

void PrintTo(const Syotto& s, std::ostream* os) { *os << s.nimi; }

class SyottoTaulukko : public KomentoTesti, public ::testing::WithParamInterface<Syotto> {};

TEST_P(SyottoTaulukko, SpecialAnswersSteerTheEntry) {
  con->add_keys(GetParam().nappaimet);
  naytto->lisaa_jasenia('1');
  EXPECT_EQ(jaljella(), 0u);
  if (GetParam().tulos.empty()) {
    EXPECT_EQ(vorna.jasenet().anna_lkm(), 0);
  } else {
    ASSERT_EQ(vorna.jasenet().anna_lkm(), 1);
    EXPECT_EQ(rivi(0), GetParam().tulos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lisays, SyottoTaulukko,
    ::testing::Values(
        Syotto{"EmptyNameEndsAtOnce", "\r", ""},
        Syotto{"CaretAtNameAsksItAgain", "^\rkettu ari\r.\rK\r", "Kettu Ari||||||||||||"},
        // Back from the identity code: Enter keeps the name typed before.
        Syotto{"CaretAtIdentityCodeGoesBack", "kettu ari\r^\r\r131052-308T\r.\rK\r",
               "Kettu Ari|131052-308T|||||||||||"},
        Syotto{"UpArrowGoesBack", "kettu ari\r" + YLOS + "\r\r,\rK\r", "Kettu Ari||||||||||||"},
        Syotto{"CommaAcceptsTheRest", "kettu ari\r\rkettukuja 6\r,\rK\r",
               "Kettu Ari||Kettukuja 6||||||||||"},
        Syotto{"QCancels", "kettu ari\r\rkettukuja 6\r12q\rq\r", ""},
        Syotto{"EscCancels", "kettu ari\r\rkettukuja" + ESC, ""},
        Syotto{"CapitalQIsAName", "Q\r.\rK\r", "Q||||||||||||"},
        Syotto{"SpacesAreTidied", "  kettu   ari \r.\rK\r", "Kettu Ari||||||||||||"},
        // The free-text field has no tidying of its own.
        Syotto{"TrailingSpaceIsDropped", "kettu ari\r" + std::string(10, '\r') + "Velkaa \rK\r",
               "Kettu Ari|||||||||||Velkaa|"},
        // No at the question: every field again with the typed values.
        Syotto{"NoAsksTheFieldsAgain", "kettu ari\r131052-308T\r.\re\r\rkuja 6\r.\rK\r",
               "Kettu Ari|131052-308T|Kuja 6||||||||||"},
        Syotto{"NameCanBeEmptiedToCancel", "kettu ari\r.\re" + DEL + "\r", ""},
        // A phone number typed with its international prefix keeps it while
        // the field's rule runs on every key; a '+' inside the number goes.
        Syotto{"PhoneKeepsItsLeadingPlus", "kettu ari\r\r\r\r\r+358 9 123\r040+1\r.\rK\r",
               "Kettu Ari|||||+358 9 123|0401||||||"}),
    [](const auto& info) { return std::string(info.param.nimi); });

}  // namespace
