// The help reader against the in-memory console: topic search, paging,
// the topic prompt, field help and the lookup of the help file.
#include "ui/help.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/identity_code.h"
#include "register/club.h"
#include "tests/common/temp_folder.h"
#include "tests/support/memory_console.h"
#include "ui/screen.h"
#include "util/latin1.h"
#include "util/line_input.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh working directory with the plain (unedited)
// line input, so that answers are whole scripted lines.
class HelpTest : public ::testing::Test {
 protected:
  // The previous directory and input hook are kept so that TearDown can put them back; both are
  // process-wide and would otherwise leak into later tests.
  void SetUp() override {
    vanha_hakemisto_ = fs::current_path();
    hakemisto_ = kansio_.dir();
    fs::current_path(hakemisto_);
    vanha_koukku_ = aseta_syottokoukku(lue_rivi_virrasta);
  }
  // Leaves the temporary folder here, before kansio_ is destroyed with the fixture, so that the
  // folder is not the working directory when it goes away.
  void TearDown() override {
    aseta_syottokoukku(vanha_koukku_);
    fs::current_path(vanha_hakemisto_);
  }

  // Writes a help file of Latin-1 lines (each followed by '\n').
  static void kirjoita_tiedosto(const fs::path& nimi, const std::vector<std::string>& rivit) {
    // A bare file name has an empty parent path, which create_directories cannot take, so "."
    // stands in for it.
    fs::create_directories(nimi.parent_path().empty() ? "." : nimi.parent_path());
    std::ofstream f(nimi, std::ios::binary);
    for (const std::string& r : rivit) f << r << '\n';
  }

  // The help file "vorna.hlp" in the working directory, in use.
  cHelp& ohje_tiedostolla(const std::vector<std::string>& rivit) {
    kirjoita_tiedosto("vorna.hlp", rivit);
    ohje_.alusta_help("vorna");
    // An EXPECT, since ASSERT macros return without a value and cannot be used in a function that
    // returns a reference.
    EXPECT_NE(ohje_.help_tiedosto(), nullptr);
    return ohje_;
  }

  // Declared before ohje_, so the console exists before the reader is built and outlives it.
  platform::ScopedMemoryConsole con_;
  cHelp ohje_;
  TempFolder kansio_{"vorna_help"};
  fs::path hakemisto_;
  fs::path vanha_hakemisto_;
  cSyottokoukku vanha_koukku_ = nullptr;
};

// The lines "1" ... "n", each with a line end.
std::string numerorivit(int alku, int loppu) {
  std::string s;
  for (int i = alku; i <= loppu; ++i) s += std::to_string(i) + "\n";
  return s;
}

// Text before the first header and the ';' line are not shown. "lis" finds "[Lisäys]" regardless
// of case, and "Q" ends the prompt just as a small q would.
TEST_F(HelpTest, ContentsThenTopicPromptFindsTopicByItsBeginning) {
  cHelp& ohje = ohje_tiedostolla(
      {"alku ei näy"_l1, "[SISÄLLYS]"_l1, "eka", "toka", ";x", "[Lisäys]"_l1, "lisäteksti"_l1});
  con_->add_line("lis");
  con_->add_line("nolla");  // matches nothing: nothing shown, the prompt again
  con_->add_line("Q");
  ohje.nayta_help();
  // The expected output holds DOS code page bytes, here \x94 for ö, although the help file itself
  // is written in Latin-1.
  const std::string kehote = "Valitse aihe (voi olla my\x94s *) >";
  EXPECT_EQ(con_->output(),
            "\n\n\neka\ntoka\n" + kehote + "\n\n\nlis\x84teksti\n" + kehote + kehote);
  EXPECT_EQ(con_->pending_input(), 0u);
}

// The second scripted line is bait: input still pending afterwards shows that the prompt was not
// asked again.
TEST_F(HelpTest, EmptyAnswerEndsThePrompt) {
  cHelp& ohje = ohje_tiedostolla({"[SISÄLLYS]"_l1, "eka"});
  con_->add_line("");
  con_->add_line("jää lukematta"_l1);
  ohje.nayta_help();
  EXPECT_GT(con_->pending_input(), 0u);
}

// "[A] otsikko" ends the topic [B] but does not match the star, so "aa" is never shown. [C] has no
// lines and leaves just its three line ends, and no pause follows the last topic.
TEST_F(HelpTest, StarShowsEveryTopicInFileOrderWithPausesBetween) {
  cHelp& ohje =
      ohje_tiedostolla({"[SISÄLLYS]"_l1, "eka", "[B]", "bee", "[A] otsikko", "aa", "[C]"});
  con_->add_line("*");
  con_->add_line("");  // pause after the contents topic
  con_->add_line("");  // pause after [B]; "[A] otsikko" does not end in ']'
  con_->add_line("");  // the prompt again: the end
  ohje.nayta_help();
  const std::string kehote = "Valitse aihe (voi olla my\x94s *) >";
  EXPECT_EQ(
      con_->output(),
      "\n\n\neka\n" + kehote + "\n\n\neka\nJatka RETURN >\n\n\nbee\nJatka RETURN >\n\n\n" + kehote);
}

// A full page is 23 topic lines, not counting the three empty lines before them, so 30 lines split
// into 23 and 7.
TEST_F(HelpTest, LongTopicPausesAfterEachFullPage) {
  std::initializer_list<std::string> rivit = {"[SISÄLLYS]"_l1,
                                              "1",
                                              "2",
                                              "3",
                                              "4",
                                              "5",
                                              "6",
                                              "7",
                                              "8",
                                              "9",
                                              "10",
                                              "11",
                                              "12",
                                              "13",
                                              "14",
                                              "15",
                                              "16",
                                              "17",
                                              "18",
                                              "19",
                                              "20",
                                              "21",
                                              "22",
                                              "23",
                                              "24",
                                              "25",
                                              "26",
                                              "27",
                                              "28",
                                              "29",
                                              "30"};
  {
    cHelp& ohje = ohje_tiedostolla(rivit);
    con_->add_line("");  // Enter at the pause: the rest follows
    con_->add_line("");  // empty answer at the prompt
    ohje.nayta_help();
    EXPECT_EQ(con_->output(), "\n\n\n" + numerorivit(1, 23) + "Jatka RETURN >" +
                                  numerorivit(24, 30) + "Valitse aihe (voi olla my\x94s *) >");
  }
  con_->clear_output();
  // q at the pause ends the topic and, with no other topic, the command:
  // no topic prompt follows.
  con_->add_line("q");
  // The same reader is asked again, so this also checks that the line count starts afresh: the 7
  // lines left on the last page must not shorten this one.
  ohje_.nayta_help();
  EXPECT_EQ(con_->output(), "\n\n\n" + numerorivit(1, 23) + "Jatka RETURN >");
  EXPECT_EQ(con_->pending_input(), 0u);
}

// The page is the row count, taken as at most 25, less 2, but at least one line: 20 rows give 18,
// 50 rows count as 25 and give 23, and 1 row gives 1 instead of -1. One reader serves all cases,
// so the page must follow the window's present size.
TEST_F(HelpTest, AWindowShorterThan25RowsPausesTwoRowsBeforeItsBottom) {
  std::vector<std::string> aihe;
  aihe.push_back("[SISÄLLYS]"_l1);
  for (int i = 1; i <= 30; ++i) aihe.push_back(std::to_string(i));
  cHelp& ohje = ohje_tiedostolla(aihe);
  struct Case {
    int rivit;
    int sivulla;
  } cases[] = {{20, 18}, {24, 22}, {25, 23}, {50, 23}, {3, 1}, {1, 1}};
  for (const Case& c : cases) {
    con_->resize(80, c.rivit);
    con_->clear_output();
    con_->add_line("q");
    ohje.nayta_help();
    EXPECT_EQ(con_->output(), "\n\n\n" + numerorivit(1, c.sivulla) + "Jatka RETURN >")
        << c.rivit << " rows";
  }
}

// The first '#' comes right after the header, when no topic line has been shown, and is passed
// over. After the second one's pause the text goes on without empty lines, and the '#' itself is
// not printed.
TEST_F(HelpTest, PageBreakLinePausesOnlyWhenSomethingIsOnThePage) {
  cHelp& ohje = ohje_tiedostolla({"[SISÄLLYS]"_l1, "#", "eka", "#", "toka"});
  con_->add_line("");  // the pause of the second '#'
  con_->add_line("");
  ohje.nayta_help();
  EXPECT_EQ(con_->output(), "\n\n\neka\nJatka RETURN >toka\nValitse aihe (voi olla my\x94s *) >");
}

// nayta_aiheet returns 0 when a topic was shown and 2 when none matched. Text after the bracket
// spoils the match unless a ';' makes it a comment. Called directly, the first topic comes without
// the three line ends that nayta_help puts before it.
TEST_F(HelpTest, HeaderMatchingIgnoresCaseSpacesAndComments) {
  struct Tapaus {
    std::string otsikko;
    bool loytyy;
  };
  const Tapaus tapaukset[] = {
      {"[Sisällys]"_l1, true},    {" [SISÄLLYS] "_l1, true},     {"[sisällys] ; sisältö"_l1, true},
      {"[SISÄLLYS]   "_l1, true}, {"[SISÄLLYS] alku"_l1, false}, {"[SISÄLLYSX]"_l1, false},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.otsikko);
    ohje_tiedostolla({t.otsikko, "teksti"});
    con_->clear_output();
    EXPECT_EQ(ohje_.nayta_aiheet("[SISÄLLYS]"_l1, 0), t.loytyy ? 0 : 2);
    EXPECT_EQ(con_->output(), t.loytyy ? "teksti\n" : "");
  }
}

// The second argument goes inside the brackets, the third after them: "[lis*]" matches names that
// begin with lis, while "[t_hetu_1]*" wants the whole name but allows a title after it. Brackets
// already present are not doubled.
TEST_F(HelpTest, KeysAreBuiltWithOrWithoutBrackets) {
  struct Tapaus {
    const char* aihe;
    const char* lisa;
    const char* loppu;
    const char* avain;
  };
  const Tapaus tapaukset[] = {
      {"SISÄLLYS", "", "", "[SISÄLLYS]"},
      {"[SISÄLLYS", "", "", "[SISÄLLYS]"},
      {"[SISÄLLYS]", "", "", "[SISÄLLYS]"},
      {"lis", "*", "", "[lis*]"},
      {"t_hetu_1", "", "*", "[t_hetu_1]*"},
      {"*", "", "", "[*]"},
      {"", "*", "", "[*]"},
  };
  for (const Tapaus& t : tapaukset) EXPECT_STREQ(ohje_.tee_avain(t.aihe, t.lisa, t.loppu), t.avain);
  // The key never exceeds 59 characters.
  std::string pitka(100, 'x');
  // Uncut, the key would have 104 characters: two brackets, 100 letters and two stars.
  EXPECT_EQ(std::string(ohje_.tee_avain(pitka.c_str(), "*", "*")).size(), 59u);
}

// "[t_hetu]" is not shown, because the name must match in full up to the bracket. The three line
// ends do appear before the second topic, after the pause, and no topic prompt follows.
TEST_F(HelpTest, FieldHelpShowsEveryTopicOfTheCheckNameWithoutEmptyLines) {
  cHelp& ohje = ohje_tiedostolla({"[t_hetu_1] Henkilötunnus"_l1, "ppkkvv-nnnT", "[t_hetu]",
                                  "ei tämä"_l1, "[T_HETU_1]", "toinen"});
  con_->add_line("");  // the pause between the two topics
  ohje.kentan_help("t_hetu_1");
  EXPECT_EQ(con_->output(), "ppkkvv-nnnT\nJatka RETURN >\n\n\ntoinen\n");
  EXPECT_EQ(con_->pending_input(), 0u);
}

// A line cut at 89 loses its line end too, so the b's, the c's and "loppu" run together on one
// output line. The d's begin exactly where the cut must fall, so a single one in the output would
// show a wrong limit.
TEST_F(HelpTest, LinesLongerThan88CharactersAreCutTo89WithoutLineEnd) {
  std::string rivi88(88, 'a');
  std::string rivi89(89, 'b');
  std::string rivi120 = std::string(89, 'c') + std::string(31, 'd');
  ohje_tiedostolla({"[X]", rivi88, rivi89, rivi120, "loppu"});
  ohje_.nayta_aiheet("[X]", 0);
  EXPECT_EQ(con_->output(), rivi88 + "\n" + rivi89 + std::string(89, 'c') + "loppu\n");
}

// é is not among the converted letters and passes through as its Latin-1 byte E9. The small key
// "[x]" still finds "[X]".
TEST_F(HelpTest, FinnishLettersAreShownInTheDosCodePage) {
  ohje_tiedostolla({"[X]", "ÅÄÖÜåäöü é"_l1});
  ohje_.nayta_aiheet("[x]", 0);
  EXPECT_EQ(con_->output(), "\x8F\x8E\x99\x9A\x86\x84\x94\x81 \xE9\n");
}

// The lookup says that the file was not found; later requests say instead that no help file is set
// up. Each message waits for one Enter, so one line is scripted before each call.
TEST_F(HelpTest, MissingHelpFileIsReportedWithAPauseAndLaterRequestsToo) {
  con_->add_line("");
  ohje_.alusta_help("vorna");
  EXPECT_EQ(ohje_.help_tiedosto(), nullptr);
  EXPECT_EQ(con_->output(), "Ei l\x94ydy help-tiedostoa!\nJatka RETURN >");
  con_->clear_output();
  con_->add_line("");
  ohje_.nayta_help();
  EXPECT_EQ(con_->output(), "Help-tiedostoa ei ole alustettu!\nJatka RETURN >");
  con_->clear_output();
  con_->add_line("");
  ohje_.kentan_help("t_puh");
  EXPECT_EQ(con_->output(), "Help-tiedostoa ei ole alustettu!\nJatka RETURN >");
  EXPECT_EQ(con_->pending_input(), 0u);
}

// The name is cut at ".exe" together with whatever follows it, which is why "jasen.exe.vanha"
// gives jasen.hlp.
TEST_F(HelpTest, HelpFileNameComesFromTheProgramName) {
  struct Tapaus {
    const char* ohjelma;
    const char* tiedosto;  // created, and expected in use
  };
  const Tapaus tapaukset[] = {
      {"vorna", "vorna.hlp"},
      {"VORNA.EXE", "vorna.hlp"},
      {"ohj/Vorna", "ohj/vorna.hlp"},
      // Only the file name is lower-cased and cut at ".exe".
      {"Ohj.exe.d/VORNA.EXE", "Ohj.exe.d/vorna.hlp"},
      {"x/jasen.exe.vanha", "x/jasen.hlp"},
  };
  for (const Tapaus& t : tapaukset) {
    SCOPED_TRACE(t.ohjelma);
    kirjoita_tiedosto(t.tiedosto, {"[X]"});
    ohje_.alusta_help(t.ohjelma);
    ASSERT_NE(ohje_.help_tiedosto(), nullptr);
    EXPECT_STREQ(ohje_.help_tiedosto(), t.tiedosto);
    // A vorna.hlp left in the working directory would win over "ohj/vorna.hlp" in a later case.
    fs::remove(t.tiedosto);
  }
  EXPECT_EQ(con_->output(), "");
}

TEST_F(HelpTest, ScreenObjectWithAnEmptyProgramNameUsesVornaHlp) {
  kirjoita_tiedosto("vorna.hlp", {"[SISÄLLYS]"_l1, "vornan ohje"});
  cVorna rekisteri;
  cNaytto naytto(rekisteri, "");
  // Drops whatever building the screen object printed, so that the text found below comes from the
  // help command.
  con_->clear_output();
  con_->add_text("\r");  // an empty answer at the topic prompt
  naytto.avustus('?');
  EXPECT_NE(con_->output().find("vornan ohje"), std::string::npos) << con_->output();
  EXPECT_EQ(con_->pending_input(), 0u);
}

// The folder part is 241 characters and the whole path 251, while each name stays within the usual
// limit of 255 for one path component.
TEST_F(HelpTest, LongProgramPathFindsItsHelpFile) {
  const std::string kansio = std::string(120, 'a') + "/" + std::string(120, 'b');
  kirjoita_tiedosto(kansio + "/vorna.hlp", {"[X]"});
  ohje_.alusta_help((kansio + "/vorna").c_str());
  ASSERT_NE(ohje_.help_tiedosto(), nullptr);
  EXPECT_EQ(ohje_.help_tiedosto(), kansio + "/vorna.hlp");
}

TEST_F(HelpTest, HelpFileInWorkingDirectoryWinsOverTheProgramsOwn) {
  kirjoita_tiedosto("ohj/vorna.hlp", {"[X]", "ohjelman"});
  kirjoita_tiedosto("vorna.hlp", {"[X]", "oma"});
  ohje_.alusta_help("ohj/vorna");
  EXPECT_STREQ(ohje_.help_tiedosto(), "vorna.hlp");
  ohje_.nayta_aiheet("[X]", 0);
  EXPECT_EQ(con_->output(), "oma\n");
}

TEST_F(HelpTest, InstalledHelpFileIsFoundInShareBesideTheProgramsFolder) {
  // The path looked up goes through "p/bin/..", which resolves only if p/bin exists; writing the
  // shared file creates just p/share/vorna.
  fs::create_directories("p/bin");
  kirjoita_tiedosto("p/share/vorna/kerho.hlp", {"[X]", "jaettu"});
  ohje_.alusta_help("p/bin/Kerho");
  EXPECT_STREQ(ohje_.help_tiedosto(), "p/bin/../share/vorna/kerho.hlp");
  ohje_.nayta_aiheet("[X]", 0);
  EXPECT_EQ(con_->output(), "jaettu\n");
  // The file beside the program comes before the installed one.
  kirjoita_tiedosto("p/bin/kerho.hlp", {"[X]"});
  // A new lookup on the same reader replaces the file found earlier.
  ohje_.alusta_help("p/bin/Kerho");
  EXPECT_STREQ(ohje_.help_tiedosto(), "p/bin/kerho.hlp");
}

// A directory can be opened for reading on Linux, so a successful open alone would not prove that
// there is a help file.
TEST_F(HelpTest, DirectoryNamedLikeTheHelpFileIsNoHelpFile) {
  fs::create_directory("vorna.hlp");
  con_->add_line("");
  ohje_.alusta_help("vorna");
  EXPECT_EQ(ohje_.help_tiedosto(), nullptr);
}

// The file name belongs to the object: while oma has its file, toinen, built without a program
// name, must still have none.
TEST_F(HelpTest, EachReaderHasItsOwnHelpFile) {
  kirjoita_tiedosto("vorna.hlp", {"[X]"});
  cHelp toinen;
  {
    cHelp oma("vorna");
    EXPECT_NE(oma.help_tiedosto(), nullptr);
    EXPECT_EQ(toinen.help_tiedosto(), nullptr);
  }
  // A reader without a help file of its own says so when asked.
  con_->add_line("");
  toinen.nayta_help();
  EXPECT_EQ(con_->output(), "Help-tiedostoa ei ole alustettu!\nJatka RETURN >");
}

TEST_F(HelpTest, OurHelpFileHasContentsAndATopicForEveryFieldCheck) {
  fs::copy_file(fs::path(VORNA_SOURCE_DIR) / "data/vorna.hlp", "vorna.hlp");
  ohje_.alusta_help("vorna");
  ASSERT_NE(ohje_.help_tiedosto(), nullptr);
  EXPECT_EQ(ohje_.nayta_aiheet("[SISÄLLYS]"_l1, 0), 0);
  for (const char* nimi : {"t_nimi_1", "t_hetu_1", "t_1_isoksi", "t_postinumero", "t_isoksi",
                           "t_puh", "t_int", "t_double", "t_ok"}) {
    SCOPED_TRACE(nimi);
    con_->clear_output();
    cHelp kentan("vorna");  // a fresh page for every field's topic
    // The star after the bracket lets the header carry a title, as in "[t_hetu_1]*".
    EXPECT_EQ(kentan.nayta_aiheet(kentan.tee_avain(nimi, "", "*"), 0), 0);
    EXPECT_NE(con_->output(), "");
  }
  // Every topic can be reached from the topic prompt ("*" lists them all),
  // and no line is wider than the screen.
  std::ifstream f("vorna.hlp", std::ios::binary);
  int otsikoita = 0;
  for (std::string rivi; std::getline(f, rivi);) {
    EXPECT_LE(rivi.size(), 78u) << rivi;
    if (!rivi.empty() && rivi[0] == '[') {
      ++otsikoita;
      // Only headers ending in ']' match the star. The file is read in binary, so a carriage
      // return at the line end would fail here as well.
      EXPECT_EQ(rivi.back(), ']') << rivi;
    }
  }
  // Nine field checks and the contents make ten; the bound also keeps the loop from passing on a
  // file without headers.
  EXPECT_GE(otsikoita, 10);
}

// The identity-code topic names each century sign the check accepts, the
// signs of 2023 among them, as a word of its own.
TEST_F(HelpTest, IdentityCodeTopicNamesEveryCenturySignTheCheckAccepts) {
  fs::copy_file(fs::path(VORNA_SOURCE_DIR) / "data/vorna.hlp", "vorna.hlp");
  ohje_.alusta_help("vorna");
  ASSERT_NE(ohje_.help_tiedosto(), nullptr);
  ASSERT_EQ(ohje_.nayta_aiheet(ohje_.tee_avain("t_hetu_1", "", "*"), 0), 0);
  std::vector<std::string> sanat;
  std::istringstream aihe(con_->output());
  // Splitting at white space means that a sign counts only when it stands alone, not when a comma
  // or a quote touches it.
  for (std::string sana; aihe >> sana;) sanat.push_back(sana);
  for (char merkki : std::string("+-YXWVUABCDEF")) {
    SCOPED_TRACE(std::string(1, merkki));
    std::string jono;
    // One check character serves all the signs, because it is computed from the nine digits alone:
    // 010150123 divided by 31 leaves 10, which is A.
    EXPECT_EQ(tarkista_hetu(jono, (std::string("010150") + merkki + "123A").c_str(), false).koodi,
              TT_OK);
    EXPECT_NE(std::find(sanat.begin(), sanat.end(), std::string(1, merkki)), sanat.end());
  }
}

}  // namespace
