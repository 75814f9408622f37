#pragma once
// The banks' fixed-width file of incoming reference payments ("saapuvat
// viitemaksut", KTL): 90-character records, each ended by CR LF or LF; a
// batch is a record 0, payment records 3 (reference payments) and 5 (direct
// debits), and a record 9 with the batch's totals.
#include <string_view>

#include "model/bank_payment.h"

// Reads the records of teksti (the file's bytes, Latin-1) and hands each
// payment to vastaanotin as soon as its line is read. Stops at the first
// fault: a line not 90 characters long, a non-digit where the layout has
// digits, an impossible date, a record out of its place, a record 9 whose
// counts or sums disagree with its batch, a file that ends inside a batch.
// The message names the line. Payments handed out before a fault are not
// to be used: the caller keeps them until the result is ok.
cLuentatulos lue_ktl(std::string_view teksti, const cMaksunVastaanotin& vastaanotin);
// The same from an open file descriptor, read a block at a time (no line
// may be longer than 1 MiB).
cLuentatulos lue_ktl_tiedostosta(int fd, const cMaksunVastaanotin& vastaanotin);
