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

const std::vector<std::string>& kenttien_otsikot() {
  static const std::vector<std::string> nimet = [] {
    const cJasen jasen;
    std::vector<std::string> v;
    for (int i = 0; i < jasen.kenttia(); ++i) v.push_back(jasen.kentan_nimi(i));
    return v;
  }();
  return nimet;
}

int kentta_otsikosta(std::string_view nimi) {
  const std::string haettu = vertailumuoto(nimi);
  const std::vector<std::string>& nimet = kenttien_otsikot();
  for (std::size_t i = 0; i < nimet.size(); ++i) {
    if (vertailumuoto(nimet[i]) == haettu) return static_cast<int>(i);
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
