// The KTL reader: the constructed files of the banks' layout, and faults
// with their line numbers.
#include "register/ktl_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/register/bank_reader_fixture.h"

namespace {

// Feeds hand-made KTL files, built from 90-character records, to the reader and checks the
// payments it gives or the line its error names. A batch is a header, its payments and a totals
// record whose counts and sums must agree with them. The constants form one good batch, and the
// fault tests change one of its records or their order. Texts are padded or cut to the record
// length here, so a faulty length has to be made from a payment record.
std::string rivi90(std::string r) {
  r.resize(90, ' ');
  return r;
}

const std::string kOtsake = rivi90("02601160645121234567891");
// After the record type come the account (14 characters), the booking and value dates (6 each),
// the archive id (16), the reference (20) and the payer (12). The amount in cents is the ten
// digits from offset 77, here 0000003000, and offset 87 holds the correction flag.
const std::string kMaksu1 =
    "312345600000785260115260114260114ABCD00000100000000000000001232VIRTANEN MAI1A00000030000A ";
const std::string kMaksu2 =
    "312345600000785260115260115260115ABCD00000200000000000000010100KORHONEN JUH1J00000025000J ";
const std::string kMaksu3 =
    "312345600000785260115260113260113ABCD00000300000000000000013013NIEMI ANNA  1K00000040000K ";
// Three payments and their sum in cents, 3000 + 2500 + 4000 = 9500, followed by zeros for the
// corrections. Changing a payment above means changing this too.
const std::string kSumma = rivi90("9000003000000095000000000000000000000000000000000000");

std::string tiedosto(const std::vector<std::string>& rivit, const char* loppu = "\r\n") {
  std::string t;
  for (const std::string& r : rivit) t += r + loppu;
  return t;
}

Luettu lue(const std::string& t) { return lue_pankkiteksti_lukijalla(lue_ktl, t); }

TEST(Ktl, ReadsTheConstructedFile) {
  const Luettu l = lue(tiedosto({kOtsake, kMaksu1, kMaksu2, kMaksu3, kSumma}));
  ASSERT_TRUE(l.tulos.ok) << l.tulos.virhe;
  ASSERT_EQ(l.maksut.size(), 3u);
  EXPECT_EQ(l.tulos.maksuja, 3);
  const cPankkimaksu& m = l.maksut[0];
  EXPECT_EQ(m.tili, "12345600000785");
  EXPECT_EQ(m.kirjauspaiva, 20260115);
  EXPECT_EQ(m.arvopaiva, 20260114);
  EXPECT_EQ(m.arkistotunnus, "260114ABCD000001");
  // The reference keeps its leading zeros, while the spaces that pad a payer's name are dropped.
  EXPECT_EQ(m.viite, "00000000000000001232");
  EXPECT_EQ(m.maksaja, "VIRTANEN MAI");
  EXPECT_EQ(m.senttia, 3000);
  EXPECT_FALSE(m.peruutus);
  EXPECT_FALSE(m.veloitus);
  EXPECT_EQ(m.valuutta, "EUR");
  // Lines are counted from 1 and the header is the first.
  EXPECT_EQ(m.rivi, 2);
  EXPECT_EQ(l.maksut[1].viite, "00000000000000010100");
  EXPECT_EQ(l.maksut[1].senttia, 2500);
  EXPECT_EQ(l.maksut[2].maksaja, "NIEMI ANNA");
  EXPECT_EQ(l.maksut[2].senttia, 4000);
  // LF alone, and a file without a last line end, read the same.
  EXPECT_TRUE(lue(tiedosto({kOtsake, kMaksu1, kMaksu2, kMaksu3, kSumma}, "\n")).tulos.ok);
  std::string ilman = tiedosto({kOtsake, kMaksu1, kMaksu2, kMaksu3, kSumma});
  // Cuts off the final CR and LF.
  ilman.resize(ilman.size() - 2);
  EXPECT_TRUE(lue(ilman).tulos.ok);
}

TEST(Ktl, CorrectionAndSevenBitNamesInASecondBatch) {
  // The second constructed file: a payment with a 7-bit name and a
  // correction of the first payment (same archive id), after a first batch.
  const std::string nimella =
      "312345600000785260115260115260115ABCD00000400000000000020260040M[KEL[ \\RJ[ 1A00000030000A ";
  // The first payment again, with the same archive id, but with the correction flag 1 in place of
  // 0.
  const std::string oikaisu =
      "312345600000785260115260114260114ABCD00000100000000000000001232VIRTANEN MAI1A00000030001A ";
  // Corrections are totalled apart from payments: four payments of 12500 cents together, then one
  // correction of 3000.
  const std::string summa = rivi90("9000004000000125000000010000000300000000000000000000");
  const Luettu l = lue(tiedosto({kOtsake, kMaksu1, kMaksu2, kMaksu3, kSumma, kOtsake, kMaksu1, kMaksu2,
                                 kMaksu3, nimella, oikaisu, summa}));
  ASSERT_TRUE(l.tulos.ok) << l.tulos.virhe;
  ASSERT_EQ(l.maksut.size(), 8u);
  EXPECT_EQ(l.maksut[6].maksaja, "M\xC4KEL\xC4 \xD6RJ\xC4");
  EXPECT_EQ(l.maksut[6].viite, "00000000000020260040");
  EXPECT_EQ(l.maksut[6].rivi, 10);
  EXPECT_TRUE(l.maksut[7].peruutus);
  // The amount stays positive. Only the flag tells that it is taken back.
  EXPECT_EQ(l.maksut[7].senttia, 3000);
  EXPECT_EQ(l.maksut[7].arkistotunnus, l.maksut[0].arkistotunnus);
  // The correction counted among the payments instead: refused.
  const std::string vaara = rivi90("9000005000000155000000000000000000000000000000000000");
  // Here the totals claim five payments of 15500 cents, which is 12500 with the correction's 3000
  // added.
  EXPECT_FALSE(lue(tiedosto({kOtsake, kMaksu1, kMaksu2, kMaksu3, nimella, oikaisu, vaara})).tulos.ok);
}

TEST(Ktl, FaultsNameTheirLine) {
  // Each variant spoils one field of the second payment and keeps its length: a letter in the
  // amount, a letter in the reference, a month 13 in the booking date, and a correction flag that
  // is neither 0 nor 1.
  const std::string ei_numero = kMaksu2.substr(0, 80) + "x" + kMaksu2.substr(81);
  const std::string viite_kirjain = kMaksu2.substr(0, 50) + "A" + kMaksu2.substr(51);
  const std::string paiva = kMaksu2.substr(0, 15) + "261315" + kMaksu2.substr(21);
  const std::string oikaisu2 = kMaksu2.substr(0, 87) + "2" + kMaksu2.substr(88);
  struct Tapaus {
    std::vector<std::string> rivit;
    const char* alku;  // the message begins so
  };
  // Totals that disagree are reported on the totals record's own line, wherever the payment went
  // missing. A batch without totals is reported on the last line of the file.
  const Tapaus tapaukset[] = {
      {{kOtsake, kMaksu1, kMaksu2.substr(0, 89), kMaksu3, kSumma}, "Rivi 3: "},
      {{kOtsake, kMaksu1, kMaksu2 + " ", kMaksu3, kSumma}, "Rivi 3: "},
      {{kOtsake, kMaksu1, ei_numero, kMaksu3, kSumma}, "Rivi 3: "},
      {{kOtsake, kMaksu1, viite_kirjain, kMaksu3, kSumma}, "Rivi 3: "},
      {{kOtsake, kMaksu1, paiva, kMaksu3, kSumma}, "Rivi 3: "},
      {{kOtsake, kMaksu1, oikaisu2, kMaksu3, kSumma}, "Rivi 3: "},
      // Totals that disagree: one payment missing, a sum changed.
      {{kOtsake, kMaksu1, kMaksu2, kSumma}, "Rivi 4: "},
      {{kOtsake, kMaksu1, kMaksu2, kMaksu3, rivi90("9000003000000095010000000000000000000000000000000000")},
       "Rivi 5: "},
      // Records out of their place.
      {{kMaksu1, kSumma}, "Rivi 1: "},
      {{kOtsake, kMaksu1, kMaksu2, kMaksu3}, "Rivi 4: "},
      {{kOtsake, kOtsake}, "Rivi 2: "},
      {{kOtsake, kMaksu1, kMaksu2, kMaksu3, kSumma, kSumma}, "Rivi 6: "},
      {{kOtsake, rivi90("4"), kSumma}, "Rivi 2: "},
      {{kOtsake, kMaksu1, "", kMaksu2, kMaksu3, kSumma}, "Rivi 3: "},
      {{rivi90("9000000000000000000000000000000000000000")}, "Rivi 1: "},
      // Failed direct debits' fields may be blank, but not letters.
      {{kOtsake, kMaksu1, kMaksu2, kMaksu3, rivi90("900000300000009500000000000000000000000A")}, "Rivi 5: "},
  };
  for (const Tapaus& t : tapaukset) {
    const Luettu l = lue(tiedosto(t.rivit));
    EXPECT_FALSE(l.tulos.ok);
    // True only when the message begins with the expected text, so a line number later in it does
    // not count.
    EXPECT_EQ(l.tulos.virhe.rfind(t.alku, 0), 0u) << l.tulos.virhe;
  }
  EXPECT_FALSE(lue("").tulos.ok);
  // A file of nothing but line ends has no records and is refused like an empty one.
  EXPECT_FALSE(lue("\r\n").tulos.ok);
  // A record 9 with blanks in its optional fields is fine.
  EXPECT_TRUE(lue(tiedosto({kOtsake, kMaksu1, kMaksu2, kMaksu3, rivi90("900000300000009500000000000000000000")}))
                  .tulos.ok);
}

}  // namespace
