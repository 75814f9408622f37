#pragma once
// The journal payloads of the fee work's changes (register/fee_register.h):
// one line of words separated by spaces, the first naming the change:
//
//   kirja ID CENTS DATE KIND PLACE ARCHIVE   a ledger record alone
//   maksu ID CENTS DATE KIND PLACE ARCHIVE   a ledger record added to the
//                                            member's "Maksettu maksu"
//   asetukset YEAR DUE RF IBAN BIC PAYEE     the fee settings
//   kausi ENDING YEAR CENTS IDS              a new fee year for the members
//                                            IDS ("1-40,45,50-52"; "-" for none)
//
// A text's bytes up to the space, '%' and DEL are written %XX; an empty text
// is a lone "%". DATE and DUE are YYYYMMDD, KIND the ledger record's kind as
// a number. A season of many members is described by several kausi records,
// each shorter than a journal record may be.
#include <cstdint>
#include <string>
#include <vector>

#include "model/fee_ledger.h"

// The payload of a ledger record; vain_kirjaan when the member's field does
// not change with it.
std::string maksun_kuvaus(const cKirjattuMaksu& maksu, bool vain_kirjaan);
// The payload of the settings.
std::string asetusten_kuvaus(const cMaksuasetukset& asetukset);
// The payloads of a new season for the members of the ids jasenet.
std::vector<std::string> kauden_kuvaukset(int paattyva, int vuosi, std::int64_t maksu,
                                          const std::vector<std::int64_t>& jasenet);
