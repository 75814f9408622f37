// CSV rows read into new members.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/field.h"
#include "register/member_csv.h"
#include "register/member_csv_duplicates.h"
#include "util/csv.h"
#include "util/encoding.h"
#include "util/latin1.h"
#include "util/parallel.h"
#include "util/text.h"

namespace {

// The import reads the file in pieces of about this many bytes, shared out
// among at most kTuontisaikeita threads.
constexpr std::size_t kPalanKoko = 1 << 20;
std::size_t palan_koko = kPalanKoko;
// Values in messages are cut to this many characters.
constexpr std::size_t kNaytettavaPituus = 60;

// The money fields, whose decimal comma is read as a point on import.
bool rahakentta(int k) {
  return std::strcmp(cJasen().tarkistuksen_nimi(k).c_str(), "t_double") == 0;
}

// A column that goes to no field: the id.
constexpr int kOhitettava = -1;
// Messages are made this many pieces a round.
constexpr std::size_t kViestikierros = 16;

// A value as messages show it: at most kNaytettavaPituus characters, line
// ends and tabs as spaces.
std::string naytettava(std::string_view arvo) {
  std::string s(arvo.substr(0, kNaytettavaPituus));
  for (char& c : s) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  if (arvo.size() > kNaytettavaPituus) s += "...";
  return s;
}

// The line ends in [alku, loppu) of teksti.
long rivinvaihtoja(std::string_view teksti, std::size_t alku, std::size_t loppu) {
  return std::count(teksti.begin() + static_cast<std::ptrdiff_t>(alku),
                    teksti.begin() + static_cast<std::ptrdiff_t>(loppu), '\n');
}

// The error of a record longer than csv::kMaxRecord.
std::string liian_pitka() {
  return "Rivi on yli "_l1 + std::to_string(csv::kMaxRecord) + " tavun pituinen!";
}

std::string merkin_koodi(const char* muoto, char32_t c) {
  char puskuri[80];
  std::snprintf(puskuri, sizeof puskuri, muoto, static_cast<unsigned>(c));
  return puskuri;
}

// Reads the rows of pieces into members; one per thread.
class cRivinlukija {
 public:
  cRivinlukija(std::string_view teksti, char erotin, bool utf8, const std::vector<int>& sarakkeet)
      : teksti_(teksti), erotin_(erotin), utf8_(utf8), sarakkeet_(sarakkeet) {
    for (int k = 0; k < cJasen::KENTTIA; ++k) raha_[k] = rahakentta(k);
  }

  void lue(cTuontipala& pala) {
    pala.jasenet.reserve(
        static_cast<std::size_t>(rivinvaihtoja(teksti_, pala.alku, pala.loppu) + 1));
    long rivi = pala.rivi;
    for (std::size_t p = pala.alku; p < pala.loppu;) {
      const std::size_t seuraava = csv::read_record(teksti_, p, erotin_, tietue_);
      lue_rivi(pala, rivi);
      rivi += rivinvaihtoja(teksti_, p, seuraava);
      p = seuraava;
    }
  }

 private:
  void viesti(cTuontipala& pala, long rivi, int kentta, std::string_view arvo, std::string teksti,
              bool virhe) {
    rivin_viestit_.push_back({rivi, kentta, naytettava(arvo), std::move(teksti), virhe});
    ++(virhe ? pala.virheita : pala.varoituksia);
  }

  // The field of column c, or -2 past the header's columns.
  int kentta(std::size_t c) const { return c < sarakkeet_.size() ? sarakkeet_[c] : -2; }

  void lue_rivi(cTuontipala& pala, long rivi) {
    const std::vector<csv::Field>& kentat = tietue_.fields;
    if (std::all_of(kentat.begin(), kentat.end(), [](const csv::Field& k) {
          return k.text.find_first_not_of(' ') == std::string_view::npos;
        })) {
      return;  // an empty line, or a row of empty cells
    }
    rivin_viestit_.clear();
    if (tietue_.error == csv::ReadError::kTooLong) {
      viesti(pala, rivi, -1, "", liian_pitka(), true);
      rivin_viestit_.back().nayta_arvo = false;
    } else if (tietue_.error != csv::ReadError::kNone) {
      const int k = std::max(kentta(tietue_.error_field), -1);
      viesti(pala, rivi, k, kentat[tietue_.error_field].text,
             tietue_.error == csv::ReadError::kOpenQuote ? "Lainausmerkki jää sulkematta!"_l1
                                                         : "Lainausmerkin jälkeen on tekstiä!"_l1,
             true);
    } else if (kentat.size() > sarakkeet_.size()) {
      viesti(pala, rivi, -1, "",
             "Rivillä on "_l1 + std::to_string(kentat.size()) + " kenttää, otsikkorivillä "_l1 +
                 std::to_string(sarakkeet_.size()) + "!",
             true);
      rivin_viestit_.back().nayta_arvo = false;
    } else {
      const auto jasen = static_cast<std::uint32_t>(pala.jasenet.size());
      // A copy of an empty member is cheaper than building one.
      cJasen& j = pala.jasenet.emplace_back(tyhja_);
      pala.rivit.push_back(rivi);
      const std::size_t tarkistuksia = pala.tarkistukset.size();
      for (std::size_t c = 0; c < kentat.size(); ++c) {
        const int k = kentta(c);
        if (k == kOhitettava) continue;
        bool vaihdettu = false;
        if (pura(pala, k, kentat[c], rivi, vaihdettu)) aseta(pala, j, jasen, k, rivi, vaihdettu);
      }
      const int nimi = j.eka_kentta();
      if (j.kentan_jono(nimi).empty() &&
          std::none_of(rivin_viestit_.begin(), rivin_viestit_.end(),
                       [nimi](const cTuontiviesti& v) { return v.kentta == nimi && v.virhe; })) {
        viesti(pala, rivi, nimi, "", "Nimi ei voi olla tyhjä!"_l1, true);
      }
      // Checks in field order, whatever the column order.
      std::sort(pala.tarkistukset.begin() + static_cast<std::ptrdiff_t>(tarkistuksia),
                pala.tarkistukset.end(),
                [](const cTarkistus& a, const cTarkistus& b) { return a.kentta < b.kentta; });
    }
    // Messages too.
    std::stable_sort(
        rivin_viestit_.begin(), rivin_viestit_.end(),
        [](const cTuontiviesti& a, const cTuontiviesti& b) { return a.kentta < b.kentta; });
    for (cTuontiviesti& v : rivin_viestit_) pala.viestit.push_back(std::move(v));
  }

  // Decodes a value of the file for field k: annettu_ gets its characters
  // as typing them would store them, arvo_ the text to set (line ends and
  // tabs made spaces, which sets vaihdettu; spaces tidied; a money field's
  // lone decimal comma made the point). False, with the error, for a
  // character the register cannot hold.
  bool pura(cTuontipala& pala, int k, const csv::Field& kentta, long rivi, bool& vaihdettu) {
    csv::field_value(kentta, raaka_);
    annettu_.clear();
    // Each character as typing it would store it.
    const char32_t puuttuva = encoding::append_program_text(raaka_, utf8_, annettu_);
    if (puuttuva) {
      // A C1 control character; in a file that is not UTF-8 such a byte is
      // most likely a character of a Windows code page (0x80 is its euro
      // sign).
      const bool ohjaus = puuttuva >= 0x80 && puuttuva < 0xA0;
      viesti(pala, rivi, k, annettu_,
             !ohjaus ? merkin_koodi("Merkillä U+%04X ei ole Latin-1-muotoa!"_l1, puuttuva)
             : utf8_ ? merkin_koodi("Ohjausmerkkiä U+%04X ei voi tallettaa!"_l1, puuttuva)
                     : merkin_koodi("Tavu 0x%02X ei ole Latin-1-merkki!", puuttuva),
             true);
      return false;
    }
    arvo_ = annettu_;
    for (char& c : arvo_) {
      const auto b = static_cast<unsigned char>(c);
      if (b == '\r' || b == '\n' || b == '\t') {
        c = ' ';
        vaihdettu = true;
      } else if (b < 0x20 || b == 0x7F) {
        viesti(pala, rivi, k, annettu_,
               merkin_koodi("Ohjausmerkkiä U+%04X ei voi tallettaa!"_l1, b), true);
        return false;
      }
    }
    poista_tyhjat(arvo_.data());
    arvo_.resize(std::strlen(arvo_.c_str()));
    if (raha_[k] && std::count(arvo_.begin(), arvo_.end(), ',') == 1 &&
        arvo_.find('.') == std::string::npos) {
      std::replace(arvo_.begin(), arvo_.end(), ',', '.');
    }
    return true;
  }

  // Sets field k of j to arvo_ as the field entry sets a typed answer, with
  // the warnings and errors that gives (vaihdettu: pura changed a line end
  // or tab), and notes a value to check for duplicates.
  void aseta(cTuontipala& pala, cJasen& j, std::uint32_t jasen, int k, long rivi, bool vaihdettu) {
    const bool putki = arvo_.find('|') != std::string::npos;

    cTarkistusTulos tulos = j.aseta_kentta(k, arvo_);
    const bool hylatty = tulos.koodi == TT_VIRHE;
    if (vaihdettu) {
      viesti(pala, rivi, k, annettu_, "Rivinvaihto tai sarkain muutettu välilyönniksi."_l1, false);
    }
    if (hylatty) {
      // The field holds the normalised form of the refused text: the
      // value counts when the field takes that form as it stands, as a
      // typed answer does when Enter accepts the default it became.
      const std::string talletettu = j.kentan_jono(k);
      const cTarkistusTulos uusi = j.aseta_kentta(k, talletettu);
      if (uusi.koodi == TT_VIRHE) {
        viesti(pala, rivi, k, annettu_, uusi.viesti, true);
        return;
      }
      viesti(pala, rivi, k, annettu_,
             std::string(tulos.viesti) + " Talletetaan \"" + naytettava(talletettu) + "\".", false);
      tulos = uusi;
    }
    if (tulos.koodi == TT_ILMOITUS) viesti(pala, rivi, k, annettu_, tulos.viesti, false);
    if (putki && !hylatty) {
      viesti(pala, rivi, k, annettu_, "Merkki | muutettu merkiksi /.", false);
    }
    if (tulos.koodi == TT_AINUTKERTAINEN || tulos.koodi == TT_VAROITA_SAMASTA) {
      const std::string talletettu = j.kentan_jono(k);
      if (!talletettu.empty()) {
        pala.tarkistukset.push_back({hajautus(k, talletettu), kEiViitetta, jasen,
                                     static_cast<std::int8_t>(k), tulos.koodi});
      }
    }
  }

  std::string_view teksti_;
  char erotin_;
  bool utf8_;
  const std::vector<int>& sarakkeet_;
  bool raha_[cJasen::KENTTIA];
  const cJasen tyhja_;
  csv::Record tietue_;
  std::string raaka_;
  std::string annettu_;
  std::string arvo_;
  std::vector<cTuontiviesti> rivin_viestit_;
};

// The messages of a piece in line order, the duplicates among them, made
// into text with muotoile; counts the duplicates in the piece.
void pala_viesteiksi(cTuontipala& pala, const std::vector<cTuontipala>& palat,
                     const cVorna& rekisteri, const cTuontiviestit& viestit, std::string& ulos) {
  std::size_t seuraava = 0;  // the next message of the piece
  for (const cTarkistus& t : pala.tarkistukset) {
    const long rivi = pala.rivit[t.jasen];
    while (seuraava < pala.viestit.size() &&
           (pala.viestit[seuraava].rivi < rivi ||
            (pala.viestit[seuraava].rivi == rivi && pala.viestit[seuraava].kentta <= t.kentta))) {
      viestit.muotoile(pala.viestit[seuraava++], ulos);
    }
    if (t.aiempi == kEiViitetta) continue;
    const bool virhe = t.koodi == TT_AINUTKERTAINEN;
    const std::size_t aiempi_pala = viitteen_pala(t.aiempi);
    const std::size_t aiempi = viitteen_indeksi(t.aiempi);
    const std::string missa =
        aiempi_pala == 0
            ? "On jo ennestään jäsenellä #"_l1 +
                  rekisteri.jasenet().anna(static_cast<int>(aiempi)).kentan_jono(0)
            : "On jo rivillä "_l1 + std::to_string(palat[aiempi_pala - 1].rivit[aiempi]);
    viestit.muotoile({rivi, t.kentta, naytettava(pala.jasenet[t.jasen].kentan_jono(t.kentta)),
                      missa + (virhe ? "!" : ", lisätään silti."_l1), virhe},
                     ulos);
    ++(virhe ? pala.virheita : pala.varoituksia);
  }
  while (seuraava < pala.viestit.size()) viestit.muotoile(pala.viestit[seuraava++], ulos);
  std::vector<cTuontiviesti>().swap(pala.viestit);
  std::vector<cTarkistus>().swap(pala.tarkistukset);
}

// Where the record that starts in [alku, raja) last ends, reading from
// alku: raja or beyond.
std::size_t tietueiden_loppu(std::string_view teksti, std::size_t alku, std::size_t raja,
                             char erotin, csv::Record& tietue) {
  std::size_t p = alku;
  while (p < raja) p = csv::read_record(teksti, p, erotin, tietue);
  return p;
}

// The rows after the header in pieces of about palan_koko bytes. Each piece
// is cut at a line end first and read on its own thread as if a row started
// there; where a quoted value with a line end crosses the cut, the last row
// of the piece before runs past it, and the piece is read again from where
// that row really ended. utf8 tells whether the text after alku is valid
// UTF-8 (each piece starts after a line end, so at a character's start).
std::vector<cTuontipala> jaa_paloihin(std::string_view teksti, std::size_t alku, long rivi,
                                      char erotin, bool& utf8) {
  std::vector<std::size_t> rajat{alku};
  while (rajat.back() < teksti.size()) {
    const std::size_t r = std::min(rajat.back() + palan_koko, teksti.size());
    const std::size_t lf = teksti.find('\n', r - 1);
    rajat.push_back(lf == std::string_view::npos ? teksti.size() : lf + 1);
  }
  const std::size_t palat = rajat.size() - 1;
  std::vector<std::size_t> loput(palat);
  std::vector<long> vaihtoja(palat);
  std::vector<char> kelvot(palat);
  parallel::for_runs(
      palat, parallel::run_count(palat, 1, kTuontisaikeita),
      [&](int, std::size_t mista, std::size_t mihin) {
        csv::Record tietue;
        for (std::size_t j = mista; j < mihin; ++j) {
          loput[j] = tietueiden_loppu(teksti, rajat[j], rajat[j + 1], erotin, tietue);
          vaihtoja[j] = rivinvaihtoja(teksti, rajat[j], rajat[j + 1]);
          kelvot[j] = encoding::valid_utf8(teksti.substr(rajat[j], rajat[j + 1] - rajat[j]));
        }
      });
  utf8 = std::find(kelvot.begin(), kelvot.end(), 0) == kelvot.end();
  std::vector<cTuontipala> tulos(palat);
  csv::Record tietue;
  std::size_t p = alku;
  for (std::size_t j = 0; j < palat; ++j) {
    tulos[j].alku = p;
    tulos[j].rivi = rivi + rivinvaihtoja(teksti, rajat[j], p);
    p = p == rajat[j] ? loput[j] : tietueiden_loppu(teksti, p, rajat[j + 1], erotin, tietue);
    tulos[j].loppu = p;
    rivi += vaihtoja[j];
  }
  return tulos;
}

// Hands one message over at once.
void kerro(const cTuontiviestit& viestit, const cTuontiviesti& v) {
  std::string teksti;
  viestit.muotoile(v, teksti);
  viestit.kirjoita(teksti);
}

// Maps the header's labels to fields; false (with the messages) when a
// label is unknown or a field has two columns.
bool lue_otsikko(const csv::Record& otsikko, bool utf8, std::vector<int>& sarakkeet,
                 cTuonti& tuonti, const cTuontiviestit& viestit) {
  bool kaytetty[cJasen::KENTTIA] = {};
  std::string raaka, nimi;
  for (const csv::Field& kentta : otsikko.fields) {
    csv::field_value(kentta, raaka);
    nimi.clear();
    encoding::append_program_text(raaka, utf8, nimi);
    const int k = kentta_otsikosta(nimi);
    const char* virhe = k < 0 ? "Tuntematon sarake!" : kaytetty[k] ? "Sarake on jo!" : nullptr;
    if (virhe) {
      kerro(viestit, {1, -1, naytettava(nimi), virhe, true});
      ++tuonti.virheita;
      continue;
    }
    kaytetty[k] = true;
    sarakkeet.push_back(k == 0 ? kOhitettava : k);
  }
  return tuonti.virheita == 0;
}

}  // namespace

std::size_t cTuonti::lkm() const {
  std::size_t n = 0;
  for (const std::vector<cJasen>& pala : jasenet) n += pala.size();
  return n;
}

cTuonti tuo_csv(std::string_view teksti, const cVorna& rekisteri, const cTuontiviestit& viestit,
                const std::function<void(std::size_t, std::size_t)>& vapauta) {
  cTuonti tuonti;
  const std::size_t koko = teksti.size();
  std::size_t bom = 0;
  if (teksti.substr(0, csv::BOM.size()) == csv::BOM) bom = csv::BOM.size();
  teksti.remove_prefix(bom);
  if (teksti.find_first_not_of("\r\n") == std::string_view::npos) {
    kerro(viestit, {1, -1, "", "Tiedostossa ei ole otsikkoriviä!"_l1, true, false});
    tuonti.virheita = 1;
    return tuonti;
  }
  const char erotin = csv::detect_separator(teksti);
  csv::Record otsikko;
  const std::size_t alku = csv::read_record(teksti, 0, erotin, otsikko);
  if (otsikko.error == csv::ReadError::kTooLong) {
    kerro(viestit, {1, -1, "", liian_pitka(), true, false});
    tuonti.virheita = 1;
    return tuonti;
  }
  if (otsikko.error != csv::ReadError::kNone) {
    kerro(viestit, {1, -1, naytettava(otsikko.fields[otsikko.error_field].text),
                    "Otsikkorivin lainausmerkit ovat rikki!", true});
    tuonti.virheita = 1;
    return tuonti;
  }
  bool utf8 = true;
  std::vector<cTuontipala> palat =
      jaa_paloihin(teksti, alku, 1 + rivinvaihtoja(teksti, 0, alku), erotin, utf8);
  utf8 = utf8 && encoding::valid_utf8(teksti.substr(0, alku));
  std::vector<int> sarakkeet;
  if (!lue_otsikko(otsikko, utf8, sarakkeet, tuonti, viestit)) return tuonti;

  // The rows, piece by piece on several threads.
  parallel::for_runs(palat.size(), parallel::run_count(palat.size(), 1, kTuontisaikeita),
                     [&](int, std::size_t mista, std::size_t mihin) {
                       cRivinlukija lukija(teksti, erotin, utf8, sarakkeet);
                       for (std::size_t j = mista; j < mihin; ++j) {
                         lukija.lue(palat[j]);
                         if (vapauta) vapauta(bom + palat[j].alku, bom + palat[j].loppu);
                       }
                     });
  if (vapauta) vapauta(0, koko);  // the members hold their values now

  etsi_aiemmat(palat, rekisteri);
  parallel::texts_in_rounds(
      palat.size(), kViestikierros, 1, kTuontisaikeita,
      [&](std::size_t j, std::string& ulos) {
        pala_viesteiksi(palat[j], palat, rekisteri, viestit, ulos);
      },
      [&](const std::vector<std::string>& tekstit) {
        for (const std::string& t : tekstit) {
          if (!t.empty()) viestit.kirjoita(t);
        }
        return true;
      });
  tuonti.jasenet.reserve(palat.size());
  for (cTuontipala& pala : palat) {
    tuonti.virheita += pala.virheita;
    tuonti.varoituksia += pala.varoituksia;
    tuonti.jasenet.push_back(std::move(pala.jasenet));
  }
  return tuonti;
}

void member_csv_testing::aseta_palan_koko(std::size_t tavuja) {
  palan_koko = tavuja > 0 ? tavuja : kPalanKoko;
}
