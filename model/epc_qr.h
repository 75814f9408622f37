#pragma once
// The text of the EPC payment QR code (SEPA credit transfer), version 002,
// UTF-8, one element a line, separated by LF:
//
//   BCD / 002 / 1 / SCT / BIC / payee's name / IBAN / EUR12.25 / (purpose,
//   empty) / RF reference / unstructured text
//
// Only one of the last two is present: an RF reference goes into the
// structured reference line; a national reference, which that line does
// not take, goes as its digits into the unstructured line. Nothing follows
// the last element present.
#include <cstdint>
#include <string>

struct cTilisiirronTiedot {
  std::string bic;      // 8 or 11 characters, or empty
  std::string saaja;    // the payee's name, a program text (at most 70 characters)
  std::string iban;     // spaces allowed
  std::int64_t sentit;  // the sum in cents; 0 for no sum
  std::string viite;    // an RF reference, a national reference or empty; spaces allowed
};

// Puts the QR text for tiedot into sisalto (UTF-8) and returns null, or
// returns why there can be none (a program text; sisalto is then empty): a
// BIC not of 8 or 11 letters and digits, an empty or too long name or
// IBAN (70, 34), a sum below zero or above 999 999 999,99 euros, a
// reference too long (35) or a line end inside the name. Within these
// limits the text stays below the 331 bytes a version 13 code holds.
const char* epc_qr_teksti(const cTilisiirronTiedot& tiedot, std::string& sisalto);
