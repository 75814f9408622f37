// Member record: fields by index, the record line, the display form, the id
// counter, assignment and equality.
#include "model/member.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "model/value_checks.h"
#include "util/text.h"

namespace {

const char* const ESIMERKKI =
    "7|kettu ari|131052-308t|kettukuja 6|12345|kettula|12-1234|||1996|50|30|Velkaa Villelle|";
const char* const ESIMERKKI_TALLENNETTU =
    "7|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa "
    "Villelle|";

cJasen luettu(const std::string& rivi) {
  cJasen j;
  std::string r = rivi;
  EXPECT_EQ(j.aseta_rivista(r), 0);
  return j;
}

long erottimia(const std::string& s) { return std::count(s.begin(), s.end(), '|'); }

TEST(Jasen, NewMemberIsEmpty) {
  cJasen j;
  EXPECT_EQ(j.jonoksi(), "|||||||||||||");
  EXPECT_EQ(j.tunnus_nro.arvo(), TYHJA_ARVO);
  EXPECT_EQ(j.kenttia(), 13);
  EXPECT_EQ(j.eka_kentta(), 1);
  std::ostringstream os;
  j.tulosta(os);
  EXPECT_EQ(os.str(),
            "#\n"
            "    \n"
            "     \n"
            "  k:  t:  a: \n"
            "  Liittynyt .  J\xE4senmaksu  mk.  Maksettu  mk.\n"
            "  \n");
}

TEST(Jasen, ExampleLineReadAndWrittenBack) {
  cJasen j = luettu(ESIMERKKI);
  EXPECT_EQ(j.tunnus_nro.arvo(), 7);
  const char* const odotettu[13] = {
      "7", "Kettu Ari", "131052-308T", "Kettukuja 6", "12345", "KETTULA",        "12-1234",
      "",  "",          "1996",        "50.00",       "30.00", "Velkaa Villelle"};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(j.kentan_jono(i), odotettu[i]) << "field " << i;
  EXPECT_EQ(j.jonoksi(), ESIMERKKI_TALLENNETTU);
  std::ostringstream os;
  os << j;
  EXPECT_EQ(os.str(), ESIMERKKI_TALLENNETTU);
  // The written line reads back to the same member and the same line.
  cJasen k = luettu(j.jonoksi());
  EXPECT_TRUE(k == j);
  EXPECT_EQ(k.jonoksi(), ESIMERKKI_TALLENNETTU);

  std::ostringstream naytto;
  j.tulosta(naytto);
  EXPECT_EQ(naytto.str(),
            "#7\n"
            "  Kettu Ari  131052-308T\n"
            "  Kettukuja 6  12345 KETTULA\n"
            "  k: 12-1234 t:  a: \n"
            "  Liittynyt 1996.  J\xE4senmaksu 50.00 mk.  Maksettu 30.00 mk.\n"
            "  Velkaa Villelle\n");
}

// The money unit of the register: the display form and the two money
// labels say "€" while it is in euros and "mk" again once it is put back;
// no other label changes.
TEST(Jasen, MoneyTextsFollowTheUnit) {
  struct Palautus {
    ~Palautus() { palauta_rahayksikko_alkutilaan(); }
  } palautus;
  const cJasen j = luettu(ESIMERKKI);
  const auto nayttomuoto = [&j] {
    std::string s;
    j.lisaa_nayttomuoto(s);
    return s;
  };
  const std::string markoin = nayttomuoto();
  EXPECT_EQ(rahayksikko(), cRahayksikko::MK);
  aseta_rahayksikko(cRahayksikko::EURO);
  EXPECT_EQ(rahayksikko(), cRahayksikko::EURO);
  std::string euroin = markoin;
  euroin.replace(euroin.find("50.00 mk."), 9, "50.00 \xCF.");
  euroin.replace(euroin.find("30.00 mk."), 9, "30.00 \xCF.");
  EXPECT_EQ(nayttomuoto(), euroin);
  EXPECT_NE(nayttomuoto().find("J\xE4senmaksu 50.00 \xCF.  Maksettu 30.00 \xCF.\n"), std::string::npos);
  for (int i = -1; i <= cJasen::KENTTIA; ++i) {
    const bool raha = i == 10 || i == 11;
    EXPECT_EQ(j.kentan_nimi(i) != cJasen::kentan_nimi(i, cRahayksikko::MK), raha) << i;
    EXPECT_EQ(j.kentan_nimi(i), cJasen::kentan_nimi(i, cRahayksikko::EURO)) << i;
  }
  EXPECT_EQ(j.kentan_nimi(10), "J\xE4senmaksu \xCF");
  EXPECT_EQ(j.kentan_nimi(11), "Maksettu maksu \xCF");
  palauta_rahayksikko_alkutilaan();
  EXPECT_EQ(nayttomuoto(), markoin);
  EXPECT_EQ(j.kentan_nimi(10), "J\xE4senmaksu mk");
}

TEST(Jasen, ShortAndLongLines) {
  struct Case {
    const char* rivi;
    std::string jonoksi;
    const char* jaljella;  // what stays in the line after reading
  };
  const Case cases[] = {
      {"a|b", "|B|" + std::string(11, '|'), ""},
      {"", "|||||||||||||", ""},
      {"|||", "|||||||||||||", ""},
      {"1|2|3|4|5|6|7|8|9|10|11|12|13|ylim|\xE4\xE4r\xE4inen",
       "1|2|3|4|5|6|7|8|9|10|11.00|12.00|13|", "ylim|\xE4\xE4r\xE4inen"},
      {"1|2|3|4|5|6|7|8|9|10|11|12|13|", "1|2|3|4|5|6|7|8|9|10|11.00|12.00|13|", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rivi);
    cJasen j;
    std::string r = c.rivi;
    EXPECT_EQ(j.aseta_rivista(r), 0);
    EXPECT_EQ(j.jonoksi(), c.jonoksi);
    EXPECT_EQ(r, c.jaljella);
  }
  EXPECT_EQ(luettu("a|b").tunnus_nro.arvo(), TYHJA_ARVO);
}

TEST(Jasen, IdCounterOnlyGrows) {
  // The counter is process-wide, so ids are chosen far above any other test's.
  luettu("1000003|a|");
  luettu("1000012|b|");
  cJasen uusi;
  EXPECT_EQ(uusi.rekisteroi(), 1000013);
  EXPECT_EQ(uusi.tunnus_nro.arvo(), 1000013);
  EXPECT_EQ(uusi.kentan_jono(0), "1000013");
  // Lower and empty ids leave the counter alone.
  luettu("5|c|");
  luettu("|d|");
  EXPECT_EQ(cJasen().rekisteroi(), 1000014);
  // An id equal to the next one to give uses it up.
  luettu("1000015|e|");
  EXPECT_EQ(cJasen().rekisteroi(), 1000016);
  // At the largest id the counter stops instead of overflowing.
  luettu("2147483647|");
  EXPECT_EQ(cJasen().rekisteroi(), 2147483647);
  EXPECT_EQ(cJasen().rekisteroi(), 2147483647);
}

TEST(Jasen, ByIndexOperations) {
  struct Case {
    int i;
    const char* nimi;
    const char* tarkistus;
  };
  const Case cases[] = {
      {0, "Tunnus nro", "t_int"},
      {1, "J\xE4senen nimi", "t_nimi_1"},
      {2, "Hetu", "t_hetu_1"},
      {3, "Katuosoite", "t_1_isoksi"},
      {4, "Postinumero", "t_postinumero"},
      {5, "Postiosoite", "t_isoksi"},
      {6, "Kotipuhelin", "t_puh"},
      {7, "Ty\xF6puhelin", "t_puh"},
      {8, "Autopuhelin", "t_puh"},
      {9, "Liittymisvuosi", "t_int"},
      {10, "J\xE4senmaksu mk", "t_double"},
      {11, "Maksettu maksu mk", "t_double"},
      {12, "Lis\xE4tietoja", "t_ok"},
      {13, "VIRHE!", "t_virhe"},
      {-1, "VIRHE!", "t_virhe"},
  };
  cJasen j;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(j.kentan_nimi(c.i), c.nimi);
    EXPECT_EQ(j.tarkistuksen_nimi(c.i), c.tarkistus);
    EXPECT_EQ(j.tarkistusfunktio(c.i), j.kentta(c.i).tarkistusfunktio());
    EXPECT_EQ(j.syottotapa(c.i), 0);
  }
  EXPECT_EQ(&j.kentta(13), &virhekentta);
  EXPECT_EQ(&j.kentta(-1), &virhekentta);
  EXPECT_EQ(j.tarkistusfunktio(1), sanojen_alut_isoksi);

  const cTarkistusTulos t = j.aseta_kentta(13, "x");
  EXPECT_EQ(t.koodi, TT_ILMOITUS);
  EXPECT_STREQ(t.viesti, "Kentt\xE4virhe");
  EXPECT_EQ(j.kentan_jono(13), "x");
  EXPECT_EQ(j.kentan_jono(-1), "x");
  EXPECT_EQ(j.jonoksi(), "|||||||||||||");  // the record itself is untouched

  // Setting by index goes through the field's kind.
  EXPECT_EQ(j.aseta_kentta(4, "0010").koodi, TT_VIRHE);
  EXPECT_EQ(j.aseta_kentta(1, "kettu ari").koodi, TT_VAROITA_SAMASTA);
  EXPECT_EQ(j.kentan_jono(1), "Kettu Ari");
}

TEST(Jasen, FieldTextsInPlaceAreTheFieldsTexts) {
  // Every field of its own text, so that a field read in another's place shows.
  const cJasen j = luettu(
      "7|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|+358 40|09-1|1996|50.25|"
      "30.00|Velkaa|");
  char puskuri[20];
  for (int i = 0; i < j.kenttia(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(j.kentan_teksti(i, puskuri), j.kentan_jono(i));
  }
  EXPECT_EQ(j.kentan_teksti(13, puskuri), "");
  EXPECT_EQ(cJasen().kentan_teksti(9, puskuri), "");  // the empty number
}

TEST(Jasen, CopyKeepsValuesAssignmentRechecksThem) {
  cJasen a = luettu(ESIMERKKI);
  a.tunnus_nro.aseta_arvo(-5);  // a value no text could give
  const cJasen kopio(a);
  EXPECT_EQ(kopio.kentan_jono(0), "-5");
  EXPECT_TRUE(kopio == a);
  cJasen b;
  b = a;
  EXPECT_EQ(b.kentan_jono(0), "5");  // through the text and t_int
  EXPECT_EQ(b.kentan_jono(1), "Kettu Ari");

  cJasen c = luettu(ESIMERKKI);
  const std::string ennen = c.jonoksi();
  cJasen& itse = c;
  c = itse;
  EXPECT_EQ(c.jonoksi(), ennen);
}

TEST(Jasen, EqualityComparesTexts) {
  cJasen a = luettu(ESIMERKKI);
  cJasen b = luettu(ESIMERKKI);
  b.aseta_kentta(12, "velkaa villelle");
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a.sama_jasen(b));
  b = a;
  EXPECT_TRUE(a == b);

  b.aseta_kentta(10, "50.001");
  EXPECT_TRUE(a == b);  // both fees read 50.00
  b.aseta_kentta(10, "50.01");
  EXPECT_TRUE(a != b);

  cJasen c = luettu("8|kettu ari|");
  EXPECT_FALSE(a.sama_jasen(c));
}

TEST(Jasen, ClearingPersonalData) {
  cJasen a = luettu(ESIMERKKI);
  a.aseta_kentta(7, "09-777");
  a.aseta_kentta(8, "040-1");
  cJasen b(a);
  b.tyhjenna_henkilotiedot();
  EXPECT_EQ(b.jonoksi(), "7|||Kettukuja 6|12345|KETTULA|12-1234|09-777||1996|50.00|30.00||");
  b.tyhjenna_kentat();
  EXPECT_EQ(b.jonoksi(), "|||||||||||||");
}

// A '|' typed into a free-text field is stored as a '/', so the
// line written keeps thirteen separators and reads back to the same member.
TEST(Jasen, SeparatorInFreeTextSurvivesWriteAndRead) {
  cJasen a;
  a.rekisteroi();
  a.aseta_kentta(1, "kettu|ari");
  a.aseta_kentta(3, "kuja 6|b");
  a.aseta_kentta(5, "ketTula|x");
  a.aseta_kentta(12, "a|b||c");
  EXPECT_EQ(a.kentan_jono(1), "Kettu/ari");
  EXPECT_EQ(a.kentan_jono(3), "Kuja 6/b");
  EXPECT_EQ(a.kentan_jono(5), "KETTULA/X");
  EXPECT_EQ(a.kentan_jono(12), "a/b//c");
  const std::string rivi = a.jonoksi();
  EXPECT_EQ(erottimia(rivi), 13);
  cJasen b = luettu(rivi);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(b.jonoksi(), rivi);
}

// Phone numbers with the international prefix, in all three phone fields,
// read from a record line and written back unchanged.
TEST(Jasen, PhoneNumbersKeepTheirPlusThroughTheRecordLine) {
  const std::string rivi = "3|Aho Into|||||+358 9 123|+358-40-1|+46 8 55|||||";
  cJasen j = luettu(rivi);
  EXPECT_EQ(j.kentan_jono(6), "+358 9 123");
  EXPECT_EQ(j.kentan_jono(8), "+46 8 55");
  EXPECT_EQ(j.jonoksi(), rivi);
}

TEST(Jasen, FlushesAfterTheLastLine) {
  struct Laskuri : std::stringbuf {
    int tyhjennykset = 0;
    int sync() override {
      ++tyhjennykset;
      return std::stringbuf::sync();
    }
  };
  Laskuri puskuri;
  std::ostream os(&puskuri);
  luettu(ESIMERKKI).tulosta(os);
  EXPECT_EQ(puskuri.tyhjennykset, 1);
  EXPECT_EQ(puskuri.str().back(), '\n');
}

// Hostile lines: no crash, the line written always has thirteen separators,
// and a second round changes nothing.
TEST(Jasen, HostileLinesAreReadSafely) {
  std::string nul_rivi("1\0x|na\0me|", 10);
  const std::string cases[] = {
      nul_rivi,
      std::string(5000, '|'),
      "99999999999999999999999999999999|x|",
      "-2147483648|||||||||99999999999999|1e400|" + std::string(400, '9') + "|",
      "1|" + std::string(1000000, 'a') + "|" + std::string(1000000, 'b') + "|" +
          std::string(1000000, '1') + "|||||||||" + std::string(1000000, 'c') + "|",
      std::string("\xFF\x01\x80|\x7F\x84\x94|\x1B[2J|"),
  };
  for (const std::string& rivi : cases) {
    SCOPED_TRACE(rivi.substr(0, 40));
    const std::string eka = luettu(rivi).jonoksi();
    EXPECT_EQ(erottimia(eka), 13);
    const std::string toka = luettu(eka).jonoksi();
    EXPECT_EQ(luettu(toka).jonoksi(), toka);
  }
  // A NUL ends the piece's text; what follows it in the same piece is lost.
  EXPECT_EQ(luettu(nul_rivi).jonoksi(), "1|Na|" + std::string(11, '|'));
}

}  // namespace
