#pragma once
// The fee work of one register: its ledger file NAME.maksut beside the
// register file (model/fee_ledger.h), and the operations of the fee command
// on the members' "Jäsenmaksu" and "Maksettu maksu" fields with the ledger
// kept in step: a new fee season, a payment by hand, a bank file's payments,
// the unpaid members and the totals.
//
// The ledger's sum for a member's current year is the sum of the member's
// payment records less the paid amounts of the member's history records:
// a season's start keeps the ending year's paid amount as history, so the
// new year starts from nothing. Every change of a paid amount here adds a
// record, so that sum and the register's field agree.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/fee_ledger.h"
#include "model/payment_matching.h"
#include "register/bank_file.h"
#include "register/member_table.h"

// The ledger file of the register file rekisteri: its extension replaced by
// ".maksut" ("jasenet.dat" -> "jasenet.maksut").
std::string maksukirjan_tiedosto(const std::string& rekisteri);

// A member's fee and paid amount in cents (an empty field is 0).
std::int64_t jasenmaksu_senttia(const cJasen& jasen);
std::int64_t maksettu_senttia(const cJasen& jasen);

// The ledger of one register as the program holds it while the register is
// open.
class cMaksut {
 public:
  // Reads the ledger beside the register file rekisteri. No file: no
  // settings, "" . A damaged file: the message to show ("Maksutiedosto
  // NAME on vioittunut (rivi N: syy); maksuja ei voi muuttaa"), and the
  // ledger is read-only for this run. The register's fields are compared
  // with the ledger: see eroavat. With maksajat, each member's id, fee
  // and paid amount in the table's order are put there as the comparison
  // reads them (nothing when there is no ledger or it is damaged).
  std::string lataa(const std::string& rekisteri, const cJasenet& jasenet,
                    std::vector<cMaksajaJasen>* maksajat = nullptr);
  // True once the register has fee settings.
  bool kaytossa() const { return kaytossa_; }
  // True when the ledger file was damaged: nothing may change it.
  bool vain_luku() const { return vain_luku_; }
  bool muutettu() const { return muutettu_; }
  const cMaksukirja& kirja() const { return kirja_; }
  const std::string& tiedosto() const { return tiedosto_; }
  // The ids of the members whose field "Maksettu maksu" disagreed with the
  // ledger at the load (the register's field is trusted).
  const std::vector<std::int64_t>& eroavat() const { return eroavat_; }

  // Sets the settings. The first time, each member's paid amount is
  // recorded as a correction of the day paiva, so the ledger starts in
  // step with the register. The table is marked changed, so that the
  // register's save (whose companion the ledger is) writes the ledger too.
  void aseta_asetukset(const cMaksuasetukset& asetukset, cJasenet& jasenet, int paiva);
  // Writes the ledger (when changed) as the register is written: a
  // temporary file renamed over NAME.maksut, the previous file kept as
  // NAME.maksut.bak. With the name of the register file just saved, the
  // ledger goes beside that file. "" or the message.
  std::string talleta(const std::string& rekisteri = "");

  // Records senttia (may be negative) paid by the member of table index i
  // and adds it to the member's "Maksettu maksu". "" or the message.
  std::string kirjaa(cJasenet& jasenet, int i, const cKirjattuMaksu& maksu);
  // A change of "Maksettu maksu" made elsewhere (the edit command): the
  // difference is recorded as a correction of the day paiva.
  void korjaus(std::int64_t jasen, std::int64_t ennen, std::int64_t jalkeen, int paiva);
  // Starts the fee year vuosi for the members of table indexes kenelle:
  // each one's fee and paid amount of the ending year go into the history,
  // then the fee becomes maksu and the paid amount 0.
  std::string uusi_kausi(cJasenet& jasenet, const std::vector<int>& kenelle, int vuosi,
                         std::int64_t maksu);

  // The register's journal: called with the journal payload of each change
  // made here (a ledger record, a payment, the settings, a season), before
  // the operation returns. Replaying the payloads in order with toista on
  // the register and ledger as saved redoes the changes, the members'
  // fields included. Kept across lataa.
  std::function<void(const std::string&)> kirjauskoukku;
  // Redoes the change of one journal payload (the hook is not called). ""
  // or why the payload was not used.
  std::string toista(cJasenet& jasenet, const std::string& kuvaus);

 private:
  // Adds a ledger record; vain_kirjaan when the members' fields do not
  // change with it (a correction of the ledger only).
  void lisaa(const cKirjattuMaksu& maksu, bool vain_kirjaan = true);
  // Journals kuvaus through the hook, when set.
  void kirjaa_muutos(const std::string& kuvaus);
  // uusi_kausi with the ending year given; kirjataan when it is journalled.
  std::string aloita_kausi(cJasenet& jasenet, const std::vector<int>& kenelle, int paattyva,
                           int vuosi, std::int64_t maksu, bool kirjataan);
  cMaksukirja kirja_;
  std::string tiedosto_;
  bool kaytossa_ = false;
  bool vain_luku_ = false;
  bool muutettu_ = false;
  std::vector<std::int64_t> eroavat_;
};

// A member who owes something: the table index, the id, the fee and the
// paid amount in cents, and the name's text in the table (valid while the
// member is unchanged). Made without a value when nothing is given, as a
// large list's memory is filled on several threads.
struct cVelallinen {
  cVelallinen() = default;
  cVelallinen(int indeksi_, int tunnus_, std::int64_t maksu_, std::int64_t maksettu_, std::string_view nimi_)
      : indeksi(indeksi_), tunnus(tunnus_), maksu(maksu_), maksettu(maksettu_), nimen_alku(nimi_.data()),
        nimen_pituus(nimi_.size()) {}
  std::string_view nimi() const { return {nimen_alku, nimen_pituus}; }

  int indeksi;
  int tunnus;
  std::int64_t maksu;
  std::int64_t maksettu;
  const char* nimen_alku;
  std::size_t nimen_pituus;
};

// The members who owe something (paid < fee), by name as a search by name
// orders them (equal names in table order), and the sums of their fees and
// paid amounts.
class cMaksamattomat {
 public:
  std::size_t koko() const { return koko_; }
  // The k-th by name, k < koko().
  const cVelallinen& operator[](std::size_t k) const { return velalliset_[k]; }
  std::int64_t maksut() const { return maksut_; }
  std::int64_t maksettu() const { return maksettu_; }

 private:
  friend cMaksamattomat maksamattomat(const cJasenet& jasenet);
  std::unique_ptr<cVelallinen[]> velalliset_;
  std::size_t koko_ = 0;
  std::int64_t maksut_ = 0, maksettu_ = 0;
};
cMaksamattomat maksamattomat(const cJasenet& jasenet);

// Today as the ledger writes dates: YYYYMMDD, local time (0 when the
// system cannot tell).
int tanaan();

// The totals of the fee summary.
struct cMaksuyhteenveto {
  long jasenia = 0;
  std::int64_t maksut = 0, maksettu = 0, maksamatta = 0;
  long kokonaan = 0, osittain = 0, ei_mitaan = 0;  // of those with a fee
};
cMaksuyhteenveto maksuyhteenveto(const cJasenet& jasenet);
// The same totals for each earlier year of the ledger, oldest first.
std::vector<std::pair<int, cMaksuyhteenveto>> aiemmat_vuodet(const cMaksukirja& kirja);

// A bank file's payments: the preview, and what recording would add.
struct cPankkituonti {
  cLuentatulos luenta;
  cPankkimuoto muoto = cPankkimuoto::TUNTEMATON;
  cEsikatselu esikatselu;
  // The payments that recording adds, and the lines to list: the payments
  // that are not recorded and need a look (references that match nobody,
  // no reference, debits, other currencies and accounts, reversals of
  // nothing), each "maksaja, summa, viite: syy" in the program's text.
  std::vector<cKirjattuMaksu> kirjattavat;
  std::vector<std::string> huomiot;
  // True when the file may be recorded: it was read whole, its totals
  // agreed and no payment was in it twice.
  bool kelpaa() const { return luenta.ok && !esikatselu.kaksoismaksu; }
};
// Reads the bank file tiedosto and classifies its payments against the
// register and the ledger; changes nothing. Without kerataan only the
// preview is made (kirjattavat stays empty), for a look that records
// nothing.
cPankkituonti lue_pankkimaksut(const std::string& tiedosto, const cJasenet& jasenet,
                               const cMaksut& maksut, bool kerataan = true);
// The same for a file read before (esilue_pankkitiedosto), which may have
// been read while the register was being opened. maksajat: the members'
// amounts as cMaksut::lataa gave them, the table unchanged since; read here
// when not given (empty, or not one for each member). The room made in
// tiedosto for the classification is taken; the rest is left to the
// caller, to give back when it will.
cPankkituonti lue_pankkimaksut(cEsiluettuPankkitiedosto& tiedosto, const cJasenet& jasenet,
                               const cMaksut& maksut, bool kerataan = true,
                               std::vector<cMaksajaJasen> maksajat = {});
// Records what lue_pankkimaksut found: all or nothing. "" or the message.
std::string kirjaa_pankkimaksut(const cPankkituonti& tuonti, cJasenet& jasenet, cMaksut& maksut);
// The preview's lines (counts of each class, the lines to list) in the
// program's text, each without a line end.
std::vector<std::string> esikatselun_rivit(const cPankkituonti& tuonti);
