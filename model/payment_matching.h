#pragma once
// What importing a bank file's payments would do: each payment classified
// against the members' fees and paid amounts and the ledger's records.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/bank_payment.h"
#include "model/fee_ledger.h"
#include "util/page_vector.h"

// A member as the matching sees it.
struct cMaksajaJasen {
  std::int64_t id = 0;
  std::int64_t maksu = 0;     // the fee, cents
  std::int64_t maksettu = 0;  // paid so far, cents
};

enum class cMaksunLuokka {
  TAYSI,              // pays the fee in full (with what was paid before)
  OSA,                // leaves something owed
  YLI,                // pays more than the fee
  TUNTEMATON_VIITE,   // a reference that matches no member (a wrong check digit too)
  EI_VIITETTA,        // no reference: to be entered by hand
  VELOITUS,           // a debit of the account
  PERUUTUS,           // takes back a payment recorded earlier (or earlier in the file)
  TUNTEMATON_PERUUTUS,  // a reversal of nothing recorded
  JO_KIRJATTU,        // the same archive id and place are already in the ledger
  MUU_VALUUTTA,       // not in euros
  MUU_TILI,           // to another account than the ledger's
  EI_SUMMAA,          // an amount of zero
};
constexpr int MAKSUN_LUOKKIA = 12;

struct cLuokiteltuMaksu {
  cMaksunLuokka luokka;
  std::int64_t jasen = 0;  // the member concerned; 0 for none
};

struct cEsikatselu {
  // One for each payment, in the same order.
  std::vector<cLuokiteltuMaksu> maksut;
  // The count of each class, by its number.
  long lkm[MAKSUN_LUOKKIA] = {};
  // What recording would add to the members' paid amounts.
  std::int64_t kirjattava_summa = 0;
  // The same archive id and place twice in the file: the file is refused,
  // and this names the line of the second.
  bool kaksoismaksu = false;
  long kaksoismaksun_rivi = 0;
  std::string kaksoismaksun_tunnus;
  // How many would be recorded (the three paid classes and the reversals).
  long kirjattavia() const;
};

// What the classification reads of one payment. The texts are views of the
// payment's own (or of the file's text) while it is being classified.
struct cMaksunNakyma {
  std::int64_t senttia = 0;
  bool veloitus = false;
  bool peruutus = false;
  bool euroa = true;  // the currency is EUR
  std::string_view viite, arkistotunnus, tili;
  int paikka = 1;
  long rivi = 0;

  // The same facts (the texts compared by content).
  bool operator==(const cMaksunNakyma&) const = default;
};

// The view of p that the classification reads.
cMaksunNakyma maksun_nakyma(const cPankkimaksu& p);

// What classifying a whole file's payments needs that does not depend on
// the register or the ledger, found before the register is at hand: the
// member id each reference names, and each payment's key (archive id,
// place, direction) numbered in the order the keys first come.
// Its tables, a few tens of MiB for a million payments, have their memory
// straight from the system, as they are made on one thread and freed on
// another.
struct cMaksujenEsityo {
  // The member id of a valid reference; -1 when no reference is given
  // (spaces and zeros only), 0 for a reference that names no id.
  page_vector<std::int64_t> viitteen_jasen;
  // The number of the payment's key: a number not seen before is a key
  // the file has not had yet.
  page_vector<std::int32_t> avain;
  // For a reversal, the number of the key of the payment it takes back
  // when that came earlier in the file; -1 otherwise.
  page_vector<std::int32_t> peruttava;
  // How many different keys and how many reversals there are.
  std::size_t avaimia = 0;
  std::size_t peruutuksia = 0;
  // Room for classifying all the payments at once (luokittele_kaikki takes
  // it): its memory is had here, on the threads that find the facts, which
  // may run while the register opens.
  page_vector<cLuokiteltuMaksu> luokat;
  page_vector<std::int32_t> kohteet;
};
// The facts of the payments 0 .. n-1 of a file, given by maksu(i), found
// on at most saikeita threads (maksu is called on several at once).
cMaksujenEsityo maksujen_esityo(std::size_t n, const std::function<cMaksunNakyma(std::size_t)>& maksu,
                                int saikeita = 8);

// Classifies payments one at a time, as a reader hands them out, so that
// a file of a million payments need not be kept whole: only the keys of its
// payments are (archive id and place, for the same payment twice and for a
// reversal of one earlier in the file).
//
// The reference is read as a national reference (spaces and leading zeros
// allowed) or an RF reference of one; a reference whose check fails is
// unmatched, never taken for a similar one. A payment is first checked for
// what keeps it from being recorded, in this order: the same archive id,
// place and direction earlier in the file (an error of the file, reported in
// the preview; the payment is still classified), another currency, another
// account (when both the payment and the ledger name one), an archive id and
// place the ledger has, a reversal, a debit, a zero amount, no reference, an
// unknown reference; then full, partly or over, counting what the file's
// earlier payments to the same member add. jasenet need not be sorted.
class cMaksujenLuokittelija {
 public:
  cMaksujenLuokittelija(std::vector<cMaksajaJasen> jasenet, const cMaksukirja& kirja);
  cMaksujenLuokittelija(const cMaksujenLuokittelija&) = delete;
  cMaksujenLuokittelija& operator=(const cMaksujenLuokittelija&) = delete;
  ~cMaksujenLuokittelija();

  // Makes room for the keys of n payments of the file at once, so that a
  // large file is not rehashed on the way.
  void varaudu(std::size_t n);
  // Classifies the next payment; the preview counts it (its class is also
  // appended to the preview's list when pidetaan_lista).
  cLuokiteltuMaksu luokittele(const cPankkimaksu& p);
  // Classifies payment i of a file whose facts were found with
  // maksujen_esityo, the payments in order from 0: the same class as
  // luokittele gives it in its turn. One classifier takes one way.
  cLuokiteltuMaksu luokittele(const cMaksunNakyma& m, const cMaksujenEsityo& esityo, std::size_t i);
  // Classifies the payments 0 .. n-1 of such a file, given by maksu(i), on
  // at most saikeita threads (maksu is called on several at once): luokat
  // gets their classes in order, and the preview and the members' amounts
  // end as luokittele(maksu(i), esityo, i) for each in turn would leave
  // them. A classifier that has classified nothing yet. The room made in
  // esityo is taken (luokat gets it).
  void luokittele_kaikki(std::size_t n, const std::function<cMaksunNakyma(std::size_t)>& maksu,
                         cMaksujenEsityo& esityo, page_vector<cLuokiteltuMaksu>& luokat,
                         int saikeita = 8);
  const cEsikatselu& esikatselu() const { return e_; }
  // Whether each class is also appended to esikatselu().maksut (true by default).
  bool pidetaan_lista = true;

 private:
  struct cAvaimet;
  cMaksajaJasen* jasen(std::int64_t id);
  // The place of member id in jasenet_, -1 when there is none.
  std::int32_t jasenen_paikka(std::int64_t id) const;
  // The last account asked and its answer: the payments of a file name
  // one or a few accounts.
  struct cTilinMuisti {
    std::string tili;
    bool oma = false;
  };
  // Whether t is another account than the settings' one (when both name
  // one), muisti keeping the last answer.
  bool muu_tili(std::string_view t, cTilinMuisti& muisti) const;
  // The class of m, given what its reference tells (as in
  // cMaksujenEsityo: -1 none given, 0 no id, the id), the
  // number of its key and of the key it takes back (-1: none in the file).
  cLuokiteltuMaksu luokittele(const cMaksunNakyma& m, std::int64_t viitteen_jasen, std::int32_t avain,
                              std::int32_t peruttava);
  cEsikatselu e_;
  std::vector<cMaksajaJasen> jasenet_;  // by id
  std::vector<std::int32_t> paikat_;    // id -> place in jasenet_, -1 for none; empty: search
  std::string avain_;                   // the key of the payment being classified
  std::int32_t avaimia_ = 0;            // the file's keys so far
  // By the file's key number: the member paid, 0 for none; kept unless no
  // payment of the file is a reversal.
  std::vector<std::int64_t> avaimen_jasen_;
  bool muistetaan_jasenet_ = true;
  bool kirjassa_avaimia_ = false;       // whether the ledger has bank payments
  std::string oma_tili_;
  cTilinMuisti tilin_muisti_;
  std::unique_ptr<cAvaimet> avaimet_;
};

// Classifies maksut in order with cMaksujenLuokittelija.
cEsikatselu luokittele_maksut(const std::vector<cPankkimaksu>& maksut,
                              const std::vector<cMaksajaJasen>& jasenet, const cMaksukirja& kirja);
