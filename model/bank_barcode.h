#pragma once
// The Finnish bank barcode's 54 digits ("virtuaaliviivakoodi"): version 4
// for a national reference, version 5 for an RF reference.
//
//   4 | IBAN without FI (16) | euros (6) | cents (2) | 000 | reference (20)       | YYMMDD
//   5 | IBAN without FI (16) | euros (6) | cents (2) | RF check (2) | body (21)   | YYMMDD
//
// The reference and the RF body are zero-filled on the left, a missing due
// date is 000000 and a zero sum means "no sum".
#include <cstdint>
#include <string>

#include "model/value_checks.h"

// The largest sum the barcode holds, in cents: 999 999,99 euros.
constexpr std::int64_t VIIVAKOODIN_SUURIN_SUMMA = 99999999;

struct cViivakoodinTiedot {
  std::string iban;     // the payee's account, FI and 16 digits (spaces allowed)
  std::int64_t sentit;  // the sum in cents
  std::string viite;    // a national reference (digits) or an RF reference, spaces allowed
  cPvm erapaiva;        // the due date; {0, 0, 0} for none
};

// Puts the 54 digits for tiedot into numerot and returns null, or returns
// why there can be no barcode (a program text; numerot is then empty): an
// account that is not Finnish, a sum below zero or above
// VIIVAKOODIN_SUURIN_SUMMA, a reference that is not digits or too long (20
// digits; an RF body 21), or a due date that is no date or outside
// 2000-2099. The references' check digits are the caller's to have checked.
const char* virtuaaliviivakoodi(const cViivakoodinTiedot& tiedot, std::string& numerot);
