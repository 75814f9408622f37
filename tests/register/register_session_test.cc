// The register file's session: the save with its backup that the dialogs and
// the import share.
#include "register/club.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/member.h"
#include "tests/common/temp_folder.h"
#include "util/latin1.h"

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


// The steps of an open to edit, in their order: what stands at the name,
// another run's lock (before the folder is tried), the folder, then the
// locked load or the name reserved; the caller's steps come in between, and
// a refused or declined open makes no file.
TEST(RekisterinAvaus, StepsComeInTheirOrderAndARefusalTouchesNothing) {
  TempFolder kansio("vorna-avaus");
  const std::string r = kansio.path("r.dat");
  ASSERT_TRUE(TempFolder::write_file(r, "Kerho\n10\n1|Aho Ari||||||||||||\n"));
  std::vector<std::string> vaiheet;
  const cAvauksenVaiheet kirjaa{[&] {
                                  vaiheet.push_back("puuttuu");
                                  return true;
                                },
                                [&] {
                                  vaiheet.push_back("luodaanko");
                                  return true;
                                }};

  cVorna ensimmainen;
  cAvauksenTulos avaus = ensimmainen.tiedosto().avaa(r, true, kirjaa);
  EXPECT_EQ(avaus.tila, cAvaus::kLadattu);
  EXPECT_EQ(avaus.viesti, "");
  EXPECT_EQ(ensimmainen.jasenet().anna_lkm(), 1);
  EXPECT_TRUE(vaiheet.empty());

  // The same file, edited here already: refused, nothing loaded.
  cVorna toinen;
  avaus = toinen.tiedosto().avaa(r, true, kirjaa);
  EXPECT_EQ(avaus.tila, cAvaus::kKaytossa);
  EXPECT_EQ(avaus.viesti.rfind("Rekisteri on jo käytössä"_l1, 0), 0u) << avaus.viesti;
  EXPECT_EQ(toinen.jasenet().anna_lkm(), 0);
  // Reading it is not refused and takes no lock.
  avaus = toinen.tiedosto().avaa(r, false, kirjaa);
  EXPECT_EQ(avaus.tila, cAvaus::kLadattu);
  EXPECT_EQ(toinen.jasenet().anna_lkm(), 1);
  EXPECT_TRUE(vaiheet.empty());

  // A missing register in a missing folder: told missing, then the folder
  // ends it, before anything is asked or made.
  cVorna uusi;
  avaus = uusi.tiedosto().avaa(kansio.path("ei/u.dat"), true, kirjaa);
  EXPECT_EQ(avaus.tila, cAvaus::kKansio);
  EXPECT_EQ(avaus.viesti, kansiovirhe(kansio.path("ei/u.dat")));
  EXPECT_NE(avaus.viesti, "");
  EXPECT_EQ(vaiheet, std::vector<std::string>{"puuttuu"});

  // Declined: no lock file is made.
  vaiheet.clear();
  const cAvauksenVaiheet ei_luoda{[] { return true; }, [&] {
                                    vaiheet.push_back("luodaanko");
                                    return false;
                                  }};
  avaus = uusi.tiedosto().avaa(kansio.path("u.dat"), true, ei_luoda);
  EXPECT_EQ(avaus.tila, cAvaus::kPeruttu);
  EXPECT_EQ(vaiheet, std::vector<std::string>{"luodaanko"});
  EXPECT_FALSE(rekisteri_olemassa(kansio.path("u.dat.lock")));

  // Accepted: the name is locked for this run before the register exists.
  vaiheet.clear();
  avaus = uusi.tiedosto().avaa(kansio.path("u.dat"), true, kirjaa);
  EXPECT_EQ(avaus.tila, cAvaus::kVarattu);
  EXPECT_EQ(vaiheet, (std::vector<std::string>{"puuttuu", "luodaanko"}));
  EXPECT_TRUE(rekisteri_olemassa(kansio.path("u.dat.lock")));
  cVorna kolmas;
  EXPECT_EQ(kolmas.tiedosto().varaa(kansio.path("u.dat")).rfind("Rekisteri on jo käytössä"_l1, 0),
            0u);
  EXPECT_FALSE(rekisteri_olemassa(kansio.path("u.dat")));
}

// A file kept beside the register is saved after every save that wrote the
// register, with the path written; its failure is the save's message, and a
// save that writes nothing calls it not.
TEST(RekisterinKumppanit, SavedAfterTheRegister) {
  TempFolder kansio("vorna-kumppani");
  cVorna rekisteri;
  std::vector<std::string> kutsut;
  std::string vastaus;
  rekisteri.tiedosto().lisaa_kumppani([&](const std::string& polku) {
    // The register is complete on disk by then.
    kutsut.push_back(polku + ":" + TempFolder::read_file(polku));
    return vastaus;
  });
  ASSERT_EQ(rekisteri.tiedosto().alusta(kansio.path("r.dat"), "Kerho", 3), "");
  ASSERT_EQ(rekisteri.tiedosto().talleta(), "");
  EXPECT_EQ(kutsut, std::vector<std::string>{kansio.path("r.dat") + ":Kerho\n3\n"});
  EXPECT_EQ(rekisteri.tiedosto().talleta(), "");
  EXPECT_EQ(kutsut.size(), 1u) << "nothing changed, nothing written";

  cJasen uusi;
  uusi.aseta_kentta(1, "Uusi Uuno");
  uusi.rekisteroi();
  ASSERT_EQ(rekisteri.jasenet().lisaa(uusi), "");
  vastaus = "Maksutiedostoa ei voi kirjoittaa!";
  EXPECT_EQ(rekisteri.tiedosto().talleta(), vastaus);
  EXPECT_EQ(kutsut.size(), 2u);
}

}  // namespace
