#pragma once
// Fee letters and address labels of a register's members: who gets one and
// with what details, and the members left out for want of a postal address.
//
// Beside the register NAME.dat lie the fee ledger NAME.maksut, whose
// settings give the payee, the account, the fee year, the due date and
// whether references are printed in RF form, and optionally the templates
// NAME.kirje (a fee letter) and NAME.muistutus (a reminder), plain text in
// UTF-8 (ui/letter_template.h), which replace the built-in texts.
#include <cstdint>
#include <string>
#include <vector>

#include "model/fee_ledger.h"
#include "model/value_checks.h"
#include "ui/address_labels.h"
#include "ui/fee_letters.h"

class cVorna;

// Whom letters go to, and which letter.
struct cKirjevalinta {
  bool maksamattomat = false;  // only those who owe something
  bool muistutus = false;      // a reminder (only those who owe, for what they owe)
  std::vector<std::int64_t> jasenet;  // only these member ids; every member when empty
};

// What making letters or labels came to.
struct cKirjeajo {
  // Why nothing was written (a program text); empty when the file was.
  std::string virhe;
  // True when virhe tells of the output file, not of the input.
  bool kirjoitusvirhe = false;
  int sivuja = 0;
  int kirjeita = 0;  // letters or labels in the file
  // The members left out for want of a postal address: "#ID NAME".
  std::vector<std::string> ilman_osoitetta;
  // Other notes, one line each ("#ID NAME: why"), the file still written.
  std::vector<std::string> huomautukset;
};

// The file beside the register file rekisteri with its extension replaced
// by tarkenne (".kirje", ".muistutus").
std::string rekisterin_viereinen(const std::string& rekisteri, const char* tarkenne);

// The fee settings from the ledger beside the register file rekisteri;
// false and the reason in virhe when there is no ledger or it is damaged.
bool lue_maksuasetukset(const std::string& rekisteri, cMaksuasetukset& asetukset,
                        std::string& virhe);

// The letter's template beside the register file (NAME.kirje or
// NAME.muistutus): its text, or empty when there is none (the built-in one
// is used); false and the reason in virhe when it cannot be read or is wrong.
bool lue_kirjepohja(const std::string& rekisteri, bool muistutus, std::string& pohja,
                    std::string& virhe);

// The member ids of valinta.jasenet that no member of the register has.
std::vector<std::int64_t> puuttuvat_jasenet(const cVorna& rekisteri, const cKirjevalinta& valinta);

// Writes the letters valinta asks for the members of rekisteri, in the
// register's order, into the PDF file polku (replaced only when whole).
// A letter goes to each chosen member with a fee (and with maksamattomat or
// muistutus, one who owes) and a postal code and post office.
cKirjeajo tee_jasenkirjeet(const cVorna& rekisteri, const cMaksuasetukset& asetukset,
                           const cKirjevalinta& valinta, const std::string& pohja,
                           const cPvm& paivays, const std::string& polku);

// The same with the template beside the register file tiedosto and
// today's date: what command 5's menu makes with the settings it holds.
cKirjeajo tee_kirjeet_tanaan(const cVorna& rekisteri, const std::string& tiedosto,
                             const cMaksuasetukset& asetukset, const cKirjevalinta& valinta,
                             const std::string& polku);
// The same with the settings of the ledger beside the register file: what
// --letters makes.
cKirjeajo tee_maksukirjeet_rekisterista(const cVorna& rekisteri, const std::string& tiedosto,
                                        const cKirjevalinta& valinta, const std::string& polku);

// Writes an address label of each member with a postal address (with
// maksamattomat, of each who owes), sorted by postal code, onto sheets of
// arkki into the PDF file polku.
cKirjeajo tee_jasentarrat(const cVorna& rekisteri, bool maksamattomat, const cTarraArkki& arkki,
                          const std::string& polku);
