// CSV rows read into new members.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "model/field.h"
#include "register/member_csv.h"
#include "register/member_csv_duplicates.h"
#include "util/csv.h"
#include "util/encoding.h"
#include "util/latin1.h"
#include "platform/utf8.h"
#include "util/parallel.h"
#include "util/text.h"

namespace {

// The import reads the file in pieces of about this many bytes, shared out
// among at most kTuontisaikeita threads.
constexpr std::size_t kPalanKoko = 1 << 20;
std::size_t palan_koko = kPalanKoko;
// Values in messages are cut to this many characters.
constexpr std::size_t kNaytettavaPituus = 60;

// What the import checks beyond the field's own check, by the field's kind.
enum class cLaji : unsigned char {
  kVapaa,        // plain text: stored as given
  kTeksti,       // a normalised text: at most TEKSTIN_PITUUS characters
  kLuku,         // a number: stored exactly as given, or an error
  kRaha,         // money: the same, its decimal comma read as a point
  kHetu,         // an identity code: never corrected
  kPostinumero,  // five digits: a hint when leading zeros seem lost
};

cLaji kentan_laji(int k) {
  static const struct {
    const char* tarkistus;
    cLaji laji;
  } kLajit[] = {
      {"t_ok", cLaji::kVapaa},          {"t_int", cLaji::kLuku},
      {"t_double", cLaji::kRaha},       {"t_hetu", cLaji::kHetu},
      {"t_hetu_1", cLaji::kHetu},       {"t_postinumero", cLaji::kPostinumero},
  };
  const std::string nimi = cJasen().tarkistuksen_nimi(k);
  for (const auto& l : kLajit) {
    if (nimi == l.tarkistus) return l.laji;
  }
  return cLaji::kTeksti;
}

// What is wrong with a number field that stored talletettu for the text
// luku (the value given without its spaces, accepted by the field), or
// null when talletettu is exactly the number given: digits without their
// leading zeros, for money with two decimals.
const char* luvun_vika(std::string_view luku, bool raha, std::string_view talletettu) {
  std::string_view kokonaiset = luku, desimaalit;
  const std::size_t piste = luku.find('.');
  if (piste != std::string_view::npos) {
    kokonaiset = luku.substr(0, piste);
    desimaalit = luku.substr(piste + 1);
    if (desimaalit.find('.') != std::string_view::npos) return "Luvussa on kaksi pistettä!"_l1;
    if (kokonaiset.empty() && desimaalit.empty()) return "Luvussa ei ole numeroita!";
  }
  while (kokonaiset.size() > 1 && kokonaiset[0] == '0') kokonaiset.remove_prefix(1);
  std::string odotettu(kokonaiset.empty() ? "0" : kokonaiset);
  if (raha) {
    if (desimaalit.size() > 2 &&
        desimaalit.substr(2).find_first_not_of('0') != std::string_view::npos) {
      return "Rahamäärässä voi olla enintään kaksi desimaalia!"_l1;
    }
    std::string kaksi(desimaalit.substr(0, 2));
    kaksi.resize(2, '0');
    odotettu += '.';
    odotettu += kaksi;
  }
  if (odotettu == talletettu) return nullptr;
  return raha ? "Rahamäärä on liian suuri!"_l1 : "Luku on liian suuri!";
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
  // tunnukset (when not null) gives the index in rekisteri of each id, for
  // an update: a row that replaces a member keeps the member's values of
  // the fields the file has no column for.
  cRivinlukija(std::string_view teksti, char erotin, bool utf8, const std::vector<int>& sarakkeet,
               const cVorna& rekisteri, const std::unordered_map<int, int>* tunnukset)
      : teksti_(teksti), erotin_(erotin), utf8_(utf8), sarakkeet_(sarakkeet),
        rekisteri_(rekisteri), tunnukset_(tunnukset) {
    for (int k = 0; k < cJasen::KENTTIA; ++k) laji_[k] = kentan_laji(k);
    for (int k : sarakkeet_) {
      if (k >= 0) sarakkeessa_[k] = true;
    }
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
      cJasen& j = *pala.jasenet.emplace_back(std::make_unique<cJasen>(tyhja_));
      pala.rivit.push_back(rivi);
      pala.korvattavat.push_back(-1);
      const std::size_t tarkistuksia = pala.tarkistukset.size();
      for (std::size_t c = 0; c < kentat.size(); ++c) {
        const int k = kentta(c);
        if (k == kOhitettava) continue;
        bool vaihdettu = false;
        if (pura(pala, k, kentat[c], rivi, vaihdettu)) aseta(pala, j, jasen, k, rivi, vaihdettu);
      }
      if (const int korvattava = pala.korvattavat.back(); korvattava >= 0) {
        const cJasen& vanha = rekisteri_.jasenet().anna(korvattava);
        for (int k = j.eka_kentta(); k < j.kenttia(); ++k) {
          if (!sarakkeessa_[k]) j.aseta_kentta(k, vanha.kentan_jono(k));
        }
      }
      const int nimi = j.eka_kentta();
      if (j.nimi.teksti().empty() &&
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
      // most likely a character of a Windows code page (of which its euro
      // sign 0x80 is read as the euro).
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
    if (laji_[k] == cLaji::kRaha && std::count(arvo_.begin(), arvo_.end(), ',') == 1 &&
        arvo_.find('.') == std::string::npos) {
      std::replace(arvo_.begin(), arvo_.end(), ',', '.');
    }
    return true;
  }

  // Sets field k of j to arvo_ as the field entry sets a typed answer, with
  // the warnings and errors that gives and those of the import's own
  // checks (vaihdettu: pura changed a line end or tab), and notes a value
  // to check for duplicates.
  void aseta(cTuontipala& pala, cJasen& j, std::uint32_t jasen, int k, long rivi, bool vaihdettu) {
    const cLaji laji = laji_[k];
    if (laji != cLaji::kVapaa && laji != cLaji::kLuku && laji != cLaji::kRaha &&
        arvo_.size() > static_cast<std::size_t>(TEKSTIN_PITUUS)) {
      viesti(pala, rivi, k, annettu_,
             "Teksti on liian pitkä: kenttään mahtuu "_l1 + std::to_string(TEKSTIN_PITUUS) +
                 " merkkiä!"_l1,
             true);
      return;
    }
    const bool putki = arvo_.find('|') != std::string::npos;
    // A number's spaces ("1 000") are no part of it.
    if (laji == cLaji::kLuku || laji == cLaji::kRaha) {
      arvo_.erase(std::remove(arvo_.begin(), arvo_.end(), ' '), arvo_.end());
    }

    cTarkistusTulos tulos = j.aseta_kentta(k, arvo_);
    const bool hylatty = tulos.koodi == TT_VIRHE;
    if (laji == cLaji::kLuku || laji == cLaji::kRaha) {
      if (!luku_kelpaa(pala, j, k, rivi, hylatty ? tulos.viesti : nullptr)) return;
    } else if (hylatty) {
      // The field holds the normalised form of the refused text: the
      // value counts when the field takes that form as it stands, as a
      // typed answer does when Enter accepts the default it became.
      const std::string talletettu = j.kentan_jono(k);
      const cTarkistusTulos uusi = j.aseta_kentta(k, talletettu);
      if (uusi.koodi == TT_VIRHE) {
        std::string teksti = uusi.viesti;
        if (laji == cLaji::kPostinumero && !arvo_.empty() && arvo_.size() < 5 &&
            arvo_.find_first_not_of("0123456789") == std::string::npos) {
          teksti += " Puuttuuko alusta nollia (taulukko-ohjelma voi pudottaa ne)?";
        }
        viesti(pala, rivi, k, annettu_, std::move(teksti), true);
        return;
      }
      if (laji == cLaji::kHetu) {
        // A typo in the digits would become a valid-looking wrong code.
        viesti(pala, rivi, k, annettu_,
               "Tarkistusmerkki on väärä (oikea olisi "_l1 + talletettu.substr(talletettu.size() - 1) +
                   ")!",
               true);
        return;
      }
      viesti(pala, rivi, k, annettu_, std::string(tulos.viesti) + talletetaan(j, k), false);
      tulos = uusi;
    }
    if (vaihdettu) {
      viesti(pala, rivi, k, annettu_,
             "Rivinvaihto tai sarkain muutettu välilyönniksi."_l1 + talletetaan(j, k), false);
    }
    if (tulos.koodi == TT_ILMOITUS) viesti(pala, rivi, k, annettu_, tulos.viesti, false);
    if (putki && !hylatty) {
      viesti(pala, rivi, k, annettu_, "Merkki | muutettu merkiksi /." + talletetaan(j, k), false);
    }
    if (k == 0) {
      if (!tunnus_kelpaa(pala, j, jasen, rivi)) return;
      tulos = cTarkistusTulos(TT_AINUTKERTAINEN);  // no two rows with one id
    }
    if (tulos.koodi == TT_AINUTKERTAINEN || tulos.koodi == TT_VAROITA_SAMASTA) {
      const std::string_view talletettu = j.kentan_teksti(k, puskuri_);
      if (!talletettu.empty()) {
        pala.tarkistukset.push_back({hajautus(k, talletettu), kEiViitetta, jasen,
                                     static_cast<std::int8_t>(k), tulos.koodi});
      }
    }
  }

  // " Talletetaan "TEXT"." of the text field k of j stores.
  static std::string talletetaan(const cJasen& j, int k) {
    return " Talletetaan \"" + j.kentan_jono(k) + "\".";
  }

  // True when the number field k of j holds exactly the number arvo_ (its
  // spaces removed) gives; otherwise the error (hylkays: the field's own
  // refusal, or null).
  bool luku_kelpaa(cTuontipala& pala, const cJasen& j, int k, long rivi, const char* hylkays) {
    const char* vika =
        hylkays        ? hylkays
        : arvo_.empty() ? nullptr
                        : luvun_vika(arvo_, laji_[k] == cLaji::kRaha, j.kentan_teksti(k, puskuri_));
    if (!vika) return true;
    viesti(pala, rivi, k, annettu_, vika, true);
    return false;
  }

  // True when the id of j (the id column read, the number already checked)
  // is none or a positive number, and in an update one of a member of the
  // register, whose index the row then notes; otherwise the error.
  bool tunnus_kelpaa(cTuontipala& pala, const cJasen& j, std::uint32_t jasen, long rivi) {
    const int n = j.tunnus_nro.arvo();
    if (n == TYHJA_ARVO) return true;
    if (n <= 0) {
      viesti(pala, rivi, 0, annettu_, "Jäsennumeron pitää olla positiivinen!"_l1, true);
      return false;
    }
    if (!tunnukset_) return true;
    const auto i = tunnukset_->find(n);
    if (i == tunnukset_->end()) {
      viesti(pala, rivi, 0, annettu_, "Rekisterissä ei ole jäsentä #"_l1 + std::to_string(n) + "!",
             true);
      return false;
    }
    pala.korvattavat[jasen] = i->second;
    return true;
  }

  std::string_view teksti_;
  char erotin_;
  bool utf8_;
  const std::vector<int>& sarakkeet_;
  const cVorna& rekisteri_;
  const std::unordered_map<int, int>* tunnukset_;
  cLaji laji_[cJasen::KENTTIA];
  bool sarakkeessa_[cJasen::KENTTIA] = {};  // the fields the file has a column for
  const cJasen tyhja_;
  csv::Record tietue_;
  std::string raaka_;
  std::string annettu_;
  std::string arvo_;
  char puskuri_[20];  // a number field's text
  std::vector<cTuontiviesti> rivin_viestit_;
};

// The messages of a piece in line order, the duplicates among them, made
// into text with muotoile; counts the duplicates in the piece.
void pala_viesteiksi(cTuontipala& pala, const std::vector<cTuontipala>& palat,
                     const cVorna& rekisteri, const cTuontiviestit& viestit, std::string& ulos) {
  long viimeinen = 0;  // the line of the last error
  const auto anna = [&](const cTuontiviesti& v) {
    if (v.virhe && v.rivi != viimeinen) {
      viimeinen = v.rivi;
      ++pala.virheriveja;
      if (pala.virherivit.size() < cTuonti::kNaytettaviaRiveja) pala.virherivit.push_back(v.rivi);
    }
    viestit.muotoile(v, ulos);
  };
  std::size_t seuraava = 0;  // the next message of the piece
  for (const cTarkistus& t : pala.tarkistukset) {
    const long rivi = pala.rivit[t.jasen];
    while (seuraava < pala.viestit.size() &&
           (pala.viestit[seuraava].rivi < rivi ||
            (pala.viestit[seuraava].rivi == rivi && pala.viestit[seuraava].kentta <= t.kentta))) {
      anna(pala.viestit[seuraava++]);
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
    char puskuri[20];
    anna({rivi, t.kentta, naytettava(pala.jasenet[t.jasen]->kentan_teksti(t.kentta, puskuri)),
          missa + (virhe ? "!" : ", lisätään silti."_l1), virhe});
    ++(virhe ? pala.virheita : pala.varoituksia);
  }
  while (seuraava < pala.viestit.size()) anna(pala.viestit[seuraava++]);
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

// The known labels as one text: "Tunnus nro, Jäsenen nimi, ...".
std::string tunnetut_otsikot() {
  std::string t;
  for (const std::string& o : kenttien_otsikot()) t += (t.empty() ? "" : ", ") + o;
  return t;
}

// A header label of the file with a euro sign for "mk": the money labels
// of an export in euros.
void euro_markoiksi(std::string& raaka, bool utf8) {
  const std::string_view euro = utf8 ? "\xE2\x82\xAC" : "\x80";  // a Windows code page's
  for (std::size_t p = raaka.find(euro); p != std::string::npos; p = raaka.find(euro, p + 2)) {
    raaka.replace(p, euro.size(), "mk");
  }
}

// Maps the header's labels to fields; false (with the messages) when a
// label is unknown, holds a control character or a field has two columns.
// The id column goes to its field only for tapa.tunnukset.
bool lue_otsikko(const csv::Record& otsikko, bool utf8, const cTuontitapa& tapa,
                 std::vector<int>& sarakkeet, cTuonti& tuonti, const cTuontiviestit& viestit) {
  bool kaytetty[cJasen::KENTTIA] = {};
  std::string raaka, nimi;
  for (const csv::Field& kentta : otsikko.fields) {
    csv::field_value(kentta, raaka);
    euro_markoiksi(raaka, utf8);
    nimi.clear();
    encoding::append_program_text(raaka, utf8, nimi);
    const auto ohjaus = std::find_if(nimi.begin(), nimi.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    const int k = kentta_otsikosta(nimi);
    std::string virhe;
    if (ohjaus != nimi.end()) {
      virhe = merkin_koodi("Otsikossa on ohjausmerkki U+%04X!",
                           static_cast<unsigned char>(*ohjaus));
    } else if (k < 0) {
      virhe = "Tuntematon sarake! Tunnetut sarakkeet: " + tunnetut_otsikot() + ".";
    } else if (kaytetty[k]) {
      virhe = "Sarake on jo!";
    }
    if (!virhe.empty() || k < 0) {
      kerro(viestit, {1, -1, naytettava(nimi), virhe, true});
      ++tuonti.virheita;
      continue;
    }
    kaytetty[k] = true;
    sarakkeet.push_back(k == 0 && !tapa.tunnukset ? kOhitettava : k);
  }
  if (tuonti.virheita > 0) {
    tuonti.virheriveja = 1;
    tuonti.virherivit = {1};
  }
  return tuonti.virheita == 0;
}

// Where a text that is not valid UTF-8 (the whole file) breaks it: the
// offset of the first byte that is no part of a character, when the text
// also holds characters of more than one byte, which a Latin-1 text has
// next to never: a file partly in UTF-8. npos otherwise.
std::size_t sekoitettu_utf8(std::string_view teksti) {
  std::size_t vika = std::string_view::npos;
  bool monitavuisia = false;
  for (std::size_t p = 0; p < teksti.size();) {
    const auto b = static_cast<unsigned char>(teksti[p]);
    if (b < 0x80) {
      ++p;
      continue;
    }
    const platform::Utf8Lead lead = platform::utf8_lead(b);
    bool kelpaa = lead.more > 0 && p + static_cast<std::size_t>(lead.more) < teksti.size();
    char32_t c = lead.bits;
    for (int i = 1; kelpaa && i <= lead.more; ++i) {
      const auto jatko = static_cast<unsigned char>(teksti[p + static_cast<std::size_t>(i)]);
      kelpaa = platform::utf8_continuation(jatko);
      c = c << 6 | (jatko & 0x3Fu);
    }
    kelpaa = kelpaa && platform::utf8_acceptable(c, lead.least);
    if (kelpaa) {
      monitavuisia = true;
      p += static_cast<std::size_t>(lead.more) + 1;
    } else {
      if (vika == std::string_view::npos) vika = p;
      ++p;
    }
    if (monitavuisia && vika != std::string_view::npos) return vika;
  }
  return std::string_view::npos;
}

// True when the text starts as UTF-16 does: its byte-order mark, or a NUL
// beside the first character.
bool utf16(std::string_view teksti) {
  return teksti.substr(0, 2) == "\xFF\xFE" || teksti.substr(0, 2) == "\xFE\xFF" ||
         (teksti.size() >= 2 && (teksti[0] == '\0' || teksti[1] == '\0'));
}

}  // namespace

std::size_t cTuonti::lkm() const {
  std::size_t n = 0;
  for (const auto& pala : jasenet) n += pala.size();
  return n;
}

cTuonti tuo_csv(std::string_view teksti, const cVorna& rekisteri, const cTuontiviestit& viestit,
                const cTuontitapa& tapa,
                const std::function<void(std::size_t, std::size_t)>& vapauta) {
  cTuonti tuonti;
  const std::size_t koko = teksti.size();
  const auto virhe_alussa = [&](long rivi, std::string teksti) {
    kerro(viestit, {rivi, -1, "", std::move(teksti), true, false});
    tuonti.virheita = 1;
    tuonti.virheriveja = 1;
    tuonti.virherivit = {rivi};
    return std::move(tuonti);
  };
  if (utf16(teksti)) {
    return virhe_alussa(1, "Tiedosto on UTF-16-muodossa; tallenna se UTF-8-muodossa!");
  }
  std::size_t bom = 0;
  if (teksti.substr(0, csv::BOM.size()) == csv::BOM) bom = csv::BOM.size();
  teksti.remove_prefix(bom);
  if (teksti.find_first_not_of("\r\n") == std::string_view::npos) {
    return virhe_alussa(1, "Tiedostossa ei ole otsikkoriviä!"_l1);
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
    tuonti.virheriveja = 1;
    tuonti.virherivit = {1};
    return tuonti;
  }
  bool utf8 = true;
  std::vector<cTuontipala> palat =
      jaa_paloihin(teksti, alku, 1 + rivinvaihtoja(teksti, 0, alku), erotin, utf8);
  utf8 = utf8 && encoding::valid_utf8(teksti.substr(0, alku));
  if (!utf8) {
    const std::size_t vika = sekoitettu_utf8(teksti);
    if (vika != std::string_view::npos) {
      return virhe_alussa(1 + rivinvaihtoja(teksti, 0, vika),
                          "Tiedosto ei ole kelvollista UTF-8-tekstiä: tavu "_l1 +
                              merkin_koodi("0x%02X", static_cast<unsigned char>(teksti[vika])) +
                              " ei kuulu mihinkään merkkiin, mutta muualla on UTF-8-merkkejä!"_l1);
    }
  }
  std::vector<int> sarakkeet;
  if (!lue_otsikko(otsikko, utf8, tapa, sarakkeet, tuonti, viestit)) return tuonti;
  // An update finds the members by their ids.
  std::unordered_map<int, int> tunnukset;
  if (tapa.paivitys) {
    tunnukset.reserve(static_cast<std::size_t>(rekisteri.jasenet().anna_lkm()));
    for (int i = 0; i < rekisteri.jasenet().anna_lkm(); ++i) {
      tunnukset.emplace(rekisteri.jasenet().anna(i).tunnus_nro.arvo(), i);
    }
  }

  // The rows, piece by piece on several threads.
  parallel::for_runs(palat.size(), parallel::run_count(palat.size(), 1, kTuontisaikeita),
                     [&](int, std::size_t mista, std::size_t mihin) {
                       cRivinlukija lukija(teksti, erotin, utf8, sarakkeet, rekisteri,
                                           tapa.paivitys ? &tunnukset : nullptr);
                       for (std::size_t j = mista; j < mihin; ++j) {
                         lukija.lue(palat[j]);
                         if (vapauta) vapauta(bom + palat[j].alku, bom + palat[j].loppu);
                       }
                     });
  if (vapauta) vapauta(0, koko);  // the members hold their values now

  std::vector<char> korvattavat;
  if (tapa.paivitys) {
    korvattavat.resize(static_cast<std::size_t>(rekisteri.jasenet().anna_lkm()));
    for (const cTuontipala& pala : palat) {
      for (int i : pala.korvattavat) {
        if (i >= 0) korvattavat[static_cast<std::size_t>(i)] = 1;
      }
    }
  }
  // A member being replaced still holds the values of the fields the file
  // has no column for.
  std::uint32_t sarakkeiden_kentat = 0;
  for (int k : sarakkeet) {
    if (k >= 0) sarakkeiden_kentat |= 1u << k;
  }
  etsi_aiemmat(palat, rekisteri, korvattavat, sarakkeiden_kentat);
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
    tuonti.virheriveja += pala.virheriveja;
    for (long r : pala.virherivit) {
      if (tuonti.virherivit.size() < cTuonti::kNaytettaviaRiveja) tuonti.virherivit.push_back(r);
    }
    tuonti.jasenet.push_back(std::move(pala.jasenet));
    if (tapa.paivitys) tuonti.korvattavat.push_back(std::move(pala.korvattavat));
  }
  return tuonti;
}

void member_csv_testing::aseta_palan_koko(std::size_t tavuja) {
  palan_koko = tavuja > 0 ? tavuja : kPalanKoko;
}
