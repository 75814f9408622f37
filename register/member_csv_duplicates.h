#pragma once
// The duplicate finder of the CSV import: the values that must not repeat
// (TT_AINUTKERTAINEN) or that warn when they do (TT_VAROITA_SAMASTA), each
// matched with the first earlier holder of the same text, a member of the
// register or an earlier row of the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/member.h"
#include "register/member_csv.h"
#include "register/club.h"

// The import and its duplicate finder work on at most this many threads.
constexpr int kTuontisaikeita = 8;

// Texts are compared for duplicates by a hash of the text and its field,
// never 0 (which stands for no text).
inline std::uint64_t hajautus(int kentta, std::string_view teksti) {
  return (std::hash<std::string_view>{}(teksti) ^
          (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(kentta + 1))) |
         1;
}

// Where a text was seen: bits 0-31 the member's index in the register or in
// its piece, 32-55 the piece + 1 (0 for the register), 56-59 the field.
using cViite = std::int64_t;
constexpr cViite kEiViitetta = -1;

inline cViite viite(int kentta, std::size_t pala, std::size_t indeksi) {
  return static_cast<cViite>(static_cast<std::uint64_t>(kentta) << 56 |
                             static_cast<std::uint64_t>(pala) << 32 | indeksi);
}
inline int viitteen_kentta(cViite v) { return static_cast<int>(v >> 56); }
inline std::size_t viitteen_pala(cViite v) { return static_cast<std::size_t>(v >> 32) & 0xFFFFFF; }
inline std::size_t viitteen_indeksi(cViite v) { return static_cast<std::size_t>(v) & 0xFFFFFFFF; }

// A value that asked for a duplicate test (TT_AINUTKERTAINEN or
// TT_VAROITA_SAMASTA): member jasen of its piece, field kentta.
struct cTarkistus {
  std::uint64_t hajautus;
  cViite aiempi = kEiViitetta;  // the first earlier holder of the same text
  std::uint32_t jasen;
  std::int8_t kentta;
  char koodi;
};

// A piece of the file: the rows that start in [alku, loppu), and what
// reading them gave.
struct cTuontipala {
  std::size_t alku = 0;
  std::size_t loppu = 0;
  long rivi = 0;  // the line at alku
  std::vector<std::unique_ptr<cJasen>> jasenet;  // made here for the register to take over
  std::vector<long> rivit;  // the line of each member
  std::vector<int> korvattavat;  // with cTuontitapa::paivitys: cTuonti::korvattavat
  std::vector<cTuontiviesti> viestit;
  std::vector<cTarkistus> tarkistukset;
  long virheita = 0;
  long varoituksia = 0;
  // The lines with errors: their count and the first few (cTuonti).
  long virheriveja = 0;
  std::vector<long> virherivit;
};

// Finds for every check of the pieces the first earlier holder of its
// text (cTarkistus::aiempi): a member of rekisteri, or an earlier row. A
// member i of rekisteri with ohitettavat[i] set (when ohitettavat is not
// empty) holds nothing in the fields k of the bits 1 << k of kentat: the
// import replaces those values.
void etsi_aiemmat(std::vector<cTuontipala>& palat, const cVorna& rekisteri,
                  const std::vector<char>& ohitettavat = {}, std::uint32_t kentat = ~0u);
