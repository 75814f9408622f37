#include "util/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/latin1.h"
#include "util/text.h"

namespace {

// The values of every record of text, read one after another.
struct Luettu {
  std::vector<std::vector<std::string>> tietueet;
  std::vector<csv::cLukuvirhe> virheet;
};

Luettu lue_kaikki(std::string_view teksti, char erotin) {
  Luettu l;
  csv::cTietue t;
  std::string arvo;
  for (std::size_t p = 0; p < teksti.size();) {
    const std::size_t seuraava = csv::lue_tietue(teksti, p, erotin, t);
    EXPECT_GT(seuraava, p);
    std::vector<std::string> arvot;
    for (const csv::cKentta& k : t.kentat) {
      csv::kentan_arvo(k, arvo);
      arvot.push_back(arvo);
    }
    l.tietueet.push_back(arvot);
    l.virheet.push_back(t.virhe);
    p = seuraava;
  }
  return l;
}

using Rivit = std::vector<std::vector<std::string>>;

TEST(CsvKirjoitus, QuotesOnlyWhatNeedsQuotingAndEndsWithCrLf) {
  struct Tapaus {
    std::string arvo;
    char erotin;
    bool utf8;
    std::string odotettu;
  } tapaukset[] = {
      {"Kettu Ari", ',', true, "Kettu Ari"},
      {"", ',', true, ""},
      {"a,b", ',', true, "\"a,b\""},
      {"a,b", ';', true, "a,b"},  // the other separator is an ordinary character
      {"a;b", ';', true, "\"a;b\""},
      {"sanoi \"hei\"", ',', true, "\"sanoi \"\"hei\"\"\""},
      {"rivi\nrivi", ',', true, "\"rivi\nrivi\""},
      {"rivi\rrivi", ',', true, "\"rivi\rrivi\""},
      {"J\xE4sen", ',', true, "J\xC3\xA4sen"},
      {"J\xE4sen", ',', false, "J\xE4sen"},
      {"\xF6,\"", ',', true, "\"\xC3\xB6,\"\"\""},
      {" reunat ", ',', true, " reunat "},
  };
  for (const Tapaus& t : tapaukset) {
    std::string ulos = "x";
    csv::lisaa_kentta(ulos, t.arvo, t.erotin, t.utf8);
    EXPECT_EQ(ulos, "x" + t.odotettu) << t.arvo;
  }
  std::string tietue;
  csv::lopeta_tietue(tietue);
  EXPECT_EQ(tietue, "\r\n");
}

TEST(CsvLuku, RecordsAndLineEnds) {
  struct Tapaus {
    std::string teksti;
    char erotin;
    Rivit odotettu;
  } tapaukset[] = {
      {"a,b,c\r\n1,2,3\r\n", ',', {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},  // LF alone, no end on the last line
      {"a;b,c\n", ';', {{"a", "b,c"}}},
      {"\n\r\na\n", ',', {{""}, {""}, {"a"}}},  // empty lines are records of one empty field
      {"a,\n,b\n,\n", ',', {{"a", ""}, {"", "b"}, {"", ""}}},
      {"\"a,b\",\"c\"\"d\"\"\"\n", ',', {{"a,b", "c\"d\""}}},
      {"\"rivi\r\nrivi\",x\r\nseuraava\r\n", ',', {{"rivi\r\nrivi", "x"}, {"seuraava"}}},
      {"\"\",\"\"\n", ',', {{"", ""}}},
      {"5\" levy,x\n", ',', {{"5\" levy", "x"}}},  // a quote inside an unquoted field
      {"a\rb,c\n", ',', {{"a\rb", "c"}}},          // a CR that ends no line belongs to the value
      {"\"a\"\r\n", ',', {{"a"}}},
      {"\"a\"", ',', {{"a"}}},
  };
  for (const Tapaus& t : tapaukset) {
    const Luettu l = lue_kaikki(t.teksti, t.erotin);
    EXPECT_EQ(l.tietueet, t.odotettu) << t.teksti;
    for (csv::cLukuvirhe v : l.virheet) EXPECT_EQ(v, csv::cLukuvirhe::EI) << t.teksti;
  }
}

TEST(CsvLuku, BrokenQuotesAreReportedWithTheirField) {
  csv::cTietue t;
  // An unclosed quote takes the rest of the text.
  const std::string avoin = "a,\"b\nc,d\n";
  EXPECT_EQ(csv::lue_tietue(avoin, 0, ',', t), avoin.size());
  EXPECT_EQ(t.virhe, csv::cLukuvirhe::AVOIN_LAINAUS);
  EXPECT_EQ(t.virheen_kentta, 1u);
  EXPECT_EQ(t.kentat[1].teksti, "b\nc,d\n");

  // Text after a closing quote: the record ends at the line's end, and the
  // next record is read normally.
  const std::string jalkeen = "\"a\"b,c\nd\n";
  const std::size_t seuraava = csv::lue_tietue(jalkeen, 0, ',', t);
  EXPECT_EQ(t.virhe, csv::cLukuvirhe::TEKSTIA_LAINAUKSEN_JALKEEN);
  EXPECT_EQ(t.virheen_kentta, 0u);
  EXPECT_EQ(seuraava, 7u);
  csv::lue_tietue(jalkeen, seuraava, ',', t);
  EXPECT_EQ(t.virhe, csv::cLukuvirhe::EI);
  EXPECT_EQ(t.kentat.size(), 1u);
  EXPECT_EQ(t.kentat[0].teksti, "d");
}

TEST(CsvLuku, WrittenFieldsReadBackExactly) {
  const std::vector<std::string> arvot = {"",          "tavallinen",   "a,b;c",    "\"",
                                          "\"\"x\"\"", "r1\r\nr2\nr3", " reunat ", "J\xE4sen"};
  for (char erotin : {',', ';'}) {
    std::string teksti;
    for (std::size_t i = 0; i < arvot.size(); ++i) {
      if (i > 0) teksti += erotin;
      csv::lisaa_kentta(teksti, arvot[i], erotin, false);
    }
    csv::lopeta_tietue(teksti);
    EXPECT_EQ(lue_kaikki(teksti, erotin).tietueet, Rivit{arvot}) << erotin;
  }
}

TEST(CsvErotin, FoundFromTheFirstRecord) {
  EXPECT_EQ(csv::tunnista_erotin("Hetu;Nimi;Postinumero\n1,2,3,4,5\n"), ';');
  EXPECT_EQ(csv::tunnista_erotin("Hetu,Nimi\n1;2;3;4;5\n"), ',');
  EXPECT_EQ(csv::tunnista_erotin("\"a;b;c\",d\n"), ',');  // inside quotes it does not count
  EXPECT_EQ(csv::tunnista_erotin("Nimi\n"), ',');
  EXPECT_EQ(csv::tunnista_erotin(""), ',');
}

TEST(CsvMerkisto, Utf8Validity) {
  const std::string pitka_ascii(100, 'a');
  struct Tapaus {
    std::string teksti;
    bool kelpaa;
  } tapaukset[] = {
      {"", true},
      {pitka_ascii + "J\xC3\xA4sen" + pitka_ascii, true},
      {"\xE2\x82\xAC \xC5\xA0 \xF0\x9F\x98\x80", true},  // € Š and an emoji
      {pitka_ascii + "J\xE4sen", false},                 // Latin-1
      {"\xC3", false},                                   // cut short
      {"\xC3\x28", false},
      {"\x80", false},              // a lone continuation byte
      {"\xC0\xAF", false},          // an overlong form
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {std::string("a\0b", 3), true},
  };
  for (const Tapaus& t : tapaukset) EXPECT_EQ(csv::on_utf8(t.teksti), t.kelpaa) << t.teksti;
}

// Characters come in as typing stores them: the Finnish letters as
// Latin-1, every other one as its byte of the DOS code page (é as 0x82), in
// UTF-8 and in Latin-1 files alike; a character the code page lacks is the
// first one reported and stands as '?'.
TEST(CsvMerkisto, TextsComeInAsTypingStoresThem) {
  struct Tapaus {
    std::string teksti;
    bool utf8;
    std::string ohjelman;
    char32_t puuttuva;
  };
  const Tapaus tapaukset[] = {
      {"J\xC3\xA4sen \xC3\x96\xC3\x85", true, "J\xE4sen \xD6\xC5", 0},
      {"Ren\xC3\xA9 \xC3\xBF", true, "Ren\x82 \x98", 0},
      {"\xE2\x94\x82", true, "\xB3", 0},  // a line drawing of the code page
      {"\xC5\xA0kki \xE2\x82\xAC", true, "?kki ?", 0x160},
      {"a\xC2\x82" "b", true, "a?b", 0x82},  // a C1 control character
      {"J\xE4sen Ren\xE9", false, "J\xE4sen Ren\x82", 0},
      {"x\x80", false, "x?", 0x80},
  };
  for (const Tapaus& t : tapaukset) {
    std::string ulos;
    EXPECT_EQ(csv::tekstiksi(t.teksti, t.utf8, ulos), t.puuttuva) << t.teksti;
    EXPECT_EQ(ulos, t.ohjelman) << t.teksti;
  }
  char32_t puuttuva = 1;
  EXPECT_EQ(csv::ohjelman_tekstiksi("Ren\xC3\xA9", &puuttuva), "Ren\x82");
  EXPECT_EQ(puuttuva, 0u);
  EXPECT_EQ(csv::ohjelman_tekstiksi("Ren\xE9", &puuttuva), "Ren\x82");  // not UTF-8
  EXPECT_EQ(csv::ohjelman_tekstiksi("\xE2\x82\xAC", &puuttuva), "?");
  EXPECT_EQ(puuttuva, 0x20ACu);
}

// A field goes out as the console shows it, and comes back as it was.
TEST(CsvMerkisto, FieldsGoOutAsTheConsoleShowsThem) {
  std::string ulos;
  csv::lisaa_kentta(ulos, "Ren\x82 \xE4\xB3", ',', true);
  EXPECT_EQ(ulos, "Ren\xC3\xA9 \xC3\xA4\xE2\x94\x82");
  ulos.clear();
  csv::lisaa_kentta(ulos, "Ren\x82 \xE4\xB3", ',', false);
  EXPECT_EQ(ulos, "Ren\xE9 \xE4?");
  for (int b = 0x20; b < 256; ++b) {
    if (b == '"' || b == ',' || b == 0x7F) continue;
    const std::string teksti(1, static_cast<char>(b));
    std::string utf8, takaisin;
    csv::lisaa_kentta(utf8, teksti, ',', true);
    ASSERT_EQ(csv::tekstiksi(utf8, true, takaisin), 0u) << b;
    // A byte that typing never stores (the code page's own Finnish
    // letters) comes back as typing stores the letter.
    EXPECT_EQ(takaisin, std::string(1, dos_latin1(static_cast<char>(b)))) << b;
  }
}

}  // namespace
