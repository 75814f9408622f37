// The labels of the fields, as the CSV header row and --sort name them.
#include <cstring>

#include "register/member_csv.h"
#include "util/latin1.h"
#include "util/text.h"

namespace {

// A label as labels are compared: spaces tidied, upper case.
std::string vertailumuoto(std::string_view nimi) {
  std::string s(nimi);
  poista_tyhjat(s.data());
  s.resize(std::strlen(s.c_str()));
  isoksi(s.data());
  return s;
}

}  // namespace

const std::vector<std::string>& kenttien_otsikot(cRahayksikko yksikko) {
  static const auto otsikot = [](cRahayksikko y) {
    std::vector<std::string> v;
    for (int i = 0; i < cJasen::KENTTIA; ++i) v.push_back(cJasen::kentan_nimi(i, y));
    return v;
  };
  static const std::vector<std::string> markoin = otsikot(cRahayksikko::MK);
  static const std::vector<std::string> euroin = otsikot(cRahayksikko::EURO);
  return yksikko == cRahayksikko::EURO ? euroin : markoin;
}

const std::vector<std::string>& kenttien_otsikot() { return kenttien_otsikot(rahayksikko()); }

int kentta_otsikosta(std::string_view nimi) {
  const std::string haettu = vertailumuoto(nimi);
  for (cRahayksikko yksikko : {cRahayksikko::MK, cRahayksikko::EURO}) {
    const std::vector<std::string>& nimet = kenttien_otsikot(yksikko);
    for (std::size_t i = 0; i < nimet.size(); ++i) {
      if (vertailumuoto(nimet[i]) == haettu) return static_cast<int>(i);
    }
  }
  // Other names a spreadsheet may give a field.
  static const struct {
    const char* nimi;
    int kentta;
  } kMuutNimet[] = {{"Jäsennumero"_l1, 0}};
  for (const auto& m : kMuutNimet) {
    if (vertailumuoto(m.nimi) == haettu) return m.kentta;
  }
  return -1;
}
