#pragma once
// An online bank's CSV export of an account: a header row of Finnish column
// labels, then one payment a row.
#include <string_view>

#include "model/bank_payment.h"

// True when the first record of teksti has a reference column and an amount
// column (what lue_pankki_csv needs), whichever labels and separator.
bool on_pankki_csv(std::string_view teksti);
// Reads the rows of teksti (UTF-8, with or without a byte-order mark, or
// Latin-1; ';' or ',' separated) by the labels of its header: the reference
// (Viite, Viitenumero), the amount (Määrä, Summa, Määrä EUROA; decimal comma
// or point; a minus is a debit), the archive id (Arkistointitunnus,
// Arkistotunnus), the date (Kirjauspäivä, Maksupäivä, Arvopäivä;
// dd.mm.yyyy or yyyy-mm-dd) and the payer (Saaja/Maksaja, Maksaja, Nimi),
// and a currency (Valuutta) where given. Blank rows are skipped. Stops at
// the first fault with its line: no reference or amount column, a row of
// the wrong number of fields, an amount or date that cannot be read, a
// missing archive id, a line longer than 64 KiB.
cLuentatulos lue_pankki_csv(std::string_view teksti, const cMaksunVastaanotin& vastaanotin);
