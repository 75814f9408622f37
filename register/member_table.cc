// The member table's storage and in-memory operations.
#include <cstdlib>
#include <new>
#include <string>

#include "register/member_table.h"
#include "util/latin1.h"

namespace {

// Byte size of a slot array of n pointers, or 0 when n is not a capacity
// the table will allocate.
std::size_t slot_bytes(long long n) {
  if (n <= 0 || n > cJasenet::kSuurinKapasiteetti) return 0;
  return static_cast<std::size_t>(n) * sizeof(cJasen*);
}

}  // namespace

cJasenet::cJasenet(int max) { luo(max); }

cJasenet::~cJasenet() {
  if (muutettu) talleta();
  tyhjenna();
}

std::string cJasenet::luo(int max) {
  tyhjenna();
  suurin_tunnus = INT_MIN;
  if (max <= 0) return "";
  std::size_t bytes = slot_bytes(max);
  alkiot = bytes ? static_cast<cJasen**>(std::malloc(bytes)) : nullptr;
  lkm = 0;
  max_lkm = 0;
  if (!alkiot) return "Taulukolle ei saada varattua tilaa muistista!"_l1;
  max_lkm = max;
  return "";
}

void cJasenet::tyhjenna() {
  for (int i = 0; i < lkm; ++i) delete alkiot[i];
  lkm = 0;
  std::free(alkiot);
  alkiot = nullptr;
  max_lkm = 0;
}

std::string cJasenet::kasvata() {
  if (max_lkm <= 0) return luo(2);
  long long n = 3LL * max_lkm / 2;
  if (n <= 1) n = 2;
  std::size_t bytes = slot_bytes(n);
  void* uusi = bytes ? std::realloc(alkiot, bytes) : nullptr;
  if (!uusi) return "Liikaa alkioita, ei voi lisätä!"_l1;
  alkiot = static_cast<cJasen**>(uusi);
  max_lkm = static_cast<int>(n);
  return "";
}

std::string cJasenet::tilaa_yhdelle() { return lkm < max_lkm ? std::string() : kasvata(); }

void cJasenet::huomioi(const cJasen& jasen) {
  if (jasen.tunnus_nro.arvo() > suurin_tunnus) suurin_tunnus = jasen.tunnus_nro.arvo();
}

std::string cJasenet::lisaa(const cJasen& jasen) {
  std::string r = tilaa_yhdelle();
  if (!r.empty()) return r;
  cJasen* kopio = nullptr;
  try {
    kopio = new cJasen(jasen);
  } catch (const std::bad_alloc&) {
    return "Ei saada tilaa uudelle alkiolle muistista!"_l1;
  }
  alkiot[lkm++] = kopio;
  huomioi(*kopio);
  muutettu = 1;
  return "";
}

std::string cJasenet::lisaa_oma(cJasen* jasen) {
  std::string r = tilaa_yhdelle();
  if (!r.empty()) return r;
  alkiot[lkm++] = jasen;
  huomioi(*jasen);
  muutettu = 1;
  return "";
}

std::string cJasenet::korvaa(int i, const cJasen& jasen) {
  if (laiton_indeksi(i)) return "Laiton indeksi!";
  if (!alkiot[i]->sama_jasen(jasen)) return "Alkiota ei ole rekisteröity!"_l1;
  if (*alkiot[i] == jasen) return "";
  muutettu = 1;
  *alkiot[i] = jasen;
  return "";
}

void cJasenet::poista(int i) {
  if (laiton_indeksi(i)) return;
  muutettu = 1;
  delete alkiot[i];
  for (int j = i + 1; j < lkm; ++j) alkiot[j - 1] = alkiot[j];
  --lkm;
}

const cJasen& cJasenet::anna(int i) const { return laiton_indeksi(i) ? apujasen : *alkiot[i]; }

bool cJasenet::laiton_indeksi(int i) const { return i < 0 || i >= lkm; }

int cJasenet::montako_samaa(const cJasen& jasen, int k, int& viimeinen) const {
  const std::string s = jasen.kentan_jono(k);
  int maara = 0;
  for (int i = 0; i < lkm; ++i) {
    if (alkiot[i]->kentan_jono(k) == s && !alkiot[i]->sama_jasen(jasen)) {
      ++maara;
      viimeinen = i;
    }
  }
  return maara;
}

std::string cJasenet::alusta(const std::string& tiedosto, const std::string& koko, int max) {
  std::string r = luo(max);
  if (!r.empty()) return r;
  tiedoston_nimi = tiedosto;
  koko_nimi = koko;
  // A new file: where a save writes it, and that nothing stands there yet.
  kohde = safe_file::resolve(tiedosto);
  kohteen_tunniste = tunniste_nyt(kohde);
  suojaus = safe_file::Protection{};
  muutettu = 1;
  kesken_ladattu = false;
  return "";
}
