#pragma once
// The member table of one club, the club object that owns it, the register
// file operations and the wildcard search.
//
// Every operation that can fail returns a std::string: empty on success,
// otherwise the Latin-1 message to show the user. No exception leaves any
// operation.
#include <sys/stat.h>

#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "model/member.h"
#include "storage/file_lock.h"
#include "util/latin1.h"
#include "storage/safe_file.h"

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
//
// Editing: a register loaded with lue_muokattavaksi (or reserved with
// varaa before it is created) is locked for this run (util/file_lock.h):
// another run that tries the same file, by whatever name, is refused with
// "Rekisteri on jo käytössä (prosessi PID, kone HOST)!". The lock goes with
// the table.
//
// The file a save writes: when the register's name is a symbolic link, the
// file it points to (found at the load), so the link stays a link and the
// temporary file and the backup go beside that file. The new file gets the
// permission bits, group and (where the system allows) owner of the file
// loaded, taken from the descriptor read; a new register gets 0600. Before
// writing over its own file a save checks that the file at the name still
// is the one loaded or last saved (inode, size, modification time); when it
// is not, the save is refused with kMuutettuMuuallaViesti until the user
// interface accepts the change (hyvaksy_muutos_muualla).
//
// Messages of failed file operations end in the reason in parentheses, for
// example "Tiedosto ei aukea! (ei lukuoikeutta)".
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
  // Forgets the unsaved changes, so that nothing saves them (the destructor
  // neither): for changes that must not reach the file, such as part of an
  // import that failed.
  void unohda_muutokset() { muutettu = 0; }
  std::string anna_tiedoston_nimi() const { return tiedoston_nimi; }
  std::string anna_bak_nimi() const { return bak_nimi; }
  std::string anna_koko_nimi() const { return koko_nimi; }
  // True after a load that failed part-way (see the class comment).
  bool onko_lataus_kesken() const { return kesken_ladattu; }

  // --- Register file ---

  // Loads the register file: line 1 the full name (at most 399 characters),
  // line 2 the capacity (a leading decimal integer, 0 without one), then one
  // member per line; empty lines and lines starting with ';' are skipped, a
  // CR before the line end is dropped. Only a regular file is read (after
  // following symbolic links), and its open never waits. Messages:
  // "Tiedosto ei aukea! (syy)" (also for a folder or any other file that is
  // not a regular one, and for a read error part-way: a partial load),
  // "Ei koko nimeä tiedostossa!", "Ei maksimikokoa tiedoston alussa!", and
  // those of luo and lisaa. A full load leaves muutettu at 0.
  std::string lue_tiedostosta(const std::string& tiedosto);
  // Writes the register to tiedosto (tiedoston_nimi when empty) when
  // muutettu is 1; nothing otherwise. The file is replaced as a whole: a
  // temporary file beside it is written, synced and renamed over it, so on
  // any failure the old file stays untouched. Messages: "Tiedosto ei aukea!"
  // (no name, a folder, a file the user may not write, a group that cannot
  // be kept, or the temporary file cannot be created), "Otsikkotietoja ei
  // voi kirjoittaa!" (the header lines could not be written), "Alkiota ei
  // voi kirjoittaa!" (a member line or the final flush, sync or rename
  // failed), each with its reason; kKeskenLadattuViesti and
  // kMuutettuMuuallaViesti (see the class comment). Success: muutettu 0 and
  // tiedoston_nimi the name written.
  std::string talleta(const std::string& tiedosto = "");
  // Makes bak_nimi (the file a save writes, with its extension replaced by
  // tarkenne) a second name of the current register file, replacing an
  // older backup. The register file itself stays under its own name. 0 when
  // done; non-zero when the register file does not exist, cannot be
  // written (the save will fail; an older backup is then kept), the backup
  // cannot be made, or the backup name equals the register file's name
  // (then nothing is touched).
  int tee_varmuuskopio(const std::string& tarkenne);

  // --- Editing ---

  // lue_tiedostosta for a register this run edits: once the file is known
  // to be a regular file that can be read, its lock and the lock of its
  // inode are taken (releasing the table's earlier ones). Besides the
  // messages of lue_tiedostosta: "Rekisteri on jo käytössä (prosessi PID,
  // kone HOST)!" ("Rekisteri on jo käytössä!" when the holder is not
  // known), and "Tiedosto ei aukea! (syy)" when the lock file cannot be
  // opened.
  std::string lue_muokattavaksi(const std::string& tiedosto);
  // The message of lue_muokattavaksi's lock when another run holds the
  // lock of the existing file tiedosto, "" otherwise; found without taking
  // a lock or making any file, so a run that is refused touches nothing.
  std::string kaytossa_muualla(const std::string& tiedosto) const;
  // Takes the lock of a register file about to be created (before alusta);
  // the messages of lue_muokattavaksi's lock.
  std::string varaa(const std::string& tiedosto);
  // Makes tiedosto the register's file for the saves that follow (saving
  // under another name): its lock is taken (the old one is kept when that
  // fails), the file now standing there, if any, is the one a save may
  // replace, and the new file gets that file's protection, 0600 when there
  // is none. Messages as for varaa.
  std::string vaihda_tiedosto(const std::string& tiedosto);
  // True when the register file at its name is no longer the file loaded or
  // last saved: another inode, size or modification time, or gone, or come
  // into being where a new register was started.
  bool muutettu_muualla() const;
  // Lets the next save write over the file that now stands at the name.
  void hyvaksy_muutos_muualla();
  // Writes the register in the register file's format to the new file
  // tiedosto (mode 0600) without making it the register's file: an
  // emergency copy. muutettu and the names stay. The messages of talleta.
  std::string kirjoita_kopio(const std::string& tiedosto) const;
  // True when no id above every id the table has held is left (it has held
  // the largest int, where the id counter stops): a new member would get
  // an id another one has, so whoever registers new members refuses them
  // with kTunnuksetLoppuneetViesti.
  bool tunnukset_loppuneet() const { return suurin_tunnus == INT_MAX; }

  // --- Search ---

  // Appends, in table order, the index of every member whose field k
  // matches maski (vertaa_maskiin_siistien), then stable-sorts the whole
  // list by the text of field k (cKenttaVertailija).
  void etsi(cPermutaatio& permutaatio, int k, const std::string& maski) const;

  // The message of a save refused after a partial load.
  static constexpr const char* kKeskenLadattuViesti =
      "Osittain luettua rekisteriä ei talleteta tiedostonsa päälle!"_l1;
  // The message of a save refused because the file was changed elsewhere.
  static constexpr const char* kMuutettuMuuallaViesti = "Rekisteritiedostoa on muutettu muualla!";
  // The message for a new member once ids have run out.
  static constexpr const char* kTunnuksetLoppuneetViesti = "Jäsennumerot ovat loppuneet!"_l1;

 private:
  // Room for one more member: kasvata when every slot is taken.
  std::string tilaa_yhdelle();
  // lisaa for a member already made: the table takes jasen over, unless it
  // cannot be added (the message), when it stays the caller's.
  std::string lisaa_oma(cJasen* jasen);
  // True when talleta must not write to nimi (see the class comment).
  bool kielletty_kohde(const std::string& nimi) const;
  // What a register file was when it was loaded or saved, to notice a
  // change made elsewhere.
  struct cTunniste {
    bool olemassa = false;
    dev_t laite = 0;
    ino_t inode = 0;
    off_t koko = 0;
    timespec muutos{};
    bool operator==(const cTunniste&) const;
  };
  // The identity of the file st describes, and of the file at polku now.
  static cTunniste tunniste(const struct stat& st);
  static cTunniste tunniste_nyt(const std::string& polku);
  // lue_tiedostosta and lue_muokattavaksi.
  std::string lataa(const std::string& tiedosto, bool lukitaan);
  // Writes the register to the file polku with the protection given; on
  // success *uusi (when given) is a descriptor of the new file. "" or the
  // message of talleta.
  std::string kirjoita(const std::string& polku, const safe_file::Protection& suojaus,
                       int* uusi) const;
  // Raises suurin_tunnus to the id of jasen.
  void huomioi(const cJasen& jasen);

  int max_lkm = 0;
  int lkm = 0;
  int muutettu = 0;
  std::string tiedoston_nimi;
  std::string koko_nimi;
  std::string bak_nimi;
  cJasen apujasen;
  cJasen** alkiot = nullptr;

  // The file saves write (tiedoston_nimi resolved), its identity and the
  // protection a new file gets; the lock of an edited register.
  std::string kohde;
  cTunniste kohteen_tunniste;
  safe_file::Protection suojaus;
  cTiedostolukko lukko;
  // The largest id the table has held since it was last emptied by luo.
  int suurin_tunnus = INT_MIN;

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
  std::string lue_muokattavaksi(const std::string& tiedosto) {
    return jasenet.lue_muokattavaksi(tiedosto);
  }
  std::string kaytossa_muualla(const std::string& tiedosto) const {
    return jasenet.kaytossa_muualla(tiedosto);
  }
  std::string varaa(const std::string& tiedosto) { return jasenet.varaa(tiedosto); }
  std::string vaihda_tiedosto(const std::string& tiedosto) {
    return jasenet.vaihda_tiedosto(tiedosto);
  }
  bool muutettu_muualla() const { return jasenet.muutettu_muualla(); }
  void hyvaksy_muutos_muualla() { jasenet.hyvaksy_muutos_muualla(); }
  std::string kirjoita_kopio(const std::string& tiedosto) const {
    return jasenet.kirjoita_kopio(tiedosto);
  }
  bool tunnukset_loppuneet() const { return jasenet.tunnukset_loppuneet(); }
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
  void unohda_muutokset() { jasenet.unohda_muutokset(); }
  std::string anna_tiedoston_nimi() const { return jasenet.anna_tiedoston_nimi(); }
  std::string anna_bak_nimi() const { return jasenet.anna_bak_nimi(); }
  std::string anna_koko_nimi() const { return jasenet.anna_koko_nimi(); }
  bool onko_lataus_kesken() const { return jasenet.onko_lataus_kesken(); }

 private:
  cJasenet jasenet;
};
