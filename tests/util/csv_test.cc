#include "util/csv.h"
#include "util/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/latin1.h"
#include "util/text.h"

namespace {

// The values of every record of text, read one after another.
struct Luettu {
  std::vector<std::vector<std::string>> tietueet;
  std::vector<csv::ReadError> virheet;
};

Luettu lue_kaikki(std::string_view teksti, char erotin) {
  Luettu l;
  csv::Record t;
  std::string arvo;
  for (std::size_t p = 0; p < teksti.size();) {
    const std::size_t seuraava = csv::read_record(teksti, p, erotin, t);
    EXPECT_GT(seuraava, p);
    std::vector<std::string> arvot;
    for (const csv::Field& k : t.fields) {
      csv::field_value(k, arvo);
      arvot.push_back(arvo);
    }
    l.tietueet.push_back(arvot);
    l.virheet.push_back(t.error);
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
    csv::append_field(ulos, t.arvo, t.erotin, t.utf8);
    EXPECT_EQ(ulos, "x" + t.odotettu) << t.arvo;
  }
  std::string tietue;
  csv::end_record(tietue);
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
    for (csv::ReadError v : l.virheet) EXPECT_EQ(v, csv::ReadError::kNone) << t.teksti;
  }
}

TEST(CsvLuku, BrokenQuotesAreReportedWithTheirField) {
  csv::Record t;
  // An unclosed quote takes the rest of the text.
  const std::string avoin = "a,\"b\nc,d\n";
  EXPECT_EQ(csv::read_record(avoin, 0, ',', t), avoin.size());
  EXPECT_EQ(t.error, csv::ReadError::kOpenQuote);
  EXPECT_EQ(t.error_field, 1u);
  EXPECT_EQ(t.fields[1].text, "b\nc,d\n");

  // Text after a closing quote: the record ends at the line's end, and the
  // next record is read normally.
  const std::string jalkeen = "\"a\"b,c\nd\n";
  const std::size_t seuraava = csv::read_record(jalkeen, 0, ',', t);
  EXPECT_EQ(t.error, csv::ReadError::kTextAfterQuote);
  EXPECT_EQ(t.error_field, 0u);
  EXPECT_EQ(seuraava, 7u);
  csv::read_record(jalkeen, seuraava, ',', t);
  EXPECT_EQ(t.error, csv::ReadError::kNone);
  EXPECT_EQ(t.fields.size(), 1u);
  EXPECT_EQ(t.fields[0].text, "d");
}

TEST(CsvLuku, ARecordLongerThanTheLimitEndsAtTheNextLineEnd) {
  const std::size_t n = csv::kMaxRecord;
  const std::string seuraava = "seuraava,rivi\n";
  // A record of a head, `maara` copies of `merkki` and a tail.
  const auto tietue = [](std::string_view alku, std::size_t maara, char merkki,
                         std::string_view loppu) {
    std::string t(alku);
    t.append(maara, merkki);
    t.append(loppu);
    return t;
  };
  struct Case {
    std::string tietue;  // followed by seuraava
    csv::ReadError virhe;
    std::size_t loppu;  // where the next record starts
  } cases[] = {
      // Its line end included, the limit exactly: whole.
      {tietue("a,", n - 3, 'x', "\n"), csv::ReadError::kNone, n},
      {tietue("a,", n - 4, 'x', "\r\n"), csv::ReadError::kNone, n},
      {tietue("\"", n - 3, 'x', "\"\n"), csv::ReadError::kNone, n},
      // One byte more.
      {tietue("a,", n - 2, 'x', "\n"), csv::ReadError::kTooLong, n + 1},
      // A quoted value whose line ends run past the limit: the record ends
      // at the first line end after it.
      {tietue("\"", n, 'x', "\nx\"\n"), csv::ReadError::kTooLong, n + 2},
      {tietue("a,\"", n, '\n', "\"\n"), csv::ReadError::kTooLong, n + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loppu);
    const std::string teksti = c.tietue + seuraava;
    csv::Record t;
    EXPECT_EQ(csv::read_record(teksti, 0, ',', t), c.loppu);
    EXPECT_EQ(t.error, c.virhe);
    // Read from further on in a text, the limit counts from the record's start.
    const std::string edella = "x\n" + teksti;
    EXPECT_EQ(csv::read_record(edella, 2, ',', t), c.loppu + 2);
    EXPECT_EQ(t.error, c.virhe);
  }
}

TEST(CsvLuku, WrittenFieldsReadBackExactly) {
  const std::vector<std::string> arvot = {"",          "tavallinen",   "a,b;c",    "\"",
                                          "\"\"x\"\"", "r1\r\nr2\nr3", " reunat ", "J\xE4sen"};
  for (char erotin : {',', ';'}) {
    std::string teksti;
    for (std::size_t i = 0; i < arvot.size(); ++i) {
      if (i > 0) teksti += erotin;
      csv::append_field(teksti, arvot[i], erotin, false);
    }
    csv::end_record(teksti);
    EXPECT_EQ(lue_kaikki(teksti, erotin).tietueet, Rivit{arvot}) << erotin;
  }
}

TEST(CsvErotin, FoundFromTheFirstRecord) {
  EXPECT_EQ(csv::detect_separator("Hetu;Nimi;Postinumero\n1,2,3,4,5\n"), ';');
  EXPECT_EQ(csv::detect_separator("Hetu,Nimi\n1;2;3;4;5\n"), ',');
  EXPECT_EQ(csv::detect_separator("\"a;b;c\",d\n"), ',');  // inside quotes it does not count
  EXPECT_EQ(csv::detect_separator("Nimi\n"), ',');
  EXPECT_EQ(csv::detect_separator(""), ',');
}

// A field goes out as the console shows it, and comes back as it was.
TEST(CsvMerkisto, FieldsGoOutAsTheConsoleShowsThem) {
  std::string ulos;
  csv::append_field(ulos, "Ren\x82 \xE4\xB3", ',', true);
  EXPECT_EQ(ulos, "Ren\xC3\xA9 \xC3\xA4\xE2\x94\x82");
  ulos.clear();
  csv::append_field(ulos, "Ren\x82 \xE4\xB3", ',', false);
  EXPECT_EQ(ulos, "Ren\xE9 \xE4?");
  for (int b = 0x20; b < 256; ++b) {
    if (b == '"' || b == ',' || b == 0x7F) continue;
    const std::string teksti(1, static_cast<char>(b));
    std::string utf8, takaisin;
    csv::append_field(utf8, teksti, ',', true);
    ASSERT_EQ(encoding::append_program_text(utf8, true, takaisin), 0u) << b;
    // A byte that typing never stores (the code page's own Finnish
    // letters) comes back as typing stores the letter.
    EXPECT_EQ(takaisin, std::string(1, dos_latin1(static_cast<char>(b)))) << b;
  }
  // The euro byte: U+20AC in UTF-8, the Windows code page's 0x80 in a
  // Latin-1 file, and each read back as the same byte.
  for (const bool utf8 : {true, false}) {
    std::string kentta, takaisin;
    csv::append_field(kentta, "5 \xCF", ',', utf8);
    EXPECT_EQ(kentta, utf8 ? "5 \xE2\x82\xAC" : "5 \x80");
    EXPECT_EQ(encoding::append_program_text(kentta, utf8, takaisin), 0u);
    EXPECT_EQ(takaisin, "5 \xCF");
  }
}

}  // namespace
