// Dates, the unpaid list and the summary as texts.
#include "ui/fee_texts.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "model/money.h"
#include "model/reference.h"
#include "util/csv.h"
#include "util/latin1.h"

namespace {

// Converts between YYYYMMDD integers and typed dates, and lays out unpaid members and fee totals
// as fixed-width rows, CSV records or summary lines. Nothing is kept between calls: row functions
// append to the caller's string, the others return a new one. The screen header, member rows and
// totals row each set their widths separately, so a column changed in one must be changed in all
// three. Amounts stay in integer cents until the money helpers write them.
bool karkausvuosi(int v) { return (v % 4 == 0 && v % 100 != 0) || v % 400 == 0; }

int kuukauden_paivat(int v, int k) {
  static const int PAIVAT[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // k must be 1 to 12, as it indexes the table directly; lue_pvm checks the month first. February
  // gives 29 for 2024 but 28 for 1900.
  return k == 2 && karkausvuosi(v) ? 29 : PAIVAT[k - 1];
}

// s padded with spaces to leveys (or cut to it).
std::string tasattu(std::string s, std::size_t leveys, bool oikealle) {
  // Cutting first keeps the unsigned subtraction below from wrapping round to a huge padding
  // length.
  if (s.size() > leveys) s.resize(leveys);
  const std::string tyhjaa(leveys - s.size(), ' ');
  return oikealle ? tyhjaa + s : s + tyhjaa;
}

}  // namespace

std::string pvm_tekstina(int pvm) {
  if (pvm <= 0) return "";
  // 20260331 gives 31, then 202603 % 100 = 3, then 2026: "31.3.2026", without leading zeros.
  return std::to_string(pvm % 100) + "." + std::to_string(pvm / 100 % 100) + "." +
         std::to_string(pvm / 10000);
}

int lue_pvm(const std::string& teksti) {
  int a = 0, b = 0, c = 0;
  char e1 = 0, e2 = 0, loppu = 0;
  // Exactly five conversions must succeed. The last " %c" skips trailing blanks and makes it six
  // if anything else follows, so "31.3.2026 x" is refused. Each separator is taken by %c, so the
  // '-' in 2026-03-31 is not read as a minus sign.
  if (std::sscanf(teksti.c_str(), " %d%c%d%c%d %c", &a, &e1, &b, &e2, &c, &loppu) != 5) return 0;
  int v = 0, k = 0, p = 0;
  if (e1 == '.' && e2 == '.') {
    p = a, k = b, v = c;
  } else if (e1 == '-' && e2 == '-') {
    v = a, k = b, p = c;
  } else {
    return 0;
  }
  // The month test must stand before the kuukauden_paivat call, which short-circuiting then
  // protects. 29.2.2024 passes and 29.2.2025 gives 0.
  if (v < 1900 || v > 9999 || k < 1 || k > 12 || p < 1 || p > kuukauden_paivat(v, k)) return 0;
  return v * 10000 + k * 100 + p;
}

std::string summa_tekstina(std::int64_t senttia) { return rahasumma_tekstiksi(senttia); }

std::string maksamattomien_otsikko() {
  return tasattu("Nimi", 28, false) + " " + tasattu("Viite", 12, true) +
         tasattu("Maksu", 11, true) + tasattu("Maksettu", 11, true) +
         tasattu("Maksamatta", 11, true);
}

namespace {

// Appends the characters [alku, loppu) right-aligned in leveys columns (as
// they are when there are more).
void oikealle(std::string& ulos, const char* alku, const char* loppu, std::size_t leveys) {
  const std::size_t n = static_cast<std::size_t>(loppu - alku);
  // The test also guards the unsigned subtraction when the text is wider than the column.
  if (n < leveys) ulos.append(leveys - n, ' ');
  ulos.append(alku, n);
}

// Appends an amount right-aligned in 11 columns, with a space before it
// when it needs them all or more, so that no two amounts run together.
void rahasarake(std::string& ulos, std::int64_t senttia) {
  char summa[RAHASUMMAN_MERKIT];
  const char* const loppu = rahasumma_merkeiksi(summa, senttia);
  // Ten characters still get one blank from the padding; eleven would get none, hence the extra
  // space, which makes that row one column wider.
  if (loppu - summa >= 11) ulos += ' ';
  oikealle(ulos, summa, loppu, 11);
}

}  // namespace

void lisaa_maksamattoman_rivi(std::string& ulos, const cVelallinen& v) {
  // Formatted in place: the list of a large register is made of hundreds
  // of thousands of these. The name in 28 columns (cut at 28 or a NUL),
  // the reference in 12 (cut at 12), each amount in at least 11.
  std::string_view nimi = v.nimi();
  // Without a NUL, find returns npos and the minimum becomes 28; substr itself stops at the end of
  // a shorter name.
  nimi = nimi.substr(0, std::min<std::size_t>(nimi.find('\0'), 28));
  ulos += nimi;
  // Padding to 29 leaves at least one blank before the reference, even after a name of 28.
  ulos.append(29 - nimi.size(), ' ');
  char viite[32];
  const char* const viitteen_loppu = jasenen_viite_ryhmiin(viite, v.tunnus);
  oikealle(ulos, viite, std::min<const char*>(viitteen_loppu, viite + 12), 12);
  for (const std::int64_t senttia : {v.maksu, v.maksettu, v.maksu - v.maksettu})
    rahasarake(ulos, senttia);
}

std::string maksamattomien_yhteensa(const cMaksamattomat& lista) {
  // 41 is the name's 28, the blank and the reference's 12, so the totals fall under the member
  // rows' amounts.
  std::string ulos =
      tasattu("Yhteensä "_l1 + std::to_string(lista.koko()) + " maksamatonta", 41, false);
  for (const std::int64_t senttia :
       {lista.maksut(), lista.maksettu(), lista.maksut() - lista.maksettu()})
    rahasarake(ulos, senttia);
  return ulos;
}

std::string maksamattomien_csv_otsikko() {
  std::string ulos;
  const char* const OTSIKOT[] = {"Jäsenen nimi"_l1, "Viitenumero", "Jäsenmaksu"_l1, "Maksettu",
                                 "Maksamatta"};
  for (const char* o : OTSIKOT) {
    // Compares pointers, not texts: a comma precedes each heading but the first.
    if (o != OTSIKOT[0]) ulos += ',';
    csv::append_field(ulos, o, ',', true);
  }
  csv::end_record(ulos);
  return ulos;
}

void lisaa_maksamattoman_csv_rivi(std::string& ulos, const cVelallinen& v) {
  csv::append_field(ulos, v.nimi(), ',', true);
  ulos += ',';
  char viite[32];
  // The length comes from the end pointer the call returns, so no terminating NUL is needed. The
  // view points into viite and is valid only as long as that buffer.
  const std::string_view numerot(viite, static_cast<std::size_t>(jasenen_viite_numeroina(viite, v.tunnus) - viite));
  csv::append_field(ulos, numerot, ',', true);
  for (const std::int64_t senttia : {v.maksu, v.maksettu, v.maksu - v.maksettu}) {
    char summa[RAHASUMMAN_MERKIT];
    ulos += ',';
    csv::append_field(ulos, std::string_view(summa, static_cast<std::size_t>(rahasumma_merkeiksi(summa, senttia) - summa)),
                      ',', true);
  }
  csv::end_record(ulos);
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
  // The heading and list are left out entirely when no member differs.
  if (!maksut.eroavat().empty()) {
    rivit.push_back("Maksutiedosto ja rekisterin Maksettu-kenttä eroavat "_l1 +
                    std::to_string(maksut.eroavat().size()) +
                    " jäsenellä (rekisterin kenttä on voimassa):"_l1);
    std::unordered_map<std::int64_t, int> indeksit;
    // One pass over the table replaces a search for each differing member. If a number occurs
    // twice, the later row wins.
    for (int i = 0; i < jasenet.anna_lkm(); ++i) indeksit[jasenet.anna(i).tunnus_nro.arvo()] = i;
    for (std::int64_t id : maksut.eroavat()) {
      const auto l = indeksit.find(id);
      // A number no longer found in the table is still listed, with an empty name.
      rivit.push_back("  #" + std::to_string(id) + " " +
                      (l == indeksit.end() ? std::string() : jasenet.anna(l->second).nimi.teksti()));
    }
  }
  return rivit;
}
