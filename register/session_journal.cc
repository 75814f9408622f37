// The register session's journal: recording confirmed changes, finding the
// journal an earlier run left, replaying it or keeping it aside.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <string>
#include <unordered_map>
#include <vector>

#include "register/journal_text.h"
#include "register/line_reader.h"
#include "register/member_parser.h"
#include "register/register_session.h"
#include "storage/safe_file.h"
#include "util/error_texts.h"
#include "util/latin1.h"

namespace {

constexpr const char* PAIVAKIRJAN_TARKENNE = ".journal";
// Added members replayed together at most.
constexpr std::size_t kLohkossa = 32768;

// Added members' record lines being made into members on another thread
// (on the caller's when no thread can be started).
class cLohkonTeko {
 public:
  // Starts making the lines of teksti, each ending at an offset of loput
  // (a '\0' after each), into members.
  cLohkonTeko(std::string teksti, const std::vector<std::size_t>& loput) : teksti_(std::move(teksti)) {
    rivit_.reserve(loput.size());
    std::size_t alku = 0;
    for (std::size_t loppu : loput) {
      rivit_.push_back({teksti_.data() + alku, teksti_.data() + loppu});
      alku = loppu + 1;
    }
    const auto tee = [this] { return register_io::parse_members(rivit_); };
    try {
      tulos_ = std::async(std::launch::async, tee);
    } catch (const std::system_error&) {
      tulos_ = std::async(std::launch::deferred, tee);
    }
  }
  // Waits for the members that were not taken and deletes them.
  ~cLohkonTeko() {
    if (!tulos_.valid()) return;
    try {
      for (cJasen* jasen : tulos_.get().members) delete jasen;
    } catch (const std::bad_alloc&) {
      // Nothing was made.
    }
  }
  cLohkonTeko(const cLohkonTeko&) = delete;
  cLohkonTeko& operator=(const cLohkonTeko&) = delete;

  // The members made (once), when they are ready; the caller owns them.
  register_io::ParsedMembers tulos() { return tulos_.get(); }

 private:
  std::string teksti_;
  std::vector<register_io::LineReader::Span> rivit_;
  std::future<register_io::ParsedMembers> tulos_;
};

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
  const journal::Summary s = journal::summarize(nimi);
  if (s.error == ENOENT) return {};
  cPaivakirjanTila tila;
  // A run that cannot save leaves the journal as it is, for a run that can:
  // replayed here the changes could only be lost again.
  if (!vain_luku_.empty()) {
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
    tila.kysymys = journal::question_text(s);
    tila.huom = journal::drops_text(s.drops);
    return tila;
  }
  tila.tila = cLoydetty::kSivuun;
  tila.huom = syy + " " + siirra_paivakirja_sivuun();
  return tila;
}

std::string cRekisteritiedosto::palauta_paivakirja(
    const std::function<std::string(const std::string&)>& maksu) {
  std::string maksuvirhe;
  const std::string nimi = (kohde_.empty() ? tiedoston_nimi_ : kohde_) + PAIVAKIRJAN_TARKENNE;
  const journal::Identity tunniste = paivakirjan_tunniste();
  std::uint64_t luettu = 0;
  {
    journal::Reader lukija(nimi);
    if (lukija.error() != 0 || !lukija.belongs_to(tunniste))
      return "Tiedostoa "_l1 + nimi + " ei voi lukea (" +
             virheen_syy(lukija.error() ? lukija.error() : ESTALE, cToimi::kLuku) + ").";
    // Runs of added members are made into members a block at a time, on
    // several threads as a load makes them, while the next block is read.
    std::string lohko;
    std::vector<std::size_t> loput;
    cTunnushakemisto hakemisto;
    std::unique_ptr<cLohkonTeko> kesken;
    // The block being made, when there is one, added to the table.
    auto lisaa_tehty = [&]() -> std::string {
      if (!kesken) return "";
      register_io::ParsedMembers tehdyt = kesken->tulos();
      kesken.reset();
      const int ennen = jasenet_.anna_lkm();
      std::string virhe;
      for (cJasen* jasen : tehdyt.members) {
        if (virhe.empty()) virhe = jasenet_.lisaa_oma(jasen);
        if (!virhe.empty()) delete jasen;
      }
      cJasen::huomioi_tunnus(tehdyt.largest_id);
      hakemisto.lisatty(jasenet_, ennen);
      if (tehdyt.out_of_memory && virhe.empty()) virhe = "Ei saada tilaa uudelle alkiolle muistista!"_l1;
      return virhe;
    };
    // The lines gathered so far start to be made into members, after the
    // block before them is added.
    auto aloita_lohko = [&]() -> std::string {
      std::string virhe = lisaa_tehty();
      if (!virhe.empty() || loput.empty()) return virhe;
      kesken = std::make_unique<cLohkonTeko>(std::move(lohko), loput);
      lohko.clear();
      loput.clear();
      return "";
    };
    // Every added member read so far in the table.
    auto lisaa_kaikki = [&]() -> std::string {
      std::string virhe = aloita_lohko();
      if (virhe.empty()) virhe = lisaa_tehty();
      return virhe;
    };
    journal::Record r;
    while (lukija.next(r)) {
      std::string virhe;
      if (r.kind == journal::Kind::kAdded) {
        lohko += r.text;
        loput.push_back(lohko.size());
        lohko += '\0';
        if (loput.size() >= kLohkossa) virhe = aloita_lohko();
        if (!virhe.empty()) return virhe;
        continue;
      }
      virhe = lisaa_kaikki();
      if (!virhe.empty()) return virhe;
      cJasen jasen;
      if (r.kind == journal::Kind::kChanged) {
        std::string rivi = r.text;
        jasen.aseta_rivista(rivi);
        const int i = hakemisto.indeksi(jasenet_, r.id);
        if (i >= 0) virhe = jasenet_.korvaa(i, jasen);
      } else if (r.kind == journal::Kind::kDeleted) {
        const int i = hakemisto.indeksi(jasenet_, r.id);
        if (i >= 0) {
          hakemisto.poistetaan(r.id);
          jasenet_.poista(i);
        }
      } else if (r.kind == journal::Kind::kFee && maksu) {
        const std::string syy = maksu(r.text);
        if (maksuvirhe.empty()) maksuvirhe = syy;
      }
      if (!virhe.empty()) return virhe;
    }
    const std::string virhe = lisaa_kaikki();
    if (!virhe.empty()) return virhe;
    luettu = lukija.good_length();
  }
  jasenet_.aseta_muutettu(true);
  // The replayed changes stay journalled until the save.
  const int e = paivakirja_.resume_read(nimi, luettu);
  if (e != 0)
    return "Muutosta ei voitu kirjoittaa tiedostoon "_l1 + nimi + " (" +
           virheen_syy(e, cToimi::kKirjoitus) + ")!";
  return maksuvirhe;
}

std::string cRekisteritiedosto::siirra_paivakirja_sivuun() {
  const std::string nimi = (kohde_.empty() ? tiedoston_nimi_ : kohde_) + PAIVAKIRJAN_TARKENNE;
  std::string sivuun;
  const int e = journal::keep_aside(nimi, sivuun);
  if (e != 0)
    return "Tiedostoa "_l1 + nimi + " ei voitu siirtää sivuun ("_l1 +
           virheen_syy(e, cToimi::kKirjoitus) + ").";
  return "Muutokset jätettiin tiedostoon "_l1 + sivuun;
}
