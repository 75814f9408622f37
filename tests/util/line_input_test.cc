// Prompts, key waits and line readers against the in-memory console.
#include "util/line_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

TEST(LueRiviTiedostosta, CodesForShortEmptyLongAndLastLines) {
  TempFile t("abc\n\ndefgh");
  char b[5];
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_OK);
  EXPECT_STREQ(b, "abc");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_TYHJA);
  EXPECT_STREQ(b, "");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_LIIAN_PITKA);
  EXPECT_STREQ(b, "defg");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_LOPPU);
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, nullptr, 5), RIVI_VIRHE);
}

TEST(LueRiviTiedostosta, ExactFitAndOverlongLinesKeepLineBoundaries) {
  TempFile t("abcd\nabcdefgh\nxy\nabcd");
  char b[5];
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_OK);  // exactly koko - 1
  EXPECT_STREQ(b, "abcd");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_LIIAN_PITKA);
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_OK);  // the rest was skipped
  EXPECT_STREQ(b, "xy");
  // A full buffer at the very end of the file: the one more character read
  // finds the end of the file, which counts as a cut line.
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_LIIAN_PITKA);
  EXPECT_STREQ(b, "abcd");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_LOPPU);
}

TEST(LueRiviTiedostosta, CrLfIsOneLineEnd) {
  TempFile t("ab\r\n\r\ncd\rx\nabcd\r\nabcde\r\nz\r");
  char b[5];
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_OK);
  EXPECT_STREQ(b, "ab");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_TYHJA);
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_OK);  // a lone CR is text
  EXPECT_STREQ(b, "cd\rx");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_OK);  // exact fit before CR LF
  EXPECT_STREQ(b, "abcd");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_LIIAN_PITKA);
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_OK);
  EXPECT_STREQ(b, "z\r");
  EXPECT_EQ(lue_rivi_tiedostosta(t.f, b, 5), RIVI_LOPPU);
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
  char kansio[] = "/tmp/vorna-exists-XXXXXX";
  ASSERT_NE(::mkdtemp(kansio), nullptr);
  const std::string linkki = std::string(kansio) + "/r.dat";
  ASSERT_EQ(::symlink("ei-mitaan", linkki.c_str()), 0);
  EXPECT_EQ(tiedosto_olemassa(linkki.c_str()), 1);
  ::unlink(linkki.c_str());
  ::rmdir(kansio);
}

}  // namespace
