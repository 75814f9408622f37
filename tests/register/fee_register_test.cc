// The fee ledger beside the register and the fee operations on the
// members' fields: loading and saving, bank files recorded all or nothing
// and once only, reversals, a new season and the unpaid members.
#include "register/fee_register.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/member.h"
#include "model/money_unit.h"
#include "register/club.h"
#include "tests/common/temp_folder.h"
#include "util/latin1.h"

namespace {

// Exercises the fee ledger through a whole register: each fixture test starts from a small
// three-member file, lets lataa read the register and then the ledger beside it, changes something
// and checks the paid fields against the ledger's entries. Bank files go through two steps, a
// preview that classifies the rows and a recording that acts on that preview. Several tests save
// and read everything again into fresh objects, so that what reached the disk is checked and not
// just the memory. The last test compares the list of unpaid members with a plain loop and sort.
const char* const ASETUKSET =
    "vorna-maksut\t1\nsaaja\tKerho\niban\tFI2112345600000785\nbic\t\nvuosi\t2026\n"
    "erapaiva\t\nrf\t0\n";

// Tests address members in two ways that must not be mixed: rows are counted from 0 and ids from
// 1, so Susi is row 1 but id 2.
class MaksurekisteriTesti : public ::testing::Test {
 protected:
  void SetUp() override {
    rekisteri = kansio.path("j.dat");
    // The last two filled columns are the fee and the paid amount. Aho has paid nothing of 30.00,
    // Susi 10.00 of 30.00 and Karhu all of 20.00, and the sums expected below rest on these
    // figures.
    ASSERT_TRUE(TempFolder::write_file(
        rekisteri,
        "Kerho\n10\n"
        "1|Aho Into|||||||||30.00|||\n"
        "2|Susi Sanna|||||||||30.00|10.00||\n"
        "3|Karhu Kalle|||||||||20.00|20.00||\n"));
  }
  // Loads the register and a ledger of the text given ("" for none).
  void lataa(const std::string& kirja) {
    // An empty text writes no ledger, but it does not remove one left by an earlier call in the
    // same test.
    if (!kirja.empty()) {
      ASSERT_TRUE(TempFolder::write_file(kansio.path("j.maksut"), kirja));
    }
    // The members must be read first, because the ledger is loaded against them. A failed
    // assertion here ends only this helper, and the test that called it goes on.
    ASSERT_EQ(vorna.tiedosto().lue_tiedostosta(rekisteri), "");
    viesti = maksut.lataa(rekisteri, vorna.jasenet());
  }
  // Gives back the path. A second call in the same test writes over the same file, so a path kept
  // from before then leads to the new text.
  std::string pankki(const std::string& teksti) {
    const std::string nimi = kansio.path("pankki.csv");
    TempFolder::write_file(nimi, teksti);
    return nimi;
  }
  std::string maksettu(int i) const { return vorna.jasenet().anna(i).maksettu.jonona(); }

  TempFolder kansio;
  std::string rekisteri;
  cVorna vorna;
  // A reference into vorna, so it has to be declared after it: members are initialised in the
  // order of their declaration.
  cMaksut& maksut = vorna.maksut();
  std::string viesti;
};

// The ledger in step with the fields above.
const std::string KIRJA = std::string(ASETUKSET) +
                          "maksu\t2\t10.00\t2026-01-02\tkasi\t\t0\n"
                          "maksu\t3\t20.00\t2026-01-02\tkasi\t\t0\n";

TEST_F(MaksurekisteriTesti, NoLedgerMeansNoSettingsAndNothingWritten) {
  lataa("");
  EXPECT_EQ(viesti, "");
  EXPECT_FALSE(maksut.kaytossa());
  // Without settings a save succeeds with an empty message and still creates no file.
  EXPECT_EQ(maksut.talleta(), "");
  EXPECT_FALSE(std::filesystem::exists(kansio.path("j.maksut")));
  EXPECT_EQ(maksukirjan_tiedosto("a/jasenet.dat"), "a/jasenet.maksut");
}

TEST_F(MaksurekisteriTesti, FirstSettingsStartTheLedgerFromThePaidFields) {
  lataa("");
  cMaksuasetukset a;
  a.saaja = "Kerho";
  a.iban = "FI2112345600000785";
  a.vuosi = 2026;
  maksut.aseta_asetukset(a, vorna.jasenet(), 20260105);
  // The register's save writes the ledger as its companion.
  ASSERT_EQ(vorna.tiedosto().talleta(), "");
  cVorna uudelleen;
  ASSERT_EQ(uudelleen.tiedosto().lue_tiedostosta(rekisteri), "");
  // A ledger object of its own, so that the message of this load can be checked directly.
  cMaksut luettu;
  EXPECT_EQ(luettu.lataa(rekisteri, uudelleen.jasenet()), "");
  EXPECT_TRUE(luettu.kaytossa());
  EXPECT_TRUE(luettu.eroavat().empty());
  // One opening entry for each member with something paid, Susi's 10.00 and Karhu's 20.00. Aho's
  // blank field gives none.
  EXPECT_EQ(luettu.kirja().maksut.size(), 2u);
}

// The money texts turn to euros with the register's first fee settings,
// at once and when they are redone from the journal, and stay so for a
// register whose ledger stands beside it, even a damaged one.
TEST_F(MaksurekisteriTesti, TheMoneyUnitFollowsTheSettings) {
  // The money unit is shared by the whole process. A destructor puts it back even when an
  // assertion leaves the test early, so later tests start from the same unit.
  struct Palautus {
    ~Palautus() { palauta_rahayksikko_alkutilaan(); }
  } palautus;
  lataa("");
  EXPECT_EQ(rahayksikko(), cRahayksikko::MK);
  std::vector<std::string> kuvaukset;
  // Collects the texts that describe each change, in order, for the replay below. The hook refers
  // to the local vector, so it must not be called after the test body ends.
  maksut.kirjauskoukku = [&](const std::string& k) { kuvaukset.push_back(k); };
  cMaksuasetukset a;
  a.saaja = "Kerho";
  a.iban = "FI2112345600000785";
  a.vuosi = 2026;
  maksut.aseta_asetukset(a, vorna.jasenet(), 20260105);
  EXPECT_EQ(rahayksikko(), cRahayksikko::EURO);
  ASSERT_FALSE(kuvaukset.empty());

  // Back to the starting unit, since otherwise the euros set above would hide a replay that failed
  // to change it.
  palauta_rahayksikko_alkutilaan();
  cVorna toinen;
  for (const std::string& k : kuvaukset) EXPECT_EQ(toinen.maksut().toista(toinen.jasenet(), k), "");
  EXPECT_EQ(rahayksikko(), cRahayksikko::EURO);

  // Another register without a ledger is in marks again.
  const std::string ilman = kansio.path("toinen.dat");
  ASSERT_TRUE(TempFolder::write_file(ilman, "Kerho\n10\n"));
  EXPECT_EQ(toinen.maksut().lataa(ilman, toinen.jasenet()), "");
  EXPECT_EQ(rahayksikko(), cRahayksikko::MK);

  // The second line is no valid ledger line, so the load fails, yet the unit still turns to euros.
  lataa("vorna-maksut\t1\nrikki\n");
  EXPECT_TRUE(maksut.vain_luku());
  EXPECT_EQ(rahayksikko(), cRahayksikko::EURO);
}

TEST_F(MaksurekisteriTesti, ADamagedLedgerIsNamedAndReadOnly) {
  lataa(std::string(ASETUKSET) + "maksu\t2\tkymmenen\t2026-01-02\tkasi\t\t0\n");
  EXPECT_NE(viesti.find("j.maksut on vioittunut (rivi 8"), std::string::npos) << viesti;
  EXPECT_TRUE(maksut.vain_luku());
  // Recording 30.00 for Aho must return a message and leave the paid field blank, so that field
  // and file do not drift apart.
  EXPECT_NE(maksut.kirjaa(vorna.jasenet(), 0, {0, 3000, 20260110, cMaksunLaji::KASI, "", 0}), "");
  EXPECT_EQ(maksettu(0), "");
}

TEST_F(MaksurekisteriTesti, ALedgerDisagreeingWithTheFieldNamesTheMember) {
  // Susi's field says 10.00, the ledger 15.00; Karhu's agrees.
  lataa(std::string(ASETUKSET) + "maksu\t2\t15.00\t2026-01-02\tkasi\t\t0\n"
                                 "maksu\t3\t20.00\t2026-01-02\tkasi\t\t0\n");
  EXPECT_EQ(viesti, "");
  // The list holds member ids, not rows. The disagreement is no load error, and the field keeps
  // its own 10.00.
  EXPECT_EQ(maksut.eroavat(), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(maksettu(1), "10.00");
}

TEST_F(MaksurekisteriTesti, TheSameBankFileTwiceRecordsNothingTheSecondTime) {
  lataa(KIRJA);
  // The first two references lead to Aho and Susi, the second one even with spaces inside it. The
  // third matches no member, so it becomes a notice and is not recorded.
  const std::string csv = pankki(
      "Kirjauspäivä;Määrä;Saaja/Maksaja;Viite;Arkistointitunnus\n"
      "15.01.2026;30,00;Aho Into;10016;A1\n"
      "15.01.2026;5,00;Susi Sanna;1 00 29;A2\n"
      "15.01.2026;7,00;Outo;10043;A3\n");
  const cPankkituonti eka = lue_pankkimaksut(csv, vorna.jasenet(), maksut);
  ASSERT_TRUE(eka.kelpaa()) << eka.luenta.virhe;
  EXPECT_EQ(eka.esikatselu.kirjattavia(), 2);
  ASSERT_EQ(eka.huomiot.size(), 1u);
  EXPECT_NE(eka.huomiot[0].find("Outo, 7.00, viite 10043"), std::string::npos);
  ASSERT_EQ(kirjaa_pankkimaksut(eka, vorna.jasenet(), maksut), "");
  EXPECT_EQ(maksettu(0), "30.00");
  // The payment is added to what was there: 10.00 and 5.00 make 15.00.
  EXPECT_EQ(maksettu(1), "15.00");
  // The file has to be read again after the recording, because the preview classifies its rows
  // against the ledger as it stands at that moment.
  const cPankkituonti toka = lue_pankkimaksut(csv, vorna.jasenet(), maksut);
  EXPECT_EQ(toka.esikatselu.kirjattavia(), 0);
  EXPECT_EQ(toka.esikatselu.lkm[static_cast<int>(cMaksunLuokka::JO_KIRJATTU)], 2);
  ASSERT_EQ(kirjaa_pankkimaksut(toka, vorna.jasenet(), maksut), "");
  EXPECT_EQ(maksettu(1), "15.00");
  // Two entries from the starting ledger and two from the first import. The second recording
  // succeeds but adds nothing.
  EXPECT_EQ(maksut.kirja().maksut.size(), 4u);
}

TEST_F(MaksurekisteriTesti, AFileWithAFaultRecordsNothing) {
  lataa(KIRJA);
  // The same archive id and place twice.
  const cPankkituonti tuonti = lue_pankkimaksut(
      pankki("Kirjauspäivä;Määrä;Viite;Arkistointitunnus\n"
             "15.01.2026;30,00;10016;A1\n15.01.2026;30,00;10029;A1\n"),
      vorna.jasenet(), maksut);
  // The two rows carry different references, but the repeated archive id makes the whole file
  // unusable, the first row included.
  EXPECT_FALSE(tuonti.kelpaa());
  EXPECT_NE(kirjaa_pankkimaksut(tuonti, vorna.jasenet(), maksut), "");
  EXPECT_EQ(maksettu(0), "");
  EXPECT_EQ(maksut.kirja().maksut.size(), 2u);
  // A file that is not a bank file.
  const cPankkituonti outo = lue_pankkimaksut(pankki("ei mitään\n"), vorna.jasenet(), maksut);
  EXPECT_FALSE(outo.kelpaa());
  EXPECT_NE(kirjaa_pankkimaksut(outo, vorna.jasenet(), maksut), "");
  // Neither refusal may mark the ledger as changed.
  EXPECT_FALSE(maksut.muutettu());
}

TEST_F(MaksurekisteriTesti, AReversalTakesBackAPaymentRecordedEarlier) {
  // Susi's payment carries the archive id ERA1, which the reversal below repeats together with her
  // reference and the amount 10.00.
  lataa(std::string(ASETUKSET) + "maksu\t2\t10.00\t2026-01-02\tpankki\tERA1\t1\n"
                                 "maksu\t3\t20.00\t2026-01-02\tkasi\t\t0\n");
  const std::string camt = kansio.path("peruutus.xml");
  TempFolder::write_file(
      camt,
      "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.08\">"
      "<BkToCstmrDbtCdtNtfctn><GrpHdr><MsgId>1</MsgId></GrpHdr><Ntfctn><Id>N</Id>"
      "<Acct><Id><IBAN>FI2112345600000785</IBAN></Id></Acct>"
      "<Ntry><Amt Ccy=\"EUR\">10.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><RvslInd>true</RvslInd>"
      "<Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>2026-02-01</Dt></BookgDt><AcctSvcrRef>ERA1</AcctSvcrRef>"
      "<NtryDtls><TxDtls><Amt Ccy=\"EUR\">10.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
      "<RmtInf><Strd><CdtrRefInf><Ref>10029</Ref></CdtrRefInf></Strd></RmtInf>"
      "</TxDtls></NtryDtls></Ntry></Ntfctn></BkToCstmrDbtCdtNtfctn></Document>\n");
  const cPankkituonti tuonti = lue_pankkimaksut(camt, vorna.jasenet(), maksut);
  ASSERT_TRUE(tuonti.kelpaa()) << tuonti.luenta.virhe;
  ASSERT_EQ(tuonti.esikatselu.lkm[static_cast<int>(cMaksunLuokka::PERUUTUS)], 1);
  ASSERT_EQ(kirjaa_pankkimaksut(tuonti, vorna.jasenet(), maksut), "");
  // Taking 10.00 from 10.00 leaves a written zero, not the blank of a member who never paid.
  EXPECT_EQ(maksettu(1), "0.00");
  EXPECT_EQ(maksut.kirja().maksut.back().laji, cMaksunLaji::PERUUTUS);
  // The reversal is an entry of its own at the end of the ledger, with its cents negative.
  EXPECT_EQ(maksut.kirja().maksut.back().senttia, -1000);
}

TEST_F(MaksurekisteriTesti, ANewSeasonKeepsTheYearAndTheLedgerStaysInStep) {
  lataa(KIRJA);
  // Takes the member's id and the old and new cents. The field itself is set separately below, and
  // both are needed to keep the two in step.
  maksut.korjaus(2, 1000, 1200, 20260201);  // the edit command raised Susi's field
  cJasen susi(vorna.jasenet().anna(1));
  susi.maksettu.aseta("12.00");
  ASSERT_EQ(vorna.jasenet().korvaa(1, susi), "");
  ASSERT_EQ(maksut.uusi_kausi(vorna.jasenet(), {0, 1, 2}, 2027, 3500), "");
  EXPECT_EQ(maksut.kirja().asetukset.vuosi, 2027);
  // The closed year keeps the fee and the paid sum as they were before the season reset them, here
  // 30.00 and 12.00 for id 2.
  EXPECT_EQ(maksut.kirja().historia[1], (cVuodenMaksu{2026, 2, 3000, 1200}));
  const cMaksuyhteenveto y = maksuyhteenveto(vorna.jasenet());
  // Three members at the new fee of 35.00 make 105.00, and nobody has paid any of it yet.
  EXPECT_EQ(y.maksut, 10500);
  EXPECT_EQ(y.ei_mitaan, 3);
  const auto vuodet = aiemmat_vuodet(maksut.kirja());
  ASSERT_EQ(vuodet.size(), 1u);
  EXPECT_EQ(vuodet[0].first, 2026);
  // Susi's 12.00 and Karhu's 20.00. Karhu counts as paid in full and Susi in part, while Aho, who
  // paid nothing, is in neither count.
  EXPECT_EQ(vuodet[0].second.maksettu, 3200);
  EXPECT_EQ(vuodet[0].second.kokonaan, 1);
  EXPECT_EQ(vuodet[0].second.osittain, 1);
  ASSERT_EQ(vorna.tiedosto().talleta(rekisteri), "");
  cVorna uudelleen;
  ASSERT_EQ(uudelleen.tiedosto().lue_tiedostosta(rekisteri), "");
  cMaksut luettu;
  ASSERT_EQ(luettu.lataa(rekisteri, uudelleen.jasenet()), "");
  EXPECT_TRUE(luettu.eroavat().empty());
  // Saving over the ledger that lataa wrote leaves a backup beside it.
  EXPECT_TRUE(std::filesystem::exists(kansio.path("j.maksut.bak")));
}

TEST_F(MaksurekisteriTesti, ANewSeasonOverAFieldOutOfStepKeepsALedgerThatReadsBack) {
  lataa(KIRJA);
  // Susi's field raised without a correction in the ledger (a file edited
  // by hand): the season puts the ledger right with a dated correction.
  cJasen susi(vorna.jasenet().anna(1));
  susi.maksettu.aseta("12.00");
  ASSERT_EQ(vorna.jasenet().korvaa(1, susi), "");
  ASSERT_EQ(maksut.uusi_kausi(vorna.jasenet(), {0, 1, 2}, 2027, 3500), "");
  // The entry must carry a real date, since a zero would fall below this bound.
  EXPECT_GT(maksut.kirja().maksut.back().paiva, 20260000);
  ASSERT_EQ(vorna.tiedosto().talleta(rekisteri), "");
  cVorna uudelleen;
  ASSERT_EQ(uudelleen.tiedosto().lue_tiedostosta(rekisteri), "");
  cMaksut luettu;
  EXPECT_EQ(luettu.lataa(rekisteri, uudelleen.jasenet()), "");
}

TEST_F(MaksurekisteriTesti, UnpaidMembersByName) {
  lataa(KIRJA);
  const cMaksamattomat m = maksamattomat(vorna.jasenet());
  // Karhu has paid 20.00 of 20.00 and is left out.
  ASSERT_EQ(m.koko(), 2u);
  EXPECT_EQ(vorna.jasenet().anna(m[0].indeksi).nimi.teksti(), "Aho Into");
  EXPECT_EQ(m[0].nimi(), "Aho Into");
  EXPECT_EQ(m[1].nimi(), "Susi Sanna");
  EXPECT_EQ(m[1].tunnus, 2);
  EXPECT_EQ(m[1].maksu, 3000);
  EXPECT_EQ(m[1].maksettu, 1000);
  EXPECT_EQ(m.maksut(), 6000);
  EXPECT_EQ(m.maksettu(), 1000);
}

// A register large enough to be read on several threads: the same members,
// order and sums as one pass over the table and a stable sort by name.
TEST(Maksamattomat, ALargeRegisterAsOnePassAndAStableSortByName) {
  TempFolder kansio;
  const std::string tiedosto = kansio.path("iso.dat");
  const int n = 230000;
  std::string teksti = "Kerho\n" + std::to_string(n) + "\n";
  // Against a fee of 30.00 the first three are unpaid and the last two are not, so three members
  // in five, 138000 in all, belong on the list.
  const char* const maksetut[] = {"", "0.00", "10.00", "30.00", "45.50"};
  // For i = 1 the number is 7919 % 613 = 563. The largest product, 230000 * 7919, still fits in a
  // 32-bit int, so a larger n needs a wider type.
  for (int i = 1; i <= n; ++i) {
    // Few names, many repeated, some longer than sixteen bytes.
    teksti += std::to_string(i) + "|Nimi " + std::to_string(i * 7919 % 613) +
              (i % 3 ? " Pitkä Toinen Nimi"_l1 : "") + "|||||||||30.00|" + maksetut[i % 5] + "||\n";
  }
  ASSERT_TRUE(TempFolder::write_file(tiedosto, teksti));
  cVorna vorna;
  ASSERT_EQ(vorna.tiedosto().lue_tiedostosta(tiedosto), "");
  const cJasenet& jasenet = vorna.jasenet();
  ASSERT_EQ(jasenet.anna_lkm(), n);

  std::vector<int> odotetut;
  std::int64_t maksut = 0, maksettu = 0;
  for (int i = 0; i < n; ++i) {
    // Someone who paid too much, 45.50 of 30.00, is skipped as well.
    if (maksettu_senttia(jasenet.anna(i)) >= jasenmaksu_senttia(jasenet.anna(i))) continue;
    odotetut.push_back(i);
    maksut += jasenmaksu_senttia(jasenet.anna(i));
    maksettu += maksettu_senttia(jasenet.anna(i));
  }
  // Stability settles the order of equal names: they stay in table order, so there is just one
  // right answer to compare with.
  std::stable_sort(odotetut.begin(), odotetut.end(), [&](int a, int b) {
    return jasenet.anna(a).nimi.teksti() < jasenet.anna(b).nimi.teksti();
  });

  const cMaksamattomat m = maksamattomat(jasenet);
  std::vector<int> saadut;
  for (std::size_t k = 0; k < m.koko(); ++k) {
    const cVelallinen& v = m[k];
    saadut.push_back(v.indeksi);
    const cJasen& j = jasenet.anna(v.indeksi);
    ASSERT_EQ(v.tunnus, j.tunnus_nro.arvo());
    ASSERT_EQ(v.nimi(), j.nimi.teksti());
    ASSERT_EQ(v.maksu, jasenmaksu_senttia(j));
    ASSERT_EQ(v.maksettu, maksettu_senttia(j));
  }
  // Comparing rows, not names, shows two members of the same name in the wrong order.
  EXPECT_EQ(saadut, odotetut);
  EXPECT_EQ(m.maksut(), maksut);
  EXPECT_EQ(m.maksettu(), maksettu);
}

}  // namespace
