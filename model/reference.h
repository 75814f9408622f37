#pragma once
// Payment references and bank account texts: the national reference number
// made from a member id (7-3-1 check digit), the RF creditor reference
// (ISO 11649, mod 97-10) built on it, the IBAN check (mod 97) and BIC syntax.
// Every text here is ASCII; none of the functions throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The base of a member's reference is the member id plus this.
constexpr std::int64_t VIITTEEN_POHJA = 1000;

// The 7-3-1 check digit of a base of digits (weights from the right), or -1
// when pohja is empty or holds anything but digits.
int viitteen_tarkiste(std::string_view pohja);
// The member's national reference: base id + 1000, then its check digit
// (id 1 -> "10016", id 301 -> "13013"). Empty for an id below 1.
std::string jasenen_viite(std::int64_t jasen_id);
// The digits of jasenen_viite written at ulos (room for 24); the end of
// them.
char* jasenen_viite_numeroina(char* ulos, std::int64_t jasen_id);
// The member's reference in groups of five from the right, as viite_ryhmiin
// prints it, written at ulos (room for 30 characters); the end of what was
// written (ulos itself for an id below 1).
char* jasenen_viite_ryhmiin(char* ulos, std::int64_t jasen_id);
// The reference in its machine form: spaces gone, leading zeros gone (a
// reference of zeros only keeps none). Anything else is kept as it is.
std::string viite_koneelle(std::string_view viite);
// True when viite (machine form, or with spaces and leading zeros) is a
// valid national reference: 4..20 digits with a right check digit.
bool viite_kelpaa(std::string_view viite);
// The member id a valid national reference was made from; nothing for an
// invalid reference or one whose base is not above 1000.
std::optional<std::int64_t> viitteen_jasen(std::string_view viite);
// The reference printed: a national one in groups of five from the right
// without its leading zeros ("12 34561"), an RF one in groups of four from
// the left ("RF09 8685 1625 9619 897").
std::string viite_ryhmiin(std::string_view viite);

// The RF creditor reference of a body (a national reference): "RF" + two
// check digits + the body. Empty when the body is empty, longer than 21
// characters or holds anything but digits and letters.
std::string rf_viite(std::string_view runko);
// True when rf (spaces allowed, letters in either case) is a valid RF
// reference: "RF", two digits, a body of 1..21 letters and digits, mod 97 = 1.
bool rf_kelpaa(std::string_view rf);
// The body of a valid RF reference in machine form, upper case; empty when rf
// is not valid.
std::string rf_runko(std::string_view rf);
// RF printed in groups of four from the left ("RF18 5390 0754 7034").
std::string rf_ryhmiin(std::string_view rf);

// True when iban (spaces allowed) has a country code of two letters, two check
// digits, a body of letters and digits, at most 34 characters in all, and
// mod 97 of its rearranged digits is 1. A Finnish one must be 18 long.
bool iban_kelpaa(std::string_view iban);
// The IBAN without spaces, upper case.
std::string iban_koneelle(std::string_view iban);
// The IBAN printed in groups of four ("FI21 1234 5600 0007 85").
std::string iban_ryhmiin(std::string_view iban);
// The BBAN of a Finnish IBAN (its 14 last digits), empty for any other text.
std::string iban_bban(std::string_view iban);
// True when bic is 8 or 11 characters: 4 letters (bank), 2 letters (country),
// 2 letters or digits (place), optionally 3 letters or digits (branch).
bool bic_kelpaa(std::string_view bic);
