/*
 * Covers the field helpers that clean typed text, turn numbers into text and back, and check
 * dates. Two reserved numbers run through the conversions: TYHJA_ARVO stands for an empty field
 * and YHTASUURUUS_ARVO for the text "==", and both directions must agree on them. The date checks
 * return 0 for a good date and otherwise a code for the first test that failed. The last test
 * compares hand-written readers with the standard library over many inputs.
 */
#include "model/value_checks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "util/text.h"

namespace {

TEST(Normalisoijat, KeepOnlyTheirCharacters) {
  struct Tapaus {
    cMuunnos muunnos;
    const char* nimi;
    const char* syote;
    const char* odotettu;
  };
  // Characters are dropped one by one, without reading the text as a number: " 7.5e3" loses its
  // space and its e and becomes 7.53, not 7500.
  const Tapaus tapaukset[] = {
      {t_int, "t_int", "1 2a3.4-", "1234"},
      {t_postinumero, "t_postinumero", "FI-00100 Hki", "00100"},
      {t_double, "t_double", "12,50 mk", "12.50"},
      {t_double, "t_double", " 7.5e3", "7.53"},
      {t_puh, "t_puh", "(09) 123-45", "09 123-45"},
      // A '+' stays only where it begins the number.
      {t_puh, "t_puh", "+358 40/1", "+358 401"},
      {t_puh, "t_puh", "  +358", "  +358"},
      {t_puh, "t_puh", "++358+9", "+3589"},
      {t_puh, "t_puh", "0+358", "0358"},
      {t_puh, "t_puh", "-+1", "-1"},
      {t_puh, "t_puh", "+", "+"},
      {t_hetu, "t_hetu", "131052 -308t", "131052-308T"},
      {t_hetu, "t_hetu", "010100a123h", "010100A123H"},
      {t_hetu, "t_hetu", "010100+12gioqz\xE4", "010100+12"},  // G I O Q Z and Ä are not allowed
      {t_int, "t_int", "", ""},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(std::string(t.nimi) + " '" + t.syote + "'");
    // The conversions write into the text they are given, so each literal is copied first. The
    // string's own size stays as it was, which is why the result is compared as a C string.
    std::string s = t.syote;
    EXPECT_EQ(t.muunnos(s.data()), s.data());
    EXPECT_STREQ(s.c_str(), t.odotettu);
  }
  EXPECT_EQ(t_int(nullptr), tyhja_teksti());
  EXPECT_EQ(t_hetu(nullptr), tyhja_teksti());
}

TEST(IntJonoksi, ReservedValuesAndFormatting) {
  struct Tapaus {
    int luku;
    int koko;
    const char* muoto;
    const char* odotettu;
  };
  // The size counts the terminator: 12345 in 3 bytes leaves "12", and in 1 byte only the empty
  // text fits. The cut applies to "==" as well. INT_MIN and -2147483645 lie close to the reserved
  // values but print as plain numbers.
  const Tapaus tapaukset[] = {
      {TYHJA_ARVO, 20, "%d", ""},
      {YHTASUURUUS_ARVO, 20, "%d", "=="},
      {42, 20, "%d", "42"},
      {12345, 3, "%d", "12"},
      {YHTASUURUUS_ARVO, 2, "%d", "="},
      {0, 20, "%d", "0"},
      {INT_MIN, 20, "%d", "-2147483648"},
      {-2147483645, 20, "%d", "-2147483645"},
      {7, 20, "%03d", "007"},
      {5, 1, "%d", ""},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(std::to_string(t.luku) + " size " + std::to_string(t.koko));
    // The old content shows that an empty result is really written and not just left alone.
    char buf[20] = "old";
    EXPECT_EQ(int_jonoksi(buf, t.koko, t.luku, t.muoto), buf);
    EXPECT_STREQ(buf, t.odotettu);
  }
}

TEST(DoubleJonoksi, ReservedValuesAndFormatting) {
  struct Tapaus {
    double luku;
    int koko;
    const char* odotettu;
  };
  // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit, 0.12 and
  // 0.38. 2.675 is stored slightly below its written value and so gives 2.67. A reader that rounds
  // decimal digits would differ.
  const Tapaus tapaukset[] = {
      {7.5, 20, "7.50"},
      {-2147483647.0, 20, ""},
      {-2147483646.0, 20, "=="},
      {-2147483646.5, 20, "-2147483646.50"},  // only exact reserved values
      {1234.567, 20, "1234.57"},
      {1234.567, 4, "123"},
      {1e300, 20, "1000000000000000052"},  // cut to the buffer
      // Rounded as printf rounds the value's exact binary form.
      {-0.0, 20, "-0.00"},
      {0.125, 20, "0.12"},
      {0.375, 20, "0.38"},
      {2.675, 20, "2.67"},
      {-7.25, 20, "-7.25"},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.luku);
    char buf[20] = "old";
    EXPECT_STREQ(double_jonoksi(buf, t.koko, t.luku, "%4.2lf"), t.odotettu);
  }
}

TEST(JonoIntiksi, ReadsOrGivesTheEmptyNumber) {
  struct Tapaus {
    const char* jono;
    int odotettu;
  };
  // Reading stops at the first character that does not fit, so "12abc" is 12, but a sign must
  // touch its digit. Values out of range stop at INT_MAX or INT_MIN. The number of digits alone is
  // no overflow, as the zeros before 42 show.
  const Tapaus tapaukset[] = {
      {"", TYHJA_ARVO},
      {"abc", TYHJA_ARVO},
      {" ", TYHJA_ARVO},
      {"==", YHTASUURUUS_ARVO},
      {" ==", TYHJA_ARVO},  // reserved texts match exactly, not after trimming
      {"0", 0},
      {"12abc", 12},
      {"  -17", -17},
      {"+8", 8},
      {"-", TYHJA_ARVO},
      {"- 5", TYHJA_ARVO},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},
      {"12345678901234567890123456789", INT_MAX},
      {"-12345678901234567890123456789", INT_MIN},
      {"00000000000000000000000000042", 42},
      {nullptr, TYHJA_ARVO},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.jono ? t.jono : "<null>");
    EXPECT_EQ(jono_intiksi(t.jono, "%d"), t.odotettu);
  }
  // Other formats go through the standard scan.
  EXPECT_EQ(jono_intiksi("ff", "%x"), 255);
  EXPECT_EQ(jono_intiksi("zz", "%x"), TYHJA_ARVO);
  // The reserved text is recognised whatever the format is.
  EXPECT_EQ(jono_intiksi("==", "%x"), YHTASUURUUS_ARVO);
}

TEST(JonoDoubleksi, ReadsOrGivesTheEmptyNumber) {
  struct Tapaus {
    const char* jono;
    double odotettu;
  };
  const Tapaus tapaukset[] = {
      {"", TYHJA_ARVO},      {"abc", TYHJA_ARVO}, {" ", TYHJA_ARVO}, {"==", YHTASUURUUS_ARVO},
      {"7.50", 7.5},         {" 12.5mk", 12.5},   {"-3", -3.0},      {".5", 0.5},
      {nullptr, TYHJA_ARVO},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.jono ? t.jono : "<null>");
    EXPECT_DOUBLE_EQ(jono_doubleksi(t.jono, "%lf"), t.odotettu);
  }
  // 400 nines exceed what a double can hold; the result must stay huge and not turn into the empty
  // number.
  EXPECT_GT(jono_doubleksi(std::string(400, '9').c_str(), "%lf"), 1e300);
  EXPECT_DOUBLE_EQ(jono_doubleksi("2.5", "%lg"), 2.5);
  EXPECT_DOUBLE_EQ(jono_doubleksi("x", "%lg"), TYHJA_ARVO);
}

TEST(Karkausvuosi, GregorianRule) {
  struct Tapaus {
    int vuosi;
    bool karkaus;
  };
  // Years of zero and below follow the same rule: 0 divides by 400 and is a leap year, while -100
  // divides by 100 but not by 400.
  const Tapaus tapaukset[] = {{1900, false}, {1996, true}, {2000, true}, {2100, false},
                              {1999, false}, {2400, true}, {0, true},    {-4, true},
                              {-100, false}, {1, false}};
  for (const Tapaus& t : tapaukset) EXPECT_EQ(karkausvuosi(t.vuosi), t.karkaus) << t.vuosi;
}

TEST(TarkistaPvm, FirstFailedTest) {
  struct Tapaus {
    cPvm pvm;
    int tulos;
  };
  // Codes: 1 month below 1, 2 month above 12, 3 day below 1, 4 day past the month's end. The month
  // is tested first, so 0.0.1999 gives 1 and not 3. A negative year is accepted.
  const Tapaus tapaukset[] = {
      {{29, 2, 1900}, 4}, {{29, 2, 2000}, 0}, {{31, 4, 1999}, 4},  {{1, 13, 1999}, 2},
      {{0, 0, 1999}, 1},  {{0, 5, 1999}, 3},  {{31, 12, 1999}, 0}, {{32, 1, 1999}, 4},
      {{28, 2, 1900}, 0}, {{30, 2, 2000}, 4}, {{31, 1, -50}, 0},   {{1, -3, 1999}, 1},
      {{-1, 1, 1999}, 3}, {{31, 6, 1999}, 4}, {{30, 6, 1999}, 0},
  };
  for (const Tapaus& t : tapaukset) {
    EXPECT_EQ(tarkista_pvm(t.pvm), t.tulos) << t.pvm.pv << "." << t.pvm.kk << "." << t.pvm.vv;
  }
}

TEST(TarkistaPpkkvv, SixDigitDates) {
  struct Tapaus {
    const char* jono;
    int vuosisata;
    bool kelpaa;
  };
  const Tapaus tapaukset[] = {
      {"010100", 1900, true},       // 1 January 1900
      {"290200", 1900, false},      // 1900 is not a leap year
      {"290200", 2000, true},       // 2000 is
      {"290200", 1800, false},      // nor is 1800
      {"0101", 1900, false},        // too short
      {"xx0101", 1900, false},      // unreadable
      {"131052-308T", 1900, true},  // the date part of an identity code
      {"311352", 1900, false},      // month 13
      {"310452", 1900, false},      // 31 April
      {"", 1900, false},           {nullptr, 1900, false},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(std::string(t.jono ? t.jono : "<null>") + " " + std::to_string(t.vuosisata));
    EXPECT_EQ(tarkista_ppkkvv(t.jono, t.vuosisata) == 0, t.kelpaa);
  }
  EXPECT_EQ(tarkista_ppkkvv("290200"), 4);  // 1900 by default
  // Text that is too short or unreadable shares code 1 with a month below 1.
  EXPECT_EQ(tarkista_ppkkvv("0101"), 1);
  EXPECT_EQ(tarkista_ppkkvv("xx0101"), 1);
  // Adding 99 to INT_MAX would overflow an int, so the century must be checked before the sum is
  // formed.
  EXPECT_NE(tarkista_ppkkvv("010199", INT_MAX), 0);  // year out of range, no overflow
}

// The hand-read money texts and six-digit dates give what strtod and the
// scans give: plain digit and point texts of every shape the fields hold,
// and six-digit strings spread over the whole range.
TEST(KasinLuetut, AgreeWithTheLibraryReaders) {
  // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
  std::mt19937 arpa(12345);
  const char merkit[] = "0123456789.";
  for (int kierros = 0; kierros < 200000; ++kierros) {
    std::string s;
    const int pituus = 1 + static_cast<int>(arpa() % 24);
    // Every third round may draw the point, the last of the 11 characters; the others draw digits
    // only. Up to 24 digits is more than a double holds exactly, so rounding is tested too.
    for (int i = 0; i < pituus; ++i) s += merkit[arpa() % (kierros % 3 == 0 ? 11 : 10)];
    // The added point may land at either end or become a second one, where reading must stop.
    if (kierros % 5 == 0) s.insert(s.begin() + arpa() % (s.size() + 1), '.');
    char* loppu = nullptr;
    const double odotettu = std::strtod(s.c_str(), &loppu);
    const double luettu = jono_doubleksi(s.c_str(), "%lf");
    // strtod leaves the end at the start when it read nothing, as for a lone point.
    if (loppu == s.c_str()) {
      ASSERT_EQ(luettu, TYHJA_ARVO) << s;
    } else {
      // Exact equality is meant: a difference in the last bit fails.
      ASSERT_EQ(luettu, odotettu) << s;
    }
  }
  // The step of 7 shares no factor with 10, so the last digit still takes every value.
  for (long n = 0; n < 1000000; n += 7) {
    char teksti[8];
    std::snprintf(teksti, sizeof teksti, "%06ld", n);
    long luku = -1;
    ASSERT_TRUE(kuusi_numeroa(teksti, luku)) << teksti;
    long skannattu = -1;
    ASSERT_EQ(std::sscanf(teksti, "%6ld", &skannattu), 1);
    ASSERT_EQ(luku, skannattu) << teksti;
    int pv, kk, vv;
    ASSERT_EQ(std::sscanf(teksti, "%2d%2d%2d", &pv, &kk, &vv), 3);
    // The codes are compared, not just success: 999999 has month 99 and must give 2 both ways.
    ASSERT_EQ(tarkista_ppkkvv(teksti), tarkista_pvm(cPvm{pv, kk, 1900 + vv})) << teksti;
  }
  long luku = 7;
  // A scan with %6ld would accept " 12345" and "+12345", but here all six characters must be
  // digits. On refusal the output keeps its old value, 7.
  for (const char* ei : {"12345", "12345x", " 12345", "+12345", "1234-5", ""}) {
    EXPECT_FALSE(kuusi_numeroa(ei, luku)) << ei;
  }
  EXPECT_EQ(luku, 7);
}

}  // namespace
