#pragma once
// A bank's payment file, whichever of the three formats: told by content
// and read with its reader.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/bank_payment.h"
#include "model/payment_matching.h"
#include "register/ktl_reader.h"

enum class cPankkimuoto { TUNTEMATON, KTL, CAMT, CSV };

// The largest bank file read: 2 GiB.
constexpr std::uint64_t SUURIN_PANKKITIEDOSTO = std::uint64_t{2} << 30;

// The format of a file from its first bytes (a few KiB are enough): XML
// (after a byte-order mark and blanks, a '<') is camt, a first line of 90
// characters beginning with the batch record '0' and digits is KTL, a header
// row with a reference and an amount column is CSV.
cPankkimuoto tunnista_pankkimuoto(std::string_view alku);
// The format's name for messages: "KTL", "camt", "CSV".
const char* pankkimuodon_nimi(cPankkimuoto muoto);
// How many payments the file nimi can hold at most when it is a KTL file
// (one a record of 90 characters and its line end); 0 for any other file or
// one that cannot be read. For reserving room before reading.
std::size_t ktl_maksuja_enintaan(const std::string& nimi);
// Reads the bytes of a file in the format told by content.
cLuentatulos lue_pankkiteksti(std::string_view teksti, const cMaksunVastaanotin& vastaanotin,
                              cPankkimuoto* muoto = nullptr);
// Reads the file nimi: only a regular file of at most SUURIN_PANKKITIEDOSTO
// bytes is read (a FIFO, a device or a folder is refused with a message).
// camt and KTL are read as a stream from the file; CSV from its mapping.
cLuentatulos lue_pankkitiedosto(const std::string& nimi, const cMaksunVastaanotin& vastaanotin,
                                cPankkimuoto* muoto = nullptr);

// A bank file read before the register is at hand. A KTL file is read
// whole and checked, and the facts of its payments found for their
// classification (maksujen_esityo); any other file, or a KTL file that
// could not be read so (no memory, a read error), is left to be read when
// its payments are classified (ktl stays empty).
struct cEsiluettuPankkitiedosto {
  std::string nimi;
  std::unique_ptr<cKtlTiedosto> ktl;
  // The outcome as lue_pankkitiedosto gives it (a message begins with the
  // file's name); set with ktl.
  cLuentatulos tulos;
  cMaksujenEsityo esityo;
};
// saikeita: the most threads to use (fewer while the register is being
// opened on threads of its own).
cEsiluettuPankkitiedosto esilue_pankkitiedosto(const std::string& nimi, int saikeita = 8);
