#pragma once
// What the command-line modes share: their arguments, their messages on
// standard error and their exit statuses.
#include <map>
#include <string>
#include <vector>

class cVorna;

// Exit statuses of the modes.
constexpr int TILA_VALMIS = 0;          // done
constexpr int TILA_VIRHEELLINEN = 1;    // bad input or arguments; nothing written
constexpr int TILA_EI_KIRJOITETTU = 2;  // the register or the output could not be written

// An option a mode accepts: "--nimi=arvo" when arvollinen, else "--nimi".
struct cValitsin {
  const char* nimi;
  bool arvollinen;
};

// The arguments after the mode's own: names, and the options given.
class cKomentorivi {
 public:
  // Texts starting with "--" are options, the rest names in their order; an
  // option that takes a value has it after '=' or as the next argument
  // (unless that starts with "--"). virhe() tells of an option not in
  // sallitut or one without its value.
  cKomentorivi(int argc, char* argv[], std::vector<cValitsin> sallitut);

  const std::vector<std::string>& nimet() const { return nimet_; }
  bool annettu(const std::string& valitsin) const { return arvot_.count(valitsin) > 0; }
  // The value of an option ("" when not given; the last when given again).
  std::string arvo(const std::string& valitsin) const;
  // Every value of an option given several times, in their order.
  std::vector<std::string> kaikki_arvot(const std::string& valitsin) const;
  // "" or the message (Latin-1) about the first bad option.
  const std::string& virhe() const { return virhe_; }

 private:
  std::vector<std::string> nimet_;
  std::map<std::string, std::vector<std::string>> arvot_;
  std::string virhe_;
};

// A command-line text as the program's text, each character as typing it
// would store it: taken as UTF-8 when it is valid UTF-8 and as Latin-1
// otherwise; a character the program cannot hold becomes '?'.
std::string latin1_argumentti(const std::string& teksti);
// Writes "vorna: ", the Latin-1 message and a line end to standard error in
// the terminal's character set.
void ilmoita(const std::string& viesti);
// Writes the Latin-1 text and a line end to standard output in the
// terminal's character set.
void kerro(const std::string& teksti);
// ilmoita of the message and a pointer to the usage; TILA_VIRHEELLINEN.
int kayttovirhe(const std::string& viesti);
// Loads the existing register file tiedosto to read it (no lock);
// TILA_VALMIS, or TILA_VIRHEELLINEN after a message when it does not exist
// or cannot be read.
// What the load repaired in a damaged file is told on standard error
// (ilmoita_korjaukset).
int lataa_rekisteri(cVorna& rekisteri, const std::string& tiedosto);
// When the last load of the register file tiedosto had to repair lines:
// "vorna: NIMI: N riviä korjattiin luettaessa (rivit A, B, ...)" on
// standard error, the first line numbers given, and true.
bool ilmoita_korjaukset(const cVorna& rekisteri, const std::string& tiedosto);
