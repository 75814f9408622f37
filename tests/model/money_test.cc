// Money texts: what is money and what is not.
#include "model/money.h"

#include <gtest/gtest.h>

namespace {

// Pins how euro texts turn into whole cents and back. Reading yields an optional that is empty on
// refusal, while formatting takes the decimal mark as an argument, a point by default. The last
// test joins the two directions, so a change to one must keep in step with the other.
TEST(Rahasumma, ReadsCommaPointAndGroupedEuros) {
  struct Tapaus {
    const char* teksti;
    std::int64_t senttia;
  };
  // The split literal ends the \xA0 escape, which would otherwise take the digits 234 as more hex.
  const Tapaus tapaukset[] = {
      {"25,50", 2550}, {"25.50", 2550}, {"25", 2500},   {"25,5", 2550},     {"0,05", 5},
      {" 30 ", 3000},  {"1 234,50", 123450}, {"12 345 678", 1234567800}, {"1\xA0" "234,5", 123450},
      {"0", 0},        {"999999999999.99", SUURIN_SUMMA},
  };
  for (const Tapaus& t : tapaukset) EXPECT_EQ(lue_rahasumma(t.teksti), t.senttia) << t.teksti;
}

TEST(Rahasumma, RefusesWhatIsNotMoney) {
  // The largest sum read is 999999999999.99, so 1000000000000 is refused though its form is right.
  for (const char* t : {"", " ", "abc", "25,505", "25,", ",50", "2,5,0", "25.50.1", "1,234.50", "12 34",
                        "1234 567", "1  234", "1 ,50", "-5", "+5", "25e3", "25 mk",
                        "1000000000000", "0x10"})
    EXPECT_EQ(lue_rahasumma(t), std::nullopt) << '"' << t << '"';
}

TEST(Rahasumma, SignOnlyWhenAsked) {
  EXPECT_EQ(lue_rahasumma("-25,50", true), -2550);
  EXPECT_EQ(lue_rahasumma("+25,50", true), 2550);
  EXPECT_EQ(lue_rahasumma("- 1 000", true), -100000);
  EXPECT_EQ(lue_rahasumma("--1", true), std::nullopt);
  EXPECT_EQ(lue_rahasumma("-", true), std::nullopt);
}

TEST(Rahasumma, FormatsWithEitherSeparatorAndReadsBack) {
  EXPECT_EQ(rahasumma_tekstiksi(2550), "25.50");
  EXPECT_EQ(rahasumma_tekstiksi(2550, ','), "25,50");
  EXPECT_EQ(rahasumma_tekstiksi(5), "0.05");
  EXPECT_EQ(rahasumma_tekstiksi(0), "0.00");
  EXPECT_EQ(rahasumma_tekstiksi(-300, ','), "-3,00");
  // INT64_MIN has no positive counterpart, so plainly negating it before splitting off the cents
  // would overflow.
  EXPECT_EQ(rahasumma_tekstiksi(INT64_MIN), "-92233720368547758.08");
  for (std::int64_t s : {std::int64_t{0}, std::int64_t{1}, std::int64_t{99}, std::int64_t{100}, std::int64_t{123456}, SUURIN_SUMMA})
    EXPECT_EQ(lue_rahasumma(rahasumma_tekstiksi(s, ',')), s);
}

}  // namespace
