#pragma once
// The banks' fixed-width file of incoming reference payments ("saapuvat
// viitemaksut", KTL): 90-character records, each ended by CR LF or LF; a
// batch is a record 0, payment records 3 (reference payments) and 5 (direct
// debits), and a record 9 with the batch's totals.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/bank_payment.h"
#include "model/payment_matching.h"

// Reads the records of teksti (the file's bytes, Latin-1) and hands each
// payment to vastaanotin as soon as its line is read. Stops at the first
// fault: a line not 90 characters long, a non-digit where the layout has
// digits, an impossible date, a record out of its place, a record 9 whose
// counts or sums disagree with its batch, a file that ends inside a batch.
// The message names the line. Payments handed out before a fault are not
// to be used: the caller keeps them until the result is ok.
cLuentatulos lue_ktl(std::string_view teksti, const cMaksunVastaanotin& vastaanotin);
// The same from an open file descriptor, read a block at a time (no line
// may be longer than 1 MiB).
cLuentatulos lue_ktl_tiedostosta(int fd, const cMaksunVastaanotin& vastaanotin);

class cTiedostonSisalto;

// The largest text cKtlTiedosto takes: its places are 32-bit.
constexpr std::size_t SUURIN_KTL = UINT32_MAX;

// A KTL file's text held whole, with its lines checked on several threads
// and then their order on one: the same result, the same message for the
// first fault and the same payments as lue_ktl_tiedostosta gives for the
// file (a line of 1 MiB or more is a fault of its own, as there).
class cKtlTiedosto {
 public:
  // Checks a copy of teksti (at most SUURIN_KTL bytes) in osia parts (0:
  // as many as its size is worth).
  explicit cKtlTiedosto(std::string_view teksti, int osia = 0);
  // The views of nakyma point into the object's text.
  cKtlTiedosto(const cKtlTiedosto&) = delete;
  cKtlTiedosto& operator=(const cKtlTiedosto&) = delete;
  // Reads the file nimi whole and checks it on at most saikeita threads
  // (one of them the caller's); nothing when it cannot be read so (it is
  // not a regular file, a read fails, it is larger than SUURIN_KTL).
  // kerralla as for cTiedostonSisalto. Throws std::bad_alloc when memory
  // for it cannot be had.
  static std::unique_ptr<cKtlTiedosto> lue(const std::string& nimi, int saikeita, bool kerralla = true);
  ~cKtlTiedosto();

  // The outcome: ok, or the first fault with its line.
  const cLuentatulos& tulos() const { return tulos_; }
  // The payments read before the first fault (all of them when ok).
  std::size_t maksuja() const { return maksut_.size(); }
  // What the classification reads of payment i; the views stay valid with
  // the object.
  cMaksunNakyma nakyma(std::size_t i) const;
  // Payment i in full, as lue_ktl hands it out (m's account is kept when
  // it is the same).
  void maksu(std::size_t i, cPankkimaksu& m) const;

 private:
  cKtlTiedosto(std::unique_ptr<cTiedostonSisalto> sisalto, int saikeita);
  // osia parts, or as many as the size is worth on at most saikeita threads.
  void tarkista_rivit(int osia, int saikeita);

  // A payment: the record's place and the lengths of its texts.
  struct cMaksu {
    std::uint32_t alku;  // where the record starts in the text
    std::uint32_t rivi;
    std::uint32_t tili;  // in tilit_
    std::uint8_t viitteen_pituus, arkiston_pituus;
    bool peruutus;
    std::int64_t senttia;
  };
  std::unique_ptr<cTiedostonSisalto> sisalto_;  // a file's bytes, or
  std::string kopio_;                           // a copy of the text given
  std::string_view teksti_;
  cLuentatulos tulos_;
  std::vector<cMaksu> maksut_;
  std::vector<std::string> tilit_;  // the accounts, one for each run of payments to one
};
