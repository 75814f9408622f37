// The duplicate finder of the CSV import.
#include "register/member_csv_duplicates.h"

#include <string>

#include "util/parallel.h"

namespace {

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

// The text a reference points at (a number's formatted into puskuri).
std::string_view viitattu_teksti(cViite v, const std::vector<cTuontipala>& palat,
                                 const cVorna& rekisteri, char (&puskuri)[20]) {
  const std::size_t pala = viitteen_pala(v);
  const std::size_t i = viitteen_indeksi(v);
  const cJasen& jasen =
      pala == 0 ? rekisteri.jasenet().anna(static_cast<int>(i)) : *palat[pala - 1].jasenet[i];
  return jasen.kentan_teksti(viitteen_kentta(v), puskuri);
}

}  // namespace

// Finds for every check the first earlier holder of its text: a member of
// the register, or an earlier row. The texts are shared out among threads
// by their hashes; each thread goes through the register and then the rows
// in order, so each text's first holder is the one a single pass in order
// finds.
void etsi_aiemmat(std::vector<cTuontipala>& palat, const cVorna& rekisteri,
                  const std::vector<char>& ohitettavat, std::uint32_t kentat) {
  bool mukana[cJasen::KENTTIA] = {};
  std::size_t tarkistuksia = 0;
  for (const cTuontipala& pala : palat) {
    for (const cTarkistus& t : pala.tarkistukset) mukana[t.kentta] = true;
    tarkistuksia += pala.tarkistukset.size();
  }
  if (tarkistuksia == 0) return;
  const auto jasenia = static_cast<std::size_t>(rekisteri.jasenet().anna_lkm());
  std::vector<std::vector<std::uint64_t>> rekisterin(cJasen::KENTTIA);
  for (int k = 0; k < cJasen::KENTTIA; ++k) {
    if (!mukana[k] || jasenia == 0) continue;
    std::vector<std::uint64_t>& h = rekisterin[k];
    h.resize(jasenia);
    const bool ohitetaan = !ohitettavat.empty() && (kentat >> k & 1u);
    parallel::for_runs(jasenia, parallel::run_count(jasenia, 1 << 14, kTuontisaikeita),
                       [&](int, std::size_t mista, std::size_t mihin) {
                         for (std::size_t i = mista; i < mihin; ++i) {
                           if (ohitetaan && ohitettavat[i]) {
                             h[i] = 0;
                             continue;
                           }
                           char puskuri[20];
                           const std::string_view t =
                               rekisteri.jasenet().anna(static_cast<int>(i)).kentan_teksti(k, puskuri);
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
        for (const cTuontipala& pala : palat) {
          for (const cTarkistus& t : pala.tarkistukset) maara += osa(t.hajautus) == oma;
        }
        cTekstitaulu taulu(maara);
        // The text being looked up, found on the first hash that matches.
        char puskuri[20], toinen[20];
        std::string_view teksti;
        bool tehty = false;
        auto sama = [&](cViite v, cViite nyt) {
          if (viitteen_kentta(v) != viitteen_kentta(nyt)) return false;
          if (!tehty) teksti = viitattu_teksti(nyt, palat, rekisteri, puskuri), tehty = true;
          return viitattu_teksti(v, palat, rekisteri, toinen) == teksti;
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
