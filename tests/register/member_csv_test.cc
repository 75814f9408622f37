// Members as CSV rows, and CSV rows read into new members through the
// field checks.
#include "register/member_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "register/club.h"
#include "tests/register/fixture.h"
#include "util/latin1.h"

namespace {

const std::string kKettu =
    "7|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|||1996|50.00|30.00|Velkaa Villelle|";
const std::string kOtsikkoUtf8 =
    "Tunnus nro,J\xC3\xA4senen nimi,Hetu,Katuosoite,Postinumero,Postiosoite,Kotipuhelin,"
    "Ty\xC3\xB6puhelin,Autopuhelin,Liittymisvuosi,J\xC3\xA4senmaksu mk,Maksettu maksu mk,"
    "Lis\xC3\xA4tietoja\r\n";

// A register in memory of the record lines (never saved: it has no file).
class Rekisteri {
 public:
  explicit Rekisteri(const std::vector<std::string>& rivit = {}) {
    for (const std::string& r : rivit) EXPECT_EQ(vorna.jasenet().lisaa(Member(r)), "");
  }
  cVorna vorna;
};

std::string vie(const cVorna& r, const cCsvMuoto& muoto) {
  std::string ulos;
  EXPECT_TRUE(vie_csv(r, muoto, [&](const std::string& pala) {
    ulos += pala;
    return true;
  }));
  return ulos;
}

// An import of text: its messages, one a line as "rivi kentta "arvo" viesti
// [V]" (V for a warning), and the record lines of the new members.
struct Tulos {
  std::vector<std::string> viestit;
  std::vector<std::string> jasenet;
  std::vector<std::vector<int>> korvattavat;
  long virheita = 0;
  long varoituksia = 0;
  long virheriveja = 0;
  std::vector<long> virherivit;
};

Tulos tuo(const std::string& teksti, const cVorna& rekisteri = Rekisteri().vorna,
          const cTuontitapa& tapa = {}) {
  Tulos t;
  std::string kaikki;
  const cTuontiviestit viestit{[](const cTuontiviesti& v, std::string& ulos) {
                                 ulos +=
                                     std::to_string(v.rivi) + " " + std::to_string(v.kentta) + " ";
                                 if (v.nayta_arvo) ulos += "\"" + v.arvo + "\" ";
                                 ulos += v.viesti + (v.virhe ? "" : " V") + "\n";
                               },
                               [&](const std::string& s) { kaikki += s; }};
  cTuonti tuonti = tuo_csv(teksti, rekisteri, viestit, tapa);
  for (std::size_t p = 0; p < kaikki.size();) {
    const std::size_t lf = kaikki.find('\n', p);
    t.viestit.push_back(kaikki.substr(p, lf - p));
    p = lf + 1;
  }
  for (const auto& pala : tuonti.jasenet) {
    for (const auto& j : pala) t.jasenet.push_back(j->jonoksi());
  }
  EXPECT_EQ(t.jasenet.size(), tuonti.lkm());
  t.korvattavat = tuonti.korvattavat;
  t.virheita = tuonti.virheita;
  t.varoituksia = tuonti.varoituksia;
  t.virheriveja = tuonti.virheriveja;
  t.virherivit = tuonti.virherivit;
  return t;
}

using Tekstit = std::vector<std::string>;
using namespace std::string_literals;

TEST(CsvVienti, HeaderOfLabelsThenEveryMemberInTableOrder) {
  Rekisteri r({kKettu, "3|\xC4m\xE4 \xD6rkki||Kuja 1, A|00100||||||25.50||Sanoi \"moi\"|"});
  EXPECT_EQ(vie(r.vorna, {}),
            kOtsikkoUtf8 +
                "7,Kettu Ari,131052-308T,Kettukuja 6,12345,KETTULA,12-1234,,,1996,50.00,30.00,"
                "Velkaa Villelle\r\n"
                "3,\xC3\x84m\xC3\xA4 \xC3\x96rkki,,\"Kuja 1, A\",00100,,,,,,25.50,,\"Sanoi "
                "\"\"moi\"\"\"\r\n");

  cCsvMuoto suomi;
  suomi.erotin = ';';
  suomi.bom = true;
  const std::string s = vie(r.vorna, suomi);
  EXPECT_EQ(s.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(s.find("\r\n3;\xC3\x84m\xC3\xA4 \xC3\x96rkki;;Kuja 1, A;00100;"), std::string::npos)
      << s;

  cCsvMuoto latin1;
  latin1.utf8 = false;
  latin1.bom = true;  // a mark for UTF-8 only
  const std::string l = vie(r.vorna, latin1);
  EXPECT_EQ(l.substr(0, 12), "Tunnus nro,J");
  EXPECT_NE(l.find("3,\xC4m\xE4 \xD6rkki,"), std::string::npos);
}

// The money labels of a register follow its fee ledger: "mk" as ever
// without one, "€" once the ledger stands beside the register; an import
// takes either label into either register, and an export in euros (UTF-8
// or Latin-1) imports back to the same members.
class CsvRahayksikko : public ScratchDir {
 protected:
  void TearDown() override { palauta_rahayksikko_alkutilaan(); }
  // The register j.dat of kKettu, loaded as the modes load it.
  void lataa(cVorna& r) {
    Write("j.dat", "Kerho\n10\n" + kKettu + "\n");
    ASSERT_EQ(r.tiedosto().lue_tiedostosta(Path("j.dat")), "");
  }
  static std::string otsikko(const std::string& teksti) {
    return teksti.substr(0, teksti.find("\r\n") + 2);
  }
  // The members' record lines without their ids.
  static std::vector<std::string> ilman_tunnuksia(const std::vector<std::string>& rivit) {
    std::vector<std::string> v;
    for (const std::string& r : rivit) v.push_back(r.substr(r.find('|')));
    return v;
  }
};

TEST_F(CsvRahayksikko, LabelsInTheRegistersUnitAndBothImported) {
  cVorna markat;
  lataa(markat);
  EXPECT_EQ(rahayksikko(), cRahayksikko::MK);
  const std::string markoin = vie(markat, {});
  EXPECT_EQ(otsikko(markoin), kOtsikkoUtf8);

  Write("j.maksut", "vorna-maksut\t1\n");
  cVorna eurot;
  lataa(eurot);
  EXPECT_EQ(rahayksikko(), cRahayksikko::EURO);
  std::string odotettu = kOtsikkoUtf8;
  for (const char* mk : {"maksu mk,", "maksu mk,"}) {
    odotettu.replace(odotettu.find(mk), std::strlen(mk), "maksu \xE2\x82\xAC,");
  }
  const std::string euroin = vie(eurot, {});
  EXPECT_EQ(otsikko(euroin), odotettu);
  EXPECT_EQ(euroin.substr(odotettu.size()), markoin.substr(kOtsikkoUtf8.size()));
  cCsvMuoto latin1;
  latin1.utf8 = false;
  latin1.erotin = ';';
  const std::string l = vie(eurot, latin1);
  EXPECT_NE(otsikko(l).find(";J\xE4senmaksu \x80;Maksettu maksu \x80;"), std::string::npos) << l;

  // Each export into an empty register of either unit.
  const std::vector<std::string> jasen = ilman_tunnuksia({kKettu});
  for (cRahayksikko yksikko : {cRahayksikko::MK, cRahayksikko::EURO}) {
    aseta_rahayksikko(yksikko);
    for (const std::string* teksti : {&markoin, &euroin, &l}) {
      const Tulos t = tuo(*teksti);
      EXPECT_EQ(t.viestit, Tekstit{}) << *teksti;
      EXPECT_EQ(ilman_tunnuksia(t.jasenet), jasen) << *teksti;
    }
  }
  // The labels are matched in either unit, whichever the register's is.
  EXPECT_EQ(kentta_otsikosta("j\xE4senmaksu mk"), 10);
  EXPECT_EQ(kentta_otsikosta("MAKSETTU MAKSU \xCF"), 11);
  palauta_rahayksikko_alkutilaan();
  EXPECT_EQ(kentta_otsikosta("J\xE4senmaksu \xCF"), 10);
}

TEST(CsvVienti, StopsWhenTheWriterFails) {
  Rekisteri r({kKettu});
  int kutsuja = 0;
  EXPECT_FALSE(
      vie_csv(r.vorna, {}, [&](const std::string&) { return ++kutsuja > 1 ? false : true; }));
  EXPECT_EQ(kutsuja, 2);
}

TEST(CsvOtsikot, LabelsMatchWithoutCaseAndOuterSpaces) {
  EXPECT_EQ(kentta_otsikosta("Tunnus nro"), 0);
  EXPECT_EQ(kentta_otsikosta("  J\xC4SENEN NIMI "), 1);
  EXPECT_EQ(kentta_otsikosta("lis\xE4tietoja"), 12);
  EXPECT_EQ(kentta_otsikosta(" j\xC4SENNUMERO"), 0);
  EXPECT_EQ(kentta_otsikosta("Nimi"), -1);
  EXPECT_EQ(kentta_otsikosta(""), -1);
}

TEST(CsvTuonti, ValuesAreSetAsTypedAndColumnsFoundByLabel) {
  // Columns in another order and case, the id ignored, missing columns left
  // empty, a BOM, ';' and a money comma, Latin-1 as it is not UTF-8.
  const Tulos t =
      tuo("\xEF\xBB\xBF LIS\xC4TIETOJA ;tunnus nro;j\xE4senen nimi;Hetu;katuosoite;Postiosoite;"
          "J\xE4senmaksu mk;Maksettu maksu mk\r\n"
          "  Velkaa   Villelle ;99;kettu   ari;131052-308t; kettukuja 6;kettula;50;25,50\r\n"
          "\r\n"
          ";;;;;;;\r\n"
          ";;\xC4m\xE4 \xF6rkki;;;;1 000,50;\r\n");
  EXPECT_EQ(t.viestit, Tekstit{});  // a number's spaces go without a word
  EXPECT_EQ(t.jasenet, (Tekstit{"|Kettu Ari|131052-308T|Kettukuja 6||KETTULA||||"
                                "|50.00|25.50|Velkaa Villelle|",
                                "|\xC4m\xE4 \xD6rkki|||||||||1000.50|||"}));
  EXPECT_EQ(t.virheita, 0);
  EXPECT_EQ(t.varoituksia, 0);
}

TEST(CsvTuonti, EachErrorClassIsListedWithItsLine) {
  const std::string otsikko = "Jäsenen nimi,Hetu,Postinumero,Lisätietoja\n";
  struct Tapaus {
    std::string rivit;
    Tekstit odotettu;
  } tapaukset[] = {
      {"Aho,13105,,\n", {"2 2 \"13105\" Hetussa päivämäärä väärin!"_l1}},
      {"Aho,,0010,\n",
       {"2 4 \"0010\" Postinumerossa täytyy olla 5 numeroa! Puuttuuko alusta nollia "
        "(taulukko-ohjelma voi pudottaa ne)?"_l1}},
      {"Aho,,12a45,\n", {"2 4 \"12a45\" Postinumerossa täytyy olla 5 numeroa!"_l1}},
      // Never corrected: a typo in the digits would pass as a valid code.
      {"Aho,120345-123X,,\n", {"2 2 \"120345-123X\" Tarkistusmerkki on väärä (oikea olisi R)!"_l1}},
      {"Aho,131052-308T,,\nBeta,,,\nGamma,131052-308t,,\n",
       {"4 2 \"131052-308T\" On jo rivillä 2!"_l1}},
      {"Aho,,,\xC5\xA0"
       "akki\n",
       {"2 12 \"?akki\" Merkillä U+0160 ei ole Latin-1-muotoa!"_l1}},
      {"Aho,,,5 \xCE\xA9\n", {"2 12 \"5 ?\" Merkillä U+03A9 ei ole Latin-1-muotoa!"_l1}},
      {"Aho,,,a\x01"
       "b\n",
       {"2 12 \"a\x01"
        "b\" Ohjausmerkkiä U+0001 ei voi tallettaa!"_l1}},
      {"Aho,,,x,y\n", {"2 -1 Rivillä on 5 kenttää, otsikkorivillä 4!"_l1}},
      {"Aho,,,\"auki\nBeta,,,\n", {"2 12 \"auki Beta,,, \" Lainausmerkki jää sulkematta!"_l1}},
      {"Aho,\"1\"x,,\n", {"2 2 \"1\" Lainausmerkin jälkeen on tekstiä!"_l1}},
      {",131052-308T,,\n", {"2 1 \"\" Nimi ei voi olla tyhjä!"_l1}},
  };
  for (const Tapaus& c : tapaukset) {
    const Tulos t = tuo("\xEF\xBB\xBF" + otsikko + c.rivit);  // UTF-8 file
    EXPECT_EQ(t.viestit, c.odotettu) << c.rivit;
    EXPECT_EQ(t.virheita, 1) << c.rivit;
  }
  // A file in a Windows code page is not UTF-8; a byte of it that Latin-1
  // has no character for (all but its euro sign 0x80) is an error.
  EXPECT_EQ(tuo("J\xE4senen nimi,Lis\xE4tietoja\nAho,5 \x81\n").viestit,
            Tekstit{"2 12 \"5 ?\" Tavu 0x81 ei ole Latin-1-merkki!"});
}

TEST(CsvTuonti, DuplicateIdentityCodesAgainstTheRegister) {
  Rekisteri r({kKettu, "9|Susi Sami|010101-0101|||||||||||"});
  const Tulos t = tuo("Nimi,Hetu\n", r.vorna);  // no such column as "Nimi"
  EXPECT_EQ(t.viestit, Tekstit{"1 -1 \"Nimi\" Tuntematon sarake! Tunnetut sarakkeet: Tunnus nro, "
                               "Jäsenen nimi, Hetu, Katuosoite, Postinumero, Postiosoite, "
                               "Kotipuhelin, Työpuhelin, Autopuhelin, Liittymisvuosi, "
                               "Jäsenmaksu mk, Maksettu maksu mk, Lisätietoja."_l1});
  // (A literal of Latin-1 text is bound to a string before it is passed on:
  // clang 14 crashes on some conversions of one in an argument.)
  const std::string teksti =
      "Jäsenen nimi,Hetu\nAho,131052-308T\nBeta,010101-0101\nGamma,010190\n"_l1;
  const Tulos u = tuo(teksti, r.vorna);
  EXPECT_EQ(u.viestit, (Tekstit{"2 2 \"131052-308T\" On jo ennestään jäsenellä #7!"_l1,
                                "3 2 \"010101-0101\" On jo ennestään jäsenellä #9!"_l1}));
  EXPECT_EQ(u.virheita, 2);
  EXPECT_EQ(u.virheriveja, 2);
  EXPECT_EQ(u.virherivit, (std::vector<long>{2, 3}));
}

TEST(CsvTuonti, HeaderErrorsStopBeforeTheRows) {
  const Tulos t = tuo("Hetu,Kenk\xE4koko,hetu\nAho,,\n");
  ASSERT_EQ(t.viestit.size(), 2u);
  EXPECT_EQ(t.viestit[0].rfind("1 -1 \"Kenk\xE4koko\" Tuntematon sarake! Tunnetut sarakkeet: ", 0),
            0u);
  EXPECT_EQ(t.viestit[1], "1 -1 \"hetu\" Sarake on jo!");
  EXPECT_EQ(t.virherivit, std::vector<long>{1});
  EXPECT_EQ(tuo("").viestit, Tekstit{"1 -1 Tiedostossa ei ole otsikkoriviä!"_l1});
  EXPECT_EQ(tuo("\r\n\r\n").viestit, Tekstit{"1 -1 Tiedostossa ei ole otsikkoriviä!"_l1});
  EXPECT_EQ(tuo("Hetu,\"Nimi\n").viestit,
            Tekstit{"1 -1 \"Nimi \" Otsikkorivin lainausmerkit ovat rikki!"});
}

TEST(CsvTuonti, WarningsChangeValuesButStopNothing) {
  Rekisteri r({"4|Aho Aino|||||||||||"});
  const std::string teksti =
      "Jäsenen nimi,Hetu,Kotipuhelin,Lisätietoja\n"
      "aho aino,131052-308t,(09) 123,\"rivi\r\nja | toinen\"\n"
      "Beta,010190,,\n"
      "Gamma,010190,,\n"_l1;
  const Tulos t = tuo(teksti, r.vorna);
  EXPECT_EQ(
      t.viestit,
      (Tekstit{"2 1 \"Aho Aino\" On jo ennestään jäsenellä #4, lisätään silti. V"_l1,
               "2 6 \"(09) 123\" Vääriä merkkejä! Talletetaan \"09 123\". V"_l1,
               "2 12 \"rivi  ja | toinen\" Rivinvaihto tai sarkain muutettu välilyönniksi. "
               "Talletetaan \"rivi ja / toinen\". V"_l1,
               "2 12 \"rivi  ja | toinen\" Merkki | muutettu merkiksi /. Talletetaan \"rivi ja / "
               "toinen\". V",
               "5 2 \"010190\" On jo rivillä 4, lisätään silti. V"_l1}));
  EXPECT_EQ(t.virheita, 0);
  ASSERT_EQ(t.jasenet.size(), 3u);
  EXPECT_EQ(t.jasenet[0], "|Aho Aino|131052-308T||||09 123||||||rivi ja / toinen|");
  EXPECT_EQ(t.jasenet[2], "|Gamma|010190|||||||||||");
}

TEST(CsvTuonti, ValuesTheFieldWouldChangeAreErrorsOfTheirRow) {
  const std::string otsikko = "Jäsenen nimi,Katuosoite,Liittymisvuosi,Jäsenmaksu mk\n"_l1;
  const std::string pitka(100, 'k');
  struct Tapaus {
    std::string rivi;
    std::string odotettu;  // "" for a row stored without a word
  } tapaukset[] = {
      {"Aho,,1.1.2020,", "2 9 \"1.1.2020\" Laittomia merkkejä!"_l1},
      {"Aho,,99999999999,", "2 9 \"99999999999\" Luku on liian suuri!"},
      {"Aho,,-5,", "2 9 \"-5\" Laittomia merkkejä!"_l1},
      {"Aho,,,99999999999999999999", "2 10 \"99999999999999999999\" Rahamäärä on liian suuri!"_l1},
      {"Aho,,,25.505", "2 10 \"25.505\" Rahamäärässä voi olla enintään kaksi desimaalia!"_l1},
      {"Aho,,,12.50 mk", "2 10 \"12.50 mk\" Laittomia merkkejä!"_l1},
      {"Aho,,,1.2.3", "2 10 \"1.2.3\" Luvussa on kaksi pistettä!"_l1},
      {"Aho," + pitka + ",,",
       "2 3 \"" + pitka.substr(0, 60) + "...\" Teksti on liian pitkä: kenttään mahtuu 99 merkkiä!"_l1},
      // What a number may be: spaces, leading zeros, zeros past the cents.
      {"Aho," + pitka.substr(1) + ",0 1996,\"1 000,500\"", ""},
      {"Aho,,,.5", ""},
  };
  for (const Tapaus& c : tapaukset) {
    const Tulos t = tuo(otsikko + c.rivi + "\n");
    EXPECT_EQ(t.viestit, c.odotettu.empty() ? Tekstit{} : Tekstit{c.odotettu}) << c.rivi;
    EXPECT_EQ(t.virheita, c.odotettu.empty() ? 0 : 1) << c.rivi;
  }
  EXPECT_EQ(tuo(otsikko + "Aho,,0 1996,\"1 000,500\"\n").jasenet,
            Tekstit{"|Aho||||||||1996|1000.50|||"});
  EXPECT_EQ(tuo(otsikko + "Aho,,,.5\n").jasenet, Tekstit{"|Aho|||||||||0.50|||"});
}

TEST(CsvTuonti, TheSummaryNamesTheFirstTenErrorLines) {
  std::string teksti = "Jäsenen nimi,Hetu\nEka,\n"_l1;
  for (int i = 0; i < 12; ++i) teksti += "Aho,1\nBeta,\n";  // an error every other line
  teksti += ",2\n";  // two errors on one line
  const Tulos t = tuo(teksti);
  EXPECT_EQ(t.virheita, 14);
  EXPECT_EQ(t.virheriveja, 13);
  EXPECT_EQ(t.virherivit, (std::vector<long>{3, 5, 7, 9, 11, 13, 15, 17, 19, 21}));
}

TEST(CsvTuonti, HeadersThatCannotBeReadAsTheyStand) {
  struct Tapaus {
    std::string teksti;
    Tekstit odotettu;
  } tapaukset[] = {
      {"Hetu,J\xC3\xA4sen\0en nimi\nAho,\n"s,
       {"1 -1 \"J\xE4sen\0en nimi\" Otsikossa on ohjausmerkki U+0000!"s}},
      {"\xFF\xFEH\0e\0t\0u\0\n\0"s, {"1 -1 Tiedosto on UTF-16-muodossa; tallenna se UTF-8-muodossa!"}},
      {"H\0e\0t\0u\0\n\0"s, {"1 -1 Tiedosto on UTF-16-muodossa; tallenna se UTF-8-muodossa!"}},
      // UTF-8 with one Latin-1 byte in it: not taken as Latin-1 throughout.
      {"J\xC3\xA4senen nimi\nAho\nL\xE4hde\n",
       {"3 -1 Tiedosto ei ole kelvollista UTF-8-tekstiä: tavu 0xE4 ei kuulu mihinkään "
        "merkkiin, mutta muualla on UTF-8-merkkejä!"_l1}},
  };
  for (const Tapaus& c : tapaukset) {
    const Tulos t = tuo(c.teksti);
    EXPECT_EQ(t.viestit, c.odotettu) << c.teksti;
    EXPECT_EQ(t.virheita, 1);
    EXPECT_TRUE(t.jasenet.empty());
  }
  // The money labels of an export in euros, in UTF-8 and in a Windows code page.
  for (const std::string euro : {"\xE2\x82\xAC", "\x80"}) {
    const std::string a = euro.size() > 1 ? "\xC3\xA4" : "\xE4";
    const Tulos t = tuo("J" + a + "senmaksu " + euro + ",Maksettu maksu " + euro +
                        ",Hetu,Tunnus nro,J" + a + "senen nimi\n5,\"2,5\",,,Eka\n");
    EXPECT_EQ(t.viestit, Tekstit{});
    EXPECT_EQ(t.jasenet, Tekstit{"|Eka|||||||||5.00|2.50||"});
  }
}

TEST(CsvTuonti, IdsKeptOrMatchedWithMembers) {
  const std::string otsikko = "Tunnus nro,Jäsenen nimi,Hetu\n"_l1;
  cTuontitapa pidetaan;
  pidetaan.tunnukset = true;
  // Kept ids: in the members, each once, plain positive numbers; a row
  // without one gets a new id later.
  const Tulos t = tuo(otsikko + "12,Aho,\n3,Beta,\n,Gamma,\n", Rekisteri().vorna, pidetaan);
  EXPECT_EQ(t.viestit, Tekstit{});
  EXPECT_EQ(t.jasenet,
            (Tekstit{"12|Aho||||||||||||", "3|Beta||||||||||||", "|Gamma||||||||||||"}));
  EXPECT_TRUE(t.korvattavat.empty());
  const Tulos v = tuo(otsikko + "12,Aho,\n12,Beta,\nx,Gamma,\n0,Delta,\n", Rekisteri().vorna,
                      pidetaan);
  EXPECT_EQ(v.viestit, (Tekstit{"3 0 \"12\" On jo rivillä 2!"_l1, "4 0 \"x\" Laittomia merkkejä!"_l1,
                                "5 0 \"0\" Jäsennumeron pitää olla positiivinen!"_l1}));

  // An update: a row with an id replaces that member, whose own identity
  // code is no duplicate; another member's is.
  Rekisteri r({kKettu, "9|Susi Sami|010101-0101|||||||||||"});
  cTuontitapa paivitys;
  paivitys.tunnukset = paivitys.paivitys = true;
  const Tulos u = tuo(otsikko + "9,Susi Sami,010101-0101\n7,Kettu Ari,131052-308T\n,Uusi,\n",
                      r.vorna, paivitys);
  EXPECT_EQ(u.viestit, Tekstit{});
  EXPECT_EQ(u.korvattavat, (std::vector<std::vector<int>>{{1, 0, -1}}));
  const Tulos w = tuo(otsikko + "9,Susi Sami,131052-308T\n8,Kuusi,\n9,Susi,\n,Uusi,010101-0101\n",
                      r.vorna, paivitys);
  EXPECT_EQ(w.viestit, (Tekstit{"2 2 \"131052-308T\" On jo ennestään jäsenellä #7!"_l1,
                                "3 0 \"8\" Rekisterissä ei ole jäsentä #8!"_l1,
                                "4 0 \"9\" On jo rivillä 2!"_l1}));
  // Member 9 no longer holds 010101-0101 once its row gives another code.
  EXPECT_EQ(w.virheita, 3);
}

// A file of many pieces: rows with quoted line ends everywhere, so that some
// cross the places where the file is cut for the threads. Some values end in
// a line holding a lone (doubled) quote: a piece that starts on that line
// reads on in quotes into the rows after it, unlike the rows really are.
void TarkistaPaloina(int n, std::size_t palan_koko) {
  SCOPED_TRACE(palan_koko);
  member_csv_testing::aseta_palan_koko(palan_koko);
  std::string teksti = "Jäsenen nimi,Hetu,Lisätietoja\n"_l1;
  long rivi = 2;
  std::vector<long> rivit;
  std::vector<std::string> talletetut;
  const std::vector<int> samat = {1, n / 2, n - 1};  // members sharing an identity code
  for (int i = 0; i < n; ++i) {
    rivit.push_back(rivi);
    const int vaihtoja = i % 3;  // 0, 1 or 2 line ends inside the value
    std::string raaka = "tieto " + std::to_string(i);
    std::string talletettu = raaka;
    for (int v = 0; v < vaihtoja; ++v) {
      const bool lainaus = v == vaihtoja - 1 && i % 5 == 0;
      raaka += lainaus ? "\r\n\"\"" : "\r\nrivi";
      talletettu += lainaus ? " \"" : " rivi";
    }
    const bool koodi = std::count(samat.begin(), samat.end(), i) > 0;
    talletetut.push_back("|Nimi " + std::to_string(i) + "|" + (koodi ? "131052-308T" : "") +
                         "||||||||||" + talletettu + "|");
    teksti +=
        "Nimi " + std::to_string(i) + "," + (koodi ? "131052-308T" : "") + ",\"" + raaka + "\"\r\n";
    rivi += 1 + vaihtoja;
  }
  const Tulos t = tuo(teksti);
  member_csv_testing::aseta_palan_koko(0);
  EXPECT_EQ(t.jasenet, talletetut);
  // Every row with a line end warns, on the line where the row starts; the
  // duplicates name the first holder.
  const std::string ensimmainen = "On jo rivillä "_l1 + std::to_string(rivit[samat[0]]) + "!";
  EXPECT_EQ(t.virheita, 2);
  std::vector<long> viestirivit;
  for (const std::string& v : t.viestit) {
    if (v.find(" V") == v.size() - 2) viestirivit.push_back(std::stol(v));
    if (v.find(ensimmainen) != std::string::npos) viestirivit.push_back(-std::stol(v));
  }
  std::vector<long> odotetut;
  for (int i = 0; i < n; ++i) {
    if (i == samat[1] || i == samat[2]) odotetut.push_back(-rivit[i]);  // the code comes first
    if (i % 3) odotetut.push_back(rivit[i]);
  }
  EXPECT_EQ(viestirivit, odotetut);
}

TEST(CsvTuonti, ManyPiecesGiveTheSameRowsAndLinesAsOne) {
  TarkistaPaloina(150000, 0);  // several pieces of the usual size
  for (std::size_t koko : {1, 7, 61, 500}) TarkistaPaloina(2000, koko);
}

}  // namespace
