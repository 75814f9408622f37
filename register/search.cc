// Wildcard search by a field and ordering by that field's text.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "register/member_table.h"
#include "register/text_order.h"
#include "util/text.h"

// std::string compares through char_traits<char>, which orders bytes as
// unsigned char and puts a prefix before the longer text.
bool cKenttaVertailija::operator()(int a, int b) const {
  return jasenet_->anna(a).kentan_jono(k_) < jasenet_->anna(b).kentan_jono(k_);
}

namespace {

// Calls ota(i, text) in table order for every member i of jasenet whose
// field k matches maski, text being that field's text.
template <class Ottaja>
void valitse(const cJasenet& jasenet, int k, const std::string& maski, Ottaja&& ota) {
  // After tidying, "*" matches every text, so the per-member match can go.
  const bool kaikki = maski == "*";
  // Members lie apart in the heap: fetching the field of the member a few
  // steps ahead hides most of the wait for it, about an eighth of a large
  // search's time (figures in bench/README.md).
  constexpr int kEdella = 8;
  for (int i = 0; i < jasenet.anna_lkm(); ++i) {
    if (i + kEdella < jasenet.anna_lkm()) __builtin_prefetch(&jasenet.anna(i + kEdella).kentta(k));
    const std::string teksti = jasenet.anna(i).kentan_jono(k);
    if (kaikki || vertaa_maskiin_siistien(teksti.c_str(), maski.c_str()) == 0) ota(i, teksti);
  }
}

// Texts appended one after another into one buffer, for views of them all
// once the last is in.
class cTekstivarasto {
 public:
  explicit cTekstivarasto(std::size_t arvio) { alut_.reserve(arvio + 1); }
  void lisaa(const std::string& teksti) {
    alut_.push_back(tavut_.size());
    tavut_ += teksti;
  }
  // Views of the texts in the order they were added; valid while the store
  // lives and gets no more texts.
  std::vector<std::string_view> nakymat() const {
    std::vector<std::string_view> v(alut_.size());
    for (std::size_t j = 0; j < alut_.size(); ++j) {
      const std::size_t loppu = j + 1 < alut_.size() ? alut_[j + 1] : tavut_.size();
      v[j] = std::string_view(tavut_.data() + alut_[j], loppu - alut_[j]);
    }
    return v;
  }

 private:
  std::string tavut_;
  std::vector<std::size_t> alut_;  // where text j starts in tavut_
};

}  // namespace

void cJasenet::etsi(cPermutaatio& permutaatio, int k, const std::string& maski) const {
  const std::size_t vanhat = permutaatio.size();
  try {
    // Select, rendering each member's key once into one store, then order
    // the whole list by the stored keys.
    std::vector<std::uint32_t> jarjestys;
    {
      cTekstivarasto avaimet(vanhat + static_cast<std::size_t>(anna_lkm()));
      for (int indeksi : permutaatio) avaimet.lisaa(anna(indeksi).kentan_jono(k));
      valitse(*this, k, maski, [&](int i, const std::string& teksti) {
        permutaatio.push_back(i);
        avaimet.lisaa(teksti);
      });
      if (permutaatio.size() < 2) return;
      jarjestys = tekstien_jarjestys(avaimet.nakymat());
    }
    const std::vector<int> indeksit(permutaatio.begin(), permutaatio.end());
    for (std::size_t j = 0; j < jarjestys.size(); ++j) permutaatio[j] = indeksit[jarjestys[j]];
    return;
  } catch (const std::bad_alloc&) {
  }
  // No memory for the keys: select again and sort with the comparator,
  // which renders the texts per comparison; std::stable_sort does without a
  // buffer when it gets none. If even that runs out, the list keeps what
  // was done.
  try {
    permutaatio.resize(vanhat);
    valitse(*this, k, maski, [&](int i, const std::string&) { permutaatio.push_back(i); });
    std::stable_sort(permutaatio.begin(), permutaatio.end(), cKenttaVertailija(this, k));
  } catch (const std::bad_alloc&) {
  }
}
