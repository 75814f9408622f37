// Prompts, key waits and line readers against the in-memory console.
#include "util/line_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"
#include "tests/support/memory_console.h"
#include "util/console.h"
#include "util/latin1.h"

namespace {

using platform::ScopedMemoryConsole;

// A temporary file with the given bytes, opened for reading.
struct TempFile {
  explicit TempFile(const std::string& bytes) {
    f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
  }
  ~TempFile() { std::fclose(f); }
  FILE* f;
};

// One call of lue_rivi_tiedostosta with a 5-byte buffer: the code it gives
// and, when not null, the text the buffer then holds.
struct Rivi {
  int koodi;
  const char* teksti;
};

struct Tiedosto {
  const char* nimi;
  std::string tavut;
  std::vector<Rivi> rivit;
};

TEST(LueRiviTiedostosta, CodesAndTextsLineByLine) {
  const Tiedosto tiedostot[] = {
      {"short, empty, long and last lines",
       "abc\n\ndefgh",
       {{RIVI_OK, "abc"}, {RIVI_TYHJA, ""}, {RIVI_LIIAN_PITKA, "defg"}, {RIVI_LOPPU, nullptr}}},
      // A line of exactly koko - 1 fits; the rest of a cut line is skipped.
      // A full buffer at the very end of the file: the one more character
      // read finds the end of the file, which counts as a cut line.
      {"exact fit and overlong lines keep line boundaries",
       "abcd\nabcdefgh\nxy\nabcd",
       {{RIVI_OK, "abcd"},
        {RIVI_LIIAN_PITKA, nullptr},
        {RIVI_OK, "xy"},
        {RIVI_LIIAN_PITKA, "abcd"},
        {RIVI_LOPPU, nullptr}}},
      // CR LF is one line end; a lone CR is text; an exact fit before CR LF.
      {"CR LF is one line end",
       "ab\r\n\r\ncd\rx\nabcd\r\nabcde\r\nz\r",
       {{RIVI_OK, "ab"},
        {RIVI_TYHJA, nullptr},
        {RIVI_OK, "cd\rx"},
        {RIVI_OK, "abcd"},
        {RIVI_LIIAN_PITKA, nullptr},
        {RIVI_OK, "z\r"},
        {RIVI_LOPPU, nullptr}}},
  };
  for (const Tiedosto& tiedosto : tiedostot) {
    SCOPED_TRACE(tiedosto.nimi);
    TempFile t(tiedosto.tavut);
    char b[5];
    for (std::size_t i = 0; i < tiedosto.rivit.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i + 1));
      EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), tiedosto.rivit[i].koodi);
      if (tiedosto.rivit[i].teksti) {
        EXPECT_STREQ(b, tiedosto.rivit[i].teksti);
      }
    }
  }
}

TEST(LueRiviTiedostosta, NoBufferIsAnErrorWithLinesLeftOrAtTheEnd) {
  TempFile t("abc\n");
  char b[5];
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, nullptr, 5), RIVI_VIRHE);
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_OK);
  EXPECT_STREQ(b, "abc");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_LOPPU);
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, nullptr, 5), RIVI_VIRHE);
}

TEST(OdotaNappain, IgnoresKeysOutsideTheSetAndUnmappedExtendedKeys) {
  ScopedMemoryConsole con;
  con->add_keys("\r");
  con->add_extended(platform::SCAN_YLOS);  // an editing code, not in the set
  con->add_extended(platform::SCAN_F1);    // low 8 bits 0
  con->add_text("ax3");
  EXPECT_EQ(odota_nappain("?012345", '\0', true), '3');
  EXPECT_EQ(con->pending_input(), 0u);
  EXPECT_EQ(con->output(), "");  // keys are never echoed
}

TEST(OdotaNappain, DefaultForEnterAndUpperCasing) {
  ScopedMemoryConsole con;
  con->add_keys("\n");
  con->add_text("ä"_l1);
  EXPECT_EQ(odota_nappain("XY", 'X', false), 'X');  // LF maps to Enter
  EXPECT_EQ(odota_nappain(nullptr, '\0', true), "Ä"_l1[0]);
}

TEST(KyllaVaiEi, EnterAndKAreYesEIsNoOthersIgnored) {
  struct Case {
    const char* keys;
    int result;
  } cases[] = {{"\r", 1},
               {"k", 1},
               {"K", 1},
               {"e", 0},
               {"xE", 0},
               {"x\x1b"
                "k",
                1}};
  for (const Case& c : cases) {
    ScopedMemoryConsole con;
    con->add_keys(c.keys);
    EXPECT_EQ(kylla_vai_ei(), c.result) << c.keys;
    EXPECT_EQ(con->pending_input(), 0u) << c.keys;
  }
}

TEST(KysyKyllaEi, QuestionThenLineEnd) {
  ScopedMemoryConsole con;
  con->add_keys("e");
  EXPECT_EQ(kysy_kylla_ei("Lisätäänkö"_l1), 0);
  EXPECT_EQ(con->output(), "Lis\x84t\x84\x84nk\x94 (K/e):\n");
  con->clear_output();
  con->add_keys("\r");
  EXPECT_EQ(kysy_kylla_ei(nullptr), 1);
  EXPECT_EQ(con->output(), " (K/e):\n");
}

TEST(Ilmoitus, NullWritesNothingOtherwiseWaitsForAKey) {
  ScopedMemoryConsole con;
  EXPECT_EQ(ilmoitus(nullptr), 0);  // no key scripted: would throw if it waited
  EXPECT_EQ(con->output(), "");
  con->add_keys("x");
  EXPECT_EQ(ilmoitus("Tallennettu 100%"), 1);
  EXPECT_EQ(con->output(), "\nTallennettu 100%\nPaina jotakin!\n");
  EXPECT_EQ(con->pending_input(), 0u);
}

TEST(EiToimiViela, WritesTheDosByteAndWaits) {
  ScopedMemoryConsole con;
  con->add_extended(platform::SCAN_F1);  // ignored by the key wait
  con->add_extended(platform::SCAN_VASEN);
  ei_toimi_viela();
  EXPECT_EQ(con->output(), "Ei toimi viel\x84! \nPaina jotakin!\n");
  EXPECT_EQ(con->pending_input(), 0u);
}

TEST(Otsikko, NumberedTitleWithUnderline) {
  ScopedMemoryConsole con;
  otsikko('2', "Etsi");
  EXPECT_EQ(con->output(), "\n\n\n\n2. Etsi\n=======\n\n");
}

TEST(NaytaTeksti, CutsAt499AndConvertsOnlyTheText) {
  ScopedMemoryConsole con;
  std::string pitka(600, 'a');
  nayta_teksti(pitka.c_str(), "\xe4");  // the end part is not converted
  EXPECT_EQ(con->output(), std::string(499, 'a') + "\xe4");
  con->clear_output();
  viiva(3, '-');
  toista_merkki(-1, 'x');
  toista_merkki(2, "ö"_l1[0]);
  EXPECT_EQ(con->output(), "---\n\x94\x94");
}

TEST(KysyOletuksella, PromptSpacing) {
  struct Case {
    int leveys;
    const char* kirjoitettu;
  } cases[] = {{10, "Nimi     >"}, {0, "Nimi >"}, {-3, "Nimi   >"}, {5, "Nimi >"}, {6, "Nimi >"}};
  for (const Case& c : cases) {
    ScopedMemoryConsole con;
    con->add_line("");
    char vastaus[20];
    kysy_oletuksella("Nimi", c.leveys, "", vastaus, sizeof vastaus);
    EXPECT_EQ(con->output(), c.kirjoitettu) << c.leveys;
  }
}

// An input hook that edits the buffer it was given, as the editing line
// input would.
std::string hook_result;
int korvaava_koukku(char* puskuri, int koko) {
  std::snprintf(puskuri, static_cast<std::size_t>(koko), "%s", hook_result.c_str());
  return RIVI_OK;
}

TEST(KysyOletuksella, ResultZeroOnlyWhenTheAnswerIsTheDefault) {
  ScopedMemoryConsole con;
  cSyottokoukku edellinen = aseta_syottokoukku(korvaava_koukku);
  char vastaus[20];
  hook_result = "Mäki"_l1;
  EXPECT_EQ(kysy_oletuksella("Nimi", 10, "Mäki"_l1, vastaus, sizeof vastaus), 0);
  hook_result = "Mäkinen"_l1;
  EXPECT_EQ(kysy_oletuksella("Nimi", 10, "Mäki"_l1, vastaus, sizeof vastaus), 2);
  EXPECT_STREQ(vastaus, "Mäkinen"_l1);
  aseta_syottokoukku(edellinen);
  EXPECT_EQ(con->output(), "Nimi     >Nimi     >");
}

TEST(KysyOletuksella, StartUpHookReplacesTheDefault) {
  ScopedMemoryConsole con;
  con->add_line("Mäki"_l1);
  con->add_line("");
  char vastaus[20];
  EXPECT_EQ(kysy_oletuksella("Nimi", 10, "Mäki"_l1, vastaus, sizeof vastaus), 0);
  EXPECT_STREQ(vastaus, "Mäki"_l1);  // typed in CP850, back in Latin-1
  EXPECT_EQ(kysy_oletuksella("Nimi", 10, "Mäki"_l1, vastaus, sizeof vastaus), 2);
  EXPECT_STREQ(vastaus, "");
}

TEST(LueRiviVirrasta, CodesAndTheEndOfInput) {
  ScopedMemoryConsole con;
  con->add_line("abc");
  con->add_line("");
  con->add_line("abcdefgh");
  char b[5];
  EXPECT_EQ(lue_rivi_virrasta(b, 5), RIVI_OK);
  EXPECT_STREQ(b, "abc");
  EXPECT_EQ(lue_rivi_virrasta(b, 5), RIVI_TYHJA);
  EXPECT_EQ(lue_rivi_virrasta(b, 5), RIVI_LIIAN_PITKA);
  EXPECT_STREQ(b, "abcd");
  EXPECT_EQ(lue_rivi_virrasta(b, 5), RIVI_LOPPU);
  EXPECT_EQ(lue_rivi_virrasta(nullptr, 5), RIVI_VIRHE);
  EXPECT_EQ(lue_rivi_virrasta(b, 0), RIVI_VIRHE);
}

TEST(LueRiviNappaimistolta, WithoutAHookReadsTheDeviceLikeAFile) {
  ScopedMemoryConsole con;
  cSyottokoukku edellinen = aseta_syottokoukku(nullptr);
  EXPECT_EQ(edellinen, lue_rivi_virrasta);  // installed before main
  con->add_line("Öljy"_l1);
  con->add_line("abcdefgh");
  char b[5];
  EXPECT_EQ(lue_rivi_nappaimistolta(b, 5), RIVI_OK);
  EXPECT_STREQ(b, "Öljy"_l1);
  EXPECT_EQ(con->discard_count(), 1);
  EXPECT_EQ(lue_rivi_nappaimistolta(b, 5), RIVI_LIIAN_PITKA);
  EXPECT_EQ(lue_rivi_nappaimistolta(b, 5), RIVI_LOPPU);
  aseta_syottokoukku(edellinen);
}

// Existence is told by the name, not by opening: a link to nothing stands
// there too (an unreadable file is tried as another user end to end).
TEST(TiedostoOlemassa, ToldByTheNameNotByOpening) {
  EXPECT_EQ(tiedosto_olemassa(VORNA_SOURCE_DIR "/CMakeLists.txt"), 1);
  EXPECT_EQ(tiedosto_olemassa(VORNA_SOURCE_DIR "/ei-tallaista-tiedostoa"), 0);
  EXPECT_EQ(tiedosto_olemassa(VORNA_SOURCE_DIR "/ei-kansiota/tiedosto"), 0);
  EXPECT_EQ(tiedosto_olemassa(VORNA_SOURCE_DIR "/CMakeLists.txt/tiedosto"), 0);
  EXPECT_EQ(tiedosto_olemassa(nullptr), 0);
  TempFolder kansio("vorna-exists");
  const std::string linkki = kansio.path("r.dat");
  ASSERT_EQ(::symlink("ei-mitaan", linkki.c_str()), 0);
  EXPECT_EQ(tiedosto_olemassa(linkki.c_str()), 1);
}

}  // namespace
