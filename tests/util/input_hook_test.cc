/*
 * Drives the line-reading hook with keys scripted on an in-memory console, then checks the line,
 * its return code and sometimes the screen. Keys are queued before the call; the hook edits the
 * starting text in place, tidies spaces, applies a transform and expands abbreviations. The
 * abbreviation table, the transform and the installed hook are shared global state, so the fixture
 * resets them around each test.
 */
#include "util/input_hook.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/common/temp_folder.h"
#include "tests/support/memory_console.h"
#include "util/abbreviations.h"
#include "util/console.h"
#include "util/line_input.h"
#include "util/text.h"

namespace {

using platform::ScopedMemoryConsole;

class InputHook : public ::testing::Test {
 protected:
  void SetUp() override {
    palauta_lyhenteet_alkutilaan();
    palauta_syotto_alkutilaan();
    // Installing a hook hands back the one it replaces, so null goes in for a moment just to learn
    // the old hook, which is put back at once.
    previous_hook_ = aseta_syottokoukku(nullptr);
    aseta_syottokoukku(previous_hook_);
  }
  void TearDown() override {
    aseta_syottokoukku(previous_hook_);
    palauta_lyhenteet_alkutilaan();
    palauta_syotto_alkutilaan();
  }
  // Reads one line through the hook from start, with the keys queued first.
  std::string read_line(const std::string& keys, const std::string& start = "",
                        int* code = nullptr) {
    // These go behind keys the test has already queued, which lets an extended key such as the up
    // arrow come first.
    con_->add_text(keys);
    char buf[80];
    kopioi(buf, sizeof(buf), start.c_str());
    int r = lue_rivi_muokaten(buf, sizeof(buf));
    if (code != nullptr) *code = r;
    // A leftover key would be taken by the next line read in the same test.
    EXPECT_EQ(con_->pending_input(), 0u);
    return buf;
  }
  ScopedMemoryConsole con_;
  cSyottokoukku previous_hook_ = nullptr;
};

TEST_F(InputHook, KeysThatAnswerForTheUser) {
  EXPECT_STREQ(nappaimen_teksti(KOODI_ESC), "q");
  EXPECT_STREQ(nappaimen_teksti(KOODI_YLOS), "^");
  EXPECT_EQ(nappaimen_teksti(KOODI_ALAS), nullptr);
  EXPECT_EQ(nappaimen_teksti(KOODI_ENTER), nullptr);

  int code = 0;
  // Esc drops both the typed word and the default and answers q. Down has no text of its own, so
  // further below it ends the line with lis kept.
  EXPECT_EQ(read_line("kirjoitettu\x1b", "oletus", &code), "q");
  EXPECT_EQ(code, RIVI_OK);
  con_->add_extended(platform::SCAN_YLOS);
  EXPECT_EQ(read_line("", "oletus"), "^");
  con_->add_text("lis");
  con_->add_extended(platform::SCAN_ALAS);
  EXPECT_EQ(read_line("", ""), "lis");
  EXPECT_EQ(read_line("\r", "", &code), "");  // an empty line is RIVI_OK too
  EXPECT_EQ(code, RIVI_OK);
}

// Turns every character into '*': shows plainly which lines were transformed.
char* tahdiksi(char* s) {
  for (char* p = s; *p != 0; ++p) *p = '*';
  return s;
}

// The exemption is for the exact whole line: a lone small q stays, while qq, Q and q followed by a
// space are transformed.
TEST_F(InputHook, CommandWordsAreNotTransformed) {
  struct Case {
    cMuunnos muunnos;
    const char* typed;
    const char* result;
  };
  const Case cases[] = {
      {isoksi, "q", "q"},   {isoksi, "qq", "QQ"},   {isoksi, "q ", "Q "}, {tahdiksi, "q", "q"},
      {tahdiksi, ".", "."}, {tahdiksi, ",", ","},   {tahdiksi, "$", "$"}, {tahdiksi, "^", "^"},
      {tahdiksi, "?", "?"}, {tahdiksi, "??", "**"}, {tahdiksi, "Q", "*"}, {tahdiksi, "x", "*"},
  };
  for (const Case& c : cases) {
    // Set again for every case, because a transform serves one line.
    aseta_rivin_muunnos(c.muunnos);
    EXPECT_EQ(read_line(std::string(c.typed) + "\r"), c.result) << c.typed;
  }
}

TEST_F(InputHook, SpacesAreTidiedAndTheTransformAppliedWhileTyping) {
  aseta_rivin_muunnos(sanojen_alut_isoksi);
  EXPECT_EQ(read_line("  kettu   ari\r"), "Kettu Ari");
  EXPECT_EQ(con_->screen_row(0), "Kettu Ari");
  // The transform is for one line only; tidying stays.
  EXPECT_EQ(rivin_muunnos(), nullptr);
  EXPECT_EQ(read_line("  kettu   ari\r"), "kettu ari");
}

TEST_F(InputHook, BackslashStopsTidyingForTheRestOfTheLine) {
  aseta_rivin_muunnos(isoksi);
  EXPECT_EQ(read_line("a  b\\  c  d\r"), "A B\\  c  d");
}

TEST_F(InputHook, DefinitionTypedAndUsedInOneLine) {
  // \{ opens the text, \} parts it from the abbreviation ka, and \/ ends the definition. The text
  // stays in the line, and the later ka expands to it.
  EXPECT_EQ(read_line("\\{Kettu Ari\\}ka\\/ ja ka\r"), "Kettu Ari ja Kettu Ari");
  EXPECT_STREQ(lyhenteet()[0].lyhenne, "ka");
  // Enter without the end marker defines too.
  EXPECT_EQ(read_line("\\{Helsinki\\}hki\r"), "Helsinki");
  EXPECT_GE(etsi_lyhenne("hki"), 0);
  // The line end is written after the line.
  EXPECT_EQ(con_->output().substr(con_->output().size() - 2), "\r\n");
}

TEST_F(InputHook, TheHookIsTheKeyboardLineInputAfterStarting) {
  TempFolder folder("vorna-hook");
  const std::string file = folder.path("vorna.lyh");
  // The first line of the file lists the markers; the next gives a text, the marker and its
  // abbreviation.
  ASSERT_TRUE(TempFolder::write_file(file, "| \\{ | \\} | \\/ | \\? |\nHelsinki\\}hki\n"));

  const int clears = con_->clear_count();
  EXPECT_EQ(aloita_syotto(file.c_str()), 0);
  EXPECT_EQ(aloita_syotto(file.c_str()), 0);  // a second start does not clear again
  EXPECT_EQ(con_->clear_count(), clears + 1);
  // Starts are counted, so it takes two stops to bring this back to 0.
  EXPECT_EQ(kaytossa(), 2);
  EXPECT_GE(etsi_lyhenne("hki"), 0);

  con_->add_text(" hki\r");
  char answer[80];
  EXPECT_EQ(kysy_oletuksella("Kaupunki", 10, "Espoo", answer, sizeof(answer)), 2);
  EXPECT_STREQ(answer, "Helsinki");
  con_->add_text("\r");
  EXPECT_EQ(kysy_oletuksella("Kaupunki", 10, "Espoo", answer, sizeof(answer)), 0);
  EXPECT_STREQ(answer, "Espoo");
  // Edits that bring the default back count as the default.
  con_->add_extended(platform::SCAN_END);
  // End comes first because a printable first key would replace the default. Backspace and o then
  // turn Espoo into Espo and back, giving 0.
  con_->add_text("\bo\r");
  EXPECT_EQ(kysy_oletuksella("Kaupunki", 10, "Espoo", answer, sizeof(answer)), 0);
  EXPECT_STREQ(answer, "Espoo");
  con_->add_extended(platform::SCAN_END);
  con_->add_text("\bu\r");
  EXPECT_EQ(kysy_oletuksella("Kaupunki", 10, "Espoo", answer, sizeof(answer)), 2);
  EXPECT_STREQ(answer, "Espou");

  // Nothing changed: the file is left alone; after a definition it is written.
  lopeta_syotto(file.c_str());
  // One start is still open after the first stop, so this line can define tku.
  con_->add_text("\\{Turku\\}tku\r");
  char line[80] = "";
  EXPECT_EQ(lue_rivi_nappaimistolta(line, sizeof(line)), RIVI_OK);
  EXPECT_STREQ(line, "Turku");
  con_->add_text("\x7f\r");  // an emptied line is RIVI_OK through the hook
  EXPECT_EQ(lue_rivi_nappaimistolta(line, sizeof(line)), RIVI_OK);
  EXPECT_STREQ(line, "");
  lopeta_syotto(file.c_str());
  EXPECT_EQ(kaytossa(), 0);
  // With the table reset, tku can only be found below if the second stop wrote it to the file.
  palauta_lyhenteet_alkutilaan();
  ASSERT_EQ(lue_lyhenteet(file.c_str()), 0);
  EXPECT_GE(etsi_lyhenne("tku"), 0);
  EXPECT_GE(etsi_lyhenne("hki"), 0);
}

}  // namespace
