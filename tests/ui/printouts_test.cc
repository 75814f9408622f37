// Commands 3 and ?, over the in-memory console.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/ui/commands_fixture.h"

namespace {

using TulosteTesti = KomentoTesti;

const std::string VIIVA = std::string(78, '-') + "\n";

TEST_F(TulosteTesti, EmptyRegisterGivesTwoRulesAndAKeyPress) {
  con->add_keys("x");
  naytto->tulosteet('3');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_EQ(tuloste(),
            "\n\n\n\n3. Tulosteet\n============\n\nToimii toistaiseksi vain näytölle\r\n"_l1 +
                VIIVA + VIIVA + "Paina jotakin!\n");
}

TEST_F(TulosteTesti, MembersAreListedInTableOrderWithAnEmptyLineAfterEach) {
  lisaa("7|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50|30|Velkaa Villelle|");
  lisaa("3|Aho Into||||||||||||");
  con->add_keys("x");
  naytto->tulosteet('3');
  EXPECT_EQ(jaljella(), 0u);
  const std::string s = tuloste();
  const std::string odotettu =
      VIIVA +
      "#7\r\n  Kettu Ari  131052-308T\r\n  Kettukuja 6  12345 KETTULA\r\n"
      "  k: 12-1234 t:  a: \r\n  Liittynyt 1996.  Jäsenmaksu 50.00 mk.  Maksettu 30.00 mk.\r\n"
      "  Velkaa Villelle\r\n\r\n"
      "#3\r\n  Aho Into  \r\n     \r\n  k:  t:  a: \r\n"
      "  Liittynyt .  Jäsenmaksu  mk.  Maksettu  mk.\r\n  \r\n\r\n"_l1 +
      VIIVA + "Paina jotakin!\n";
  ASSERT_GE(s.size(), odotettu.size());
  EXPECT_EQ(s.substr(s.size() - odotettu.size()), odotettu);
}

TEST_F(TulosteTesti, HelpCommandShowsTheContentsThenAsksForATopic) {
  // The topic prompt: t_nimi shows the name's topic, an emptied answer ends.
  con->add_keys(
      "t_nimi\r"
      "\x7f\r");
  naytto->avustus('?');
  EXPECT_EQ(jaljella(), 0u);
  const std::string s = tuloste();
  EXPECT_NE(s.find("?. Avustus\n==========\n\n\n\n\nSisällys\n"_l1), std::string::npos);
  EXPECT_EQ(montako(s, "Nimen ohje"), 1);
  EXPECT_EQ(montako(s, "Valitse aihe (voi olla myös *) >"_l1), 2);
}

TEST_F(TulosteTesti, HelpWithoutAHelpFileSaysSoAndPauses) {
  // A screen object started where no help file is found (saved first, so
  // that the one it replaces asks nothing on its way out).
  vorna.tiedosto().talleta();
  naytto.reset();
  std::filesystem::remove("vorna.hlp");
  con->add_keys("\r");  // the pause after "Ei löydy help-tiedostoa!"
  naytto = std::make_unique<cNaytto>(vorna, "vorna");
  con->clear_output();
  con->add_keys("\r");
  naytto->avustus('?');
  EXPECT_EQ(jaljella(), 0u);
  EXPECT_NE(tuloste().find("Help-tiedostoa ei ole alustettu!"), std::string::npos);
}

}  // namespace
