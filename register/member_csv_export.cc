// Members as CSV rows.
#include <string>
#include <string_view>

#include "register/member_csv.h"
#include "register/member_texts.h"
#include "util/csv.h"

namespace {

// The progress is told every this many members.
constexpr std::size_t kKerrottavaVali = 4096;

// The money fields, by index.
struct cRahakentat {
  bool raha[cJasen::KENTTIA];
  cRahakentat() {
    const cJasen jasen;
    for (int k = 0; k < cJasen::KENTTIA; ++k) raha[k] = jasen.tarkistuksen_nimi(k) == "t_double";
  }
};

void lisaa_rivi(const cJasen& jasen, const cCsvMuoto& muoto, std::string& ulos) {
  // The record line holds every field's text followed by '|', which no
  // stored text contains: the texts are cut from it without a copy each.
  // The row is made apart and appended in one piece: the texts of the
  // threads lie side by side, and a write to one for every field would
  // make the threads fight over the memory the texts' lengths share.
  static const cRahakentat rahat;
  thread_local std::string rivi;
  thread_local std::string tietue;
  rivi.clear();
  tietue.clear();
  jasen.lisaa_jonona(rivi);
  std::string_view loput = rivi;
  for (int k = 0; k < jasen.kenttia(); ++k) {
    const std::size_t erotin = loput.find('|');
    if (k > 0) tietue += muoto.erotin;
    if (muoto.desimaalipilkku && rahat.raha[k]) {
      // A money text is digits and one point.
      std::string_view arvo = loput.substr(0, erotin);
      const std::size_t piste = arvo.find('.');
      const bool lainaus = muoto.erotin == ',' && piste != std::string_view::npos;
      if (lainaus) tietue += '"';
      tietue += arvo.substr(0, piste);
      if (piste != std::string_view::npos) {
        tietue += ',';
        tietue += arvo.substr(piste + 1);
      }
      if (lainaus) tietue += '"';
    } else {
      csv::append_field(tietue, loput.substr(0, erotin), muoto.erotin, muoto.utf8);
    }
    loput.remove_prefix(erotin == std::string_view::npos ? loput.size() : erotin + 1);
  }
  csv::end_record(tietue);
  ulos += tietue;
}

}  // namespace

bool vie_csv(const cVorna& rekisteri, const cCsvMuoto& muoto,
             const std::function<bool(const std::string&)>& kirjoita,
             const std::function<void(std::size_t)>& tehty) {
  std::string otsikko;
  if (muoto.bom && muoto.utf8) otsikko += csv::BOM;
  const std::vector<std::string>& nimet = kenttien_otsikot();
  for (std::size_t k = 0; k < nimet.size(); ++k) {
    if (k > 0) otsikko += muoto.erotin;
    csv::append_field(otsikko, nimet[k], muoto.erotin, muoto.utf8);
  }
  csv::end_record(otsikko);
  if (!kirjoita(otsikko)) return false;
  return kirjoita_jasenet(
      static_cast<std::size_t>(rekisteri.jasenet().anna_lkm()),
      [&](std::size_t i, std::string& pala) {
        if (tehty && i % kKerrottavaVali == 0) tehty(i);
        lisaa_rivi(rekisteri.jasenet().anna(static_cast<int>(i)), muoto, pala);
      },
      kirjoita);
}
