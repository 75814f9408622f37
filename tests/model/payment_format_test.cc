// Printed forms of accounts, references, sums and dates.
#include "model/payment_format.h"

#include <gtest/gtest.h>

#include "util/latin1.h"

namespace {

// Checks that cents, dates and Latin-1 texts print as expected, sums with a decimal comma and
// UTF-8 no-break spaces between groups of three digits.
TEST(PaymentFormatTest, EurosDatesAndUtf8) {
  const struct {
    std::int64_t sentit;
    const char* teksti;
  } SUMMAT[] = {
      {0, "0,00"},
      {5, "0,05"},
      {3000, "30,00"},
      {488315,
       "4\xC2\xA0"
       "883,15"},
      {99999999,
       "999\xC2\xA0"
       "999,99"},
      {-1250, "-12,50"},
      {100000000,
       "1\xC2\xA0"
       "000\xC2\xA0"
       "000,00"},
  };
  for (const auto& s : SUMMAT) EXPECT_EQ(euroina(s.sentit), s.teksti) << s.sentit;

  EXPECT_EQ(paivana({12, 6, 2010}), "12.6.2010");
  // The all-zero date prints as empty text, not as 0.0.0.
  EXPECT_EQ(paivana({0, 0, 0}), "");
  EXPECT_EQ(utf8_tekstina("Äijä Öö Åå"_l1), "\xC3\x84ij\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x85\xC3\xA5");
}

}  // namespace
