#pragma once
// The fee ledger that lies beside a register (NAME.maksut): the fee
// settings, every payment recorded and each earlier year's fees and paid
// amounts. Its text is UTF-8, one record a line, fields separated by a tab:
//
//   vorna-maksut<TAB>1                          the version line, first
//   saaja<TAB>NAME                              the settings, once each
//   iban<TAB>FI2112345600000785
//   bic<TAB>NDEAFIHH                            (may be empty)
//   vuosi<TAB>2026
//   erapaiva<TAB>2026-03-31                     (may be empty)
//   rf<TAB>0 | 1                                whether RF references are used
//   maksu<TAB>ID<TAB>25.50<TAB>2026-01-15<TAB>LAJI<TAB>ARKISTOTUNNUS<TAB>PAIKKA
//   historia<TAB>VUOSI<TAB>ID<TAB>30.00<TAB>25.50
//
// LAJI is kasi (entered by hand), pankki (from a bank file: its archive id
// and place in the batch), korjaus (a change of the paid amount in the
// member form) or peruutus (a bank's reversal of an earlier payment; its
// amount is negative). A text field's backslash, tab, CR and LF are written
// as \\, \t, \r and \n. The texts of the program are Latin-1; the file
// holds them in UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct cMaksuasetukset {
  std::string saaja;  // the payee's name, the program's text
  std::string iban;   // machine form
  std::string bic;
  int vuosi = 0;
  int erapaiva = 0;  // YYYYMMDD, 0 for none
  bool rf = false;
  bool operator==(const cMaksuasetukset&) const = default;
};

enum class cMaksunLaji { KASI, PANKKI, KORJAUS, PERUUTUS };

struct cKirjattuMaksu {
  std::int64_t jasen = 0;
  std::int64_t senttia = 0;  // negative for a correction down or a reversal
  int paiva = 0;             // YYYYMMDD
  cMaksunLaji laji = cMaksunLaji::KASI;
  std::string arkistotunnus;  // pankki and peruutus only
  int paikka = 0;             // pankki and peruutus only
  bool operator==(const cKirjattuMaksu&) const = default;
};

struct cVuodenMaksu {
  int vuosi = 0;
  std::int64_t jasen = 0;
  std::int64_t maksu = 0;     // the year's fee, cents
  std::int64_t maksettu = 0;  // paid in that year, cents
  bool operator==(const cVuodenMaksu&) const = default;
};

struct cMaksukirja {
  cMaksuasetukset asetukset;
  std::vector<cKirjattuMaksu> maksut;
  std::vector<cVuodenMaksu> historia;
  bool operator==(const cMaksukirja&) const = default;
};

// The ledger's text; lue_maksukirja of it gives the same ledger back.
std::string maksukirja_tekstiksi(const cMaksukirja& kirja);

// A damaged ledger: the line (1 for the first) and what is wrong there.
struct cMaksukirjanVirhe {
  long rivi = 0;
  std::string syy;  // the program's text
};

// Reads a ledger's text. Refused, with the line: a missing or unknown
// version line, an unknown record, a wrong number of fields, a text that is
// not UTF-8 or has a character the program lacks, a bad escape, a number,
// amount or date that cannot be read, an IBAN that fails its check, a setting
// given twice or missing. Lines may end with LF or CR LF.
std::optional<cMaksukirja> lue_maksukirja(std::string_view teksti, cMaksukirjanVirhe* virhe = nullptr);
