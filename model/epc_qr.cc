// The EPC payment QR code's text, line by line.
#include "model/epc_qr.h"

#include <cctype>
#include <cstdio>

#include "model/payment_format.h"
#include "util/latin1.h"

namespace {
constexpr std::size_t NIMEN_PITUUS = 70;
constexpr std::size_t IBANIN_PITUUS = 34;
constexpr std::size_t VIITTEEN_PITUUS = 35;
constexpr std::int64_t SUURIN_SUMMA = 99999999999;  // 999 999 999,99 euros

// Characters of a UTF-8 text.
std::size_t merkkeja(const std::string& utf8) {
  // A byte of the form 10xxxxxx continues a character and is not counted: ä is C3 A4 and counts as
  // one.
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// True for an empty text, which lets the reference be missing; the IBAN check tests for empty
// itself. The unsigned char matters, as isalnum is undefined for negative values.
bool kirjaimia_ja_numeroita(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isalnum(c)) return false;
  return true;
}
}  // namespace

const char* epc_qr_teksti(const cTilisiirronTiedot& tiedot, std::string& sisalto) {
  sisalto.clear();
  const std::string bic = ilman_valeja(tiedot.bic);
  const std::string iban = ilman_valeja(tiedot.iban);
  const std::string viite = ilman_valeja(tiedot.viite);
  const std::string nimi = utf8_tekstina(tiedot.saaja);

  if (!bic.empty() && ((bic.size() != 8 && bic.size() != 11) || !kirjaimia_ja_numeroita(bic)))
    return "BIC-tunnuksessa pitää olla 8 tai 11 kirjainta tai numeroa"_l1;
  if (nimi.empty() || merkkeja(nimi) > NIMEN_PITUUS)
    return "Saajan nimessä pitää olla 1-70 merkkiä"_l1;
  if (iban.empty() || iban.size() > IBANIN_PITUUS || !kirjaimia_ja_numeroita(iban))
    return "Tilinumerossa pitää olla 1-34 kirjainta tai numeroa"_l1;
  if (tiedot.sentit < 0 || tiedot.sentit > SUURIN_SUMMA)
    return "QR-koodin summan pitää olla 0-999 999 999,99 euroa"_l1;
  if (viite.size() > VIITTEEN_PITUUS || !kirjaimia_ja_numeroita(viite))
    return "Viitteessä saa olla enintään 35 kirjainta tai numeroa"_l1;
  // Elements are known by their line number, so a line end in the name would shift the IBAN and
  // all that follows.
  for (char c : nimi)
    if (c == '\n' || c == '\r') return "Saajan nimessä ei saa olla rivinvaihtoa"_l1;

  std::string summa;
  if (tiedot.sentit > 0) {
    char s[48];
    // 1205 cents gives EUR12.05; without %02 the cents would read as 5.
    std::snprintf(s, sizeof s, "EUR%lld.%02lld", static_cast<long long>(tiedot.sentit / 100),
                  static_cast<long long>(tiedot.sentit % 100));
    summa = s;
  }
  const bool rf = on_rf_viite(viite);
  // An element left out stays as an empty string, to keep the later ones on their own lines.
  const std::string rivit[] = {
      "BCD", "002", "1", "SCT", bic, nimi, iban, summa, "", rf ? viite : "", rf ? "" : viite,
  };
  // Every line up to the last one that is not empty.
  std::size_t viimeinen = 0;
  // The name and IBAN are never empty here, so this is at least 6, the IBAN. A sum alone makes it
  // 7, an RF reference 9 and a national one 10.
  for (std::size_t i = 0; i < std::size(rivit); ++i)
    if (!rivit[i].empty()) viimeinen = i;
  for (std::size_t i = 0; i <= viimeinen; ++i) {
    // The separator goes before each line but the first, so the text does not end in LF.
    if (i > 0) sisalto += '\n';
    sisalto += rivit[i];
  }
  return nullptr;
}
