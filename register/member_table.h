#pragma once
// The member table of one club and the wildcard search over it.
//
// Every operation that can fail returns a std::string: empty on success,
// otherwise the Latin-1 message to show the user. No exception leaves any
// operation.
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/member.h"
#include "util/latin1.h"

// A list of member-table indexes in display order, filled by cJasenet::etsi.
class cPermutaatio : public std::vector<int> {};

class cJasenet;

// Orders member-table indexes by the text of field k: byte by byte as
// unsigned values, a prefix before the longer text, no case folding.
class cKenttaVertailija {
 public:
  cKenttaVertailija(const cJasenet* jasenet, int k) : jasenet_(jasenet), k_(k) {}
  // True when field k of member a sorts before field k of member b.
  bool operator()(int a, int b) const;

 private:
  const cJasenet* jasenet_;
  int k_;
};

// The members of the register in the order they were added or read, and
// whether they have changed since they were last loaded or saved.
//
// Capacity: the table has room for max_lkm members (the number the register
// file's header keeps); it grows by half when full (2, 3, 4, 6, 9, ...).
// Each member is a heap object of its own, so a reference from anna() stays
// valid until that member is deleted. A capacity above kSuurinKapasiteetti
// counts as one that cannot be allocated (luo; luo_vihjeena takes it as a
// hint).
class cJasenet {
 public:
  // Largest capacity the table will allocate (256 MiB of pointers).
  static constexpr int kSuurinKapasiteetti = 1 << 25;

  // Empty table with room for max members (the result of luo is discarded).
  explicit cJasenet(int max = 0);
  cJasenet(const cJasenet&) = delete;
  cJasenet& operator=(const cJasenet&) = delete;

  // Deletes all members and provides room for max (none for max <= 0).
  // "Taulukolle ei saada varattua tilaa muistista!" when that room cannot
  // be allocated; the table is then empty with capacity 0.
  std::string luo(int max);
  // luo for a capacity read from a register file, where it is a hint: the
  // table keeps max as its capacity (for the file's header) but reserves
  // room only as members come, so a capacity larger than memory allows
  // still opens a small register. The message of luo only when not even the
  // first room can be had.
  std::string luo_vihjeena(int max);
  // Deletes all members and releases the room.
  void tyhjenna();
  // Grows the capacity: 2 from none, otherwise by half (at least to 2).
  // "Liikaa alkioita, ei voi lisätä!" when it cannot grow (table unchanged).
  std::string kasvata();
  // Appends a copy of jasen and sets muutettu. "Ei saada tilaa uudelle
  // alkiolle muistista!" when the copy cannot be made.
  std::string lisaa(const cJasen& jasen);
  // lisaa for a member already made: the table takes jasen over, unless it
  // cannot be added (the message), when it stays the caller's.
  std::string lisaa_oma(cJasen* jasen);
  // Appends a member made of each record line [alku, loppu) in turn (cut
  // in place; *loppu is overwritten with a NUL), as lisaa_oma of each
  // would, the capacity growing as it would; the members are made on up to
  // saikeita threads (0: as many as the lines are worth) straight into
  // their places. The id counter is left alone: suurin gets the
  // largest id added (INT_MIN when none). Messages: those of kasvata, and
  // kMuistiLoppuiViesti, when the members of the lines before the first
  // one that could not be made were added and no others.
  std::string lisaa_riveilta(const std::vector<std::pair<char*, char*>>& rivit, int& suurin,
                             int saikeita = 0);
  // Gives member i the field values of jasen. "Laiton indeksi!" for an
  // invalid i, "Alkiota ei ole rekisteröity!" when the identity numbers
  // differ; equal values change nothing (muutettu included).
  std::string korvaa(int i, const cJasen& jasen);
  // Gives member i a fresh id, for a member read with an id that was no id
  // or another member's: nro when it is positive, otherwise the next one of
  // the id counter (cJasen::rekisteroi). Invalid i: no-op.
  void anna_uusi_tunnus(int i, int nro = 0);
  // Deletes member i; later members move down by one. Invalid i: no-op.
  void poista(int i);
  // Member i, or the placeholder member for an invalid i.
  const cJasen& anna(int i) const;
  // True when i < 0 or i >= lkm.
  bool laiton_indeksi(int i) const;
  // Number of other members (different identity number) whose field k has
  // exactly the text of jasen's field k; viimeinen gets the index of the
  // last of them and is left alone when there is none.
  int montako_samaa(const cJasen& jasen, int k, int& viimeinen) const;

  int anna_lkm() const { return static_cast<int>(alkiot.size()); }
  int anna_max_lkm() const { return max_lkm; }
  // 1 when members were added, replaced or deleted since the table was
  // last loaded or saved (or a new register was started), 0 otherwise.
  int onko_muutettu() const { return muutettu; }
  // Sets or clears the changed flag: the register file's session clears it
  // after a load or a save and sets it for a new register.
  void aseta_muutettu(bool on) { muutettu = on ? 1 : 0; }
  // True when no id above every id the table has held is left (it has held
  // the largest int, where the id counter stops): a new member would get
  // an id another one has, so whoever registers new members refuses them
  // with kTunnuksetLoppuneetViesti.
  bool tunnukset_loppuneet() const { return suurin_tunnus == INT_MAX; }

  // Appends, in table order, the index of every member whose field k
  // matches maski (vertaa_maskiin_siistien), then stable-sorts the whole
  // list by the text of field k (cKenttaVertailija).
  void etsi(cPermutaatio& permutaatio, int k, const std::string& maski) const;

  // The message of a member for whom memory cannot be had.
  static constexpr const char* kMuistiLoppuiViesti = "Ei saada tilaa uudelle alkiolle muistista!"_l1;
  // The message for a new member once ids have run out.
  static constexpr const char* kTunnuksetLoppuneetViesti = "Jäsennumerot ovat loppuneet!"_l1;

 private:
  // Room for one more member: kasvata when the capacity is reached.
  std::string tilaa_yhdelle();
  // Makes room for n members in alkiot (the capacity stays); false when
  // that cannot be allocated.
  bool varaa_tila(long long n);
  // Raises suurin_tunnus to the id of jasen.
  void huomioi(const cJasen& jasen);

  int max_lkm = 0;
  int muutettu = 0;
  cJasen apujasen;
  // Room is reserved before each append (for max_lkm members, or for a
  // part of a hinted capacity), so an append itself never allocates.
  std::vector<std::unique_ptr<cJasen>> alkiot;
  // The largest id the table has held since it was last emptied by luo.
  int suurin_tunnus = INT_MIN;
};
