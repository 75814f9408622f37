// Fee changes journalled as the member changes are: a session that records
// each kind of fee change and ends without a save (as a kill ends it), then
// a session that replays its journal gets the same members and the same
// ledger, each change once.
#include "register/fee_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/fee_ledger.h"
#include "model/member.h"
#include "register/club.h"
#include "storage/journal.h"
#include "tests/common/temp_folder.h"

namespace {

constexpr const char* kRekisteri =
    "Kerho\n10\n"
    "1|Aho Into|||||||||30.00|||\n"
    "2|Susi Sanna|||||||||30.00|10.00||\n"
    "3|Karhu Kalle|||||||||20.00|20.00||\n";
constexpr const char* kKirja =
    "vorna-maksut\t1\nsaaja\tKerho\niban\tFI2112345600000785\nbic\t\nvuosi\t2026\n"
    "erapaiva\t\nrf\t0\n"
    "maksu\t2\t10.00\t2026-01-02\tkasi\t\t0\n"
    "maksu\t3\t20.00\t2026-01-02\tkasi\t\t0\n";

// The record lines of the table, in order.
std::vector<std::string> rivit(const cVorna& v) {
  std::vector<std::string> r;
  for (int i = 0; i < v.jasenet().anna_lkm(); ++i) r.push_back(v.jasenet().anna(i).jonoksi());
  return r;
}

// Opens the register for editing, its ledger journalled as the program does.
void avaa(cVorna& v, const std::string& rekisteri) {
  ASSERT_EQ(v.tiedosto().avaa(rekisteri, true).tila, cAvaus::kLadattu);
  v.maksut().kirjauskoukku = [&v](const std::string& kuvaus) {
    EXPECT_EQ(v.tiedosto().kirjaa_maksu(kuvaus), "");
  };
  ASSERT_EQ(v.maksut().lataa(rekisteri, v.jasenet()), "");
}

// Sets member i's "Maksettu maksu" by the edit command's steps.
void korjaa_maksettu(cVorna& v, int i, const char* maksettu) {
  cJasen w(v.jasenet().anna(i));
  const std::int64_t ennen = maksettu_senttia(w);
  w.maksettu.aseta(maksettu);
  ASSERT_EQ(v.jasenet().korvaa(i, w), "");
  v.maksut().korjaus(w.tunnus_nro.arvo(), ennen, maksettu_senttia(w), 20260301);
  ASSERT_EQ(v.tiedosto().kirjaa_korjaus(w), "");
}

struct cTapaus {
  const char* nimi;
  const char* kirja;  // the ledger before the session ("" for none)
  std::function<void(cVorna&)> muutokset;
  int maksumuutoksia;  // the fee records the journal is to hold
};

class MaksujenPaivakirja : public ::testing::TestWithParam<cTapaus> {};

TEST_P(MaksujenPaivakirja, ReplayGivesTheSessionsMembersAndLedger) {
  const cTapaus& t = GetParam();
  TempFolder kansio{"vorna-maksupaivakirja"};
  const std::string rekisteri = kansio.path("r.dat");
  ASSERT_TRUE(TempFolder::write_file(rekisteri, kRekisteri));
  if (*t.kirja) {
    ASSERT_TRUE(TempFolder::write_file(kansio.path("r.maksut"), t.kirja));
  }
  std::vector<std::string> jasenet;
  std::string kirja;
  {
    cVorna v;
    avaa(v, rekisteri);
    t.muutokset(v);
    jasenet = rivit(v);
    kirja = maksukirja_tekstiksi(v.maksut().kirja());
  }
  EXPECT_EQ(TempFolder::read_file(rekisteri), kRekisteri);
  const journal::Summary s = journal::summarize(kansio.path("r.dat.journal"));
  EXPECT_EQ(s.fees, t.maksumuutoksia);

  cVorna v;
  avaa(v, rekisteri);
  ASSERT_EQ(v.tiedosto().tutki_paivakirja().tila, cRekisteritiedosto::cLoydetty::kKysy);
  ASSERT_EQ(v.tiedosto().palauta_paivakirja([&v](const std::string& kuvaus) {
    return v.maksut().toista(v.jasenet(), kuvaus);
  }), "");
  EXPECT_EQ(rivit(v), jasenet);
  EXPECT_EQ(maksukirja_tekstiksi(v.maksut().kirja()), kirja);
  EXPECT_TRUE(v.maksut().kaytossa());
  // The save writes both, and the next load finds them in step.
  ASSERT_EQ(v.tiedosto().talleta(), "");
  cVorna w;
  ASSERT_EQ(w.tiedosto().lue_tiedostosta(rekisteri), "");
  ASSERT_EQ(w.maksut().lataa(rekisteri, w.jasenet()), "");
  EXPECT_EQ(rivit(w), jasenet);
  EXPECT_TRUE(w.maksut().eroavat().empty());
}

cMaksuasetukset asetukset() {
  cMaksuasetukset a;
  a.saaja = "Kerho % ry\t";
  a.iban = "FI2112345600000785";
  a.bic = "NDEAFIHH";
  a.vuosi = 2026;
  a.erapaiva = 20260331;
  a.rf = true;
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Muutokset, MaksujenPaivakirja,
    ::testing::Values(
        // The first settings: the members' paid amounts become corrections.
        cTapaus{"Asetukset", "",
                [](cVorna& v) { v.maksut().aseta_asetukset(asetukset(), v.jasenet(), 20260201); }, 3},
        cTapaus{"AsetustenMuutos", kKirja,
                [](cVorna& v) { v.maksut().aseta_asetukset(asetukset(), v.jasenet(), 20260201); }, 1},
        cTapaus{"KasinJaPankista", kKirja,
                [](cVorna& v) {
                  ASSERT_EQ(v.maksut().kirjaa(v.jasenet(), 0, {0, 2550, 20260305, cMaksunLaji::KASI, "", 0}), "");
                  ASSERT_EQ(v.maksut().kirjaa(v.jasenet(), 1, {0, 2000, 20260306, cMaksunLaji::PANKKI, "A 1%\n", 3}), "");
                  ASSERT_EQ(v.maksut().kirjaa(v.jasenet(), 1, {0, -2000, 20260307, cMaksunLaji::PERUUTUS, "A 1%\n", 3}), "");
                },
                3},
        // A ledger correction beside the member change: the field once.
        cTapaus{"Korjaus", kKirja, [](cVorna& v) { korjaa_maksettu(v, 1, "15.50"); }, 1},
        cTapaus{"Kausi", kKirja,
                [](cVorna& v) {
                  ASSERT_EQ(v.maksut().kirjaa(v.jasenet(), 0, {0, 500, 20260305, cMaksunLaji::KASI, "", 0}), "");
                  ASSERT_EQ(v.maksut().uusi_kausi(v.jasenet(), {0, 2}, 2027, 3500), "");
                  ASSERT_EQ(v.maksut().kirjaa(v.jasenet(), 2, {0, 1000, 20270105, cMaksunLaji::KASI, "", 0}), "");
                },
                3},
        cTapaus{"KausiKenellekaan", kKirja,
                [](cVorna& v) { ASSERT_EQ(v.maksut().uusi_kausi(v.jasenet(), {}, 2027, 3000), ""); }, 1}),
    [](const ::testing::TestParamInfo<cTapaus>& i) { return std::string(i.param.nimi); });

// A season of more members than one record holds is cut into records that
// each fit and together name every member once, runs of ids as ranges.
TEST(MaksujenKuvaus, LongSeasonIsCutIntoRecordsThatFit) {
  std::vector<std::int64_t> ids;
  for (std::int64_t id = 1; id <= 20000; ++id) ids.push_back(id * 2);
  ids.push_back(40001);
  ids.push_back(40002);
  const std::vector<std::string> k = kauden_kuvaukset(2026, 2027, 3000, ids);
  ASSERT_GT(k.size(), 1u);
  std::string kaikki;
  for (const std::string& r : k) {
    EXPECT_LE(r.size(), journal::kMaxPayload);
    ASSERT_EQ(r.rfind("kausi 2026 2027 3000 ", 0), 0u) << r.substr(0, 40);
    kaikki += (kaikki.empty() ? "" : ",") + r.substr(21);
  }
  EXPECT_EQ(kaikki.substr(0, 8), "2,4,6,8,");
  EXPECT_EQ(kaikki.substr(kaikki.size() - 18), ",39998,40000-40002");
  EXPECT_EQ(kauden_kuvaukset(2026, 2027, 3000, {}), std::vector<std::string>{"kausi 2026 2027 3000 -"});
}

TEST(MaksujenKuvaus, MalformedPayloadsChangeNothing) {
  TempFolder kansio{"vorna-maksukuvaus"};
  const std::string rekisteri = kansio.path("r.dat");
  ASSERT_TRUE(TempFolder::write_file(rekisteri, kRekisteri));
  ASSERT_TRUE(TempFolder::write_file(kansio.path("r.maksut"), kKirja));
  cVorna v;
  ASSERT_EQ(v.tiedosto().lue_tiedostosta(rekisteri), "");
  ASSERT_EQ(v.maksut().lataa(rekisteri, v.jasenet()), "");
  const std::vector<std::string> ennen = rivit(v);
  const std::string kirja = maksukirja_tekstiksi(v.maksut().kirja());
  for (const char* k : {"", "maksu", "maksu 1 100 20260101 0 0", "maksu 99 100 20260101 0 0 %",
                        "maksu 1 1x0 20260101 0 0 %", "kirja 1 100 20260101 9 0 %",
                        "kirja 1 100 20260101 0 0 %4", "kirja 1 100 20260101 0 0 %G0",
                        "asetukset 2026 0 0 FI21", "kausi 2026 2027 100 5-1",
                        "kausi 2026 2027 100 1-99999999999", "kausi 2026 2027 100 1,,2", "tuntematon 1"}) {
    EXPECT_NE(v.maksut().toista(v.jasenet(), k), "") << k;
    EXPECT_EQ(rivit(v), ennen) << k;
    EXPECT_EQ(maksukirja_tekstiksi(v.maksut().kirja()), kirja) << k;
  }
}

}  // namespace
