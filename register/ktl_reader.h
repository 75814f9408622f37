#pragma once
// The banks' fixed-width file of incoming reference payments ("saapuvat
// viitemaksut", KTL): 90-character records, each ended by CR LF or LF; a
// batch is a record 0, payment records 3 (reference payments) and 5 (direct
// debits), and a record 9 with the batch's totals.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/bank_payment.h"
#include "model/payment_matching.h"
#include "util/page_vector.h"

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

// The largest text cKtlTiedosto takes: its line numbers are 32-bit.
constexpr std::size_t SUURIN_KTL = UINT32_MAX;

// A KTL file's lines checked on several threads, each reading a part of
// the file through a buffer of its own, and then their order on one: the
// same result, the same message for the first fault and the same payments
// as lue_ktl_tiedostosta gives for the file (a line of 1 MiB or more is a
// fault of its own, as there). Of each payment only what it is made of is
// kept, not the file's text.
class cKtlTiedosto {
 public:
  // Checks teksti (at most SUURIN_KTL bytes) in osia parts (0: as many as
  // its size is worth); nothing of teksti is needed afterwards.
  explicit cKtlTiedosto(std::string_view teksti, int osia = 0);
  // The views of nakyma point into the object.
  cKtlTiedosto(const cKtlTiedosto&) = delete;
  cKtlTiedosto& operator=(const cKtlTiedosto&) = delete;
  // Reads the open file fd from its start (the caller keeps fd) and checks
  // it on at most saikeita threads (one of them the caller's), in osia
  // parts (0: as many as its size is worth on them); nothing when it cannot
  // be read so (it is not a regular file, a read fails, it is larger than
  // SUURIN_KTL, it changes meanwhile). Throws std::bad_alloc when memory for
  // it cannot be had.
  static std::unique_ptr<cKtlTiedosto> lue(int fd, int saikeita, int osia = 0);
  ~cKtlTiedosto();

  // The outcome: ok, or the first fault with its line.
  const cLuentatulos& tulos() const { return tulos_; }
  // The payments read before the first fault (all of them when ok).
  std::size_t maksuja() const { return osien_alut_.back(); }
  // What the classification reads of payment i; the views stay valid with
  // the object.
  cMaksunNakyma nakyma(std::size_t i) const;
  // Payment i in full, as lue_ktl hands it out (m's account is kept when
  // it is the same).
  void maksu(std::size_t i, cPankkimaksu& m) const;

 private:
  // A payment: the columns of its record that make it, and its numbers.
  struct cMaksu {
    char kentat[60];  // columns 16-75: the dates, the archive id, the reference, the name
    std::int64_t senttia;
    std::uint32_t rivi;  // its line: in its part while the part is read
    std::uint32_t tili;  // in tilit_ (in its part's accounts while the part is read)
    std::uint8_t viitteen_pituus, arkiston_pituus;  // without trailing blanks
    bool peruutus;
  };
  // The reading of a part of the file's lines.
  class cOsa;

  cKtlTiedosto() = default;
  // Reads the bytes of teksti, or koko bytes of the file fd when teksti is
  // null, in osia parts, or as many as the size is worth on at most
  // saikeita threads. False when a read of the file fails.
  bool tarkista_rivit(const std::string_view* teksti, int fd, std::size_t koko, int osia,
                      int saikeita);
  const cMaksu& anna(std::size_t i) const;

  cLuentatulos tulos_;
  std::vector<page_vector<cMaksu>> osat_;  // the payments, part after part
  // The number of each part's first payment, and the count of all at the end.
  std::vector<std::size_t> osien_alut_{0};
  std::vector<std::string> tilit_;  // the accounts, one for each run of payments to one
};
