#pragma once
// One payment as a bank's file gives it, whatever its format.
#include <cstdint>
#include <functional>
#include <string>

struct cPankkimaksu {
  // The amount in cents, never negative; veloitus tells the direction.
  std::int64_t senttia = 0;
  // A debit of the account (camt DBIT, a minus in a CSV export).
  bool veloitus = false;
  // A reversal or a correction of an earlier payment (camt RvslInd, KTL
  // correction indicator 1).
  bool peruutus = false;
  // The reference as the file gives it (zeros and spaces kept); empty when
  // none was given.
  std::string viite;
  // The payer's name in the program's text.
  std::string maksaja;
  // Booking date and value (payment) date as YYYYMMDD; 0 when not given.
  int kirjauspaiva = 0;
  int arvopaiva = 0;
  // The bank's archive id, and the payment's place in its batch (1 for
  // the first; the transactions of one batch may share the entry's id).
  std::string arkistotunnus;
  int paikka = 1;
  // ISO currency code ("EUR") and the account credited (IBAN, or the BBAN
  // of a KTL file); the account is empty when the file does not tell.
  std::string valuutta = "EUR";
  std::string tili;
  // The line of the file the payment ends on (for messages).
  long rivi = 0;

  bool operator==(const cPankkimaksu&) const = default;
};

// Takes the payments of a reader one at a time; the object is reused for
// the next one.
using cMaksunVastaanotin = std::function<void(const cPankkimaksu&)>;

// The outcome of reading a bank file.
struct cLuentatulos {
  bool ok = true;
  // The reason when not ok, in the program's text (Latin-1), with the line
  // (and for XML the column) it concerns.
  std::string virhe;
  long maksuja = 0;
};
