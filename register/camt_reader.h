#pragma once
// ISO 20022 bank-to-customer notifications and statements (camt.054 and
// camt.053, versions .001.02 to .001.08), read as a stream with libxml2's
// reader: each entry (Ntry) and each transaction of a batch (TxDtls) is
// handed out as it ends, and no document tree is built.
#include <string>
#include <string_view>

#include "model/bank_payment.h"

// Reads the camt document in teksti. Elements are known by their local
// names in any of the versions' namespaces. Refused: a file with a document
// type declaration or an entity reference (nothing is loaded or expanded,
// and the network is never used), malformed XML (with line and column), a
// root that is not a camt.053/.054 document of those versions, an amount that
// is not a decimal of at most two decimals, a batch whose NbOfTxs or whose
// transactions' amounts disagree with the entry, and a notification or
// statement whose TxsSummry counts or sums disagree with its entries.
// Payments handed out before a fault are not to be used.
cLuentatulos lue_camt(std::string_view teksti, const cMaksunVastaanotin& vastaanotin);
// The same from an open file descriptor, read as it goes; nimi is for
// messages only.
cLuentatulos lue_camt_tiedostosta(int fd, const std::string& nimi, const cMaksunVastaanotin& vastaanotin);
