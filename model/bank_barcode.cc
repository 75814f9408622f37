// The bank barcode's digits, field by field.
#include "model/bank_barcode.h"

#include <cstdio>

#include "model/payment_format.h"
#include "util/latin1.h"

namespace {
constexpr std::size_t IBAN_NUMEROITA = 16;
constexpr std::size_t VIITTEEN_PITUUS = 20;
// A version 4 reference part is "000" and 20 digits, a version 5 part two check digits and 21, so
// both are 23 digits and the due date starts at the same place in either.
constexpr std::size_t RF_RUNGON_PITUUS = 21;

bool numeroita(const std::string& s) {
  // An empty text is refused here, so a missing national reference and an RF reference without a
  // body both fail.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// s zero-filled on the left to leveys characters.
std::string nollilla(const std::string& s, std::size_t leveys) {
  // s must not be longer than leveys, or the unsigned subtraction wraps; both callers test the
  // length first. "1232" to 20 characters gets 16 zeros before it.
  return std::string(leveys - s.size(), '0') + s;
}
}  // namespace

const char* virtuaaliviivakoodi(const cViivakoodinTiedot& tiedot, std::string& numerot) {
  numerot.clear();
  const std::string iban = ilman_valeja(tiedot.iban);
  if (iban.size() != 2 + IBAN_NUMEROITA || iban.compare(0, 2, "FI") != 0 ||
      !numeroita(iban.substr(2)))
    return "Pankkiviivakoodi tehdään vain suomalaiselle tilille (FI ja 16 numeroa)"_l1;
  if (tiedot.sentit < 0) return "Pankkiviivakoodin summa ei voi olla negatiivinen"_l1;
  // The limit also keeps %08lld below at exactly eight digits.
  if (tiedot.sentit > VIIVAKOODIN_SUURIN_SUMMA)
    return "Pankkiviivakoodiin mahtuu enintään 999 999,99 euroa"_l1;

  const std::string viite = ilman_valeja(tiedot.viite);
  const bool rf = on_rf_viite(viite);
  std::string viiteosa;
  if (rf) {
    const std::string tarkiste = viite.substr(2, 2);
    const std::string runko = viite.size() > 4 ? viite.substr(4) : "";
    if (tarkiste.size() != 2 || !numeroita(tarkiste) || !numeroita(runko) ||
        runko.size() > RF_RUNGON_PITUUS)
      return "Pankkiviivakoodin RF-viitteessä saa olla RF, kaksi tarkistenumeroa ja enintään 21 numeroa"_l1;
    viiteosa = tarkiste + nollilla(runko, RF_RUNGON_PITUUS);
  } else {
    if (!numeroita(viite) || viite.size() > VIITTEEN_PITUUS)
      return "Pankkiviivakoodin viitteessä saa olla vain numeroita, enintään 20"_l1;
    viiteosa = "000" + nollilla(viite, VIITTEEN_PITUUS);
  }

  char pvm[40] = "000000";
  const cPvm& e = tiedot.erapaiva;
  // One part that is not zero makes this a date to check, so a half-filled date is an error and
  // not 000000.
  if (e.pv != 0 || e.kk != 0 || e.vv != 0) {
    // Only two digits of the year are written, hence one century.
    if (tarkista_pvm(e) != 0 || e.vv < 2000 || e.vv > 2099)
      return "Pankkiviivakoodin eräpäivä on väärin"_l1;
    std::snprintf(pvm, sizeof pvm, "%02d%02d%02d", e.vv % 100, e.kk, e.pv);
  }

  char summa[24];
  std::snprintf(summa, sizeof summa, "%08lld", static_cast<long long>(tiedot.sentit));
  // 1 + 16 + 8 + 23 + 6 = 54 digits. They are stored only after every check, so each early return
  // leaves numerot empty.
  numerot = std::string(rf ? "5" : "4") + iban.substr(2) + summa + viiteosa + pvm;
  return nullptr;
}
