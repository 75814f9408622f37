// The register session's journal: recording confirmed changes, finding the
// journal an earlier run left, replaying it or keeping it aside.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "register/journal_text.h"
#include "register/register_session.h"
#include "storage/safe_file.h"
#include "util/error_texts.h"
#include "util/latin1.h"
#include "util/parallel.h"

namespace {

constexpr const char* PAIVAKIRJAN_TARKENNE = ".journal";
// The most bytes of records the question's reading keeps for the replay.
constexpr std::size_t kPidettavaPaivakirja = std::size_t{64} << 20;

// How the journal is read: its chunks on several threads.
journal::BatchOptions lukutapa() {
  journal::BatchOptions o;
  o.runner = [](int n, const std::function<void(int)>& tehtava) {
    parallel::for_runs(static_cast<std::size_t>(n), n,
                       [&](int t, std::size_t, std::size_t) { tehtava(t); });
  };
  return o;
}

// Where the members are by id while a journal is replayed, built once at
// the first change or deletion and kept up as members are added and
// deleted. A deletion moves the later members down by one: the index keeps
// each member's place counted as if no one had been deleted, and the
// deleted places (few: each one a user's confirmed deletion) are told apart.
class cTunnushakemisto {
 public:
  // The index of the member with the id tunnus in jasenet, or -1: the last
  // such member, as a search from the end finds it.
  int indeksi(const cJasenet& jasenet, int tunnus) {
    if (!rakennettu_) rakenna(jasenet);
    if (kaksoiset_) return hae_lopusta(jasenet, tunnus);
    const auto k = paikat_.find(tunnus);
    if (k == paikat_.end()) return -1;
    const auto ennen = std::lower_bound(poistetut_.begin(), poistetut_.end(), k->second);
    return static_cast<int>(k->second - static_cast<std::size_t>(ennen - poistetut_.begin()));
  }
  // Members from the index i on were added to jasenet.
  void lisatty(const cJasenet& jasenet, int i) {
    if (!rakennettu_) return;
    for (; i < jasenet.anna_lkm(); ++i) merkitse(jasenet.anna(i).tunnus_nro.arvo(), i);
  }
  // The member with the id tunnus is about to be deleted.
  void poistetaan(int tunnus) {
    if (!rakennettu_ || kaksoiset_) return;
    const auto k = paikat_.find(tunnus);
    if (k == paikat_.end()) return;
    poistetut_.insert(std::upper_bound(poistetut_.begin(), poistetut_.end(), k->second), k->second);
    paikat_.erase(k);
  }

 private:
  static int hae_lopusta(const cJasenet& jasenet, int tunnus) {
    for (int i = jasenet.anna_lkm() - 1; i >= 0; --i)
      if (jasenet.anna(i).tunnus_nro.arvo() == tunnus) return i;
    return -1;
  }
  void rakenna(const cJasenet& jasenet) {
    rakennettu_ = true;
    paikat_.reserve(static_cast<std::size_t>(jasenet.anna_lkm()) + 1024);
    for (int i = 0; i < jasenet.anna_lkm(); ++i) merkitse(jasenet.anna(i).tunnus_nro.arvo(), i);
  }
  // The member with the id tunnus is at the index i of the table now.
  void merkitse(int tunnus, int i) {
    // Two members of one id: from then on the search from the end.
    if (!paikat_.emplace(tunnus, static_cast<std::size_t>(i) + poistetut_.size()).second)
      kaksoiset_ = true;
  }

  bool rakennettu_ = false;
  bool kaksoiset_ = false;
  std::unordered_map<int, std::size_t> paikat_;  // id -> place, deletions not counted
  std::vector<std::size_t> poistetut_;           // the deleted places, ascending
};

}  // namespace

std::string cRekisteritiedosto::paivakirja_nimelle(const std::string& tiedosto) {
  return safe_file::resolve(tiedosto) + PAIVAKIRJAN_TARKENNE;
}

std::string cRekisteritiedosto::jaljella_paivakirja(const std::string& tiedosto) {
  const std::string nimi = paivakirja_nimelle(tiedosto);
  struct stat st;
  return ::lstat(nimi.c_str(), &st) == 0 ? nimi : "";
}

journal::Identity cRekisteritiedosto::paivakirjan_tunniste() const {
  if (!kohteen_tunniste_.olemassa) return {};
  return {static_cast<std::uint64_t>(kohteen_tunniste_.koko),
          static_cast<std::int64_t>(kohteen_tunniste_.muutos.tv_sec) * 1000000000 +
              kohteen_tunniste_.muutos.tv_nsec,
          0};
}

std::string cRekisteritiedosto::kirjaa(const std::function<int(journal::Writer&)>& f) {
  const std::string nimi = (kohde_.empty() ? tiedoston_nimi_ : kohde_) + PAIVAKIRJAN_TARKENNE;
  int e = 0;
  if (!paivakirja_.is_open()) {
    e = paivakirja_.create(nimi, paivakirjan_tunniste(), suojaus_);
    // Without the register's group the journal is for its owner only.
    if (e == RYHMAA_EI_VOI_SAILYTTAA)
      e = paivakirja_.create(nimi, paivakirjan_tunniste(), safe_file::Protection{});
  }
  if (e == 0) e = f(paivakirja_);
  paivakirjan_virhe_ = e;
  if (e == 0) return "";
  return "Muutosta ei voitu kirjoittaa tiedostoon "_l1 + nimi + " (" +
         virheen_syy(e, cToimi::kKirjoitus) + ")!";
}

std::string cRekisteritiedosto::kirjaa_lisays(const cJasen& jasen) {
  return kirjaa([&](journal::Writer& w) { return w.add_member(jasen.jonoksi()); });
}

std::string cRekisteritiedosto::kirjaa_korjaus(const cJasen& jasen) {
  return kirjaa([&](journal::Writer& w) {
    return w.change_member(jasen.tunnus_nro.arvo(), jasen.jonoksi());
  });
}

std::string cRekisteritiedosto::kirjaa_poisto(int tunnus) {
  return kirjaa([&](journal::Writer& w) { return w.delete_member(tunnus); });
}

std::string cRekisteritiedosto::kirjaa_maksu(const std::string& kuvaus) {
  return kirjaa([&](journal::Writer& w) { return w.fee(kuvaus); });
}

void cRekisteritiedosto::poista_paivakirja() {
  if (!paivakirja_.is_open()) return;
  const std::string nimi = paivakirja_.name();
  paivakirja_.close();
  journal::remove(nimi);
}

cRekisteritiedosto::cPaivakirjanTila cRekisteritiedosto::tutki_paivakirja() {
  const std::string nimi = (kohde_.empty() ? tiedoston_nimi_ : kohde_) + PAIVAKIRJAN_TARKENNE;
  luetut_.clear();
  luettu_ = false;
  const journal::Summary s = journal::summarize(nimi, lukutapa(), &luetut_, kPidettavaPaivakirja);
  if (s.error == ENOENT) return {};
  cPaivakirjanTila tila;
  // A run that cannot save leaves the journal as it is, for a run that can:
  // replayed here the changes could only be lost again.
  if (!vain_luku_.empty()) {
    luetut_.clear();
    tila.tila = cLoydetty::kOdottaa;
    tila.huom = "Tiedoston " + nimi +
                " muutokset odottavat ajoa, joka voi tallettaa rekisterin; niitä ei palautettu."_l1;
    return tila;
  }
  std::string syy;
  if (s.error != 0) {
    syy = "Tiedostoa "_l1 + nimi + " ei voi lukea (" + virheen_syy(s.error, cToimi::kLuku) + ").";
  } else if (!s.identity || !(*s.identity == paivakirjan_tunniste())) {
    syy = "Tiedoston " + nimi + " muutokset on tehty rekisterin toiseen versioon.";
  } else if (s.changes() == 0 && s.drops.total() == 0) {
    journal::remove(nimi);
    return {};
  } else if (s.changes() == 0) {
    syy = journal::drops_text(s.drops);
  } else {
    tila.tila = cLoydetty::kKysy;
    // Kept for the replay: the journal cannot change while the lock is held.
    luettu_ = !luetut_.empty();
    luettu_pituus_ = s.good_length;
    luettu_vioittunut_ = s.drops.among_records() > 0;
    tila.kysymys = journal::question_text(s);
    tila.huom = journal::drops_text(s.drops);
    return tila;
  }
  luetut_.clear();
  tila.tila = cLoydetty::kSivuun;
  tila.huom = syy + " " + siirra_paivakirja_sivuun();
  return tila;
}

std::string cRekisteritiedosto::palauta_paivakirja(
    const std::function<std::string(const std::string&)>& maksu) {
  std::string maksuvirhe;
  const std::string nimi = (kohde_.empty() ? tiedoston_nimi_ : kohde_) + PAIVAKIRJAN_TARKENNE;
  const journal::Identity tunniste = paivakirjan_tunniste();
  const journal::BatchOptions tapa = lukutapa();
  // What the question's reading kept, or the journal read again a batch at
  // a time.
  std::vector<journal::Batch> erat = std::move(luetut_);
  std::uint64_t luettu = luettu_pituus_;
  bool vioittunut = luettu_vioittunut_;
  const bool valmiina = luettu_;
  luetut_.clear();
  luettu_ = false;
  {
    std::unique_ptr<journal::Reader> lukija;
    if (!valmiina) {
      lukija = std::make_unique<journal::Reader>(nimi);
      if (lukija->error() != 0 || !lukija->belongs_to(tunniste))
        return "Tiedostoa "_l1 + nimi + " ei voi lukea (" +
               virheen_syy(lukija->error() ? lukija->error() : ESTALE, cToimi::kLuku) + ").";
      erat.assign(1, journal::Batch{});
    }
    // Runs of added members are made into members together, on several
    // threads straight into the table; changes and deletions find their
    // member through an id index.
    std::vector<std::pair<char*, char*>> rivit;
    cTunnushakemisto hakemisto;
    auto lisaa_rivit = [&]() -> std::string {
      if (rivit.empty()) return "";
      const int ennen = jasenet_.anna_lkm();
      int suurin = 0;
      const std::string virhe = jasenet_.lisaa_riveilta(rivit, suurin);
      cJasen::huomioi_tunnus(suurin);
      hakemisto.lisatty(jasenet_, ennen);
      rivit.clear();
      return virhe;
    };
    std::size_t seuraava = 0;
    for (;;) {
      journal::Batch* era = nullptr;
      if (valmiina) {
        if (seuraava == erat.size()) break;
        era = &erat[seuraava++];
      } else {
        if (!lukija->next_batch(erat[0], tapa)) break;
        era = &erat[0];
      }
      for (const journal::Batch::Entry& e : era->entries) {
        char* teksti = era->bytes.data() + e.text;
        if (e.kind == journal::Kind::kAdded) {
          rivit.emplace_back(teksti, teksti + e.length);
          continue;
        }
        std::string virhe = lisaa_rivit();
        if (!virhe.empty()) return virhe;
        if (e.kind == journal::Kind::kChanged) {
          cJasen jasen;
          std::string rivi(teksti, e.length);
          jasen.aseta_rivista(rivi);
          const int i = hakemisto.indeksi(jasenet_, e.id);
          if (i >= 0) virhe = jasenet_.korvaa(i, jasen);
        } else if (e.kind == journal::Kind::kDeleted) {
          const int i = hakemisto.indeksi(jasenet_, e.id);
          if (i >= 0) {
            hakemisto.poistetaan(e.id);
            jasenet_.poista(i);
          }
        } else if (e.kind == journal::Kind::kFee && maksu) {
          const std::string syy = maksu(std::string(teksti, e.length));
          if (maksuvirhe.empty()) maksuvirhe = syy;
        }
        if (!virhe.empty()) return virhe;
      }
      // A batch read here is replaced by the next one: its lines are made
      // into members first.
      if (!valmiina) {
        const std::string virhe = lisaa_rivit();
        if (!virhe.empty()) return virhe;
      }
    }
    const std::string virhe = lisaa_rivit();
    if (!virhe.empty()) return virhe;
    if (lukija) {
      luettu = lukija->good_length();
      vioittunut = lukija->drops().among_records() > 0;
    }
  }
  jasenet_.aseta_muutettu(true);
  // The replayed changes stay journalled until the save. Damaged records
  // among them are not kept in the file that goes on: changes appended
  // after them could be lost at the next reading.
  const int e = vioittunut ? paivakirja_.rewrite(nimi, tunniste)
                           : paivakirja_.resume_read(nimi, luettu);
  if (e != 0)
    return "Muutosta ei voitu kirjoittaa tiedostoon "_l1 + nimi + " (" +
           virheen_syy(e, cToimi::kKirjoitus) + ")!";
  if (!paivakirja_.kept_aside().empty()) {
    const std::string talteen =
        "Vioittunut tiedosto jätettiin talteen nimellä "_l1 + paivakirja_.kept_aside() + ".";
    return maksuvirhe.empty() ? talteen : maksuvirhe + "\n" + talteen;
  }
  return maksuvirhe;
}

std::string cRekisteritiedosto::siirra_paivakirja_sivuun() {
  const std::string nimi = (kohde_.empty() ? tiedoston_nimi_ : kohde_) + PAIVAKIRJAN_TARKENNE;
  std::string sivuun;
  luetut_.clear();
  luettu_ = false;
  const int e = journal::keep_aside(nimi, sivuun);
  if (e != 0)
    return "Tiedostoa "_l1 + nimi + " ei voitu siirtää sivuun ("_l1 +
           virheen_syy(e, cToimi::kKirjoitus) + ").";
  return "Muutokset jätettiin tiedostoon "_l1 + sivuun;
}
