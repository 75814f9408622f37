// Wildcard search by a field and ordering by that field's text.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <new>
#include <string_view>

#include "register/member_table.h"
#include "util/text.h"

// std::string compares through char_traits<char>, which orders bytes as
// unsigned char and puts a prefix before the longer text.
bool cKenttaVertailija::operator()(int a, int b) const {
  return jasenet_->anna(a).kentan_jono(k_) < jasenet_->anna(b).kentan_jono(k_);
}

namespace {

// One element of the list under sorting: the zero-padded first sixteen
// bytes of its key as two big-endian numbers, its position in the key
// store and its length.
struct Avain {
  std::uint64_t alku[2];
  std::uint32_t j;
  std::uint32_t pituus;  // of the whole key, at most UINT32_MAX
};

std::uint64_t kahdeksan_tavua(const std::string& s, std::size_t from) {
  std::uint64_t v = 0;
  for (std::size_t i = from; i < s.size() && i < from + 8; ++i) {
    v |= std::uint64_t{static_cast<unsigned char>(s[i])} << (56 - 8 * (i - from));
  }
  return v;
}

// Byte b (0 = most significant) of the sixteen-byte prefix.
inline unsigned tavu(const Avain& a, int b) {
  return static_cast<unsigned>(a.alku[b / 8] >> (56 - 8 * (b % 8))) & 0xFF;
}

// Stable sort by the sixteen-byte prefix: least significant byte first,
// one counting pass per byte, skipping bytes that are the same everywhere.
void lajittele_alut(std::vector<Avain>& avaimet) {
  static_assert(sizeof(std::size_t) >= 4);
  std::vector<std::array<std::size_t, 256>> laskurit(16);
  for (auto& l : laskurit) l.fill(0);
  for (const Avain& a : avaimet) {
    for (int b = 0; b < 16; ++b) ++laskurit[b][tavu(a, b)];
  }
  std::vector<Avain> apu(avaimet.size());
  for (int b = 15; b >= 0; --b) {
    std::array<std::size_t, 256>& l = laskurit[b];
    if (l[tavu(avaimet[0], b)] == avaimet.size()) continue;
    std::size_t summa = 0;
    for (std::size_t& n : l) {
      const std::size_t t = n;
      n = summa;
      summa += t;
    }
    for (const Avain& a : avaimet) apu[l[tavu(a, b)]++] = a;
    avaimet.swap(apu);
  }
}

}  // namespace

void cJasenet::etsi_avaimin(cPermutaatio& permutaatio, int k, const std::string& maski) const {
  // Each element's key is rendered once into one store. The elements are
  // first ordered by the zero-padded first sixteen bytes of their keys:
  // where those differ they order the texts as a byte-by-byte comparison
  // would (padding only ever meets the end of a shorter text that is a
  // prefix of the other). Runs with equal prefixes are then ordered by the
  // rest of the text and the length. Both steps are stable, so the result
  // is the one cKenttaVertailija gives.
  std::string varasto;
  std::vector<std::size_t> paikat;  // start of key j in varasto; one extra at the end
  std::vector<Avain> avaimet;
  const std::size_t arvio = permutaatio.size() + static_cast<std::size_t>(lkm);
  avaimet.reserve(arvio);
  paikat.reserve(arvio + 1);
  auto lisaa_avain = [&](const std::string& teksti) {
    const auto j = static_cast<std::uint32_t>(avaimet.size());
    const std::size_t n = teksti.size();
    avaimet.push_back({{kahdeksan_tavua(teksti, 0), kahdeksan_tavua(teksti, 8)},
                       j,
                       static_cast<std::uint32_t>(n < UINT32_MAX ? n : UINT32_MAX)});
    paikat.push_back(varasto.size());
    varasto += teksti;
  };
  for (int indeksi : permutaatio) lisaa_avain(anna(indeksi).kentan_jono(k));

  // After tidying, "*" matches every text, so the per-member match can go.
  const bool kaikki = maski == "*";
  // Members lie apart in the heap; fetching the field of a member a few
  // steps ahead hides most of the memory latency.
  const std::uintptr_t siirto = reinterpret_cast<std::uintptr_t>(&apujasen.kentta(k)) -
                                reinterpret_cast<std::uintptr_t>(&apujasen);
  constexpr int kEdella = 8;
  for (int i = 0; i < lkm; ++i) {
    if (i + kEdella < lkm) {
      __builtin_prefetch(reinterpret_cast<const void*>(
          reinterpret_cast<std::uintptr_t>(alkiot[i + kEdella]) + siirto));
    }
    const std::string teksti = alkiot[i]->kentan_jono(k);
    if (kaikki || vertaa_maskiin_siistien(teksti.c_str(), maski.c_str()) == 0) {
      permutaatio.push_back(i);
      lisaa_avain(teksti);
    }
  }
  if (avaimet.size() < 2) return;
  paikat.push_back(varasto.size());

  lajittele_alut(avaimet);

  const char* tavut = varasto.data();
  const std::size_t* alut = paikat.data();
  auto loppuosa = [tavut, alut](std::uint32_t j) {
    const std::size_t alku = alut[j] + 16;
    return alku < alut[j + 1] ? std::string_view(tavut + alku, alut[j + 1] - alku)
                              : std::string_view();
  };
  // Within a run of equal prefixes: by the rest of the text, then by length
  // (a key of at most sixteen bytes has no rest).
  auto ennen = [&](const Avain& a, const Avain& b) {
    if (a.pituus > 16 || b.pituus > 16) {
      const std::string_view la = loppuosa(a.j), lb = loppuosa(b.j);
      if (la != lb) return la < lb;
    }
    return a.pituus < b.pituus;
  };
  for (std::size_t alku = 0; alku < avaimet.size();) {
    std::size_t loppu = alku + 1;
    bool jarjestyksessa = true;  // already ordered: equal short keys
    while (loppu < avaimet.size() && avaimet[loppu].alku[0] == avaimet[alku].alku[0] &&
           avaimet[loppu].alku[1] == avaimet[alku].alku[1]) {
      if (avaimet[loppu].pituus != avaimet[alku].pituus || avaimet[loppu].pituus > 16) {
        jarjestyksessa = false;
      }
      ++loppu;
    }
    if (!jarjestyksessa) {
      std::stable_sort(avaimet.begin() + static_cast<std::ptrdiff_t>(alku),
                       avaimet.begin() + static_cast<std::ptrdiff_t>(loppu), ennen);
    }
    alku = loppu;
  }

  std::vector<int> indeksit(permutaatio.begin(), permutaatio.end());
  for (std::size_t j = 0; j < avaimet.size(); ++j) permutaatio[j] = indeksit[avaimet[j].j];
}

void cJasenet::etsi(cPermutaatio& permutaatio, int k, const std::string& maski) const {
  const std::size_t vanhat = permutaatio.size();
  try {
    etsi_avaimin(permutaatio, k, maski);
    return;
  } catch (const std::bad_alloc&) {
  }
  // No memory for the keys: select again and sort with the comparator,
  // which renders the texts per comparison; std::stable_sort does without a
  // buffer when it gets none. If even that runs out, the list keeps what
  // was done.
  try {
    permutaatio.resize(vanhat);
    for (int i = 0; i < lkm; ++i) {
      if (maski == "*" ||
          vertaa_maskiin_siistien(alkiot[i]->kentan_jono(k).c_str(), maski.c_str()) == 0) {
        permutaatio.push_back(i);
      }
    }
    std::stable_sort(permutaatio.begin(), permutaatio.end(), cKenttaVertailija(this, k));
  } catch (const std::bad_alloc&) {
  }
}
