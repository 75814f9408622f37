#pragma once
// The register file's format: line 1 the club's full name, line 2 the
// capacity, then one member per line (model/member.h).
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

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

// What a load had to repair in a damaged register file: record lines with
// more or fewer than 13 pieces or with a NUL, and ids that were no plain
// positive number or repeated one read before (such members got fresh
// ids). lkm counts the lines repaired, rivit holds the first kRivejaEnintaan
// of their line numbers.
struct cKorjaukset {
  static constexpr std::size_t kRivejaEnintaan = 5;
  long lkm = 0;
  std::vector<long> rivit;
  void lisaa(long rivi) {
    ++lkm;
    if (rivit.size() < kRivejaEnintaan) rivit.push_back(rivi);
  }
};

// The ids read so far: a bit each for the ids up to kBitteina, a set for
// the larger ones. true when nro was already there.
class cNahdytTunnukset {
 public:
  bool lisaa(int nro);
  // The smallest positive id not yet there (0 when every one is).
  int vapaa() const;

 private:
  static constexpr std::size_t kBitteina = std::size_t{1} << 24;
  std::vector<bool> pienet_;
  std::unordered_set<int> suuret_;
};

// What a record line [alku, loppu) needs repaired, found before it is read:
// *tunnus_uusiksi is set when its id is no plain positive number or is in
// nahdyt (the ids read before; a good id is added to it). True when
// anything was wrong with the line.
bool tarvitsee_korjausta(const char* alku, const char* loppu, cNahdytTunnukset& nahdyt,
                         bool* tunnus_uusiksi);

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
// What had to be repaired goes to korjaukset (when given).
cLataus lue_rekisteri(int fd, cJasenet& jasenet, std::string& koko_nimi,
                      const std::function<void()>& otsikko_luettu,
                      cKorjaukset* korjaukset = nullptr);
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
