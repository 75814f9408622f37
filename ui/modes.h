#pragma once
// The command-line modes beside the interactive program. They ask nothing,
// leave the terminal's modes alone and never change what the interactive
// program does:
//
//   vorna --export REKISTERI [TIEDOSTO.csv] [--separator=;] [--bom] [--encoding=latin1]
//   vorna --import TIEDOSTO.csv REKISTERI [--name=NIMI] [--dry-run]
//   vorna --list REKISTERI [--sort=KENTTÄ]
//
// Exit statuses: 0 done, 1 bad input or arguments (nothing written), 2 the
// register or the output could not be written.

// True when the argument names a mode.
bool on_komentorivitila(const char* argumentti);
// Runs the mode argv[1] names on the arguments after it; the exit status.
int aja_komentorivitila(int argc, char* argv[]);

// The modes, each given the arguments after its own name.
int vie_rekisteri(int argc, char* argv[]);
int tuo_rekisteriin(int argc, char* argv[]);
int luettele_rekisteri(int argc, char* argv[]);
