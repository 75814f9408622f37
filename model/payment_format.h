#pragma once
// The printed forms of payment details on fee letters (accounts and
// references are grouped by model/reference.h): euros with the decimal comma; and program texts as UTF-8 for the PDF pages and
// the payment QR code.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/value_checks.h"

// teksti without spaces, upper-cased: the machine form of an account or a
// reference as it was typed or printed.
std::string ilman_valeja(std::string_view teksti);
// True when viite (machine form) begins with "RF" in either case.
bool on_rf_viite(std::string_view viite);

// Cents as euros with the decimal comma and a no-break space (U+00A0, in
// UTF-8) between groups of thousands: 488315 -> "4 883,15". Negative sums
// get a leading '-'.
std::string euroina(std::int64_t sentit);
// A date as d.m.yyyy ("12.6.2010"); empty for the date {0, 0, 0}.
std::string paivana(const cPvm& pvm);
// The characters of a program text (util/text.h tekstin_merkki: as the
// console shows them) in UTF-8.
std::string utf8_tekstina(std::string_view teksti);
