// Wildcard search by a field and ordering by that field's text.
#include <algorithm>
#include <string_view>

#include "register/member_table.h"
#include "util/text.h"

// std::string compares through char_traits<char>, which orders bytes as
// unsigned char and puts a prefix before the longer text.
bool cKenttaVertailija::operator()(int a, int b) const {
  return jasenet_->anna(a).kentan_jono(k_) < jasenet_->anna(b).kentan_jono(k_);
}

void cJasenet::etsi(cPermutaatio& permutaatio, int k, const std::string& maski) const {
  // Each element's key is rendered once; the sort then moves (key, index)
  // pairs. The result is the one cKenttaVertailija gives: the same keys in
  // the same stable order.
  const std::size_t vanhat = permutaatio.size();
  std::vector<std::string> avaimet;
  avaimet.reserve(vanhat + static_cast<std::size_t>(lkm));
  for (std::size_t j = 0; j < vanhat; ++j) avaimet.push_back(anna(permutaatio[j]).kentan_jono(k));

  // After tidying, "*" matches every text, so the per-member match can go.
  const bool kaikki = maski == "*";
  for (int i = 0; i < lkm; ++i) {
    std::string avain = alkiot[i]->kentan_jono(k);
    if (kaikki || vertaa_maskiin_siistien(avain.c_str(), maski.c_str()) == 0) {
      permutaatio.push_back(i);
      avaimet.push_back(std::move(avain));
    }
  }
  if (permutaatio.size() < 2) return;

  struct Pari {
    std::string_view avain;
    int indeksi;
  };
  std::vector<Pari> parit;
  parit.reserve(permutaatio.size());
  for (std::size_t j = 0; j < permutaatio.size(); ++j)
    parit.push_back({avaimet[j], permutaatio[j]});
  std::stable_sort(parit.begin(), parit.end(),
                   [](const Pari& a, const Pari& b) { return a.avain < b.avain; });
  for (std::size_t j = 0; j < parit.size(); ++j) permutaatio[j] = parit[j].indeksi;
}
