// Members as CSV rows, and CSV rows as new members.
#include "register/member_csv.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "model/field.h"
#include "util/csv.h"
#include "util/latin1.h"
#include "util/parallel.h"
#include "util/text.h"

namespace {

// The export makes this many rows a round, on at most kVientisaikeita
// threads with at least kRivejaSaikeelle rows each.
constexpr std::size_t kVientikierros = 1 << 16;
constexpr int kVientisaikeita = 8;
constexpr std::size_t kRivejaSaikeelle = 4096;
// The import reads the file in pieces of about this many bytes, shared out
// among at most kTuontisaikeita threads.
constexpr std::size_t kPalanKoko = 1 << 20;
std::size_t palan_koko = kPalanKoko;
constexpr int kTuontisaikeita = 8;
// Values in messages are cut to this many characters.
constexpr std::size_t kNaytettavaPituus = 60;

// A label as labels are compared: spaces tidied, upper case.
std::string vertailumuoto(std::string_view nimi) {
  std::string s(nimi);
  poista_tyhjat(s.data());
  s.resize(std::strlen(s.c_str()));
  isoksi(s.data());
  return s;
}

// The money fields, whose decimal comma is read as a point on import.
bool rahakentta(int k) {
  return std::strcmp(cJasen().tarkistuksen_nimi(k).c_str(), "t_double") == 0;
}

void lisaa_rivi(const cJasen& jasen, const cCsvMuoto& muoto, std::string& ulos) {
  // The record line holds every field's text followed by '|', which no
  // stored text contains: the texts are cut from it without a copy each.
  // The row is made apart and appended in one piece: the texts of the
  // threads lie side by side, and a write to one for every field would
  // make the threads fight over the memory the texts' lengths share.
  thread_local std::string rivi;
  thread_local std::string tietue;
  rivi.clear();
  tietue.clear();
  jasen.lisaa_jonona(rivi);
  std::string_view loput = rivi;
  for (int k = 0; k < jasen.kenttia(); ++k) {
    const std::size_t erotin = loput.find('|');
    if (k > 0) tietue += muoto.erotin;
    csv::lisaa_kentta(tietue, loput.substr(0, erotin), muoto.erotin, muoto.utf8);
    loput.remove_prefix(erotin == std::string_view::npos ? loput.size() : erotin + 1);
  }
  csv::lopeta_tietue(tietue);
  ulos += tietue;
}

// --- Import ---

// A column that goes to no field: the id.
constexpr int kOhitettava = -1;
// Messages are made this many pieces a round.
constexpr std::size_t kViestikierros = 16;

// Texts are compared for duplicates by a hash of the text and its field,
// never 0 (which stands for no text).
std::uint64_t hajautus(int kentta, std::string_view teksti) {
  return (std::hash<std::string_view>{}(teksti) ^
          (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(kentta + 1))) |
         1;
}

// Where a text was seen: bits 0-31 the member's index in the register or in
// its piece, 32-55 the piece + 1 (0 for the register), 56-59 the field.
using cViite = std::int64_t;
constexpr cViite kEiViitetta = -1;

cViite viite(int kentta, std::size_t pala, std::size_t indeksi) {
  return static_cast<cViite>(static_cast<std::uint64_t>(kentta) << 56 |
                             static_cast<std::uint64_t>(pala) << 32 | indeksi);
}
int viitteen_kentta(cViite v) { return static_cast<int>(v >> 56); }
std::size_t viitteen_pala(cViite v) { return static_cast<std::size_t>(v >> 32) & 0xFFFFFF; }
std::size_t viitteen_indeksi(cViite v) { return static_cast<std::size_t>(v) & 0xFFFFFFFF; }

// A value that asked for a duplicate test (TT_AINUTKERTAINEN or
// TT_VAROITA_SAMASTA): member jasen of its piece, field kentta.
struct cTarkistus {
  std::uint64_t hajautus;
  cViite aiempi = kEiViitetta;  // the first earlier holder of the same text
  std::uint32_t jasen;
  std::int8_t kentta;
  char koodi;
};

// A piece of the file: the rows that start in [alku, loppu), and what
// reading them gave.
struct cPala {
  std::size_t alku = 0;
  std::size_t loppu = 0;
  long rivi = 0;  // the line at alku
  std::vector<cJasen> jasenet;
  std::vector<long> rivit;  // the line of each member
  std::vector<cTuontiviesti> viestit;
  std::vector<cTarkistus> tarkistukset;
  long virheita = 0;
  long varoituksia = 0;
};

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

  void lue(cPala& pala) {
    pala.jasenet.reserve(
        static_cast<std::size_t>(rivinvaihtoja(teksti_, pala.alku, pala.loppu) + 1));
    long rivi = pala.rivi;
    for (std::size_t p = pala.alku; p < pala.loppu;) {
      const std::size_t seuraava = csv::lue_tietue(teksti_, p, erotin_, tietue_);
      lue_rivi(pala, rivi);
      rivi += rivinvaihtoja(teksti_, p, seuraava);
      p = seuraava;
    }
  }

 private:
  void viesti(cPala& pala, long rivi, int kentta, std::string_view arvo, std::string teksti,
              bool virhe) {
    rivin_viestit_.push_back({rivi, kentta, naytettava(arvo), std::move(teksti), virhe});
    ++(virhe ? pala.virheita : pala.varoituksia);
  }

  // The field of column c, or -2 past the header's columns.
  int kentta(std::size_t c) const { return c < sarakkeet_.size() ? sarakkeet_[c] : -2; }

  void lue_rivi(cPala& pala, long rivi) {
    const std::vector<csv::cKentta>& kentat = tietue_.kentat;
    if (std::all_of(kentat.begin(), kentat.end(), [](const csv::cKentta& k) {
          return k.teksti.find_first_not_of(' ') == std::string_view::npos;
        })) {
      return;  // an empty line, or a row of empty cells
    }
    rivin_viestit_.clear();
    if (tietue_.virhe != csv::cLukuvirhe::EI) {
      const int k = std::max(kentta(tietue_.virheen_kentta), -1);
      viesti(pala, rivi, k, kentat[tietue_.virheen_kentta].teksti,
             tietue_.virhe == csv::cLukuvirhe::AVOIN_LAINAUS
                 ? "Lainausmerkki jää sulkematta!"_l1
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
        if (k != kOhitettava) aseta(pala, j, jasen, k, kentat[c], rivi);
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

  // Sets field k of j from a value of the file as the field entry sets a
  // typed answer.
  void aseta(cPala& pala, cJasen& j, std::uint32_t jasen, int k, const csv::cKentta& kentta,
             long rivi) {
    csv::kentan_arvo(kentta, raaka_);
    annettu_.clear();
    // Each character as typing it would store it.
    const char32_t puuttuva = csv::tekstiksi(raaka_, utf8_, annettu_);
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
      return;
    }
    arvo_ = annettu_;
    bool vaihdettu = false;
    for (char& c : arvo_) {
      const auto b = static_cast<unsigned char>(c);
      if (b == '\r' || b == '\n' || b == '\t') {
        c = ' ';
        vaihdettu = true;
      } else if (b < 0x20 || b == 0x7F) {
        viesti(pala, rivi, k, annettu_,
               merkin_koodi("Ohjausmerkkiä U+%04X ei voi tallettaa!"_l1, b), true);
        return;
      }
    }
    poista_tyhjat(arvo_.data());
    arvo_.resize(std::strlen(arvo_.c_str()));
    if (raha_[k] && std::count(arvo_.begin(), arvo_.end(), ',') == 1 &&
        arvo_.find('.') == std::string::npos) {
      std::replace(arvo_.begin(), arvo_.end(), ',', '.');
    }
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
  csv::cTietue tietue_;
  std::string raaka_;
  std::string annettu_;
  std::string arvo_;
  std::vector<cTuontiviesti> rivin_viestit_;
};

// The texts seen so far, by their hashes, each with where it was seen first.
class cTekstitaulu {
 public:
  explicit cTekstitaulu(std::size_t arvio) {
    std::size_t koko = 16;
    while (koko < 2 * arvio) koko *= 2;
    paikat_.assign(koko, {0, kEiViitetta});
    maski_ = koko - 1;
  }

  // The first holder of the text with hash h for which sama(holder) is
  // true; when there is none, viite becomes one and the result is
  // kEiViitetta.
  template <class Sama>
  cViite etsi_tai_lisaa(std::uint64_t h, cViite viite, Sama sama) {
    for (std::size_t i = h & maski_;; i = (i + 1) & maski_) {
      cPaikka& p = paikat_[i];
      if (p.viite == kEiViitetta) {
        p = {h, viite};
        return kEiViitetta;
      }
      if (p.hajautus == h && sama(p.viite)) return p.viite;
    }
  }

 private:
  struct cPaikka {
    std::uint64_t hajautus;
    cViite viite;
  };
  std::vector<cPaikka> paikat_;
  std::size_t maski_ = 0;
};

// The text a reference points at.
std::string viitattu_teksti(cViite v, const std::vector<cPala>& palat, const cVorna& rekisteri) {
  const std::size_t pala = viitteen_pala(v);
  const std::size_t i = viitteen_indeksi(v);
  const cJasen& jasen =
      pala == 0 ? rekisteri.anna(static_cast<int>(i)) : palat[pala - 1].jasenet[i];
  return jasen.kentan_jono(viitteen_kentta(v));
}

// Finds for every check the first earlier holder of its text: a member of
// the register, or an earlier row. The texts are shared out among threads
// by their hashes; each thread goes through the register and then the rows
// in order, so each text's first holder is the one a single pass in order
// finds.
void etsi_aiemmat(std::vector<cPala>& palat, const cVorna& rekisteri) {
  bool mukana[cJasen::KENTTIA] = {};
  std::size_t tarkistuksia = 0;
  for (const cPala& pala : palat) {
    for (const cTarkistus& t : pala.tarkistukset) mukana[t.kentta] = true;
    tarkistuksia += pala.tarkistukset.size();
  }
  if (tarkistuksia == 0) return;
  const auto jasenia = static_cast<std::size_t>(rekisteri.anna_lkm());
  std::vector<std::vector<std::uint64_t>> rekisterin(cJasen::KENTTIA);
  for (int k = 0; k < cJasen::KENTTIA; ++k) {
    if (!mukana[k] || jasenia == 0) continue;
    std::vector<std::uint64_t>& h = rekisterin[k];
    h.resize(jasenia);
    parallel::for_runs(jasenia, parallel::run_count(jasenia, 1 << 14, kTuontisaikeita),
                       [&](int, std::size_t mista, std::size_t mihin) {
                         for (std::size_t i = mista; i < mihin; ++i) {
                           const std::string t = rekisteri.anna(static_cast<int>(i)).kentan_jono(k);
                           h[i] = t.empty() ? 0 : hajautus(k, t);
                         }
                       });
  }
  const int osia = parallel::run_count(tarkistuksia + jasenia, 1 << 14, kTuontisaikeita);
  // The share of a hash: its upper half scaled to 0 .. osia - 1 (a multiply
  // in place of a division).
  const auto osa = [osia](std::uint64_t h) {
    return static_cast<int>(((h >> 32) * static_cast<std::uint64_t>(osia)) >> 32);
  };
  parallel::for_runs(
      static_cast<std::size_t>(osia), osia, [&](int, std::size_t mista, std::size_t) {
        const int oma = static_cast<int>(mista);
        std::size_t maara = 0;
        for (const std::vector<std::uint64_t>& h : rekisterin) {
          for (std::uint64_t x : h) maara += x != 0 && osa(x) == oma;
        }
        for (const cPala& pala : palat) {
          for (const cTarkistus& t : pala.tarkistukset) maara += osa(t.hajautus) == oma;
        }
        cTekstitaulu taulu(maara);
        std::string teksti;  // of the text being looked up, made on the first hash that matches
        bool tehty = false;
        auto sama = [&](cViite v, cViite nyt) {
          if (viitteen_kentta(v) != viitteen_kentta(nyt)) return false;
          if (!tehty) teksti = viitattu_teksti(nyt, palat, rekisteri), tehty = true;
          return viitattu_teksti(v, palat, rekisteri) == teksti;
        };
        for (int k = 0; k < cJasen::KENTTIA; ++k) {
          for (std::size_t i = 0; i < rekisterin[k].size(); ++i) {
            const std::uint64_t h = rekisterin[k][i];
            if (h == 0 || osa(h) != oma) continue;
            const cViite nyt = viite(k, 0, i);
            tehty = false;
            taulu.etsi_tai_lisaa(h, nyt, [&](cViite v) { return sama(v, nyt); });
          }
        }
        for (std::size_t j = 0; j < palat.size(); ++j) {
          for (cTarkistus& t : palat[j].tarkistukset) {
            if (osa(t.hajautus) != oma) continue;
            const cViite nyt = viite(t.kentta, j + 1, t.jasen);
            tehty = false;
            t.aiempi =
                taulu.etsi_tai_lisaa(t.hajautus, nyt, [&](cViite v) { return sama(v, nyt); });
          }
        }
      });
}

// The messages of a piece in line order, the duplicates among them, made
// into text with muotoile; counts the duplicates in the piece.
void pala_viesteiksi(cPala& pala, const std::vector<cPala>& palat, const cVorna& rekisteri,
                     const cTuontiviestit& viestit, std::string& ulos) {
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
                  rekisteri.anna(static_cast<int>(aiempi)).kentan_jono(0)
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
                             char erotin, csv::cTietue& tietue) {
  std::size_t p = alku;
  while (p < raja) p = csv::lue_tietue(teksti, p, erotin, tietue);
  return p;
}

// The rows after the header in pieces of about palan_koko bytes. Each piece
// is cut at a line end first and read on its own thread as if a row started
// there; where a quoted value with a line end crosses the cut, the last row
// of the piece before runs past it, and the piece is read again from where
// that row really ended. utf8 tells whether the text after alku is valid
// UTF-8 (each piece starts after a line end, so at a character's start).
std::vector<cPala> jaa_paloihin(std::string_view teksti, std::size_t alku, long rivi, char erotin,
                                bool& utf8) {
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
  parallel::for_runs(palat, parallel::run_count(palat, 1, kTuontisaikeita),
                     [&](int, std::size_t mista, std::size_t mihin) {
                       csv::cTietue tietue;
                       for (std::size_t j = mista; j < mihin; ++j) {
                         loput[j] =
                             tietueiden_loppu(teksti, rajat[j], rajat[j + 1], erotin, tietue);
                         vaihtoja[j] = rivinvaihtoja(teksti, rajat[j], rajat[j + 1]);
                         kelvot[j] = csv::on_utf8(teksti.substr(rajat[j], rajat[j + 1] - rajat[j]));
                       }
                     });
  utf8 = std::find(kelvot.begin(), kelvot.end(), 0) == kelvot.end();
  std::vector<cPala> tulos(palat);
  csv::cTietue tietue;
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
bool lue_otsikko(const csv::cTietue& otsikko, bool utf8, std::vector<int>& sarakkeet,
                 cTuonti& tuonti, const cTuontiviestit& viestit) {
  bool kaytetty[cJasen::KENTTIA] = {};
  std::string raaka, nimi;
  for (const csv::cKentta& kentta : otsikko.kentat) {
    csv::kentan_arvo(kentta, raaka);
    nimi.clear();
    csv::tekstiksi(raaka, utf8, nimi);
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
  return -1;
}

bool vie_csv(const cVorna& rekisteri, const cCsvMuoto& muoto,
             const std::function<bool(const std::string&)>& kirjoita) {
  std::string otsikko;
  if (muoto.bom && muoto.utf8) otsikko += csv::BOM;
  const std::vector<std::string>& nimet = kenttien_otsikot();
  for (std::size_t k = 0; k < nimet.size(); ++k) {
    if (k > 0) otsikko += muoto.erotin;
    csv::lisaa_kentta(otsikko, nimet[k], muoto.erotin, muoto.utf8);
  }
  csv::lopeta_tietue(otsikko);
  if (!kirjoita(otsikko)) return false;
  return parallel::texts_in_rounds(
      static_cast<std::size_t>(rekisteri.anna_lkm()), kVientikierros, kRivejaSaikeelle,
      kVientisaikeita,
      [&](std::size_t i, std::string& pala) {
        lisaa_rivi(rekisteri.anna(static_cast<int>(i)), muoto, pala);
      },
      [&](const std::vector<std::string>& palat) {
        for (const std::string& pala : palat) {
          if (!kirjoita(pala)) return false;
        }
        return true;
      });
}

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
  const char erotin = csv::tunnista_erotin(teksti);
  csv::cTietue otsikko;
  const std::size_t alku = csv::lue_tietue(teksti, 0, erotin, otsikko);
  if (otsikko.virhe != csv::cLukuvirhe::EI) {
    kerro(viestit, {1, -1, naytettava(otsikko.kentat[otsikko.virheen_kentta].teksti),
                    "Otsikkorivin lainausmerkit ovat rikki!", true});
    tuonti.virheita = 1;
    return tuonti;
  }
  bool utf8 = true;
  std::vector<cPala> palat =
      jaa_paloihin(teksti, alku, 1 + rivinvaihtoja(teksti, 0, alku), erotin, utf8);
  utf8 = utf8 && csv::on_utf8(teksti.substr(0, alku));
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
  for (cPala& pala : palat) {
    tuonti.virheita += pala.virheita;
    tuonti.varoituksia += pala.varoituksia;
    tuonti.jasenet.push_back(std::move(pala.jasenet));
  }
  return tuonti;
}

void member_csv_testing::aseta_palan_koko(std::size_t tavuja) {
  palan_koko = tavuja > 0 ? tavuja : kPalanKoko;
}
