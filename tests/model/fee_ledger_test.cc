// The fee ledger's text: round trip and damaged files.
#include "model/fee_ledger.h"

#include <gtest/gtest.h>

#include "util/latin1.h"

namespace {

// Builds the ledger that must serialise to exactly kEsimerkinTeksti, so a change to either one has
// to be made in the other too.
cMaksukirja esimerkki() {
  cMaksukirja k;
  // The payee holds a backslash, a tab and Latin-1 letters. In the text the first two become
  // escapes, so the tab can't split the field, and the letters become UTF-8; the quotes stay as
  // they are.
  k.asetukset = {"Kettulan kerho ry \\ \xC4\xD6\t\"x\"", "FI2112345600000785", "NDEAFIHH", 2026, 20260331, true};
  // Sums are in cents and dates are yyyymmdd numbers: 2550 is written 25.50 and 20260201 as
  // 2026-02-01. The -50 row gives -0.50, where the sign must survive although the whole part is
  // zero.
  k.maksut = {
      {1, 3000, 20260115, cMaksunLaji::PANKKI, "260114ABCD000001", 1},
      {1, -3000, 20260116, cMaksunLaji::PERUUTUS, "260114ABCD000001", 1},
      {301, 2550, 20260201, cMaksunLaji::KASI, "", 0},
      {301, -50, 20260202, cMaksunLaji::KORJAUS, "", 0},
  };
  k.historia = {{2025, 1, 3000, 3000}, {2025, 301, 3000, 0}};
  return k;
}

// The damaged-file test addresses these lines by number: settings on 2 to 7, payments on 8 to 11,
// history on 12 and 13. Adding or moving a line shifts its table.
const char kEsimerkinTeksti[] =
    "vorna-maksut\t1\n"
    "saaja\tKettulan kerho ry \\\\ \xC3\x84\xC3\x96\\t\"x\"\n"
    "iban\tFI2112345600000785\n"
    "bic\tNDEAFIHH\n"
    "vuosi\t2026\n"
    "erapaiva\t2026-03-31\n"
    "rf\t1\n"
    "maksu\t1\t30.00\t2026-01-15\tpankki\t260114ABCD000001\t1\n"
    "maksu\t1\t-30.00\t2026-01-16\tperuutus\t260114ABCD000001\t1\n"
    "maksu\t301\t25.50\t2026-02-01\tkasi\t\t0\n"
    "maksu\t301\t-0.50\t2026-02-02\tkorjaus\t\t0\n"
    "historia\t2025\t1\t30.00\t30.00\n"
    "historia\t2025\t301\t30.00\t0.00\n";

// Comparing with the literal text as well as reading back catches a format change that writer and
// reader share.
TEST(Maksukirja, WritesItsFormatAndReadsItBack) {
  const cMaksukirja k = esimerkki();
  const std::string teksti = maksukirja_tekstiksi(k);
  EXPECT_EQ(teksti, kEsimerkinTeksti);
  const auto luettu = lue_maksukirja(teksti);
  ASSERT_TRUE(luettu);
  EXPECT_EQ(*luettu, k);
  // CR LF line ends read the same.
  std::string crlf;
  for (char c : teksti) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // An empty optional never equals a ledger, so a refused text fails here without being
  // dereferenced.
  EXPECT_EQ(lue_maksukirja(crlf), k);
}

TEST(Maksukirja, EmptySettingsAndNoRecordsRoundTrip) {
  cMaksukirja k;
  k.asetukset.iban = "FI4947300010416310";
  k.asetukset.vuosi = 2027;
  const auto luettu = lue_maksukirja(maksukirja_tekstiksi(k));
  ASSERT_TRUE(luettu);
  EXPECT_EQ(*luettu, k);
}

TEST(Maksukirja, DamagedFileIsRefusedWithItsLine) {
  const std::string hyva = kEsimerkinTeksti;
  // Replaces line n (1-based) of the good text.
  auto vaihda = [&](int n, const std::string& uusi) {
    std::string t;
    int rivi = 1;
    std::size_t alku = 0;
    // Every line of the text must end in a newline: without one, find gives npos, loppu + 1 wraps
    // to 0 and the loop starts over.
    while (alku < hyva.size()) {
      const std::size_t loppu = hyva.find('\n', alku);
      t += rivi == n ? uusi : hyva.substr(alku, loppu - alku);
      t += '\n';
      alku = loppu + 1;
      ++rivi;
    }
    return t;
  };
  struct Tapaus {
    int rivi;
    std::string teksti;
    long virherivi;
  };
  const Tapaus tapaukset[] = {
      {1, "vorna-maksut\t2", 1},
      {1, "saaja\tx", 1},
      {3, "iban\tFI2112345600000786", 3},
      {4, "bic\tNDEA", 4},
      {5, "vuosi\t20x6", 5},
      {6, "erapaiva\t2026-13-01", 6},
      {7, "rf\tkylla", 7},
      {7, "iban\tFI2112345600000785", 7},                       // given twice
      {8, "maksu\t1\t30,00\t2026-01-15\tpankki\tA\t1", 8},      // the comma is not the file's
      {8, "maksu\t1\t30.00\t2026-01-15\tpankki\t\t1", 8},       // a bank payment without an id
      {8, "maksu\t1\t30.00\t2026-01-15\tpankki\tA", 8},         // a field short
      {8, "maksu\t0\t30.00\t2026-01-15\tpankki\tA\t1", 8},      // no member 0
      {8, "maksu\t1\t30.00\t2026-01-15\tlahjoitus\tA\t1", 8},
      {8, "maksu\t1\t30.00\t2026-1-15\tpankki\tA\t1", 8},
      {10, "maksu\t301\t25.50\t2026-02-01\tkasi\tX\t0", 10},    // only bank payments have an id
      {9, "maksu\t1\t-30.00\t2026-01-16\tperuutus\tA\\q\t1", 9},
      {12, "historia\t2025\t1\t30.00", 12},
      {12, "historia\t2025\t1\t30.00\t30.0", 12},
      {13, "tuntematon\t1", 13},
      {2, "saaja\t\xC4", 2},  // Latin-1, not UTF-8
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.teksti);
    // Declared anew for each case, so an error left by the previous one can't satisfy the checks.
    cMaksukirjanVirhe v;
    EXPECT_FALSE(lue_maksukirja(vaihda(t.rivi, t.teksti), &v));
    EXPECT_EQ(v.rivi, t.virherivi);
    EXPECT_FALSE(v.syy.empty());
  }
  cMaksukirjanVirhe v;
  EXPECT_FALSE(lue_maksukirja("", &v));
  EXPECT_FALSE(lue_maksukirja("vorna-maksut\t1\nsaaja\tx\n", &v));  // settings missing
  EXPECT_NE(v.syy.find("iban"), std::string::npos);
}

}  // namespace
