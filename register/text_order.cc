// Stable ordering of texts: a radix sort on the first sixteen bytes, then a
// comparison sort within runs whose first sixteen bytes are equal.
#include "register/text_order.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>

namespace {

// Bytes of the prefix the radix passes order by.
constexpr std::size_t kAlku = 16;

// One text under ordering: its zero-padded first sixteen bytes as two
// big-endian numbers, its position in the list and its length (clamped; it
// is only compared while at most kAlku).
struct Avain {
  std::uint64_t alku[2];
  std::uint32_t j;
  std::uint32_t pituus;
};

std::uint64_t kahdeksan_tavua(std::string_view s, std::size_t from) {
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
  std::vector<std::array<std::size_t, 256>> laskurit(kAlku);
  for (auto& l : laskurit) l.fill(0);
  for (const Avain& a : avaimet) {
    for (int b = 0; b < static_cast<int>(kAlku); ++b) ++laskurit[b][tavu(a, b)];
  }
  std::vector<Avain> apu(avaimet.size());
  for (int b = static_cast<int>(kAlku) - 1; b >= 0; --b) {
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

std::vector<std::uint32_t> tekstien_jarjestys(std::span<const std::string_view> tekstit) {
  // Where the zero-padded prefixes differ they order the texts as a
  // byte-by-byte comparison would: padding only ever meets the end of a
  // shorter text that is the start of the other. Runs of equal prefixes are
  // then ordered by the rest of the text and the length. Both steps are
  // stable.
  std::vector<Avain> avaimet;
  avaimet.reserve(tekstit.size());
  for (std::size_t j = 0; j < tekstit.size(); ++j) {
    const std::string_view t = tekstit[j];
    avaimet.push_back({{kahdeksan_tavua(t, 0), kahdeksan_tavua(t, 8)},
                       static_cast<std::uint32_t>(j),
                       static_cast<std::uint32_t>(std::min<std::size_t>(t.size(), UINT32_MAX))});
  }
  if (avaimet.size() >= 2) lajittele_alut(avaimet);

  auto loppuosa = [tekstit](const Avain& a) {
    const std::string_view t = tekstit[a.j];
    return t.substr(std::min(t.size(), kAlku));
  };
  // Within a run of equal prefixes a text of at most sixteen bytes has no
  // rest, and two such texts differ only in length (trailing NULs).
  auto ennen = [&](const Avain& a, const Avain& b) {
    if (a.pituus > kAlku || b.pituus > kAlku) return loppuosa(a) < loppuosa(b);
    return a.pituus < b.pituus;
  };
  for (std::size_t alku = 0; alku < avaimet.size();) {
    std::size_t loppu = alku + 1;
    bool jarjestyksessa = true;  // equal short texts only: already in order
    while (loppu < avaimet.size() && avaimet[loppu].alku[0] == avaimet[alku].alku[0] &&
           avaimet[loppu].alku[1] == avaimet[alku].alku[1]) {
      if (avaimet[loppu].pituus != avaimet[alku].pituus || avaimet[loppu].pituus > kAlku) {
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

  std::vector<std::uint32_t> jarjestys(avaimet.size());
  for (std::size_t i = 0; i < avaimet.size(); ++i) jarjestys[i] = avaimet[i].j;
  return jarjestys;
}
