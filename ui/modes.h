#pragma once
// The command line's options, listed once, and the command-line modes beside
// the interactive program. The modes ask nothing, leave the terminal's modes
// alone and never change what the interactive program does:
//
//   vorna --export REKISTERI [TIEDOSTO.csv] [--separator=;] [--bom] [--encoding=latin1]
//   vorna --import TIEDOSTO.csv REKISTERI [--name=NIMI] [--dry-run] [--repair]
//   vorna --list REKISTERI [--sort=KENTTÄ]
//   vorna --unpaid REKISTERI [--csv]
//   vorna --payments TIEDOSTO REKISTERI [--dry-run]
//   vorna --fees REKISTERI
//   vorna --letters REKISTERI TIEDOSTO.pdf [--unpaid] [--reminder] [--member=ID ...]
//   vorna --labels REKISTERI TIEDOSTO.pdf [--unpaid] [--sheet=3x8]
//
// Exit statuses: 0 done, 1 bad input or arguments (nothing written), 2 the
// register or the output could not be written.
#include <string>
#include <vector>

#include "ui/command_line.h"

// What a first argument of the program's own asks for.
enum class cOhjelmanValinta { KAYTTO, VERSIO, NIMI_SEURAA };

// The program's own first arguments: "--help", "-h", "--version" and "--".
struct cOhjelmanValitsin {
  const char* nimi;
  cOhjelmanValinta valinta;
};
const std::vector<cOhjelmanValitsin>& ohjelman_valitsimet();

// The options the mode nimi ("--export", "--import", "--list", ...) accepts
// after its own name.
const std::vector<cValitsin>& tilan_valitsimet(const char* nimi);

// Every option of the command line as it is written: the program's own,
// the modes and each mode's options ("--separator", ...). The usage text,
// the README and the manual page name each of them.
std::vector<std::string> komentorivin_valitsimet();

// True when the argument names a mode.
bool on_komentorivitila(const char* argumentti);
// Runs the mode argv[1] names on the arguments after it; the exit status.
int aja_komentorivitila(int argc, char* argv[]);

// The modes, each given the arguments after its own name.
int vie_rekisteri(int argc, char* argv[]);
int tuo_rekisteriin(int argc, char* argv[]);
int luettele_rekisteri(int argc, char* argv[]);
int luettele_maksamattomat(int argc, char* argv[]);
int kirjaa_pankkitiedosto(int argc, char* argv[]);
int nayta_maksuyhteenveto(int argc, char* argv[]);
int tee_kirjeet(int argc, char* argv[]);
int tee_tarrat(int argc, char* argv[]);
