// The bank barcode's digits from the published worked examples, and the
// inputs it has no room for.
#include "model/bank_barcode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs virtuaaliviivakoodi over two tables, payments it must encode and payments it must refuse.
// Each call takes an IBAN, a sum, a reference and a due date; it returns nullptr on success or a
// message on refusal, and leaves its digits in the output string. Both loops fill that string with
// old text first, so a result that is appended or left uncleared fails the row.
struct KoodiCase {
  const char* iban;
  std::int64_t sentit;
  const char* viite;
  cPvm erapaiva;
  const char* numerot;
};

// The first row splits into version 4, the 16 digits after FI, the sum 488315 as 00488315, three
// zeros, the reference padded to 20 digits and the date as 100612. In version 5 the padding goes
// after the check digits: rf9811112 becomes 98, sixteen zeros and 11112.
const KoodiCase KOODIT[] = {
    // Version 4, national references.
    {"FI79 4405 2020 0360 82",
     488315,
     "86851 62596 19897",
     {12, 6, 2010},
     "479440520200360820048831500000000868516259619897100612"},
    {"FI3715903000000776",
     1225,
     "11112",
     {21, 12, 2016},
     "437159030000007760000122500000000000000000011112161221"},
    {"FI8650000120008825",
     53335,
     "31418730683329",
     {5, 5, 2015},
     "486500001200088250005333500000000031418730683329150505"},
    // A reference with check digit 0, no due date, no sum.
    {"FI2112345600000785",
     0,
     "10100",
     {0, 0, 0},
     "421123456000007850000000000000000000000000010100000000"},
    // The largest sum and the longest reference.
    {"FI2112345600000785",
     99999999,
     "12345678901234567894",
     {31, 12, 2099},
     "421123456000007859999999900012345678901234567894991231"},
    // Version 5, RF references (either case, printed or machine form).
    {"FI79 4405 2020 0360 82",
     488315,
     "RF09 8685 1625 9619 897",
     {12, 6, 2010},
     "579440520200360820048831509000000868516259619897100612"},
    {"FI3715903000000776",
     110,
     "rf9811112",
     {1, 1, 2017},
     "537159030000007760000011098000000000000000011112170101"},
    // The longest RF body, 21 digits.
    {"FI2112345600000785",
     3000,
     "RF40123456789012345678901",
     {1, 3, 2026},
     "521123456000007850000300040123456789012345678901260301"},
};

TEST(VirtuaaliviivakoodiTest, WorkedExamplesGiveTheirDigits) {
  for (const KoodiCase& c : KOODIT) {
    std::string numerot = "vanha";
    EXPECT_EQ(virtuaaliviivakoodi({c.iban, c.sentit, c.viite, c.erapaiva}, numerot), nullptr)
        << c.viite;
    EXPECT_EQ(numerot, c.numerot) << c.viite;
    // 1 + 16 + 8 + 23 + 6 digits; this also catches a row whose expected text has the wrong
    // length.
    EXPECT_EQ(numerot.size(), 54u) << c.viite;
  }
}

struct HylkaysCase {
  const char* iban;
  std::int64_t sentit;
  const char* viite;
  cPvm erapaiva;
  const char* syyn_alku;
};

// Several rows lie one step past an accepted limit: 100000000 against 99999999, 21 reference
// digits against 20, an RF body of 22 against 21, and the year 2100 against 2099.
const HylkaysCase HYLATYT[] = {
    {"SE4550000000058398257466", 1000, "1232", {0, 0, 0}, "Pankkiviivakoodi tehd"},
    {"FI211234560000078", 1000, "1232", {0, 0, 0}, "Pankkiviivakoodi tehd"},
    {"FI21123456000007X5", 1000, "1232", {0, 0, 0}, "Pankkiviivakoodi tehd"},
    {"FI2112345600000785", 100000000, "1232", {0, 0, 0}, "Pankkiviivakoodiin mahtuu"},
    {"FI2112345600000785", -1, "1232", {0, 0, 0}, "Pankkiviivakoodin summa"},
    {"FI2112345600000785", 1000, "123456789012345678901", {0, 0, 0}, "Pankkiviivakoodin viitteess"},
    {"FI2112345600000785", 1000, "12A2", {0, 0, 0}, "Pankkiviivakoodin viitteess"},
    {"FI2112345600000785", 1000, "", {0, 0, 0}, "Pankkiviivakoodin viitteess"},
    {"FI2112345600000785", 1000, "RF401234567890123456789012", {0, 0, 0}, "Pankkiviivakoodin RF"},
    {"FI2112345600000785", 1000, "RF18ABC", {0, 0, 0}, "Pankkiviivakoodin RF"},
    {"FI2112345600000785", 1000, "RF1", {0, 0, 0}, "Pankkiviivakoodin RF"},
    {"FI2112345600000785", 1000, "1232", {30, 2, 2026}, "Pankkiviivakoodin er"},
    {"FI2112345600000785", 1000, "1232", {1, 1, 2100}, "Pankkiviivakoodin er"},
};

TEST(VirtuaaliviivakoodiTest, RefusesWhatDoesNotFitAndSaysWhy) {
  for (const HylkaysCase& c : HYLATYT) {
    std::string numerot = "vanha";
    const char* syy = virtuaaliviivakoodi({c.iban, c.sentit, c.viite, c.erapaiva}, numerot);
    // Stops the test here, because building a std::string from a null pointer below is undefined.
    ASSERT_NE(syy, nullptr) << c.iban << " " << c.sentit << " " << c.viite;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(syy).rfind(c.syyn_alku, 0), 0u) << syy;
    EXPECT_EQ(numerot, "");
  }
}

}  // namespace
