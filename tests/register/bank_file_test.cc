// Bank files: the format told by content, and what is not a file to read.
#include "register/bank_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/common/temp_folder.h"

namespace {

// Checks that a bank file's format is told from its bytes and that lue_pankkitiedosto hands the
// payments to a callback, reporting failure through ok and virhe. The texts are built in memory,
// written to a temporary folder and read back by path. Each KTL line comes from rivi90, which pads
// or cuts to 90 characters and adds CR LF, 92 bytes in all.
std::string rivi90(std::string r) {
  r.resize(90, ' ');
  return r + "\r\n";
}

const std::string kKtl =
    rivi90("02601160645121234567891") +
    rivi90("312345600000785260115260114260114ABCD00000100000000000000001232VIRTANEN MAI1A00000030000A") +
    rivi90("9000001000000030000000000000000000000000000000000000");
const std::string kCamt =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.04\">"
    "<BkToCstmrDbtCdtNtfctn><Ntfctn><Ntry><Amt Ccy=\"EUR\">30.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
    "<AcctSvcrRef>A</AcctSvcrRef></Ntry></Ntfctn></BkToCstmrDbtCdtNtfctn></Document>";
const std::string kCsv = "Arkistointitunnus;Viite;M\xE4\xE4r\xE4\n1;10016;30,00\n";

TEST(Pankkitiedosto, FormatIsToldByContent) {
  EXPECT_EQ(tunnista_pankkimuoto(kKtl), cPankkimuoto::KTL);
  EXPECT_EQ(tunnista_pankkimuoto(kCamt), cPankkimuoto::CAMT);
  // White space before the first tag is skipped, and XML that is no camt document is still told as
  // CAMT at this stage.
  EXPECT_EQ(tunnista_pankkimuoto("  \n<x/>"), cPankkimuoto::CAMT);
  EXPECT_EQ(tunnista_pankkimuoto(kCsv), cPankkimuoto::CSV);
  EXPECT_EQ(tunnista_pankkimuoto("Nimi;Osoite\n"), cPankkimuoto::TUNTEMATON);
  EXPECT_EQ(tunnista_pankkimuoto(rivi90("0abc")), cPankkimuoto::TUNTEMATON);
  EXPECT_EQ(tunnista_pankkimuoto(""), cPankkimuoto::TUNTEMATON);

  TempFolder kansio;
  for (const auto& [nimi, teksti, muoto] :
       std::vector<std::tuple<std::string, std::string, cPankkimuoto>>{
           {"a.txt", kKtl, cPankkimuoto::KTL}, {"b.dat", kCamt, cPankkimuoto::CAMT}, {"c", kCsv, cPankkimuoto::CSV}}) {
    ASSERT_TRUE(TempFolder::write_file(kansio.path(nimi), teksti));
    // Starts as unknown so that the check below proves the call set it. Each of the three texts
    // holds one payment of 30.00, hence 3000 cents and n 1.
    cPankkimuoto m = cPankkimuoto::TUNTEMATON;
    long n = 0;
    const cLuentatulos t = lue_pankkitiedosto(kansio.path(nimi), [&](const cPankkimaksu& p) {
      ++n;
      EXPECT_EQ(p.senttia, 3000);
    }, &m);
    EXPECT_TRUE(t.ok) << t.virhe;
    EXPECT_EQ(m, muoto) << nimi;
    EXPECT_EQ(n, 1) << nimi;
  }
}

// A KTL file read from its descriptor a block at a time: records across
// the blocks' edges, and a line far beyond any record's length.
TEST(Pankkitiedosto, LargeKtlFileIsReadInBlocks) {
  const std::string maksu =
      rivi90("312345600000785260115260114260114ABCD00000100000000000000001232VIRTANEN MAI1A00000030000A");
  constexpr int kMaksuja = 30000;  // 2.8 MB: three blocks
  std::string t = rivi90("02601160645121234567891");
  for (int i = 0; i < kMaksuja; ++i) t += maksu;
  // The closing record must agree with the payments: 30000 of them at 3000 cents make 90000000,
  // written as 030000 and 00090000000.
  t += rivi90("9" "030000" "00090000000" "000000" "00000000000");
  TempFolder kansio;
  ASSERT_TRUE(TempFolder::write_file(kansio.path("iso"), t));
  long n = 0;
  const cLuentatulos tulos = lue_pankkitiedosto(kansio.path("iso"), [&](const cPankkimaksu& m) {
    ++n;
    EXPECT_EQ(m.rivi, n + 1);
  });
  EXPECT_TRUE(tulos.ok) << tulos.virhe;
  EXPECT_EQ(n, kMaksuja);
  // A wrong total is found after the last block.
  t[t.size() - 92 + 7] = '1';
  // Offset 7 in the last 92 bytes is the sum's first digit, after the 9 and six count digits, so
  // the sum now reads 10090000000.
  ASSERT_TRUE(TempFolder::write_file(kansio.path("iso"), t));
  EXPECT_FALSE(lue_pankkitiedosto(kansio.path("iso"), [](const cPankkimaksu&) {}).ok);
  // A line of 2 MiB after the header.
  ASSERT_TRUE(TempFolder::write_file(kansio.path("pitka"), rivi90("02601160645121234567891") +
                                                                 std::string(2 << 20, '3')));
  const cLuentatulos pitka = lue_pankkitiedosto(kansio.path("pitka"), [](const cPankkimaksu&) {});
  EXPECT_FALSE(pitka.ok);
  EXPECT_NE(pitka.virhe.find("Rivi 2: "), std::string::npos) << pitka.virhe;
}

TEST(Pankkitiedosto, OnlyRegularFilesAreRead) {
  TempFolder kansio;
  const std::string fifo = kansio.path("putki");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto ei_mitaan = [](const cPankkimaksu&) { ADD_FAILURE() << "a payment from no file"; };
  // Opening a pipe that has no writer normally blocks, and /dev/zero never ends, so reading either
  // as a plain file could hang the test.
  for (const std::string& nimi : {fifo, kansio.dir(), std::string("/dev/zero"), kansio.path("puuttuu")}) {
    const cLuentatulos t = lue_pankkitiedosto(nimi, ei_mitaan);
    EXPECT_FALSE(t.ok) << nimi;
    EXPECT_EQ(t.virhe.rfind(nimi + ": ", 0), 0u) << t.virhe;
  }
  // A file of another kind, and a fault that names the file and the line.
  ASSERT_TRUE(TempFolder::write_file(kansio.path("x"), "Nimi;Osoite\n"));
  EXPECT_FALSE(lue_pankkitiedosto(kansio.path("x"), ei_mitaan).ok);
  // Cutting four bytes takes the CR LF and two padding spaces; with a new CR LF the third record
  // is 88 long.
  ASSERT_TRUE(TempFolder::write_file(kansio.path("k"), kKtl.substr(0, kKtl.size() - 4) + "\r\n"));
  const cLuentatulos t = lue_pankkitiedosto(kansio.path("k"), [](const cPankkimaksu&) {});
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.virhe, kansio.path("k") + ": Rivi 3: tietue on 88 merkki\xE4 pitk\xE4, ei 90");
}

}  // namespace
