// Identity code check: order of the tests, messages, correction and century.
#include "model/identity_code.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "model/value_checks.h"

namespace {

// The expected messages as Latin-1 bytes.
const char* const PVM = "Hetussa p\xE4iv\xE4m\xE4\xE4r\xE4 v\xE4\xE4rin!";
const char* const PITUUS = "Hetussa pit\xE4\xE4 olla 11 merkki\xE4!";
const char* const MERKKI =
    "Hetussa pit\xE4\xE4 syntym\xE4"
    "ajan ja tunnuksen v\xE4lill\xE4 olla jokin merkeist\xE4:A+-";
const char* const NUMEROT = "Tunnusosan kaikki merkit eiv\xE4t ole numeroita";
const char* const KORJATTU = "Tarkistusmerkki muutettu!";

struct HetuCase {
  const char* syote;
  const char* tallennettu;  // what the field holds afterwards
  char koodi_ilman;         // tarkista_samat off
  char koodi_kanssa;        // tarkista_samat on
  const char* viesti;
};

const HetuCase CASES[] = {
    // Valid codes, tidied and upper-cased.
    {"131052-308T", "131052-308T", TT_OK, TT_AINUTKERTAINEN, ""},
    {" 131052-308t ", "131052-308T", TT_OK, TT_AINUTKERTAINEN, ""},
    {"", "", TT_OK, TT_OK, ""},
    {"   ", "", TT_OK, TT_OK, ""},
    {"131052", "131052", TT_OK, TT_VAROITA_SAMASTA, ""},
    // Wrong check character: corrected in the stored text.
    {"131052-308A", "131052-308T", TT_VIRHE, TT_VIRHE, KORJATTU},
    {"290296-3080", "290296-3081", TT_VIRHE, TT_VIRHE, KORJATTU},
    // Date: tested first, even before the length.
    {"13105", "13105", TT_VIRHE, TT_VIRHE, PVM},
    {"310252-308T", "310252-308T", TT_VIRHE, TT_VIRHE, PVM},
    {"xx1052-308T", "XX1052-308T", TT_VIRHE, TT_VIRHE, PVM},
    {"310252 3O8", "310252 3O8", TT_VIRHE, TT_VIRHE, PVM},
    // A date part that is not six digits counts as the numbers the scans
    // read: the date 1.1.1999 ("+1" "01" "99") and the number 10199.
    {"+10199-1234", "+10199-123Y", TT_VIRHE, TT_VIRHE, KORJATTU},
    // The century sign decides the year of the date test.
    {"290200-308T", "290200-308T", TT_VIRHE, TT_VIRHE, PVM},
    {"290200A3088", "290200A3088", TT_OK, TT_AINUTKERTAINEN, ""},
    {"290200a3088", "290200A3088", TT_OK, TT_AINUTKERTAINEN, ""},
    {"290200C3088", "290200C3088", TT_OK, TT_AINUTKERTAINEN, ""},
    {"290200Y3088", "290200Y3088", TT_VIRHE, TT_VIRHE, PVM},
    {"290200+3088", "290200+3088", TT_VIRHE, TT_VIRHE, PVM},
    {"290204+3089", "290204+3089", TT_OK, TT_AINUTKERTAINEN, ""},
    {"290200", "290200", TT_VIRHE, TT_VIRHE, PVM},
    // Without a sign in the seventh place the date is read in the 1900s.
    {"290200 3088", "290200 3088", TT_VIRHE, TT_VIRHE, PVM},
    // Length.
    {"131052-308", "131052-308", TT_VIRHE, TT_VIRHE, PITUUS},
    {"131052-3080T", "131052-3080T", TT_VIRHE, TT_VIRHE, PITUUS},
    // Century sign: the old and the newer signs.
    {"131052 308T", "131052 308T", TT_VIRHE, TT_VIRHE, MERKKI},
    {"131052*308T", "131052*308T", TT_VIRHE, TT_VIRHE, MERKKI},
    {"131052G308T", "131052G308T", TT_VIRHE, TT_VIRHE, MERKKI},
    {"131052+308T", "131052+308T", TT_OK, TT_AINUTKERTAINEN, ""},
    {"131052A308T", "131052A308T", TT_OK, TT_AINUTKERTAINEN, ""},
    {"131052U308T", "131052U308T", TT_OK, TT_AINUTKERTAINEN, ""},
    {"131052F308T", "131052F308T", TT_OK, TT_AINUTKERTAINEN, ""},
    // Individual number.
    {"131052-3O8T", "131052-3O8T", TT_VIRHE, TT_VIRHE, NUMEROT},
    {"131052-30 T", "131052-30 T", TT_VIRHE, TT_VIRHE, NUMEROT},
};

TEST(TarkistaHetu, TestsInOrderWithExactMessages) {
  for (const HetuCase& c : CASES) {
    for (bool samat : {false, true}) {
      SCOPED_TRACE(std::string("'") + c.syote + "' tarkista_samat=" + (samat ? "on" : "off"));
      std::string jono = "vanha";
      const cTarkistusTulos t = tarkista_hetu(jono, c.syote, samat);
      EXPECT_EQ(t.koodi, samat ? c.koodi_kanssa : c.koodi_ilman);
      EXPECT_STREQ(t.viesti, c.viesti);
      EXPECT_EQ(jono, c.tallennettu);
    }
  }
}

TEST(TarkistaHetu, CorrectedCodePassesWhenSetAgain) {
  std::string jono;
  ASSERT_EQ(tarkista_hetu(jono, "131052-308a", true).koodi, TT_VIRHE);
  ASSERT_EQ(jono, "131052-308T");
  const std::string korjattu = jono;
  EXPECT_EQ(tarkista_hetu(jono, korjattu.c_str(), true).koodi, TT_AINUTKERTAINEN);
  EXPECT_EQ(tarkista_hetu(jono, korjattu.c_str(), false).koodi, TT_OK);
}

// The line input's normaliser lets every century sign through, so the newer
// signs can be typed at all.
TEST(TarkistaHetu, EverySignSurvivesTheTypingNormaliser) {
  for (const char* merkit : {"+-A", "YXWVU", "BCDEF"}) {
    for (const char* m = merkit; *m; ++m) {
      char koodi[] = "131052?308t";
      koodi[6] = static_cast<char>(std::tolower(static_cast<unsigned char>(*m)));  // as typed
      std::string odotettu = "131052?308T";
      odotettu[6] = *m;
      EXPECT_EQ(std::string(t_hetu(koodi)), odotettu);
      std::string jono;
      EXPECT_EQ(tarkista_hetu(jono, koodi, true).koodi, TT_AINUTKERTAINEN) << odotettu;
    }
  }
}

TEST(TarkistaHetu, NullAndOverlongInputAreHandled) {
  std::string jono = "x";
  EXPECT_EQ(tarkista_hetu(jono, nullptr, true).koodi, TT_OK);
  EXPECT_EQ(jono, "");
  const std::string pitka(100000, '1');
  const cTarkistusTulos t = tarkista_hetu(jono, pitka.c_str(), false);
  EXPECT_EQ(t.koodi, TT_VIRHE);
  EXPECT_EQ(jono, pitka);
}

}  // namespace
