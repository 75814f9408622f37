#pragma once
// The register file as the program opens and saves it: the dialogs at the
// start and end of a run and the command-line modes all go through these.
#include <string>

#include "register/member_table.h"

// The register file of the name given: ".dat" appended when the name has
// no extension.
std::string rekisterin_tiedosto(std::string nimi);
// True when something stands at the register file's name (found without
// opening it: a file that cannot be read exists too).
bool rekisteri_olemassa(const std::string& tiedosto);
// "" when the folder of the register file tiedosto (of the file it points
// to, for a symbolic link) lets a save make its temporary file there;
// otherwise "Kansioon KANSIO ei voi kirjoittaa: syy". Asked when a register
// is opened or created, before any work is done on it.
std::string kansiovirhe(const std::string& tiedosto);
// Keeps the previous register file as the backup (".bak") and saves the
// register to its own file. talleta's result: "" or the message to show;
// varmuuskopio gets tee_varmuuskopio's result (0 when the backup was made).
// A register file changed elsewhere (and not accepted) is refused before
// the backup, which so keeps the version before it.
std::string talleta_varmuuskopioiden(cVorna& rekisteri, int& varmuuskopio);
// When the register cannot be saved where it belongs: writes it, in the
// register file's format, to a file of its own in the user's home folder
// (the working folder when that cannot be written), mode 0600, named
// vorna-hata-NIMI-PÄIVÄ-AIKA-PID.dat (the same name for every copy of one
// run). The line to show: "Tiedot talletettu hätäkopioon POLKU", or
// "Hätäkopiota ei voitu kirjoittaa: " and the save's message; "" when there
// is nothing to keep (no changes, or a partially loaded register, whose
// file is intact).
std::string kirjoita_hatakopio(const cVorna& rekisteri);
