// The bank CSV reader: columns found by their labels.
#include "register/bank_csv_reader.h"

#include <cstring>
#include <string>
#include <vector>

#include "model/money.h"
#include "util/csv.h"
#include "util/encoding.h"
#include "util/latin1.h"
#include "util/text.h"

namespace {

constexpr std::size_t kPisinRivi = 64 * 1024;

// SARAKKEITA comes last, so its value, 7, is the number of columns and the size of sarakkeet_; it
// also stands for an unknown label.
enum cSarake { VIITE, SUMMA, ARKISTO, KIRJAUS, ARVO, MAKSAJA, VALUUTTA, SARAKKEITA };

// The labels of each column, in the program's text, compared without
// regard to case and blanks around them.
struct cOtsake {
  const char* nimi;
  cSarake sarake;
};
const cOtsake kOtsakkeet[] = {
    {"VIITE", VIITE},
    {"VIITENUMERO", VIITE},
    {"MÄÄRÄ"_l1, SUMMA},
    {"SUMMA", SUMMA},
    {"MÄÄRÄ EUROA"_l1, SUMMA},
    {"ARKISTOINTITUNNUS", ARKISTO},
    {"ARKISTOTUNNUS", ARKISTO},
    {"KIRJAUSPÄIVÄ"_l1, KIRJAUS},
    {"MAKSUPÄIVÄ"_l1, ARVO},
    {"ARVOPÄIVÄ"_l1, ARVO},
    {"SAAJA/MAKSAJA", MAKSAJA},
    {"MAKSAJA", MAKSAJA},
    {"NIMI", MAKSAJA},
    {"VALUUTTA", VALUUTTA},
};

std::string_view siisti(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The column of a label, or SARAKKEITA.
cSarake sarake(const std::string& otsake) {
  // isoksi works in place, so it gets a copy. Labels in kOtsakkeet must be in capitals, or ==
  // would not match them.
  std::string t(siisti(otsake));
  isoksi(t.data());
  for (const cOtsake& o : kOtsakkeet)
    if (t == o.nimi) return o.sarake;
  return SARAKKEITA;
}

// A date dd.mm.yyyy (d.m.yyyy too) or yyyy-mm-dd as YYYYMMDD; 0 otherwise.
int paiva(std::string_view s) {
  s = siisti(s);
  int osat[3] = {0, 0, 0}, pituudet[3] = {0, 0, 0}, i = 0;
  char erotin = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      // At most four digits a part, so osat stays within 9999 and cannot overflow.
      if (++pituudet[i] > 4) return 0;
      osat[i] = osat[i] * 10 + (c - '0');
    } else if ((c == '.' || c == '-') && (!erotin || c == erotin) && i < 2 && pituudet[i]) {
      erotin = c;
      ++i;
    } else {
      return 0;
    }
  }
  if (i != 2 || !pituudet[2]) return 0;
  int vv, kk, pv;
  // The separator and the digit counts tell which part is the year: 5.3.2024 gives pv 5, kk 3, vv
  // 2024 and so 20240305, while 5.3.24 is refused.
  if (erotin == '-' && pituudet[0] == 4) {
    vv = osat[0], kk = osat[1], pv = osat[2];
  } else if (erotin == '.' && pituudet[2] == 4 && pituudet[0] <= 2 && pituudet[1] <= 2) {
    pv = osat[0], kk = osat[1], vv = osat[2];
  } else {
    return 0;
  }
  if (kk < 1 || kk > 12 || pv < 1 || pv > 31) return 0;
  return vv * 10000 + kk * 100 + pv;
}

// Reads one text: the line number and the result run on in the members, so each text needs an
// object of its own. The receiver is held by reference and must outlive it. Payments are handed
// over row by row, so those ahead of a faulty row have already reached the receiver when the error
// is returned.
class cCsvLukija {
 public:
  explicit cCsvLukija(const cMaksunVastaanotin& v) : vastaanotin_(v) {}

  cLuentatulos lue(std::string_view teksti) {
    if (teksti.substr(0, csv::BOM.size()) == csv::BOM) teksti.remove_prefix(csv::BOM.size());
    // One malformed sequence anywhere makes utf8_ false for the whole text, so all its values are
    // converted by the same rule.
    utf8_ = encoding::valid_utf8(teksti);
    erotin_ = csv::detect_separator(teksti);
    std::size_t alku = 0;
    bool otsake = true;
    while (alku < teksti.size()) {
      ++rivi_;
      const std::size_t rivin_loppu = teksti.find('\n', alku);
      // Measured without the '\n': a line of 65536 bytes passes, one of 65537 does not.
      if ((rivin_loppu == std::string_view::npos ? teksti.size() : rivin_loppu) - alku > kPisinRivi)
        return virhe("rivi on yli 64 KiB pitkä"_l1);
      const std::size_t seuraava = csv::read_record(teksti, alku, erotin_, tietue_);
      const long alkurivi = rivi_;
      for (std::size_t i = alku; i + 1 < seuraava; ++i)
        if (teksti[i] == '\n') ++rivi_;
      alku = seuraava;
      if (tietue_.error != csv::ReadError::kNone) {
        rivi_ = alkurivi;
        // A quoted value with line ends may make a record too long too.
        return virhe(tietue_.error == csv::ReadError::kTooLong
                         ? "rivi on yli 64 KiB pitkä"_l1
                         : "lainausmerkit eivät ole parittain"_l1);
      }
      arvot();
      if (otsake) {
        if (!otsakkeet()) return tulos_;
        otsake = false;
        continue;
      }
      // A blank line is a single empty value and is skipped. The header is taken before this test,
      // so a blank first line is refused for its missing columns.
      if (arvot_.size() == 1 && siisti(arvot_[0]).empty()) continue;
      if (!maksu()) return tulos_;
    }
    if (otsake) {
      tulos_.ok = false;
      tulos_.virhe = "Tiedosto on tyhjä"_l1;
    }
    return tulos_;
  }

 private:
  cLuentatulos virhe(const char* syy) {
    tulos_.ok = false;
    tulos_.virhe = "Rivi "_l1 + std::to_string(rivi_) + ": " + syy;
    return tulos_;
  }
  bool hylkaa(const std::string& syy) {
    virhe(syy.c_str());
    return false;
  }

  // The values of the record read, in the program's text.
  void arvot() {
    arvot_.resize(tietue_.fields.size());
    for (std::size_t i = 0; i < tietue_.fields.size(); ++i) {
      csv::field_value(tietue_.fields[i], raaka_);
      // A CR left from a CR LF line end must go here: siisti takes off only blanks and tabs, so
      // the last header label would match nothing.
      if (!raaka_.empty() && raaka_.back() == '\r') raaka_.pop_back();
      arvot_[i].clear();
      encoding::append_program_text(raaka_, utf8_, arvot_[i]);
    }
  }

  bool otsakkeet() {
    for (int& s : sarakkeet_) s = -1;
    for (std::size_t i = 0; i < arvot_.size(); ++i) {
      const cSarake s = sarake(arvot_[i]);
      // The leftmost column wins when two labels mean the same one: with Nimi second and Maksaja
      // fifth, the payer is read from the second.
      if (s != SARAKKEITA && sarakkeet_[s] < 0) sarakkeet_[s] = static_cast<int>(i);
    }
    if (sarakkeet_[VIITE] < 0) return hylkaa("ei viitesaraketta (Viite tai Viitenumero)"_l1);
    if (sarakkeet_[SUMMA] < 0) return hylkaa("ei summasaraketta (Määrä, Summa tai Määrä EUROA)"_l1);
    if (sarakkeet_[ARKISTO] < 0) return hylkaa("ei arkistointitunnuksen saraketta (Arkistointitunnus tai Arkistotunnus)"_l1);
    kenttia_ = arvot_.size();
    return true;
  }

  // A column the file lacks reads as empty. The index is sure to be within arvot_ only after maksu
  // has compared the row's size with kenttia_.
  std::string_view arvo(cSarake s) const {
    return sarakkeet_[s] < 0 ? std::string_view() : siisti(arvot_[static_cast<std::size_t>(sarakkeet_[s])]);
  }

  bool maksu() {
    if (arvot_.size() != kenttia_)
      return hylkaa(std::to_string(arvot_.size()) + " kenttää, otsakerivillä "_l1 + std::to_string(kenttia_));
    const auto summa = lue_rahasumma(arvo(SUMMA), true);
    if (!summa) return hylkaa("summa ei ole rahamäärä: "_l1 + std::string(arvo(SUMMA)));
    m_.senttia = *summa < 0 ? -*summa : *summa;
    m_.veloitus = *summa < 0;
    m_.peruutus = false;
    m_.viite.assign(arvo(VIITE));
    m_.arkistotunnus.assign(arvo(ARKISTO));
    if (m_.arkistotunnus.empty()) return hylkaa("arkistointitunnus puuttuu"_l1);
    m_.paikka = 1;
    // m_ is used again for each row, so the dates start from 0, or a row without them would keep
    // those of the row before.
    m_.kirjauspaiva = m_.arvopaiva = 0;
    for (cSarake s : {KIRJAUS, ARVO}) {
      if (arvo(s).empty()) continue;
      const int p = paiva(arvo(s));
      if (!p) return hylkaa("virheellinen päivämäärä: "_l1 + std::string(arvo(s)));
      (s == KIRJAUS ? m_.kirjauspaiva : m_.arvopaiva) = p;
    }
    if (!m_.kirjauspaiva) m_.kirjauspaiva = m_.arvopaiva;
    if (!m_.arvopaiva) m_.arvopaiva = m_.kirjauspaiva;
    m_.maksaja.assign(arvo(MAKSAJA));
    m_.valuutta = arvo(VALUUTTA).empty() ? std::string("EUR") : std::string(arvo(VALUUTTA));
    m_.tili.clear();
    m_.rivi = rivi_;
    ++tulos_.maksuja;
    vastaanotin_(m_);
    return true;
  }

  const cMaksunVastaanotin& vastaanotin_;
  cLuentatulos tulos_;
  long rivi_ = 0;
  bool utf8_ = true;
  char erotin_ = ';';
  csv::Record tietue_;
  std::string raaka_;
  std::vector<std::string> arvot_;
  int sarakkeet_[SARAKKEITA];
  std::size_t kenttia_ = 0;
  cPankkimaksu m_;
};

}  // namespace

// Judges by the first record alone, which must have both a reference and a sum column. A file
// without the archive column still passes here; lue_pankki_csv then refuses it with an error that
// names the column.
bool on_pankki_csv(std::string_view teksti) {
  if (teksti.substr(0, csv::BOM.size()) == csv::BOM) teksti.remove_prefix(csv::BOM.size());
  const bool utf8 = encoding::valid_utf8(teksti.substr(0, teksti.find('\n')));
  const char erotin = csv::detect_separator(teksti);
  csv::Record t;
  if (teksti.empty()) return false;
  csv::read_record(teksti, 0, erotin, t);
  bool viite = false, summa = false;
  std::string raaka, arvo;
  for (const csv::Field& k : t.fields) {
    csv::field_value(k, raaka);
    if (!raaka.empty() && raaka.back() == '\r') raaka.pop_back();
    arvo.clear();
    encoding::append_program_text(raaka, utf8, arvo);
    const cSarake s = sarake(arvo);
    viite |= s == VIITE;
    summa |= s == SUMMA;
  }
  return viite && summa;
}

cLuentatulos lue_pankki_csv(std::string_view teksti, const cMaksunVastaanotin& vastaanotin) {
  return cCsvLukija(vastaanotin).lue(teksti);
}
