#pragma once
// The help reader: pages of the plain-text help file beside the program.
//
// The help file is a sequence of topics, each a header line beginning with
// '[' followed by its text lines. A line beginning with ';' is a comment, a
// line beginning with '#' is a page break. Headers are matched against a key
// with wildcards, ignoring letter case, comments and extra spaces. Text is
// Latin-1 in the file and shown in the console's code page, 23 lines a page
// (in a window shorter than 25 rows, two fewer than it has rows) with the
// pause "Jatka RETURN >".
//
// All output goes to the console through the line-input layer's writers, in
// the same stream as every other screen text; answers are read through the
// keyboard line input.
#include <cstdio>
#include <memory>

// Lines on one page before the pause, on a screen of 25 rows or more.
constexpr int SIVUN_RIVIT = 23;
// Buffers of the help reader: a line read from the file (at most 89
// characters), a search key and a topic answer (at most 59 each).
constexpr int HELP_RIVIN_KOKO = 90;
constexpr int HELP_AVAIMEN_KOKO = 60;
constexpr int AIHEVASTAUKSEN_KOKO = 60;

// The help reader. It owns the help state: the help file in use, the page's
// line count, the last line read, the last key built and the last topic
// answer. The screen object holds the program's one reader; its answer to
// the topic prompt carries over from one help command to the next.
class cHelp {
 public:
  // With a program name, looks up the help file at once (alusta_help).
  explicit cHelp(const char* ohjelman_nimi = nullptr);
  // Forgets the help file.
  ~cHelp();
  cHelp(const cHelp&) = delete;
  cHelp& operator=(const cHelp&) = delete;

  // Finds the help file from the program name: the name in lower case, cut
  // at ".exe", with ".hlp" appended; the bare file name in the working
  // directory wins over the full name, and after both comes the installed
  // one, ../share/vorna/ from the program's folder. Only the file-name part
  // is lower-cased and cut, never the directory part. Shows "Ei löydy
  // help-tiedostoa!" with a pause when none opens.
  void alusta_help(const char* ohjelman_nimi);
  // The help command: the contents topic, then the topic prompt until an
  // empty answer or q.
  void nayta_help();
  // Shows every topic whose header begins with "[" + nimi + "]", directly
  // below the field prompt.
  void kentan_help(const char* nimi);

  // Builds "[" + aihe without its brackets + lisa + "]" + loppu in
  // help_avain (at most 59 characters) and returns it.
  const char* tee_avain(const char* aihe, const char* lisa, const char* loppu);
  // Shows every topic whose header matches avain, in file order, with a
  // pause and three line ends between topics; tyhjia > 0 writes that many
  // line ends first and starts a fresh page. 2 when nothing was found
  // (nothing written), 1 when the user stopped, else 0.
  int nayta_aiheet(const char* avain, int tyhjia);

  // --- The state, read only ---
  // Name of the help file in use (a whole path at most); null when no help
  // file is available.
  const char* help_tiedosto() const;
  // Lines written on the current page.
  int rivilaskuri() const;
  // The line last read from the help file (HELP_RIVIN_KOKO bytes).
  const char* help_rivi() const;
  // The search key last built (HELP_AVAIMEN_KOKO bytes).
  const char* help_avain() const;
  // The last answer to the topic prompt (AIHEVASTAUKSEN_KOKO bytes).
  const char* aihevastaus() const;

 private:
  struct cTila;

  // Shows teksti (Latin-1), ends its line and pauses with "Jatka RETURN >".
  // Returns what the pause returned.
  int help_ilmoitus(const char* teksti);
  // The pause: when anything is on the page, "Jatka RETURN >" and one line
  // of at most one character; then tyhjia line ends and a fresh page. 1
  // when the answer was q or Q (stop), else 0.
  int sivun_vaihto(int tyhjia);
  // Writes pituus characters of rivi (already in the console's code page),
  // counting finished lines and pausing at a full page. A line beginning
  // with ';' is skipped, one beginning with '#' is a page break. 1 to stop,
  // else 0.
  int tulosta_rivi(const char* rivi, int pituus);
  // Writes teksti line by line through tulosta_rivi; 1 as soon as the user
  // stops, else 0.
  int tulosta_teksti(const char* teksti);
  // Shows the text lines of the topic the file stands in, up to the next
  // header (left in help_rivi) or the end of the file. 1 when the user
  // stopped, else 0.
  int tulosta_aihe(FILE* tiedosto);
  // Reads on (examining help_rivi first when it holds a line) until a line
  // that, tidied, matches avain; returns the file positioned after it. At
  // the end of the file the file is closed and the result is null.
  FILE* etsi_aihe(FILE* tiedosto, const char* avain);

  std::unique_ptr<cTila> tila_;
};
