#pragma once
// The register file's format: line 1 the club's full name, line 2 the
// capacity, then one member per line (model/member.h).
#include <functional>
#include <string>

#include "register/member_table.h"
#include "storage/safe_file.h"
#include "util/error_texts.h"

namespace register_io {

// How reading a register file ended: "" or the message, and whether the
// table was left partly filled from the file (it was recreated, then the
// reading failed).
struct cLataus {
  std::string viesti;
  bool kesken = false;
};

// viesti followed by the reason for errno virhe in parentheses.
std::string syylla(const char* viesti, int virhe, cToimi toimi);

// Reads the register file open at fd into jasenet: line 1 the full name (at
// most 399 characters) into koko_nimi, line 2 the capacity (a leading
// decimal integer, 0 without one), then one member per line; empty lines
// and lines starting with ';' are skipped, a CR before the line end is
// dropped. otsikko_luettu is called once the table has been recreated and
// the full name set, before the members. Messages: "Ei koko nimeä
// tiedostossa!", "Ei maksimikokoa tiedoston alussa!", those of the table's
// luo and lisaa, "Tiedosto ei aukea! (syy)" for a read error part-way.
cLataus lue_rekisteri(int fd, cJasenet& jasenet, std::string& koko_nimi,
                      const std::function<void()>& otsikko_luettu);
// Writes koko_nimi, the capacity and the members of jasenet as a register
// file to polku (safe_file::Replacement with the protection given); on
// success *uusi (when given) is a descriptor of the new file. "" or the
// message: "Tiedosto ei aukea!", "Otsikkotietoja ei voi kirjoittaa!",
// "Alkiota ei voi kirjoittaa!", each with its reason. With a varmuuskopio
// name the file replaced is kept under it once the new file is committed
// (safe_file::Replacement::keep_backup_as); *varmuuskopion_virhe (when
// given) gets 0 when it was kept, otherwise the errno why not.
std::string kirjoita_rekisteri(const std::string& polku, const safe_file::Protection& suojaus,
                               const cJasenet& jasenet, const std::string& koko_nimi, int* uusi,
                               const std::string& varmuuskopio = {},
                               int* varmuuskopion_virhe = nullptr);

}  // namespace register_io
