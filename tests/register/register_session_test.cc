// The register file's session: the save with its backup that the dialogs and
// the import share.
#include "register/club.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "model/member.h"
#include "tests/common/temp_folder.h"

namespace {

// A register file changed elsewhere since it was loaded is refused before
// the backup is made, so the backup keeps the version before it; once the
// change is accepted, the backup is the changed file and the save goes on.
TEST(TalletaVarmuuskopioiden, ARegisterChangedElsewhereKeepsItsBackup) {
  TempFolder kansio("vorna-bak");
  const std::string rekisteri_nimi = kansio.path("r.dat");
  ASSERT_TRUE(TempFolder::write_file(rekisteri_nimi, "Kerho\n10\n1|Aho Ari||||||||||||\n"));
  ASSERT_TRUE(TempFolder::write_file(kansio.path("r.bak"), "vanha varmuuskopio\n"));
  cVorna rekisteri;
  ASSERT_EQ(rekisteri.tiedosto().lue_muokattavaksi(rekisteri_nimi), "");
  cJasen uusi;
  uusi.aseta_kentta(1, "Uusi Uuno");
  uusi.rekisteroi();
  ASSERT_EQ(rekisteri.jasenet().lisaa(uusi), "");
  // Someone else puts a new file in its place.
  const std::string muualla = "Kerho\n10\n1|Aho Ari||||||||||||\n2|Muu Maija||||||||||||\n";
  ASSERT_TRUE(TempFolder::write_file(kansio.path("toinen"), muualla));
  ASSERT_EQ(::rename(kansio.path("toinen").c_str(), rekisteri_nimi.c_str()), 0);

  int varmuuskopio = 0;
  EXPECT_EQ(rekisteri.tiedosto().talleta_varmuuskopioiden(varmuuskopio),
            cRekisteritiedosto::kMuutettuMuuallaViesti);
  EXPECT_NE(varmuuskopio, 0);
  EXPECT_EQ(TempFolder::read_file(kansio.path("r.bak")), "vanha varmuuskopio\n");
  EXPECT_EQ(TempFolder::read_file(rekisteri_nimi), muualla);

  rekisteri.tiedosto().hyvaksy_muutos_muualla();
  EXPECT_EQ(rekisteri.tiedosto().talleta_varmuuskopioiden(varmuuskopio), "");
  EXPECT_EQ(varmuuskopio, 0);
  EXPECT_EQ(TempFolder::read_file(kansio.path("r.bak")), muualla);
  EXPECT_NE(TempFolder::read_file(rekisteri_nimi).find("Uusi Uuno"), std::string::npos);
}

}  // namespace
