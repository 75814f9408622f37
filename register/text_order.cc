// Stable ordering of texts: each text's first 24 bytes as three numbers,
// sorted with the rest of the text as the tie-break in runs on several
// threads, the sorted runs then merged pairwise, each merge shared among
// the threads by where its output is cut.
#include "register/text_order.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>

#include "util/parallel.h"

namespace {

// Bytes of the prefix held in the key: most names fit.
constexpr std::size_t kAlku = 24;
// Texts a sorting thread gets at least, and the most threads.
constexpr std::size_t kTekstejaSaikeelle = 1 << 15;
constexpr int kSaikeita = 8;

// One text under ordering: its zero-padded first 24 bytes as three
// big-endian numbers, its position in the list and its length (clamped; it
// is only compared while at most kAlku).
struct Avain {
  std::uint64_t alku[3];
  std::uint32_t j;
  std::uint32_t pituus;
};

// Bytes from .. from + 7 of s (zeros past its end) as a big-endian number.
std::uint64_t kahdeksan_tavua(std::string_view s, std::size_t from) {
  if constexpr (std::endian::native == std::endian::little) {
    if (from + 8 <= s.size()) {
      std::uint64_t v;
      std::memcpy(&v, s.data() + from, 8);
      return __builtin_bswap64(v);
    }
  }
  std::uint64_t v = 0;
  for (std::size_t i = from; i < s.size() && i < from + 8; ++i) {
    v |= std::uint64_t{static_cast<unsigned char>(s[i])} << (56 - 8 * (i - from));
  }
  return v;
}

// How many of the first d items of the stable merge of the sorted a (m
// items) and b (l items) come from a: std::merge takes b's item first only
// when it is before a's, so a[i] is among them when it is not after
// b[d - i - 1].
template <class Ennen>
std::size_t osuus_ensimmaisesta(const Avain* a, std::size_t m, const Avain* b, std::size_t l,
                                std::size_t d, const Ennen& ennen) {
  std::size_t ala = d > l ? d - l : 0, yla = std::min(d, m);
  while (ala < yla) {
    const std::size_t i = ala + (yla - ala) / 2;
    if (!ennen(b[d - i - 1], a[i]))
      ala = i + 1;
    else
      yla = i;
  }
  return ala;
}

}  // namespace

std::vector<std::uint32_t> tekstien_jarjestys(std::span<const std::string_view> tekstit) {
  return tekstien_jarjestys(tekstit.size(), [tekstit](std::size_t j) { return tekstit[j]; });
}

std::vector<std::uint32_t> tekstien_jarjestys(std::size_t n,
                                             const std::function<std::string_view(std::size_t)>& teksti) {
  // Where the zero-padded prefixes differ they order the texts as a
  // byte-by-byte comparison would: padding only ever meets the end of a
  // shorter text that is the start of the other. Equal prefixes are ordered
  // by the rest of the text, and when neither text has a rest, by length.
  auto ennen = [&teksti](const Avain& a, const Avain& b) {
    if (a.alku[0] != b.alku[0]) return a.alku[0] < b.alku[0];
    if (a.alku[1] != b.alku[1]) return a.alku[1] < b.alku[1];
    if (a.alku[2] != b.alku[2]) return a.alku[2] < b.alku[2];
    if (a.pituus <= kAlku && b.pituus <= kAlku) return a.pituus < b.pituus;
    const std::string_view x = teksti(a.j), y = teksti(b.j);
    return x.substr(std::min(x.size(), kAlku)) < y.substr(std::min(y.size(), kAlku));
  };

  // The keys' memory is first written on the threads that fill it.
  std::unique_ptr<Avain[]> avaimet = std::make_unique_for_overwrite<Avain[]>(n);
  const int ajoja = parallel::run_count(n, kTekstejaSaikeelle, kSaikeita);
  // Run r holds the keys [rajat[r], rajat[r + 1]).
  std::vector<std::size_t> rajat(static_cast<std::size_t>(ajoja) + 1, n);
  rajat[0] = 0;
  parallel::for_runs(n, ajoja, [&](int r, std::size_t alku, std::size_t loppu) {
    rajat[static_cast<std::size_t>(r)] = alku;
    for (std::size_t j = alku; j < loppu; ++j) {
      const std::string_view t = teksti(j);
      avaimet[j] = {{kahdeksan_tavua(t, 0), kahdeksan_tavua(t, 8), kahdeksan_tavua(t, 16)},
                    static_cast<std::uint32_t>(j),
                    static_cast<std::uint32_t>(std::min<std::size_t>(t.size(), UINT32_MAX))};
    }
    std::stable_sort(avaimet.get() + alku, avaimet.get() + loppu, ennen);
  });

  // Neighbouring runs merged two at a time, a run before its right-hand
  // neighbour, which keeps equal texts in their order; each round's output
  // is cut into pieces that threads merge at once.
  if (rajat.size() > 2) {
    std::unique_ptr<Avain[]> apu = std::make_unique_for_overwrite<Avain[]>(n);
    while (rajat.size() > 2) {
      const std::size_t ajot = rajat.size() - 1;
      parallel::for_runs(n, ajoja, [&](int, std::size_t alku, std::size_t loppu) {
        // The pairs whose output overlaps [alku, loppu).
        for (std::size_t p = 0; 2 * p < ajot; ++p) {
          const std::size_t a0 = rajat[2 * p], a1 = rajat[2 * p + 1],
                            b1 = rajat[std::min(2 * p + 2, ajot)];
          const std::size_t d0 = std::max(alku, a0), d1 = std::min(loppu, b1);
          if (d0 >= d1) continue;
          const Avain* a = avaimet.get() + a0;
          const Avain* b = avaimet.get() + a1;
          const std::size_t i0 = osuus_ensimmaisesta(a, a1 - a0, b, b1 - a1, d0 - a0, ennen);
          const std::size_t i1 = osuus_ensimmaisesta(a, a1 - a0, b, b1 - a1, d1 - a0, ennen);
          std::merge(a + i0, a + i1, b + (d0 - a0 - i0), b + (d1 - a0 - i1), apu.get() + d0, ennen);
        }
      });
      avaimet.swap(apu);
      std::vector<std::size_t> uudet;
      for (std::size_t r = 0; r < rajat.size(); r += 2) uudet.push_back(rajat[r]);
      if (uudet.back() != n) uudet.push_back(n);
      rajat.swap(uudet);
    }
  }

  std::vector<std::uint32_t> jarjestys(n);
  parallel::for_runs(n, ajoja, [&](int, std::size_t alku, std::size_t loppu) {
    for (std::size_t i = alku; i < loppu; ++i) jarjestys[i] = avaimet[i].j;
  });
  return jarjestys;
}
