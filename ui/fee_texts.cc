// Dates, the unpaid list and the summary as texts.
#include "ui/fee_texts.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "model/money.h"
#include "model/reference.h"
#include "util/csv.h"
#include "util/latin1.h"

namespace {

bool karkausvuosi(int v) { return (v % 4 == 0 && v % 100 != 0) || v % 400 == 0; }

int kuukauden_paivat(int v, int k) {
  static const int PAIVAT[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return k == 2 && karkausvuosi(v) ? 29 : PAIVAT[k - 1];
}

// s padded with spaces to leveys (or cut to it).
std::string tasattu(std::string s, std::size_t leveys, bool oikealle) {
  if (s.size() > leveys) s.resize(leveys);
  const std::string tyhjaa(leveys - s.size(), ' ');
  return oikealle ? tyhjaa + s : s + tyhjaa;
}

}  // namespace

std::string pvm_tekstina(int pvm) {
  if (pvm <= 0) return "";
  return std::to_string(pvm % 100) + "." + std::to_string(pvm / 100 % 100) + "." +
         std::to_string(pvm / 10000);
}

int lue_pvm(const std::string& teksti) {
  int a = 0, b = 0, c = 0;
  char e1 = 0, e2 = 0, loppu = 0;
  if (std::sscanf(teksti.c_str(), " %d%c%d%c%d %c", &a, &e1, &b, &e2, &c, &loppu) != 5) return 0;
  int v = 0, k = 0, p = 0;
  if (e1 == '.' && e2 == '.') {
    p = a, k = b, v = c;
  } else if (e1 == '-' && e2 == '-') {
    v = a, k = b, p = c;
  } else {
    return 0;
  }
  if (v < 1900 || v > 9999 || k < 1 || k > 12 || p < 1 || p > kuukauden_paivat(v, k)) return 0;
  return v * 10000 + k * 100 + p;
}

std::string summa_tekstina(std::int64_t senttia) { return rahasumma_tekstiksi(senttia); }

std::string maksamattomien_otsikko() {
  return tasattu("Nimi", 28, false) + " " + tasattu("Viite", 12, true) +
         tasattu("Maksu", 11, true) + tasattu("Maksettu", 11, true) +
         tasattu("Maksamatta", 11, true);
}

std::string maksamattoman_rivi(const cJasen& j) {
  // Formatted into one buffer: the list of a large register is made of
  // hundreds of thousands of these.
  const std::int64_t maksu = jasenmaksu_senttia(j), maksettu = maksettu_senttia(j);
  char summat[3][32];
  const std::int64_t arvot[3] = {maksu, maksettu, maksu - maksettu};
  for (int k = 0; k < 3; ++k) {
    const std::int64_t a = arvot[k] < 0 ? -arvot[k] : arvot[k];
    std::snprintf(summat[k], sizeof summat[k], "%s%lld.%02lld", arvot[k] < 0 ? "-" : "",
                  static_cast<long long>(a / 100), static_cast<long long>(a % 100));
  }
  const std::string viite = viite_ryhmiin(jasenen_viite(j.tunnus_nro.arvo()));
  char rivi[160];
  const int n = std::snprintf(rivi, sizeof rivi, "%-28.28s %12.12s%11s%11s%11s", j.nimi.teksti().c_str(),
                              viite.c_str(), summat[0], summat[1], summat[2]);
  return std::string(rivi, static_cast<std::size_t>(std::min<int>(n, sizeof rivi - 1)));
}

std::string maksamattomien_yhteensa(const cJasenet& jasenet, const std::vector<int>& velalliset) {
  std::int64_t maksut = 0, maksettu = 0;
  for (int i : velalliset) {
    maksut += jasenmaksu_senttia(jasenet.anna(i));
    maksettu += maksettu_senttia(jasenet.anna(i));
  }
  return tasattu("Yhteensä "_l1 + std::to_string(velalliset.size()) + " maksamatonta", 41,
                 false) +
         tasattu(summa_tekstina(maksut), 11, true) + tasattu(summa_tekstina(maksettu), 11, true) +
         tasattu(summa_tekstina(maksut - maksettu), 11, true);
}

std::string maksamattomat_csv(const cJasenet& jasenet, const std::vector<int>& velalliset) {
  std::string ulos;
  const char* const OTSIKOT[] = {"Jäsenen nimi"_l1, "Viitenumero", "Jäsenmaksu"_l1, "Maksettu",
                                 "Maksamatta"};
  for (const char* o : OTSIKOT) {
    if (o != OTSIKOT[0]) ulos += ',';
    csv::append_field(ulos, o, ',', true);
  }
  csv::end_record(ulos);
  for (int i : velalliset) {
    const cJasen& j = jasenet.anna(i);
    const std::int64_t maksu = jasenmaksu_senttia(j), maksettu = maksettu_senttia(j);
    const std::string kentat[] = {j.nimi.teksti(), jasenen_viite(j.tunnus_nro.arvo()),
                                  summa_tekstina(maksu), summa_tekstina(maksettu),
                                  summa_tekstina(maksu - maksettu)};
    for (const std::string& k : kentat) {
      if (&k != kentat) ulos += ',';
      csv::append_field(ulos, k, ',', true);
    }
    csv::end_record(ulos);
  }
  return ulos;
}

namespace {

void lisaa_summat(std::vector<std::string>& rivit, const cMaksuyhteenveto& y) {
  rivit.push_back("  Jäseniä "_l1 + std::to_string(y.jasenia));
  rivit.push_back("  Jäsenmaksut yhteensä "_l1 + summa_tekstina(y.maksut) + ", maksettu " +
                  summa_tekstina(y.maksettu) + ", maksamatta " + summa_tekstina(y.maksamatta));
  rivit.push_back("  Maksanut kokonaan " + std::to_string(y.kokonaan) + ", osittain " +
                  std::to_string(y.osittain) + ", ei mitään "_l1 + std::to_string(y.ei_mitaan));
}

}  // namespace

std::vector<std::string> yhteenvedon_rivit(const cJasenet& jasenet, const cMaksut& maksut) {
  std::vector<std::string> rivit;
  rivit.push_back("Maksuvuosi " + std::to_string(maksut.kirja().asetukset.vuosi));
  lisaa_summat(rivit, maksuyhteenveto(jasenet));
  for (const auto& [vuosi, y] : aiemmat_vuodet(maksut.kirja())) {
    rivit.push_back("Vuosi " + std::to_string(vuosi));
    lisaa_summat(rivit, y);
  }
  if (!maksut.eroavat().empty()) {
    rivit.push_back("Maksutiedosto ja rekisterin Maksettu-kenttä eroavat "_l1 +
                    std::to_string(maksut.eroavat().size()) +
                    " jäsenellä (rekisterin kenttä on voimassa):"_l1);
    std::unordered_map<std::int64_t, int> indeksit;
    for (int i = 0; i < jasenet.anna_lkm(); ++i) indeksit[jasenet.anna(i).tunnus_nro.arvo()] = i;
    for (std::int64_t id : maksut.eroavat()) {
      const auto l = indeksit.find(id);
      rivit.push_back("  #" + std::to_string(id) + " " +
                      (l == indeksit.end() ? std::string() : jasenet.anna(l->second).nimi.teksti()));
    }
  }
  return rivit;
}
