#pragma once
// The member table of one club, the club object that owns it, the register
// file operations and the wildcard search.
//
// Every operation that can fail returns a std::string: empty on success,
// otherwise the Latin-1 message to show the user. No exception leaves any
// operation.
#include <string>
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

// The members of the register in the order they were added or read, the
// register file's two header values and the file names.
//
// Storage: a malloc'ed array of max_lkm pointers grown with realloc; each
// member is a separate heap object, so a reference from anna() stays valid
// until that member is deleted. A slot array larger than kSuurinKapasiteetti
// slots counts as one that cannot be allocated.
//
// Partial loads: when lue_tiedostosta fails after the slot array was
// (re)created (memory for the slot array or a member ran out, or reading
// stopped with an error before the end of the file), the table
// keeps what it read, muutettu is 1 when a member was added, and the table
// remembers the file it came from (its name and its device/inode). From then
// on talleta refuses to write over that file, whatever name reaches it (the
// empty name of the destructor included), returning kKeskenLadattuViesti and
// leaving muutettu at 1; saving under another name is allowed. A later load
// that succeeds, or alusta, lifts the refusal. onko_lataus_kesken() tells the
// user interface that this state is in force.
class cJasenet {
 public:
  // Largest number of slots the table will allocate (256 MiB of pointers).
  static constexpr int kSuurinKapasiteetti = 1 << 25;

  // Empty table with max slots (the result of luo is discarded).
  explicit cJasenet(int max = 0);
  // Saves unsaved changes with talleta() (result discarded), then empties.
  ~cJasenet();
  cJasenet(const cJasenet&) = delete;
  cJasenet& operator=(const cJasenet&) = delete;

  // Deletes all members and provides max empty slots (none for max <= 0).
  // "Taulukolle ei saada varattua tilaa muistista!" when the slot array
  // cannot be allocated; the table is then empty with capacity 0.
  std::string luo(int max);
  // Deletes all members and releases the slot array.
  void tyhjenna();
  // Grows the slot array: 2 from none, otherwise by half (at least to 2).
  // "Liikaa alkioita, ei voi lisätä!" when it cannot grow (table unchanged).
  std::string kasvata();
  // Appends a copy of jasen and sets muutettu. "Ei saada tilaa uudelle
  // alkiolle muistista!" when the copy cannot be made.
  std::string lisaa(const cJasen& jasen);
  // Gives member i the field values of jasen. "Laiton indeksi!" for an
  // invalid i, "Alkiota ei ole rekisteröity!" when the identity numbers
  // differ; equal values change nothing (muutettu included).
  std::string korvaa(int i, const cJasen& jasen);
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
  // Starts a new, empty register with max slots; sets muutettu.
  std::string alusta(const std::string& tiedosto, const std::string& koko, int max);

  int anna_lkm() const { return lkm; }
  int anna_max_lkm() const { return max_lkm; }
  int onko_muutettu() const { return muutettu; }
  std::string anna_tiedoston_nimi() const { return tiedoston_nimi; }
  std::string anna_bak_nimi() const { return bak_nimi; }
  std::string anna_koko_nimi() const { return koko_nimi; }
  // True after a load that failed part-way (see the class comment).
  bool onko_lataus_kesken() const { return kesken_ladattu; }

  // --- Register file ---

  // Loads the register file: line 1 the full name (at most 399 characters),
  // line 2 the capacity (a leading decimal integer, 0 without one), then one
  // member per line; empty lines and lines starting with ';' are skipped, a
  // CR before the line end is dropped. Messages: "Tiedosto ei aukea!" (also
  // for a folder, and for a read error part-way: a partial load),
  // "Ei koko nimeä tiedostossa!", "Ei maksimikokoa tiedoston alussa!", and
  // those of luo and lisaa. A full load leaves muutettu at 0.
  std::string lue_tiedostosta(const std::string& tiedosto);
  // Writes the register to tiedosto (tiedoston_nimi when empty) when
  // muutettu is 1; nothing otherwise. The file is replaced as a whole: a
  // temporary file beside it is written, synced and renamed over it, so on
  // any failure the old file stays untouched. Messages: "Tiedosto ei aukea!"
  // (no name, or the temporary file cannot be created), "Otsikkotietoja ei voi
  // kirjoittaa!" (the header lines could not be written), "Alkiota ei voi
  // kirjoittaa!" (a member line or the final flush, sync or rename failed),
  // kKeskenLadattuViesti (see the class comment). Success: muutettu 0 and
  // tiedoston_nimi the name written.
  std::string talleta(const std::string& tiedosto = "");
  // Makes bak_nimi (tiedoston_nimi with its extension replaced by tarkenne)
  // a second name of the current register file, replacing an older backup.
  // The register file itself stays under its own name. 0 when done;
  // non-zero when the register file does not exist, the backup cannot be
  // made, or the backup name equals the register file's name (then nothing
  // is touched).
  int tee_varmuuskopio(const std::string& tarkenne);

  // --- Search ---

  // Appends, in table order, the index of every member whose field k
  // matches maski (vertaa_maskiin_siistien), then stable-sorts the whole
  // list by the text of field k (cKenttaVertailija).
  void etsi(cPermutaatio& permutaatio, int k, const std::string& maski) const;

  // The message of a save refused after a partial load.
  static constexpr const char* kKeskenLadattuViesti =
      "Osittain luettua rekisteriä ei talleteta tiedostonsa päälle!"_l1;

 private:
  // Room for one more member: kasvata when every slot is taken.
  std::string tilaa_yhdelle();
  // lisaa for a member already made: the table takes jasen over, unless it
  // cannot be added (the message), when it stays the caller's.
  std::string lisaa_oma(cJasen* jasen);
  // True when talleta must not write to nimi (see the class comment).
  bool kielletty_kohde(const std::string& nimi) const;

  int max_lkm = 0;
  int lkm = 0;
  int muutettu = 0;
  std::string tiedoston_nimi;
  std::string koko_nimi;
  std::string bak_nimi;
  cJasen apujasen;
  cJasen** alkiot = nullptr;

  // The file a failed load came from.
  bool kesken_ladattu = false;
  std::string kesken_nimi;
  unsigned long long kesken_laite = 0;
  unsigned long long kesken_inode = 0;
};

// The club object: owns the member table and forwards every operation to it
// unchanged. Destroying it destroys the table, which saves unsaved changes.
class cVorna {
 public:
  cVorna() : jasenet(0) {}
  cVorna(const cVorna&) = delete;
  cVorna& operator=(const cVorna&) = delete;

  std::string lue_tiedostosta(const std::string& tiedosto) {
    return jasenet.lue_tiedostosta(tiedosto);
  }
  std::string talleta(const std::string& tiedosto = "") { return jasenet.talleta(tiedosto); }
  std::string alusta(const std::string& tiedosto, const std::string& koko, int max) {
    return jasenet.alusta(tiedosto, koko, max);
  }
  int tee_varmuuskopio(const std::string& tarkenne) { return jasenet.tee_varmuuskopio(tarkenne); }
  std::string lisaa(const cJasen& jasen) { return jasenet.lisaa(jasen); }
  std::string korvaa(int i, const cJasen& jasen) { return jasenet.korvaa(i, jasen); }
  void poista(int i) { jasenet.poista(i); }
  const cJasen& anna(int i) const { return jasenet.anna(i); }
  int montako_samaa(const cJasen& jasen, int k, int& viimeinen) const {
    return jasenet.montako_samaa(jasen, k, viimeinen);
  }
  void etsi(cPermutaatio& permutaatio, int k, const std::string& maski) const {
    jasenet.etsi(permutaatio, k, maski);
  }
  int anna_lkm() const { return jasenet.anna_lkm(); }
  int onko_muutettu() const { return jasenet.onko_muutettu(); }
  std::string anna_tiedoston_nimi() const { return jasenet.anna_tiedoston_nimi(); }
  std::string anna_bak_nimi() const { return jasenet.anna_bak_nimi(); }
  std::string anna_koko_nimi() const { return jasenet.anna_koko_nimi(); }
  bool onko_lataus_kesken() const { return jasenet.onko_lataus_kesken(); }

 private:
  cJasenet jasenet;
};
