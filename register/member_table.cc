// The member table's storage and in-memory operations.
#include "register/member_table.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "util/latin1.h"

cJasenet::cJasenet(int max) { luo(max); }

// Reserving at or below the present capacity succeeds and changes nothing; a failed reserve leaves
// the members and their room as they were.
bool cJasenet::varaa_tila(long long n) {
  if (n <= 0 || n > kSuurinKapasiteetti) return false;
  try {
    alkiot.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

std::string cJasenet::luo(int max) {
  tyhjenna();
  // tyhjenna leaves this mark alone, so emptying by itself doesn't forget the largest id; it
  // restarts here.
  suurin_tunnus = INT_MIN;
  if (max <= 0) return "";
  if (!varaa_tila(max)) return "Taulukolle ei saada varattua tilaa muistista!"_l1;
  max_lkm = max;
  return "";
}

std::string cJasenet::luo_vihjeena(int max) {
  // Room for this many members at once, at most, under a hinted capacity.
  constexpr long long kAlkuvaraus = 1 << 16;
  tyhjenna();
  suurin_tunnus = INT_MIN;
  if (max <= 0) return "";
  if (!varaa_tila(std::min<long long>(max, kAlkuvaraus))) {
    return "Taulukolle ei saada varattua tilaa muistista!"_l1;
  }
  max_lkm = max;
  return "";
}

void cJasenet::tyhjenna() {
  // Swapping with a temporary frees the storage as well as the members; clear() would keep the
  // capacity.
  std::vector<std::unique_ptr<cJasen>>().swap(alkiot);
  max_lkm = 0;
}

std::string cJasenet::kasvata() {
  if (max_lkm <= 0) return luo(2);
  // Computed in long long because a hinted max_lkm may be near INT_MAX, where tripling overflows
  // an int. A capacity of 9 gives 27 / 2 = 13; a capacity of 1 gives 1, which the next line lifts
  // to 2.
  long long n = 3LL * max_lkm / 2;
  if (n <= 1) n = 2;
  if (!varaa_tila(n)) return "Liikaa alkioita, ei voi lisätä!"_l1;
  max_lkm = static_cast<int>(n);
  return "";
}

std::string cJasenet::tilaa_yhdelle() {
  if (anna_lkm() >= max_lkm) return kasvata();
  // Under a hinted capacity the room grows by half as members come.
  if (alkiot.size() == alkiot.capacity()) {
    // With 65536 members this asks for 98306 places, cut to max_lkm if that is smaller. The + 2
    // makes the step grow even from an empty table.
    const long long n = std::min<long long>(max_lkm, 3LL * static_cast<long long>(alkiot.size()) / 2 + 2);
    if (!varaa_tila(n)) return kMuistiLoppuiViesti;
  }
  return "";
}

void cJasenet::huomioi(const cJasen& jasen) {
  // Only ever raised here: poista doesn't lower it, so the id of a deleted member still counts.
  if (jasen.tunnus_nro.arvo() > suurin_tunnus) suurin_tunnus = jasen.tunnus_nro.arvo();
}

std::string cJasenet::lisaa(const cJasen& jasen) {
  std::string r = tilaa_yhdelle();
  if (!r.empty()) return r;
  try {
    alkiot.push_back(std::make_unique<cJasen>(jasen));
  } catch (const std::bad_alloc&) {
    return kMuistiLoppuiViesti;
  }
  huomioi(*alkiot.back());
  muutettu = 1;
  return "";
}

std::string cJasenet::lisaa_oma(cJasen* jasen) {
  std::string r = tilaa_yhdelle();
  // Ownership passes only at the append below, so on this return the caller must still delete
  // jasen.
  if (!r.empty()) return r;
  // Within the reserved room: the append allocates nothing.
  alkiot.emplace_back(jasen);
  huomioi(*jasen);
  muutettu = 1;
  return "";
}

void cJasenet::anna_uusi_tunnus(int i, int nro) {
  if (laiton_indeksi(i)) return;
  cJasen& jasen = *alkiot[static_cast<std::size_t>(i)];
  if (nro > 0) {
    jasen.tunnus_nro.aseta_arvo(nro);
    cJasen::huomioi_tunnus(nro);
  } else {
    jasen.rekisteroi();
  }
  // Must follow the id change, since it reads the new id from the member.
  huomioi(jasen);
}

std::string cJasenet::korvaa(int i, const cJasen& jasen) {
  if (laiton_indeksi(i)) return "Laiton indeksi!";
  cJasen& vanha = *alkiot[static_cast<std::size_t>(i)];
  if (!vanha.sama_jasen(jasen)) return "Alkiota ei ole rekisteröity!"_l1;
  // Compared before muutettu is set, so saving identical values doesn't mark the table as changed.
  if (vanha == jasen) return "";
  muutettu = 1;
  vanha = jasen;
  return "";
}

void cJasenet::poista(int i) {
  if (laiton_indeksi(i)) return;
  muutettu = 1;
  // Only the pointers shift; the remaining members keep their addresses, but indexes above i held
  // elsewhere go stale.
  alkiot.erase(alkiot.begin() + i);
}

const cJasen& cJasenet::anna(int i) const {
  return laiton_indeksi(i) ? apujasen : *alkiot[static_cast<std::size_t>(i)];
}

bool cJasenet::laiton_indeksi(int i) const { return i < 0 || i >= anna_lkm(); }

int cJasenet::montako_samaa(const cJasen& jasen, int k, int& viimeinen) const {
  const std::string s = jasen.kentan_jono(k);
  int maara = 0;
  for (int i = 0; i < anna_lkm(); ++i) {
    const cJasen& j = *alkiot[static_cast<std::size_t>(i)];
    if (j.kentan_jono(k) == s && !j.sama_jasen(jasen)) {
      ++maara;
      // Overwritten at each match: matches at 2 and 5 return 2 and leave 5 here.
      viimeinen = i;
    }
  }
  return maara;
}
