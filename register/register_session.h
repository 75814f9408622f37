#pragma once
// The register file of one club as a run has it open: its name, the file a
// save writes, that file's identity and protection, the lock of an edited
// register and the state after a load that failed part-way; opening,
// loading, saving (with or without a backup) and the emergency copy.
//
// Every operation that can fail returns a std::string: empty on success,
// otherwise the Latin-1 message to show the user. No exception leaves any
// operation. Messages of failed file operations end in the reason in
// parentheses, for example "Tiedosto ei aukea! (ei lukuoikeutta)".
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "register/member_table.h"
#include "register/register_file.h"
#include "storage/file_lock.h"
#include "storage/journal.h"
#include "storage/safe_file.h"
#include "util/latin1.h"

// The register name of the given name: ".dat" appended when the name has
// no extension.
std::string rekisterin_tiedosto(std::string nimi);
// True when something stands at the register file's name (found without
// opening it: a file that cannot be read exists too).
bool rekisteri_olemassa(const std::string& tiedosto);
// "" when the folder of the register file tiedosto (of the file it points
// to, for a symbolic link) lets a save make its temporary file there;
// otherwise "Kansioon KANSIO ei voi kirjoittaa: syy".
std::string kansiovirhe(const std::string& tiedosto);
// The files that go with the register file tiedosto (of the file it points
// to, for a symbolic link), which nothing else may be written to: its lock
// file (NAME.dat.lock) and its backup (NAME.bak).
std::vector<std::string> rekisterin_omat_tiedostot(const std::string& tiedosto);

// How an open ended (cRekisteritiedosto::avaa).
enum class cAvaus {
  kLadattu,   // the register was loaded (and locked when it is edited)
  kVarattu,   // nothing stood at the name; the name is locked for a new register
  kIlmestyi,  // a register came to stand at the name while luodaanko waited; it
              // was loaded and locked instead of being replaced
  kPeruttu,   // a step of the caller's (cAvauksenVaiheet) ended the open
  kKaytossa,  // another run edits the register; nothing was touched
  kVainLuku,  // the register was loaded but this user cannot save it (viesti
              // tells why); no lock is held
  kKansio,    // the register's folder cannot take a save (kansiovirhe)
  kVirhe,     // the load or the lock failed (a partial load included)
};
struct cAvauksenTulos {
  cAvaus tila;
  std::string viesti;  // "" for kLadattu, kIlmestyi, kVarattu and kPeruttu
};
// What the caller does between the steps of an open of a register to edit.
// Either may be empty (go on).
struct cAvauksenVaiheet {
  // Called when nothing stands at the name, before the folder is tried;
  // false ends the open with kPeruttu.
  std::function<bool()> puuttuu;
  // Asked once the folder can take a save, before the name is locked for a
  // new register; false ends the open with kPeruttu.
  std::function<bool()> luodaanko;
};

// The file side of a club's register, working on the club's member table
// and full name (given at construction, outliving the session).
//
// Partial loads: when a load fails after the table was recreated (memory
// for the table or a member ran out, or reading stopped with an error
// before the end of the file), the table keeps what it read, its changed
// flag is 1 when a member was added, and the session remembers the file it
// came from (its name and its device/inode). From then on talleta refuses
// to write over that file, whatever name reaches it, returning
// kKeskenLadattuViesti and leaving the flag at 1; saving under another name
// is allowed. A later load that succeeds, or alusta, lifts the refusal.
//
// Editing: a register loaded with lue_muokattavaksi (or reserved with
// varaa before it is created) is locked for this run (storage/file_lock.h):
// another run that tries the same file, by whatever name, is refused with
// "Rekisteri on jo käytössä (prosessi PID, kone HOST)!". The lock goes with
// the session.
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
// The journal (NAME.dat.journal beside the file a save writes, made with
// the register's group and mode at the first change a run records): every
// change the user confirms is recorded with kirjaa_* before the program goes
// on, and a save that wrote the register removes it. A run that records no
// change makes none.
//
// Files kept beside the register: each companion (lisaa_kumppani) is saved
// after the register by every save that wrote the register, under the same
// lock; its own message ends the save when it fails.
class cRekisteritiedosto {
 public:
  // A file kept beside the register: saves its own file when the register
  // at polku (the file the save wrote) was saved; "" or the message.
  using cKumppani = std::function<std::string(const std::string& polku)>;

  cRekisteritiedosto(cJasenet& jasenet, std::string& koko_nimi)
      : jasenet_(jasenet), koko_nimi_(koko_nimi) {}
  cRekisteritiedosto(const cRekisteritiedosto&) = delete;
  cRekisteritiedosto& operator=(const cRekisteritiedosto&) = delete;

  // Opens the register tiedosto. Read only (muokattavaksi false): loads it
  // (lue_tiedostosta). To edit: when something stands at the name, a lock
  // another run holds ends the open (kKaytossa) before the folder is tried;
  // then the folder must take a save (kKansio); then the register is loaded
  // locked (lue_muokattavaksi), or, when nothing stands there, the name is
  // locked for a new register (varaa, kVarattu; alusta follows) unless a
  // register stands there once the lock is held (kIlmestyi). A register
  // loaded that this user may not write gives kVainLuku with "Rekisterin
  // NIMI voi lukea mutta ei tallettaa (syy)". vaiheet
  // lets the caller speak or ask between the steps.
  cAvauksenTulos avaa(const std::string& tiedosto, bool muokattavaksi,
                      const cAvauksenVaiheet& vaiheet = {});

  // Loads the register file into the table: line 1 the full name (at most
  // 399 characters), line 2 the capacity (a leading decimal integer, 0
  // without one), then one member per line; empty lines and lines starting
  // with ';' are skipped, a CR before the line end is dropped. Only a
  // regular file is read (after following symbolic links), and its open
  // never waits. Messages: "Tiedosto ei aukea! (syy)" (also for a folder or
  // any other file that is not a regular one, and for a read error
  // part-way: a partial load), "Ei koko nimeä tiedostossa!", "Ei maksimikokoa
  // tiedoston alussa!", and those of the table's luo and lisaa. A full load
  // leaves the changed flag at 0.
  std::string lue_tiedostosta(const std::string& tiedosto);
  // lue_tiedostosta for a register this run edits: once the file is known
  // to be a regular file that can be read, its lock and the lock of its
  // inode are taken (releasing the session's earlier ones). Besides the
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
  // Starts a new, empty register named tiedosto with the full name koko
  // and room for max members; sets the changed flag. The table's messages.
  std::string alusta(const std::string& tiedosto, const std::string& koko, int max);
  // Makes tiedosto the register's file for the saves that follow (saving
  // under another name): its lock is taken (the old one is kept when that
  // fails), the file now standing there, if any, is the one a save may
  // replace, and the new file gets that file's protection, 0600 when there
  // is none. Messages as for varaa.
  std::string vaihda_tiedosto(const std::string& tiedosto);

  // Writes the register to tiedosto (the register's own file when empty)
  // when the table has changed; nothing otherwise. The file is replaced as
  // a whole: a temporary file beside it is written, synced and renamed over
  // it, so on any failure the old file stays untouched. Messages: "Tiedosto
  // ei aukea!" (no name, a folder, a file the user may not write, a group
  // that cannot be kept, or the temporary file cannot be created),
  // "Otsikkotietoja ei voi kirjoittaa!" (the header lines could not be
  // written), "Alkiota ei voi kirjoittaa!" (a member line or the final
  // flush, sync or rename failed), each with its reason;
  // kKeskenLadattuViesti and kMuutettuMuuallaViesti (see the class
  // comment). Success: the changed flag 0 and the register's name the name
  // written; then the companions are saved.
  std::string talleta(const std::string& tiedosto = "");
  // Saves the register to its own file and keeps the file it replaced as
  // the backup (".bak"): talleta's result; varmuuskopio gets 0 when the
  // backup was made. The backup changes only once the new register file is
  // committed, so a save that fails leaves the register file and the older
  // backup as they were, each its own file. A register file changed
  // elsewhere (and not accepted) is refused before anything is written.
  std::string talleta_varmuuskopioiden(int& varmuuskopio);
  // After a save that did replace a file but could not keep it as the
  // backup: why (an errno, with the reasons of storage/file_errors.h), 0
  // otherwise.
  int varmuuskopion_syy() const { return varmuuskopion_syy_; }
  // Makes bak_nimi (the file a save writes, with its extension replaced by
  // tarkenne) a second name of the current register file, replacing an
  // older backup. The register file itself stays under its own name. 0 when
  // done; non-zero when the register file does not exist, cannot be
  // written (the save will fail; an older backup is then kept), the backup
  // cannot be made, or the backup name equals the register file's name
  // (then nothing is touched).
  int tee_varmuuskopio(const std::string& tarkenne);
  // Writes the register in the register file's format to the new file
  // tiedosto (mode 0600) without making it the register's file. The changed
  // flag and the names stay. The messages of talleta.
  std::string kirjoita_kopio(const std::string& tiedosto) const;
  // When the register cannot be saved where it belongs: writes it, in the
  // register file's format, to a new file of its own (mode 0600, made
  // exclusively, named vorna-hata-NIMI-PÄIVÄ-AIKA-XXXXXXXXXXXX.dat with
  // twelve random hexadecimal digits), trying in turn the user's home
  // folder, the register's folder, the working folder, $TMPDIR and /tmp.
  // A later copy of the same run replaces the first. The lines to show
  // (each ending in '\n' but the last): one "Hätäkopiota ei voitu
  // kirjoittaa kansioon KANSIO: message" for each folder that refused,
  // then "Tiedot talletettu hätäkopioon POLKU" (*tehty true), or "Hätäkopiota
  // ei voitu kirjoittaa mihinkään!" when every one refused; "" when there is
  // nothing to keep (no changes, or a partially loaded register, whose file
  // is intact).
  std::string kirjoita_hatakopio(bool* tehty = nullptr) const;

  // True when the register file at its name is no longer the file loaded or
  // last saved: another inode, size or modification time, or gone, or come
  // into being where a new register was started.
  bool muutettu_muualla() const;
  // Lets the next save write over the file that now stands at the name.
  void hyvaksy_muutos_muualla();

  // Adds a file kept beside the register, saved after it (see the class
  // comment).
  void lisaa_kumppani(cKumppani kumppani) { kumppanit_.push_back(std::move(kumppani)); }

  // Records a confirmed change in the journal and waits until it is on the
  // disk: "" or "Muutosta ei voitu kirjoittaa tiedostoon NIMI (syy)!". The
  // change stays in the table either way.
  std::string kirjaa_lisays(const cJasen& jasen);
  std::string kirjaa_korjaus(const cJasen& jasen);
  std::string kirjaa_poisto(int tunnus);
  // A fee change, as the fee work describes it (register/fee_journal.h).
  std::string kirjaa_maksu(const std::string& kuvaus);
  // The errno of the last kirjaa_* that failed (0 when it succeeded).
  int anna_paivakirjan_virhe() const { return paivakirjan_virhe_; }
  // The journal's name of the register file tiedosto (the file a save
  // writes, plus ".journal").
  static std::string paivakirja_nimelle(const std::string& tiedosto);
  // The journal name of the register file tiedosto when something stands
  // there (a journal no run has replayed or kept aside yet), "" otherwise.
  static std::string jaljella_paivakirja(const std::string& tiedosto);
  // What a journal left by an earlier run holds, after the open: tila
  // kEi when none stands at the name (or one without changes, which is
  // removed); kKysy with the question (kysymys) and the drops' text (huom)
  // when it belongs to the register; kSivuun when it was kept aside for
  // belonging to another version of the register or being damaged through,
  // huom saying why and where.
  // kOdottaa: a journal stands there but the register is read only; it is
  // left as it is (huom tells so).
  enum class cLoydetty { kEi, kKysy, kSivuun, kOdottaa };
  struct cPaivakirjanTila {
    cLoydetty tila = cLoydetty::kEi;
    std::string kysymys;
    std::string huom;
  };
  cPaivakirjanTila tutki_paivakirja();
  // Replays the journal found by tutki_paivakirja onto the table, as typed
  // (the changed flag set), and goes on writing the same journal. "" or
  // the message. The fee changes go to maksu in their place among the
  // member changes; what it returns ("" or why one was not used) is told
  // after the replay, the rest of which goes on.
  std::string palauta_paivakirja(
      const std::function<std::string(const std::string&)>& maksu = {});
  // Keeps the journal found aside under a dated name, mode 0600: the line
  // "Muutokset jätettiin tiedostoon NIMI" or the message of the failure.
  std::string siirra_paivakirja_sivuun();

  const std::string& anna_tiedoston_nimi() const { return tiedoston_nimi_; }
  const std::string& anna_bak_nimi() const { return bak_nimi_; }
  // True after a load that failed part-way (see the class comment).
  bool onko_lataus_kesken() const { return kesken_.on; }
  // Read-only use of a register that cannot be saved (after kVainLuku):
  // the reason commands that change members give, "" while the register
  // is edited.
  // Lets go of the lock, removing its lock file when this run made it: for
  // a run that ends without writing the register.
  void luovu_lukosta() { lukko_.luovu(); }
  void aseta_vain_luku(std::string syy) { vain_luku_ = std::move(syy); }
  const std::string& vain_luku() const { return vain_luku_; }
  // What the last load repaired in a damaged register file (see
  // register_io::cKorjaukset). The first save over that file keeps it first
  // as NAME.YYYYMMDD-HHMMSS.orig beside it (NAME the file's own name),
  // never written over.
  const register_io::cKorjaukset& korjaukset() const { return korjaukset_; }
  // The .orig file the last save kept, "" when it kept none.
  const std::string& uusi_orig() const { return uusi_orig_; }

  // The message of a save refused after a partial load.
  static constexpr const char* kKeskenLadattuViesti =
      "Osittain luettua rekisteriä ei talleteta tiedostonsa päälle!"_l1;
  // The message of a save refused because the file was changed elsewhere.
  static constexpr const char* kMuutettuMuuallaViesti = "Rekisteritiedostoa on muutettu muualla!";

 private:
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
  // The file a load failed part-way in.
  struct cKesken {
    bool on = false;
    std::string nimi;
    unsigned long long laite = 0;
    unsigned long long inode = 0;
  };
  // The identity of the file st describes, and of the file at polku now.
  static cTunniste tunniste(const struct stat& st);
  static cTunniste tunniste_nyt(const std::string& polku);
  // talleta, keeping the file replaced under bak when bak is not empty
  // (*bak_virhe: 0 or why not).
  std::string tallenna(const std::string& tiedosto, const std::string& bak, int* bak_virhe);
  // lue_tiedostosta and lue_muokattavaksi.
  std::string lataa(const std::string& tiedosto, bool lukitaan);
  // True when talleta must not write to nimi (see the class comment).
  bool kielletty_kohde(const std::string& nimi) const;

  cJasenet& jasenet_;
  std::string& koko_nimi_;
  std::string tiedoston_nimi_;
  std::string bak_nimi_;
  // The file saves write (tiedoston_nimi_ resolved), its identity and the
  // protection a new file gets; the lock of an edited register.
  std::string kohde_;
  cTunniste kohteen_tunniste_;
  safe_file::Protection suojaus_;
  cTiedostolukko lukko_;
  cKesken kesken_;
  int varmuuskopion_syy_ = 0;
  std::string vain_luku_;
  register_io::cKorjaukset korjaukset_;
  // The .orig file kept of a repaired register: "" while the first save
  // is to keep one, "-" when none is to be kept.
  std::string orig_ = "-";
  std::string uusi_orig_;
  // This run's emergency copy, once one was made.
  mutable std::string hatakopio_;
  std::vector<cKumppani> kumppanit_;
  // The journal of this run's changes.
  journal::Writer paivakirja_;
  int paivakirjan_virhe_ = 0;
  // The journal's identity of the register as last loaded or saved.
  journal::Identity paivakirjan_tunniste() const;
  // The journal's records as tutki_paivakirja read them, for the replay that
  // follows (luettu_ false when they were too many to keep).
  std::vector<journal::Batch> luetut_;
  std::uint64_t luettu_pituus_ = 0;
  bool luettu_ = false;
  // The question's reading dropped records other than a torn tail.
  bool luettu_vioittunut_ = false;
  // Appends through f to the journal, created first when not open; "" or
  // the message.
  std::string kirjaa(const std::function<int(journal::Writer&)>& f);
  // Removes this run's journal once its changes are in a saved file.
  void poista_paivakirja();
};
