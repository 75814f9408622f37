#pragma once
// The texts of the fee work that the fee command's screens and the
// command-line modes share: dates, the unpaid list's rows and the summary.
#include <string>
#include <vector>

#include "register/fee_register.h"
#include "register/member_table.h"

// YYYYMMDD as d.m.yyyy ("31.3.2026"); "" for 0.
std::string pvm_tekstina(int pvm);
// A typed date d.m.yyyy (also yyyy-mm-dd) as YYYYMMDD; 0 when it is no
// real date.
int lue_pvm(const std::string& teksti);
// Cents as euros with the decimal point ("30.00").
std::string summa_tekstina(std::int64_t senttia);

// The unpaid list's column header, one row of a member (name, reference,
// fee, paid, owed) appended to ulos and the totals row; no line ends.
std::string maksamattomien_otsikko();
void lisaa_maksamattoman_rivi(std::string& ulos, const cVelallinen& velallinen);
std::string maksamattomien_yhteensa(const cMaksamattomat& lista);
// The unpaid list as CSV in the export's conventions (UTF-8, CR LF): the
// header row (Jäsenen nimi, Viitenumero, Jäsenmaksu, Maksettu, Maksamatta)
// and one member's row appended to ulos.
std::string maksamattomien_csv_otsikko();
void lisaa_maksamattoman_csv_rivi(std::string& ulos, const cVelallinen& velallinen);

// The fee summary's lines: this year's totals, each earlier year's and the
// members whose ledger and field disagreed at the load.
std::vector<std::string> yhteenvedon_rivit(const cJasenet& jasenet, const cMaksut& maksut);
