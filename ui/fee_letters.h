#pragma once
// Fee letters and reminders as a PDF file, one A4 page per letter.
//
// A page holds the club's name, the kind of letter and its date at the top;
// the member's name and address in the window of a C5/C65 envelope with
// the window on the left (the window taken as 20 mm from the left and 45 mm
// from the top, 90 x 45 mm; the address stays 4 mm inside it, so a sheet
// that slips a little still shows it whole); the letter's text from its
// template (ui/letter_template.h); the payment box with the payee, the
// account in groups of four, the BIC, the reference, the due date and the
// sum; the EPC payment QR code beside it; and at the bottom the bank
// barcode's 54 digits, printed and as a Code 128 symbol.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/value_checks.h"

// One letter. The texts are program texts, as the register holds them.
struct cMaksukirje {
  std::string kerho;              // the club's name
  std::string saaja;              // the payee's name
  std::string iban;               // the payee's account
  std::string bic;                // the payee's bank's BIC (may be empty)
  std::string viite;              // the member's national reference
  std::string rf_viite;           // the same in RF form, or empty when letters use the national one
  std::int64_t summa_sentit = 0;  // the year's fee
  std::int64_t maksamatta_sentit = 0;  // what is still owed
  int vuosi = 0;                       // the fee year
  cPvm erapaiva{0, 0, 0};              // the due date
  cPvm paivays{0, 0, 0};               // the letter's date
  std::string nimi;
  std::string katuosoite;
  std::string postinumero;
  std::string postitoimipaikka;
  bool muistutus = false;  // a reminder: its wording, and it asks for the sum still owed
  std::string pohja;       // the template (UTF-8, as its file holds it); empty for the built-in one
};

// Something about one letter: the page was made without a part (no
// barcode for a foreign account, say), or no page was made for it.
struct cKirjeenHuomautus {
  std::size_t kirje;  // index in the letters given
  bool sivu_tehty;    // the page is in the file, without what syy names
  std::string syy;    // a program text
};

struct cPdfTulos {
  std::string virhe;  // why the file could not be written; empty when it was
  int sivuja = 0;
  std::vector<cKirjeenHuomautus> huomautukset;
};

// The address as it is printed (UTF-8): the name, the street address when
// there is one, and the postal code and post office on one line.
std::string osoitteen_rivit(const std::string& nimi, const std::string& katuosoite,
                            const std::string& postinumero, const std::string& postitoimipaikka);

// Why the template (UTF-8) cannot make a letter's text (a program text),
// or empty when it can.
std::string pohjan_virhe(const std::string& pohja);

// Writes a page for each letter, in the order given, into the PDF file
// polku (replacing it). A letter whose address or text does not fit, or
// whose template is wrong, gets no page; one without a barcode or a QR code
// gets its page without it; either way it is named in huomautukset. With
// no letters nothing is written and virhe says so; when no letter could be
// made, the file holds one empty page (a PDF has at least one) and sivuja
// is 0.
cPdfTulos tee_maksukirjeet(const std::string& polku, const std::vector<cMaksukirje>& kirjeet);
