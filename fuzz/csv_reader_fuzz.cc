// Any bytes as CSV text. Reading record after record must move on and stay
// inside the text; a record read without an error, its values taken as the
// program's texts and written back field by field in UTF-8, must read again
// as one record with the same texts. The bytes are
// also imported into an empty register: every message must name a line of
// the text, and there can be no more new members than lines. Any crash,
// sanitizer report or mismatch is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "register/club.h"
#include "register/member_csv.h"
#include "util/csv.h"
#include "util/encoding.h"

namespace {

// The values of a record as the program's texts, the bytes taken as UTF-8
// or as Latin-1.
std::vector<std::string> arvot(const csv::Record& tietue, bool utf8) {
  std::vector<std::string> v;
  std::string arvo;
  for (const csv::Field& k : tietue.fields) {
    csv::field_value(k, arvo);
    if (arvo.size() > k.text.size()) std::abort();
    std::string teksti;
    encoding::append_program_text(arvo, utf8, teksti);
    v.push_back(teksti);
  }
  return v;
}

void lue(std::string_view teksti, char erotin) {
  csv::Record tietue, uudelleen;
  for (std::size_t p = 0; p < teksti.size();) {
    const std::size_t seuraava = csv::read_record(teksti, p, erotin, tietue);
    if (seuraava <= p || seuraava > teksti.size() || tietue.fields.empty()) std::abort();
    if (tietue.error == csv::ReadError::kNone) {
      const std::vector<std::string> luetut = arvot(tietue, false);
      std::string kirjoitettu;
      for (std::size_t i = 0; i < luetut.size(); ++i) {
        if (i > 0) kirjoitettu += erotin;
        csv::append_field(kirjoitettu, luetut[i], erotin, true);
      }
      csv::end_record(kirjoitettu);
      if (csv::read_record(kirjoitettu, 0, erotin, uudelleen) != kirjoitettu.size() ||
          uudelleen.error != csv::ReadError::kNone || arvot(uudelleen, true) != luetut) {
        std::abort();
      }
    } else if (tietue.error_field >= tietue.fields.size()) {
      std::abort();
    }
    p = seuraava;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view teksti(reinterpret_cast<const char*>(data), size);
  lue(teksti, ',');
  lue(teksti, ';');
  {
    // The program's text of any bytes is never longer than they are, and
    // when every character has a form there, it goes out as one field and
    // comes back the same.
    std::string ohjelman;
    const bool utf8 = encoding::valid_utf8(teksti);
    const char32_t puuttuva = encoding::append_program_text(teksti, utf8, ohjelman);
    if (ohjelman.size() > size) std::abort();
    if (!puuttuva) {
      std::string kentta;
      csv::append_field(kentta, ohjelman, ',', true);
      csv::Record tietue;
      if (!kentta.empty()) {
        csv::read_record(kentta, 0, ',', tietue);
        std::string arvo, takaisin;
        if (tietue.fields.size() != 1 || tietue.error != csv::ReadError::kNone) std::abort();
        csv::field_value(tietue.fields[0], arvo);
        if (encoding::append_program_text(arvo, true, takaisin) != 0 || takaisin != ohjelman)
          std::abort();
      }
    }
  }

  const long rivit = static_cast<long>(std::count(teksti.begin(), teksti.end(), '\n')) + 1;
  const cVorna rekisteri;
  long viesteja = 0;
  const cTuontiviestit viestit{
      [&](const cTuontiviesti& v, std::string& ulos) {
        if (v.rivi < 1 || v.rivi > rivit || v.kentta < -1 || v.kentta >= cJasen::KENTTIA) {
          std::abort();
        }
        ulos += v.viesti;
        ++viesteja;
      },
      [](const std::string&) {}};
  const cTuonti tuonti = tuo_csv(teksti, rekisteri, viestit);
  if (static_cast<long>(tuonti.lkm()) > rivit || tuonti.virheita + tuonti.varoituksia != viesteja) {
    std::abort();
  }
  return 0;
}
