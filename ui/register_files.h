#pragma once
// The register file as the program opens and saves it: the dialogs at the
// start and end of a run and the command-line modes all go through these.
#include <string>

#include "register/member_table.h"

// The register file of the name given: ".dat" appended when the name has
// no extension.
std::string rekisterin_tiedosto(std::string nimi);
// True when the register file exists.
bool rekisteri_olemassa(const std::string& tiedosto);
// Keeps the previous register file as the backup (".bak") and saves the
// register to its own file. talleta's result: "" or the message to show;
// varmuuskopio gets tee_varmuuskopio's result (0 when the backup was made).
std::string talleta_varmuuskopioiden(cVorna& rekisteri, int& varmuuskopio);
