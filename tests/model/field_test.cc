// Field kinds: normalising, result codes, messages and text forms.
#include "model/field.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "model/value_checks.h"
#include "util/text.h"

namespace {

const char* const LAITTOMIA = "Laittomia merkkej\xE4!";
const char* const VAARIA = "V\xE4\xE4ri\xE4 merkkej\xE4!";
const char* const VIISI = "Postinumerossa t\xE4ytyy olla 5 numeroa!";
const char* const KENTTAVIRHE = "Kentt\xE4virhe";

using Tehdas = std::function<std::unique_ptr<cKentta>()>;

// Every kind by name, built as the member record builds it.
const std::map<std::string, Tehdas>& kinds() {
  static const std::map<std::string, Tehdas> k = {
      {"int", [] { return std::make_unique<cIntKentta>(TYHJA_ARVO); }},
      {"double", [] { return std::make_unique<cDoubleKentta>(TYHJA_ARVO); }},
      {"jono", [] { return std::make_unique<cJonoKentta>(""); }},
      {"isoksi", [] { return std::make_unique<cJonoIsoksiKentta>(""); }},
      {"1isoksi", [] { return std::make_unique<cJono1isoksiKentta>(""); }},
      {"nimi", [] { return std::make_unique<cNimiKentta>(""); }},
      {"nimi1", [] { return std::make_unique<cNimi1Kentta>(""); }},
      {"postinumero", [] { return std::make_unique<cPostinumeroKentta>(""); }},
      {"puh", [] { return std::make_unique<cPuhKentta>(""); }},
      {"hetu", [] { return std::make_unique<cHetuKentta>(""); }},
      {"hetu1", [] { return std::make_unique<cHetu1Kentta>(""); }},
      {"virhe", [] { return std::make_unique<cVirheKentta>(""); }},
  };
  return k;
}

struct AsetaCase {
  const char* kind;
  const char* syote;
  const char* tallennettu;  // jonona() afterwards
  char koodi;
  const char* viesti;
};

const AsetaCase ASETA_CASES[] = {
    // Integers: only digits count; the number is stored even when refused.
    {"int", "12a", "12", TT_VIRHE, LAITTOMIA},
    {"int", " 12 ", "12", TT_OK, ""},
    {"int", "1 2", "12", TT_VIRHE, LAITTOMIA},
    {"int", "-5", "5", TT_VIRHE, LAITTOMIA},
    {"int", "", "", TT_OK, ""},
    {"int", "abc", "", TT_VIRHE, LAITTOMIA},
    {"int", "==", "", TT_VIRHE, LAITTOMIA},
    {"int", "007", "7", TT_OK, ""},
    {"int", "2147483647", "2147483647", TT_OK, ""},
    // Beyond the int range the number is held at the largest int.
    {"int", "2147483648", "2147483647", TT_OK, ""},
    {"int", "99999999999999999999999999999", "2147483647", TT_OK, ""},
    // Doubles: digits and '.', text form "%4.2lf".
    // A decimal comma is the point; other characters are still dropped.
    {"double", "12,5", "12.50", TT_OK, ""},
    {"double", "25,50", "25.50", TT_OK, ""},
    {"double", "25,50 mk", "25.50", TT_VIRHE, LAITTOMIA},
    {"double", "1.2.3", "1.20", TT_OK, ""},
    {"double", "50", "50.00", TT_OK, ""},
    {"double", ".5", "0.50", TT_OK, ""},
    {"double", "", "", TT_OK, ""},
    {"double", ".", "", TT_OK, ""},
    // Plain text: kept as given; the record separator is replaced.
    {"jono", "  kettu   ari ", "  kettu   ari ", TT_OK, ""},
    {"jono", "a|b|", "a/b/", TT_OK, ""},
    // Checking text kinds: blanks tidied, then their own normaliser.
    {"isoksi", "kettula", "KETTULA", TT_OK, ""},
    {"isoksi", "\xE4\xF6\xE5 kyl\xE4", "\xC4\xD6\xC5 KYL\xC4", TT_OK, ""},
    {"isoksi", "a|b", "A/B", TT_OK, ""},
    {"1isoksi", " kettukuja 6", "kettukuja 6", TT_OK, ""},
    {"1isoksi", "kettukuja  6|b", "Kettukuja 6/b", TT_OK, ""},
    {"nimi", "kettu  ari", "Kettu Ari", TT_OK, ""},
    {"nimi", "ANNA-LIISA virta", "Anna-Liisa Virta", TT_OK, ""},
    {"nimi1", "kettu  ari", "Kettu Ari", TT_VAROITA_SAMASTA, ""},
    {"nimi1", "kettu|ari", "Kettu/ari", TT_VAROITA_SAMASTA, ""},
    {"nimi1", "", "", TT_VAROITA_SAMASTA, ""},
    // Postal codes.
    {"postinumero", "00100", "00100", TT_OK, ""},
    {"postinumero", "00 100", "00100", TT_VIRHE, VAARIA},
    {"postinumero", "00|100", "00100", TT_VIRHE, VAARIA},
    {"postinumero", "0010", "0010", TT_VIRHE, VIISI},
    {"postinumero", "001000", "001000", TT_VIRHE, VIISI},
    {"postinumero", "", "", TT_OK, ""},
    // Phones; the input acts as a wildcard mask in the change test.
    {"puh", "09-123 456", "09-123 456", TT_OK, ""},
    {"puh", "(09) 123", "09 123", TT_VIRHE, VAARIA},
    {"puh", "*", "", TT_OK, ""},
    {"puh", "0?", "0", TT_VIRHE, VAARIA},
    {"puh", "0*", "0", TT_OK, ""},
    // The international prefix; a '+' anywhere else is a wrong character.
    {"puh", "+358 40 123 4567", "+358 40 123 4567", TT_OK, ""},
    {"puh", "  +358 9", "+358 9", TT_OK, ""},
    {"puh", "040+123", "040123", TT_VIRHE, VAARIA},
    {"puh", "++358", "+358", TT_VIRHE, VAARIA},
    // Identity codes go through the identity code check.
    {"hetu", "131052-308t", "131052-308T", TT_OK, ""},
    {"hetu1", "131052-308t", "131052-308T", TT_AINUTKERTAINEN, ""},
    {"hetu1", "131052", "131052", TT_VAROITA_SAMASTA, ""},
    {"hetu1", "131052-308A", "131052-308T", TT_VIRHE, "Tarkistusmerkki muutettu!"},
    {"hetu1", "13105|", "13105/", TT_VAROITA_SAMASTA, ""},
    // The error field stores anything and always answers code 1.
    {"virhe", "x|y ", "x|y ", TT_ILMOITUS, KENTTAVIRHE},
    {"virhe", "", "", TT_ILMOITUS, KENTTAVIRHE},
};

TEST(Kentta, AsetaStoresNormalisedValueAndReportsCode) {
  for (const AsetaCase& c : ASETA_CASES) {
    SCOPED_TRACE(std::string(c.kind) + " '" + c.syote + "'");
    auto k = kinds().at(c.kind)();
    const cTarkistusTulos t = k->aseta(std::string(c.syote));
    EXPECT_EQ(t.koodi, c.koodi);
    EXPECT_STREQ(t.viesti, c.viesti);
    EXPECT_EQ(k->jonona(), c.tallennettu);
  }
}

TEST(Kentta, CheckNamesAndNormalisers) {
  struct Case {
    const char* kind;
    const char* nimi;
    cMuunnos funktio;
  };
  const Case cases[] = {
      {"int", "t_int", t_int},
      {"double", "t_double", t_double},
      {"jono", "t_ok", nullptr},
      {"isoksi", "t_isoksi", isoksi},
      {"1isoksi", "t_1_isoksi", alkukirjain_isoksi},
      {"nimi", "t_nimi", sanojen_alut_isoksi},
      {"nimi1", "t_nimi_1", sanojen_alut_isoksi},
      {"postinumero", "t_postinumero", t_postinumero},
      {"puh", "t_puh", t_puh},
      {"hetu", "t_hetu", t_hetu},
      {"hetu1", "t_hetu_1", t_hetu},
      {"virhe", "t_virhe", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto k = kinds().at(c.kind)();
    EXPECT_STREQ(k->tarkistuksen_nimi(), c.nimi);
    EXPECT_EQ(k->tarkistusfunktio(), c.funktio);
  }
}

TEST(Kentta, NumberTextForms) {
  cIntKentta i(TYHJA_ARVO);
  EXPECT_EQ(i.jonona(), "");
  i.aseta_arvo(YHTASUURUUS_ARVO);
  EXPECT_EQ(i.jonona(), "==");
  EXPECT_EQ(i.aseta_arvo(-123), -123);
  EXPECT_EQ(i.jonona(), "-123");
  EXPECT_EQ(i.arvo(), -123);

  cDoubleKentta d(TYHJA_ARVO);
  EXPECT_EQ(d.jonona(), "");
  d.aseta_arvo(YHTASUURUUS_ARVO);
  EXPECT_EQ(d.jonona(), "==");
  d.aseta_arvo(0.5);
  EXPECT_EQ(d.jonona(), "0.50");
  d.aseta_arvo(1e20);  // "100000000000000000000.00" cut to 19 characters
  EXPECT_EQ(d.jonona(), "1000000000000000000");
}

TEST(Kentta, TextLengthLimits) {
  const std::string pitka = std::string(75, 'a') + "  " + std::string(73, 'b');  // 150
  cJonoKentta jono;
  jono.aseta(pitka);
  EXPECT_EQ(jono.jonona(), pitka);

  cJonoIsoksiKentta iso;
  iso.aseta(pitka);
  EXPECT_EQ(iso.jonona().size(), 98u);  // 99 copied, then the double blank tidied
  EXPECT_EQ(iso.jonona(), std::string(75, 'A') + " " + std::string(22, 'B'));

  // An illegal character beyond the 79 compared characters is dropped, but
  // it is not reported as a change.
  cPuhKentta puh;
  const std::string numerot = std::string(85, '1') + "x";
  const cTarkistusTulos t = puh.aseta(numerot);
  EXPECT_EQ(t.koodi, TT_OK);
  EXPECT_EQ(puh.jonona(), std::string(85, '1'));
  // Within the compared characters it is a change.
  EXPECT_EQ(puh.aseta(std::string(70, '1') + "x").koodi, TT_VIRHE);
}

TEST(Kentta, PuhdistaAppliesAfterStepOutsideTheComparison) {
  cJonoIsoksiKentta k;
  char buf[100];
  // t_int empties "abc" after the comparison, so it is no change.
  EXPECT_EQ(k.puhdista(buf, sizeof buf, "abc", t_int), 0);
  EXPECT_STREQ(buf, "");
  // A normaliser that drops characters is a change; case alone is not.
  cPuhKentta p;
  EXPECT_NE(p.puhdista(buf, sizeof buf, "12a", nullptr), 0);
  EXPECT_STREQ(buf, "12");
  EXPECT_EQ(k.puhdista(buf, sizeof buf, "Kettu  Ari", nullptr), 0);
  EXPECT_STREQ(buf, "KETTU  ARI");
  // Already normalised input, with wildcard characters in it too.
  EXPECT_EQ(k.puhdista(buf, sizeof buf, "K*TT?", nullptr), 0);
  EXPECT_STREQ(buf, "K*TT?");
  // The buffer size limits the copy, and what is cut off counts as a change;
  // a null buffer is no change.
  char pieni[4];
  EXPECT_NE(k.puhdista(pieni, sizeof pieni, "abcdef", nullptr), 0);
  EXPECT_STREQ(pieni, "ABC");
  EXPECT_EQ(k.puhdista(nullptr, 10, "abc", nullptr), 0);
  EXPECT_EQ(k.puhdista(buf, sizeof buf, nullptr, nullptr), 0);
  EXPECT_STREQ(buf, "");
}

TEST(Kentta, AsetaJonoWithOwnAfterStepAndSijoita) {
  cNimiKentta k;
  EXPECT_EQ(k.aseta_jono("  kettu  ", poista_lopputyhjat), 0);
  EXPECT_EQ(k.jonona(), "  Kettu");
  const char* s = "anna";
  EXPECT_EQ(k.sijoita(s), s);
  EXPECT_EQ(k.jonona(), "Anna");
}

TEST(Kentta, StreamInsertionWritesTextOnly) {
  cNimiKentta nimi;
  nimi.aseta("kettu ari");
  cDoubleKentta maksu(TYHJA_ARVO);
  maksu.aseta("7.5");
  std::ostringstream os;
  os << nimi << '/' << maksu;
  EXPECT_EQ(os.str(), "Kettu Ari/7.50");
}

TEST(Kentta, SharedErrorField) {
  EXPECT_STREQ(virhekentta.tarkistuksen_nimi(), "t_virhe");
  const std::string vanha = virhekentta.jonona();
  virhekentta.aseta("x");
  EXPECT_EQ(virhekentta.jonona(), "x");
  virhekentta.aseta(vanha);
}

}  // namespace
