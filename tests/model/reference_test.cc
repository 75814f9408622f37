// References, RF, IBAN and BIC: the worked examples of the banks' rules.
#include "model/reference.h"

#include <gtest/gtest.h>

namespace {

// Checks building, validating, reading back and printing of payment references, account numbers
// and bank codes against fixed examples. A member's id becomes a national reference with a check
// digit, and a national reference can be wrapped in the RF form, which carries its own check
// digits. The tests follow that chain in both directions. Failure shows as -1, an empty text,
// false or an empty optional, depending on the function.
TEST(Viite, CheckDigitsOfKnownReferences) {
  struct Tapaus {
    const char* pohja;
    int tarkiste;
    const char* ryhmissa;  // the whole reference printed
  };
  // The weights 7, 3, 1 repeat from the right: 123 gives 3*7 + 2*3 + 1*1 = 28, and 2 lifts it to
  // the next ten. For 1010 the sum is 10 already, so the digit is 0, not 10.
  const Tapaus tapaukset[] = {
      {"123", 2, "1232"},         {"123456", 1, "12 34561"},    {"1010", 0, "10100"},
      {"2026004", 0, "202 60040"}, {"1301", 3, "13013"},         {"617435", 4, "61 74354"},
      {"86851625961989", 7, "86851 62596 19897"},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.pohja);
    EXPECT_EQ(viitteen_tarkiste(t.pohja), t.tarkiste);
    const std::string viite = std::string(t.pohja) + char('0' + t.tarkiste);
    EXPECT_TRUE(viite_kelpaa(viite));
    EXPECT_EQ(viite_ryhmiin(viite), t.ryhmissa);
  }
  // The digits 0 to 9 are all real answers, so a base that cannot be read gives -1.
  EXPECT_EQ(viitteen_tarkiste(""), -1);
  EXPECT_EQ(viitteen_tarkiste("12a"), -1);
}

TEST(Viite, AccountsAndReferencesPrintedInGroups) {
  const struct {
    const char* sisaan;
    const char* iban;
    const char* viite;
  } CASES[] = {
      {"1234561", "1234 561", "12 34561"},
      {"00000000000001234561", "0000 0000 0000 0123 4561", "12 34561"},
      {"10100", "1010 0", "10100"},
      {"20260040", "2026 0040", "202 60040"},
      {"868516259619897", "8685 1625 9619 897", "86851 62596 19897"},
      {"RF09868516259619897", "RF09 8685 1625 9619 897", "RF09 8685 1625 9619 897"},
      {"rf68 10100", "RF68 1010 0", "RF68 1010 0"},
  };
  // Accounts are cut into fours from the left and keep their zeros. National references are cut
  // into fives from the right and lose leading zeros, while RF references are grouped like
  // accounts.
  for (const auto& c : CASES) {
    EXPECT_EQ(iban_ryhmiin(c.sisaan), c.iban) << c.sisaan;
    EXPECT_EQ(viite_ryhmiin(c.sisaan), c.viite) << c.sisaan;
  }
  EXPECT_EQ(iban_ryhmiin("fi79 44052020036082"), "FI79 4405 2020 0360 82");
}

TEST(Viite, RealReferencesValidateAndKnownBadOnesDoNot) {
  for (const char* v : {"9544208", "9597349", "9582095", "9580521", "9579095", "7009017", "1110012",
                        "32094", "1114018", "00000000000000001232", "12 34561"})
    EXPECT_TRUE(viite_kelpaa(v)) << v;
  // Wrong check digits, too short, too long, letters.
  for (const char* v : {"2800001", "703314010", "1233", "123", "", "000000", "123456789012345678901",
                        "12a2"})
    EXPECT_FALSE(viite_kelpaa(v)) << v;
}

TEST(Viite, MemberReferenceIsIdPlusThousandWithCheckDigit) {
  // Id 1 gives the base 1001, whose sum 7 + 0 + 0 + 7 = 14 needs the check digit 6.
  EXPECT_EQ(jasenen_viite(1), "10016");
  EXPECT_EQ(jasenen_viite(301), "13013");
  EXPECT_EQ(jasenen_viite(0), "");
  for (std::int64_t id : {1, 9, 301, 8999, 123456, 999999999}) {
    const std::string v = jasenen_viite(id);
    EXPECT_TRUE(viite_kelpaa(v)) << v;
    EXPECT_EQ(viitteen_jasen(v), id) << v;
    EXPECT_EQ(viitteen_jasen("000" + v), id) << v;
  }
  // Written in place as the general functions give them.
  for (std::int64_t id : {-3, 0, 1, 9, 301, 8999, 9000, 99999, 123456, 999999999, 2147483647}) {
    // The text's end comes from the return value, so the buffers need no terminator. The largest
    // id tried, 2147483647, gives a base of 2147484647, which no longer fits 32 bits.
    char numerot[24], ryhmat[32];
    EXPECT_EQ(std::string(numerot, jasenen_viite_numeroina(numerot, id)), jasenen_viite(id)) << id;
    EXPECT_EQ(std::string(ryhmat, jasenen_viite_ryhmiin(ryhmat, id)), viite_ryhmiin(jasenen_viite(id)))
        << id;
  }
  // A base of 1000 or less is nobody's; a wrong check digit names nobody,
  // not the member whose number it resembles.
  EXPECT_EQ(viitteen_jasen("10009"), std::nullopt);
  // The check digit of 1232 is right, so it is the base 123 that names nobody.
  EXPECT_EQ(viitteen_jasen("1232"), std::nullopt);
  EXPECT_EQ(viitteen_jasen("10017"), std::nullopt);
  EXPECT_EQ(viitteen_jasen("13012"), std::nullopt);
  // Spaces anywhere, as banks print a reference; the texts no valid
  // reference is name nobody.
  EXPECT_EQ(viitteen_jasen(" 00 1 3013 "), 301);
  EXPECT_EQ(viitteen_jasen("0000000000000000000010016"), 1);
  for (const char* v : {"123456789012345678901", "1001 6a", "12a2", "", "0 0 0", "RF1810016"})
    EXPECT_EQ(viitteen_jasen(v), std::nullopt) << v;
}

TEST(Rf, BuiltFromNationalReferences) {
  struct Tapaus {
    const char* runko;
    const char* rf;
    const char* ryhmissa;
  };
  // For 1232 the check is taken over 1232271500, the body followed by R as 27, F as 15 and 00. It
  // leaves 87 modulo 97, and 98 - 87 = 11. A one-digit result is padded, as in RF09.
  const Tapaus tapaukset[] = {
      {"1232", "RF111232", "RF11 1232"},
      {"10100", "RF6810100", "RF68 1010 0"},
      {"868516259619897", "RF09868516259619897", "RF09 8685 1625 9619 897"},
      {"11112", "RF9811112", "RF98 1111 2"},
      {"539007547034", "RF18539007547034", "RF18 5390 0754 7034"},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.runko);
    EXPECT_EQ(rf_viite(t.runko), t.rf);
    EXPECT_TRUE(rf_kelpaa(t.rf));
    EXPECT_TRUE(rf_kelpaa(t.ryhmissa));
    EXPECT_EQ(rf_ryhmiin(t.rf), t.ryhmissa);
    EXPECT_EQ(rf_runko(t.ryhmissa), t.runko);
  }
  for (const char* rf : {"RF121232", "RF11 1233", "RF11", "XX111232", "RF1A1232", "RF11123-", ""})
    EXPECT_FALSE(rf_kelpaa(rf)) << rf;
  EXPECT_EQ(rf_viite(""), "");
  // An RF body holds at most 21 characters, and this one has 22.
  EXPECT_EQ(rf_viite("1234567890123456789012"), "");
}

TEST(Iban, Mod97AndGrouping) {
  EXPECT_TRUE(iban_kelpaa("FI2112345600000785"));
  EXPECT_TRUE(iban_kelpaa("FI21 1234 5600 0007 85"));
  EXPECT_TRUE(iban_kelpaa("FI4947300010416310"));
  EXPECT_TRUE(iban_kelpaa("fi49 4730 0010 4163 10"));
  EXPECT_TRUE(iban_kelpaa("DE89370400440532013000"));
  // A made-up IBAN of a bank's example, a changed digit, a swapped pair, a
  // Finnish one of the wrong length.
  for (const char* i : {"FI1431313001234567", "FI2112345600000786", "FI2112345600000758",
                        "FI211234560000078", "FI21123456000007851", "", "FI", "1121123456"})
    EXPECT_FALSE(iban_kelpaa(i)) << i;
  EXPECT_EQ(iban_ryhmiin("FI2112345600000785"), "FI21 1234 5600 0007 85");
  EXPECT_EQ(iban_koneelle("fi21 1234 5600 0007 85"), "FI2112345600000785");
  // Only a Finnish IBAN yields a BBAN here; the German one is valid but gives an empty text.
  EXPECT_EQ(iban_bban("FI49 4730 0010 4163 10"), "47300010416310");
  EXPECT_EQ(iban_bban("DE89370400440532013000"), "");
}

TEST(Bic, Syntax) {
  // The length is 8 or 11, in capitals. Digits may stand in the location part, as in POPFFI22, but
  // not in the bank or country letters.
  for (const char* b : {"NDEAFIHH", "HANDFIHH", "POPFFI22", "OKOYFIHHXXX"}) EXPECT_TRUE(bic_kelpaa(b)) << b;
  for (const char* b : {"", "NDEAFIH", "NDEAFIHHX", "ndeafihh", "NDE1FIHH", "NDEAF1HH", "NDEAFIHH-XX"})
    EXPECT_FALSE(bic_kelpaa(b)) << b;
}

}  // namespace
