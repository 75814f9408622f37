// The fee ledger beside the register and the fee command's operations.
#include "register/fee_register.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <string_view>
#include <memory>
#include <unordered_map>

#include "model/money.h"
#include "model/money_unit.h"
#include "model/reference.h"
#include "register/fee_journal.h"
#include "register/text_order.h"
#include "util/error_texts.h"
#include "storage/file_contents.h"
#include "util/latin1.h"
#include "util/parallel.h"
#include "storage/safe_file.h"
#include "util/string_functions.h"

namespace {

constexpr const char* KIRJAN_TARKENNE = ".maksut";
constexpr const char* KIRJAN_VARMUUSKOPIO = ".bak";

// An empty field counts as zero. Rounding is needed because a decimal sum is seldom exact in
// binary: 0.29 * 100.0 is slightly below 29 and a plain cast would give 28.
std::int64_t senteiksi(double arvo) {
  if (arvo == TYHJA_ARVO) return 0;
  return static_cast<std::int64_t>(std::llround(arvo * 100.0));
}

// Each member id's table index.
class cTunnushakemisto {
 public:
  // Built once for many lookups, in place of a search through the table for each payment. The
  // indices hold only while the table keeps its order; of a repeated id the first index stays.
  explicit cTunnushakemisto(const cJasenet& jasenet) {
    indeksit_.reserve(static_cast<std::size_t>(jasenet.anna_lkm()));
    for (int i = 0; i < jasenet.anna_lkm(); ++i)
      indeksit_.emplace(jasenet.anna(i).tunnus_nro.arvo(), i);
  }
  // The index of the member jasen, -1 for none.
  int indeksi(std::int64_t jasen) const {
    const auto l = indeksit_.find(jasen);
    return l == indeksit_.end() ? -1 : l->second;
  }

 private:
  std::unordered_map<std::int64_t, int> indeksit_;
};

// Each member's current-year sum in the ledger: payments less history.
std::unordered_map<std::int64_t, std::int64_t> kirjan_summat(const cMaksukirja& kirja) {
  std::unordered_map<std::int64_t, std::int64_t> summat;
  for (const cKirjattuMaksu& m : kirja.maksut) summat[m.jasen] += m.senttia;
  for (const cVuodenMaksu& h : kirja.historia) summat[h.jasen] -= h.maksettu;
  return summat;
}

void aseta_senteiksi(cDoubleKentta& kentta, std::int64_t senttia) {
  kentta.aseta_arvo(static_cast<double>(senttia) / 100.0);
}

}  // namespace

std::string maksukirjan_tiedosto(const std::string& rekisteri) {
  std::string nimi = rekisteri;
  return vaihda_tarkenne(nimi, KIRJAN_TARKENNE);
}

std::int64_t jasenmaksu_senttia(const cJasen& jasen) { return senteiksi(jasen.jasenmaksu.arvo()); }
std::int64_t maksettu_senttia(const cJasen& jasen) { return senteiksi(jasen.maksettu.arvo()); }

// Starts from an empty state, then reads the ledger named after the register. A missing file is no
// error: the ledger is just not in use, and the money unit is the mark. A file that can't be read
// or parsed sets vain_luku_, after which the changing methods refuse. maksajat is filled only when
// the ledger loads, otherwise it is left as it was.
std::string cMaksut::lataa(const std::string& rekisteri, const cJasenet& jasenet,
                          std::vector<cMaksajaJasen>* maksajat) {
  // The assignment below resets the hook with everything else, so it is carried over by hand;
  // without this, changes made after a load would not be journalled.
  const auto koukku = kirjauskoukku;
  *this = cMaksut();
  kirjauskoukku = koukku;
  tiedosto_ = maksukirjan_tiedosto(rekisteri);
  const bool olemassa = ::access(tiedosto_.c_str(), F_OK) == 0;
  aseta_rahayksikko(olemassa ? cRahayksikko::EURO : cRahayksikko::MK);
  if (!olemassa) return "";
  const cTiedostonSisalto sisalto(tiedosto_);
  cMaksukirjanVirhe virhe;
  std::optional<cMaksukirja> kirja;
  if (sisalto.ok()) kirja = lue_maksukirja(sisalto.teksti(), &virhe);
  if (!kirja) {
    vain_luku_ = true;
    const std::string syy = sisalto.ok()
                                ? "rivi " + std::to_string(virhe.rivi) + ": " + virhe.syy
                                : std::string("ei voi lukea");
    return "Maksutiedosto " + tiedosto_ + " on vioittunut (" + syy +
           "); maksuja ei voi muuttaa";
  }
  kirja_ = std::move(*kirja);
  kaytossa_ = true;
  const auto summat = kirjan_summat(kirja_);
  // The members are compared on several threads, each run's ids kept in
  // the table's order and joined in it.
  const std::size_t n = static_cast<std::size_t>(jasenet.anna_lkm());
  const int ajoja = parallel::run_count(n, 1 << 15, 8);
  std::vector<std::vector<std::int64_t>> eroavat(static_cast<std::size_t>(ajoja));
  if (maksajat) maksajat->resize(n);
  parallel::for_runs(n, ajoja, [&](int ajo, std::size_t alku, std::size_t loppu) {
    // Each run writes its own list and its own slots of maksajat, which got its full size before
    // the threads started, so no lock is needed. The shared summat is only read: find is used
    // since operator[] could insert.
    std::vector<std::int64_t>& omat = eroavat[static_cast<std::size_t>(ajo)];
    for (std::size_t i = alku; i < loppu; ++i) {
      const cJasen& j = jasenet.anna(static_cast<int>(i));
      const std::int64_t id = j.tunnus_nro.arvo(), maksettu = maksettu_senttia(j);
      if (maksajat) (*maksajat)[i] = {id, jasenmaksu_senttia(j), maksettu};
      const auto s = summat.find(id);
      const std::int64_t kirjassa = s == summat.end() ? 0 : s->second;
      // The ids collected are those whose paid field differs from the ledger's sum, for instance
      // 3500 in the field against 3000 in the ledger. Nothing is corrected here; aloita_kausi does
      // that for the members it handles.
      if (kirjassa != maksettu) omat.push_back(id);
    }
  });
  for (const std::vector<std::int64_t>& omat : eroavat) eroavat_.insert(eroavat_.end(), omat.begin(), omat.end());
  return "";
}

// Adds the record and journals it, but leaves the member's field alone; that is the caller's part,
// as is the test of vain_luku_. vain_kirjaan only picks the payload's first word, which tells the
// replay whether the field is to change as well.
void cMaksut::lisaa(const cKirjattuMaksu& maksu, bool vain_kirjaan) {
  kirja_.maksut.push_back(maksu);
  muutettu_ = true;
  if (kirjauskoukku) kirjaa_muutos(maksun_kuvaus(maksu, vain_kirjaan));
}

void cMaksut::aseta_asetukset(const cMaksuasetukset& asetukset, cJasenet& jasenet, int paiva) {
  if (vain_luku_) return;
  if (!kaytossa_) {
    for (int i = 0; i < jasenet.anna_lkm(); ++i) {
      const cJasen& j = jasenet.anna(i);
      const std::int64_t maksettu = maksettu_senttia(j);
      // Goes through lisaa before the settings are journalled; the replay of the settings relies
      // on that order, as it makes no corrections itself.
      if (maksettu != 0) lisaa({j.tunnus_nro.arvo(), maksettu, paiva, cMaksunLaji::KORJAUS, "", 0});
    }
  }
  kirja_.asetukset = asetukset;
  kaytossa_ = true;
  muutettu_ = true;
  aseta_rahayksikko(cRahayksikko::EURO);
  // The settings touch no member, yet the ledger is written after the register by a save that
  // writes the register. Marking the register changed brings such a save about.
  jasenet.aseta_muutettu(true);
  if (kirjauskoukku) kirjaa_muutos(asetusten_kuvaus(asetukset));
}

// Returns an empty string also when there is nothing to write: no changes, a ledger not in use, or
// a damaged one, which is thus never overwritten. An empty rekisteri keeps the file name set
// earlier.
std::string cMaksut::talleta(const std::string& rekisteri) {
  if (!muutettu_ || vain_luku_ || !kaytossa_) return "";
  if (!rekisteri.empty()) tiedosto_ = maksukirjan_tiedosto(rekisteri);
  const std::string kohde = safe_file::resolve(tiedosto_);
  const std::string varmuuskopio = kohde + KIRJAN_VARMUUSKOPIO;
  // The backup is a second hard link to the present file. The old backup goes first, since link
  // fails on an existing name. The results are not looked at: a backup that can't be made does not
  // stop the save.
  if (::access(kohde.c_str(), F_OK) == 0) {
    ::unlink(varmuuskopio.c_str());
    ::link(kohde.c_str(), varmuuskopio.c_str());
  }
  // A new ledger gets the register's protection, as its lock file does; an
  // existing one keeps its own.
  struct stat st;
  // st has contents only when all these conditions hold, and the choice below reads it only then.
  const bool uusi_kirja = ::access(kohde.c_str(), F_OK) != 0;
  const bool suojataan = uusi_kirja && !rekisteri.empty() && ::stat(rekisteri.c_str(), &st) == 0;
  safe_file::Replacement uusi = suojataan
                                    ? safe_file::Replacement(kohde, safe_file::protection_of(st))
                                    : safe_file::Replacement(kohde);
  if (uusi.ok()) uusi.write(maksukirja_tekstiksi(kirja_));
  if (!uusi.ok() || !uusi.commit())
    return "Maksutiedostoa " + tiedosto_ + " ei voi kirjoittaa! (" +
           virheen_syy(uusi.error(), cToimi::kKirjoitus) + ")";
  // Reached only after a successful commit; after a failure the ledger stays marked changed, so
  // the next save tries again.
  muutettu_ = false;
  return "";
}

// Adds a payment to the member's field and then to the ledger. The change is made to a copy, and
// the ledger gets its record only once the table has accepted it, so a refusal leaves both as they
// were. Cents may be negative: 1000 paid and a reversal of -1000 give 0.
std::string cMaksut::kirjaa(cJasenet& jasenet, int i, const cKirjattuMaksu& maksu) {
  if (vain_luku_) return "Maksutiedosto on vioittunut: maksuja ei voi kirjata!";
  if (i < 0 || i >= jasenet.anna_lkm()) return "Laiton indeksi!";
  cJasen jasen(jasenet.anna(i));
  aseta_senteiksi(jasen.maksettu, maksettu_senttia(jasen) + maksu.senttia);
  const std::string virhe = jasenet.korvaa(i, jasen);
  if (!virhe.empty()) return virhe;
  cKirjattuMaksu m = maksu;
  // The id is taken from the table, so the record names the member at index i whatever the caller
  // put in maksu.
  m.jasen = jasen.tunnus_nro.arvo();
  lisaa(m, false);
  return "";
}

// Records that a paid field was changed by other means than a payment; the field itself is not
// touched here. The record holds the difference: from 3000 to 2500 gives -500, which brings the
// ledger's sum to the field's.
void cMaksut::korjaus(std::int64_t jasen, std::int64_t ennen, std::int64_t jalkeen, int paiva) {
  if (!kaytossa_ || vain_luku_ || ennen == jalkeen) return;
  lisaa({jasen, jalkeen - ennen, paiva, cMaksunLaji::KORJAUS, "", 0});
}

std::string cMaksut::uusi_kausi(cJasenet& jasenet, const std::vector<int>& kenelle, int vuosi,
                                std::int64_t maksu) {
  if (vain_luku_) return "Maksutiedosto on vioittunut: maksuja ei voi muuttaa!";
  return aloita_kausi(jasenet, kenelle, kirja_.asetukset.vuosi, vuosi, maksu, true);
}

// Local date as YYYYMMDD, or 0 when it can't be had. tm_year counts from 1900 and tm_mon from 0:
// 124, 2 and 5 give 20240000 + 300 + 5 = 20240305.
int tanaan() {
  const std::time_t nyt = std::time(nullptr);
  std::tm t{};
  if (!::localtime_r(&nyt, &t)) return 0;
  return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

// Ends one fee year and opens the next for the members at the indices kenelle. With 3000 in the
// ledger and 3500 in the field, a correction of 500 comes first, then 3500 goes into the history
// and the field to 0; the ledger's sum is then 3500 - 3500 = 0, in step again. The sums are taken
// once before the loop, so an index may occur in kenelle only once.
std::string cMaksut::aloita_kausi(cJasenet& jasenet, const std::vector<int>& kenelle,
                                  int paattyva, int vuosi, std::int64_t maksu, bool kirjataan) {
  const auto summat = kirjan_summat(kirja_);
  // The members changed so far are journalled, even when one fails.
  std::vector<std::int64_t> tehdyt;
  auto kirjaa_tehdyt = [&] {
    if (!kirjataan || !kirjauskoukku) return;
    for (const std::string& k : kauden_kuvaukset(paattyva, vuosi, maksu, tehdyt)) kirjaa_muutos(k);
  };
  for (int i : kenelle) {
    cJasen jasen(jasenet.anna(i));
    const std::int64_t id = jasen.tunnus_nro.arvo();
    const std::int64_t maksettu = maksettu_senttia(jasen);
    // A ledger out of step with the field is first put right.
    const auto s = summat.find(id);
    const std::int64_t kirjassa = s == summat.end() ? 0 : s->second;
    if (kirjassa != maksettu) {
      // lisaa journals the correction at once, ahead of the season's own payloads. On replay the
      // sums therefore agree already when the season's record is reached, and no second correction
      // is made.
      lisaa({id, maksettu - kirjassa, tanaan(), cMaksunLaji::KORJAUS, "", 0});
    }
    // Must come before the fields are set below: it keeps the old fee and the old paid sum, which
    // are then gone from the member.
    kirja_.historia.push_back({paattyva, id, jasenmaksu_senttia(jasen), maksettu});
    aseta_senteiksi(jasen.jasenmaksu, maksu);
    aseta_senteiksi(jasen.maksettu, 0);
    const std::string virhe = jasenet.korvaa(i, jasen);
    if (!virhe.empty()) {
      kirjaa_tehdyt();
      return virhe;
    }
    tehdyt.push_back(id);
  }
  // The year moves only when all the members went through; after a refusal the settings still show
  // the ending year.
  kirja_.asetukset.vuosi = vuosi;
  muutettu_ = true;
  eroavat_.clear();
  kirjaa_tehdyt();
  return "";
}

// Gathers the members who have paid less than their fee, with the totals of just those members,
// and puts them in name order. The runs are filled first, their places are then counted, and the
// sorted order finally tells each slot which debtor to copy.
cMaksamattomat maksamattomat(const cJasenet& jasenet) {
  // The members are read on several threads, in runs kept in table order;
  // what the list needs of each is kept then, so that the members are not
  // read again in name order, one far from the one before.
  struct cOsa {
    std::vector<cVelallinen> velalliset;
    std::size_t alku = 0;  // the place of the first in table order
    std::int64_t maksut = 0, maksettu = 0;
  };
  const std::size_t n = static_cast<std::size_t>(jasenet.anna_lkm());
  const int ajoja = parallel::run_count(n, 50000, 8);
  std::vector<cOsa> osat(static_cast<std::size_t>(ajoja));
  parallel::for_runs(n, ajoja, [&](int t, std::size_t alku, std::size_t loppu) {
    cOsa& osa = osat[static_cast<std::size_t>(t)];
    // Room for all, so that the run is never copied as it grows: only the
    // pages written are taken.
    osa.velalliset.reserve(loppu - alku);
    for (std::size_t i = alku; i < loppu; ++i) {
      const cJasen& j = jasenet.anna(static_cast<int>(i));
      const std::int64_t maksu = jasenmaksu_senttia(j), maksettu = maksettu_senttia(j);
      if (maksettu >= maksu) continue;
      osa.velalliset.emplace_back(static_cast<int>(i), j.tunnus_nro.arvo(), maksu, maksettu, j.nimi.teksti());
      osa.maksut += maksu;
      osa.maksettu += maksettu;
    }
  });
  cMaksamattomat tulos;
  for (cOsa& osa : osat) {
    // Running totals give each run its first place: runs of 3, 0 and 2 debtors start at 0, 3 and
    // 3.
    osa.alku = tulos.koko_;
    tulos.koko_ += osa.velalliset.size();
    tulos.maksut_ += osa.maksut;
    tulos.maksettu_ += osa.maksettu;
  }
  // The k-th in table order.
  auto taulukossa = [&osat](std::size_t k) -> const cVelallinen& {
    // The last run starting at or before k is the right one, which also steps over empty runs:
    // with starts 0, 3 and 3, k = 3 ends in the third run at its place 0.
    std::size_t t = 0;
    while (t + 1 < osat.size() && osat[t + 1].alku <= k) ++t;
    return osat[t].velalliset[k - osat[t].alku];
  };
  // Element k of the result is the table-order place of the debtor who comes k-th by name.
  const std::vector<std::uint32_t> jarjestys =
      tekstien_jarjestys(tulos.koko_, [&](std::size_t k) { return taulukossa(k).nimi(); });
  // The list's memory is first written on the threads that fill it.
  tulos.velalliset_ = std::make_unique_for_overwrite<cVelallinen[]>(tulos.koko_);
  parallel::for_runs(tulos.koko_, ajoja, [&](int, std::size_t alku, std::size_t loppu) {
    for (std::size_t k = alku; k < loppu; ++k) tulos.velalliset_[k] = taulukossa(jarjestys[k]);
  });
  return tulos;
}

namespace {

// The unpaid sum is gathered member by member, so one member's overpayment does not cover
// another's debt: fees of 3000 twice with 3500 and 1000 paid leave 2000 unpaid, not 1500. Members
// without a fee are counted in jasenia but in none of the three classes.
void laske(cMaksuyhteenveto& y, std::int64_t maksu, std::int64_t maksettu) {
  ++y.jasenia;
  y.maksut += maksu;
  y.maksettu += maksettu;
  if (maksettu < maksu) y.maksamatta += maksu - maksettu;
  if (maksu <= 0) return;
  if (maksettu >= maksu)
    ++y.kokonaan;
  else if (maksettu > 0)
    ++y.osittain;
  else
    ++y.ei_mitaan;
}

}  // namespace

cMaksuyhteenveto maksuyhteenveto(const cJasenet& jasenet) {
  cMaksuyhteenveto y;
  for (int i = 0; i < jasenet.anna_lkm(); ++i) {
    const cJasen& j = jasenet.anna(i);
    laske(y, jasenmaksu_senttia(j), maksettu_senttia(j));
  }
  return y;
}

// Sums the history by year, in rising order, whatever order the records are in: 2023, 2021, 2023
// gives 2021 with one member and 2023 with two. The search starts afresh for each record, as
// insert makes old iterators invalid.
std::vector<std::pair<int, cMaksuyhteenveto>> aiemmat_vuodet(const cMaksukirja& kirja) {
  std::vector<std::pair<int, cMaksuyhteenveto>> vuodet;
  for (const cVuodenMaksu& h : kirja.historia) {
    auto v = vuodet.begin();
    while (v != vuodet.end() && v->first < h.vuosi) ++v;
    if (v == vuodet.end() || v->first != h.vuosi) v = vuodet.insert(v, {h.vuosi, {}});
    laske(v->second, h.maksu, h.maksettu);
  }
  return vuodet;
}

namespace {

// Why a payment of the class is listed; null for the classes only counted.
const char* huomion_syy(cMaksunLuokka luokka) {
  switch (luokka) {
    case cMaksunLuokka::TUNTEMATON_VIITE:
      return "viite ei vastaa ketään"_l1;
    case cMaksunLuokka::EI_VIITETTA:
      return "ei viitettä (kirjaa käsin)"_l1;
    case cMaksunLuokka::VELOITUS:
      return "veloitus";
    case cMaksunLuokka::TUNTEMATON_PERUUTUS:
      return "peruutus, jota vastaavaa maksua ei ole";
    case cMaksunLuokka::MUU_VALUUTTA:
      return "muu valuutta kuin EUR";
    case cMaksunLuokka::MUU_TILI:
      return "muulle tilille";
    case cMaksunLuokka::EI_SUMMAA:
      return "summa on nolla";
    default:
      return nullptr;
  }
}

struct cLuokanNimi {
  cMaksunLuokka luokka;
  const char* nimi;
};
// The order of the preview's lines. A class left out of this table would not appear in the preview
// even when payments fall into it.
const cLuokanNimi LUOKAT[] = {
    {cMaksunLuokka::TAYSI, "maksettu kokonaan"},
    {cMaksunLuokka::OSA, "maksettu osittain"},
    {cMaksunLuokka::YLI, "maksettu yli maksun"},
    {cMaksunLuokka::PERUUTUS, "peruutuksia"},
    {cMaksunLuokka::JO_KIRJATTU, "jo kirjattu aiemmin"},
    {cMaksunLuokka::TUNTEMATON_VIITE, "viite ei vastaa ketään"_l1},
    {cMaksunLuokka::EI_VIITETTA, "ilman viitettä"_l1},
    {cMaksunLuokka::VELOITUS, "veloituksia"},
    {cMaksunLuokka::TUNTEMATON_PERUUTUS, "peruutuksia ilman maksua"},
    {cMaksunLuokka::MUU_VALUUTTA, "muu valuutta"},
    {cMaksunLuokka::MUU_TILI, "muu tili"},
    {cMaksunLuokka::EI_SUMMAA, "summa nolla"},
};

bool kirjataan(cMaksunLuokka l) {
  return l == cMaksunLuokka::TAYSI || l == cMaksunLuokka::OSA || l == cMaksunLuokka::YLI ||
         l == cMaksunLuokka::PERUUTUS;
}

}  // namespace

cPankkituonti lue_pankkimaksut(const std::string& tiedosto, const cJasenet& jasenet,
                               const cMaksut& maksut, bool kerataan) {
  cEsiluettuPankkitiedosto luettu = esilue_pankkitiedosto(tiedosto);
  return lue_pankkimaksut(luettu, jasenet, maksut, kerataan);
}

// Classifies the file's payments against the members and the ledger without changing either;
// kirjaa_pankkimaksut does the booking. With kerataan false the result has the preview and the
// remarks but no payments to book.
cPankkituonti lue_pankkimaksut(cEsiluettuPankkitiedosto& tiedosto, const cJasenet& jasenet,
                               const cMaksut& maksut, bool kerataan, std::vector<cMaksajaJasen> maksajat) {
  cPankkituonti tuonti;
  // The classifier keeps its own copy of the members' amounts, read on
  // several threads.
  std::unique_ptr<cMaksujenLuokittelija> uusi;
  {
    const std::size_t n = static_cast<std::size_t>(jasenet.anna_lkm());
    // The length is the only test made of the caller's list, so it must be in table order and hold
    // the current amounts, as lataa fills it. A list of another length, such as an empty one, is
    // replaced by a fresh reading.
    if (maksajat.size() != n) {
      maksajat.resize(n);
      parallel::for_runs(n, parallel::run_count(n, 1 << 15, 8), [&](int, std::size_t alku, std::size_t loppu) {
        for (std::size_t i = alku; i < loppu; ++i) {
          const cJasen& j = jasenet.anna(static_cast<int>(i));
          maksajat[i] = {j.tunnus_nro.arvo(), jasenmaksu_senttia(j), maksettu_senttia(j)};
        }
      });
    }
    uusi = std::make_unique<cMaksujenLuokittelija>(std::move(maksajat), maksut.kirja());
  }
  cMaksujenLuokittelija& luokittelija = *uusi;
  luokittelija.pidetaan_lista = false;
  // What each classified payment adds to the import.
  const auto ota = [&](const cLuokiteltuMaksu& l, const cPankkimaksu& p) {
    // The value date stands in when the booking date is 0.
    const int paiva = p.kirjauspaiva ? p.kirjauspaiva : p.arvopaiva;
    if (kirjataan(l.luokka)) {
      if (!kerataan) return;
      const bool peruutus = l.luokka == cMaksunLuokka::PERUUTUS;
      // A reversal is booked with its sign turned, so that the same addition in kirjaa takes it
      // off the paid sum: 3000 reversed becomes -3000.
      tuonti.kirjattavat.push_back({l.jasen, peruutus ? -p.senttia : p.senttia, paiva,
                                    peruutus ? cMaksunLaji::PERUUTUS : cMaksunLaji::PANKKI,
                                    p.arkistotunnus, p.paikka});
    } else if (const char* syy = huomion_syy(l.luokka)) {
      tuonti.huomiot.push_back((p.maksaja.empty() ? std::string("?") : p.maksaja) + ", " +
                               (p.veloitus ? "-" : "") + rahasumma_tekstiksi(p.senttia) +
                               ", viite " + (p.viite.empty() ? "-" : p.viite) + ": " + syy);
    }
  };
  if (tiedosto.ktl) {
    // Read and checked already (the payments before a fault, as a reading
    // in turn would have handed them out); a payment is made in full only
    // when the import needs more than its class.
    const cKtlTiedosto& ktl = *tiedosto.ktl;
    tuonti.muoto = cPankkimuoto::KTL;
    tuonti.luenta = tiedosto.tulos;
    page_vector<cLuokiteltuMaksu> luokat;
    // The register is open by now: every CPU may take part.
    luokittelija.luokittele_kaikki(
        ktl.maksuja(), [&ktl](std::size_t i) { return ktl.nakyma(i); }, tiedosto.esityo, luokat, 64);
    cPankkimaksu p;
    for (std::size_t i = 0; i < luokat.size(); ++i) {
      const cLuokiteltuMaksu& l = luokat[i];
      // Index i means the same payment in luokat and in ktl. Payments that ota would drop, such as
      // those booked earlier, are skipped before they are built.
      if (kirjataan(l.luokka) ? kerataan : huomion_syy(l.luokka) != nullptr) {
        ktl.maksu(i, p);
        ota(l, p);
      }
    }
    // Given back with the file, when its caller will.
    tiedosto.esityo.luokat = std::move(luokat);
  } else {
    luokittelija.varaudu(ktl_maksuja_enintaan(tiedosto.nimi));
    // Other formats are read here in a single pass, each payment classified as it is handed out.
    // Payments ahead of a fault are collected too, which is why the result must pass kelpaa()
    // before it is booked.
    tuonti.luenta = lue_pankkitiedosto(
        tiedosto.nimi, [&](const cPankkimaksu& p) { ota(luokittelija.luokittele(p), p); }, &tuonti.muoto);
  }
  // Taken last, when all the payments have been through the classifier.
  tuonti.esikatselu = luokittelija.esikatselu();
  return tuonti;
}

// Books the payments collected by lue_pankkimaksut into the members and the ledger. An import that
// is not valid, or a damaged ledger, is refused before anything is changed.
std::string kirjaa_pankkimaksut(const cPankkituonti& tuonti, cJasenet& jasenet, cMaksut& maksut) {
  if (!tuonti.kelpaa()) return "Tiedostoa ei kirjattu: siinä on virhe."_l1;
  if (maksut.vain_luku()) return "Maksutiedosto on vioittunut: maksuja ei voi kirjata!";
  const cTunnushakemisto hakemisto(jasenet);
  // Every member is found first, so that nothing is recorded unless all is.
  std::vector<int> indeksit;
  indeksit.reserve(tuonti.kirjattavat.size());
  for (const cKirjattuMaksu& m : tuonti.kirjattavat) {
    const int i = hakemisto.indeksi(m.jasen);
    if (i < 0) return "Jäsentä "_l1 + std::to_string(m.jasen) + " ei löydy!"_l1;
    indeksit.push_back(i);
  }
  // kirjaa reads the member's field anew for each payment, so several payments by one member add
  // up: 1000 and 2000 on an empty field give 3000.
  for (std::size_t k = 0; k < indeksit.size(); ++k) {
    const std::string virhe = maksut.kirjaa(jasenet, indeksit[k], tuonti.kirjattavat[k]);
    if (!virhe.empty()) return virhe;
  }
  return "";
}

// The preview as text lines: format and count, a double payment if any, the classes that occur,
// the remarks and the sum to be booked. After a failed reading the reason is the only line, as the
// counts would cover just a part of the file.
std::vector<std::string> esikatselun_rivit(const cPankkituonti& tuonti) {
  std::vector<std::string> rivit;
  if (!tuonti.luenta.ok) {
    rivit.push_back("Tiedostoa ei voi lukea: " + tuonti.luenta.virhe);
    return rivit;
  }
  const cEsikatselu& e = tuonti.esikatselu;
  rivit.push_back(std::string(pankkimuodon_nimi(tuonti.muoto)) + "-tiedosto, " +
                  std::to_string(tuonti.luenta.maksuja) + " maksua");
  if (e.kaksoismaksu)
    rivit.push_back("Sama maksu kahdesti (arkistotunnus " + e.kaksoismaksun_tunnus + ", rivi " +
                    std::to_string(e.kaksoismaksun_rivi) + "): mitään ei kirjata"_l1);
  for (const cLuokanNimi& l : LUOKAT) {
    // The counts are indexed by the class's own number, not by its place in LUOKAT, so the table
    // can be reordered freely.
    const long n = e.lkm[static_cast<int>(l.luokka)];
    if (n) rivit.push_back("  " + std::string(l.nimi) + ": " + std::to_string(n));
  }
  for (const std::string& h : tuonti.huomiot) rivit.push_back("  " + h);
  rivit.push_back("Kirjattava summa " + rahasumma_tekstiksi(e.kirjattava_summa));
  return rivit;
}
