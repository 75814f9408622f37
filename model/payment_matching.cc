// Classifying a bank file's payments.
#include "model/payment_matching.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "model/reference.h"

namespace {

// The member id a payment's reference names, if it is a valid national or
// RF reference of one.
std::optional<std::int64_t> viitteen_jasenid(const std::string& viite) {
  const std::string v = viite_koneelle(viite);
  if (v.size() >= 2 && (v[0] == 'R' || v[0] == 'r') && (v[1] == 'F' || v[1] == 'f')) {
    const std::string runko = rf_runko(v);
    if (runko.empty()) return std::nullopt;
    return viitteen_jasen(runko);
  }
  return viitteen_jasen(v);
}

// The account's comparable form: the BBAN of a Finnish IBAN, or the text
// itself (a KTL file gives the BBAN).
std::string tili(const std::string& t) {
  const std::string b = iban_bban(t);
  return b.empty() ? iban_koneelle(t) : b;
}

// The key of a bank payment: archive id, place and direction.
void avain(std::string& k, const std::string& arkisto, int paikka, bool peruutus) {
  k.assign(arkisto);
  k += '\x01';
  k += std::to_string(paikka);
  k += peruutus ? '-' : '+';
}

}  // namespace

// Keys of bank payments and the member each was recorded for (0 for a
// payment of the file that is not recorded). The texts of the keys lie in
// blocks that never move, so the map holds views of them.
struct cMaksujenLuokittelija::cAvaimet {
  std::vector<std::unique_ptr<char[]>> lohkot;
  std::size_t vapaana = 0;
  char* seuraava = nullptr;
  std::unordered_map<std::string_view, std::int64_t> kirjasta, tiedostosta;

  std::string_view talleta(std::string_view k) {
    constexpr std::size_t kLohko = 1 << 16;
    if (k.size() > vapaana) {
      const std::size_t koko = std::max(kLohko, k.size());
      lohkot.emplace_back(new char[koko]);
      seuraava = lohkot.back().get();
      vapaana = koko;
    }
    std::copy(k.begin(), k.end(), seuraava);
    const std::string_view v(seuraava, k.size());
    seuraava += k.size();
    vapaana -= k.size();
    return v;
  }
};

long cEsikatselu::kirjattavia() const {
  return lkm[static_cast<int>(cMaksunLuokka::TAYSI)] + lkm[static_cast<int>(cMaksunLuokka::OSA)] +
         lkm[static_cast<int>(cMaksunLuokka::YLI)] + lkm[static_cast<int>(cMaksunLuokka::PERUUTUS)];
}

cMaksujenLuokittelija::cMaksujenLuokittelija(const std::vector<cMaksajaJasen>& jasenet,
                                             const cMaksukirja& kirja)
    : jasenet_(jasenet), avaimet_(new cAvaimet) {
  std::sort(jasenet_.begin(), jasenet_.end(),
            [](const cMaksajaJasen& a, const cMaksajaJasen& b) { return a.id < b.id; });
  if (!kirja.asetukset.iban.empty()) oma_tili_ = tili(kirja.asetukset.iban);
  std::string k;
  for (const cKirjattuMaksu& m : kirja.maksut) {
    if (m.laji != cMaksunLaji::PANKKI && m.laji != cMaksunLaji::PERUUTUS) continue;
    avain(k, m.arkistotunnus, m.paikka, m.laji == cMaksunLaji::PERUUTUS);
    if (!avaimet_->kirjasta.count(k)) avaimet_->kirjasta.emplace(avaimet_->talleta(k), m.jasen);
  }
}

cMaksujenLuokittelija::~cMaksujenLuokittelija() = default;

bool cMaksujenLuokittelija::oma_tili(const std::string& t) {
  // The payments of a file name one or a few accounts: the last one's
  // answer is kept.
  if (t != edellinen_tili_) {
    edellinen_tili_ = t;
    edellinen_oma_ = tili(t) == oma_tili_;
  }
  return edellinen_oma_;
}

cMaksajaJasen* cMaksujenLuokittelija::jasen(std::int64_t id) {
  auto it = std::lower_bound(jasenet_.begin(), jasenet_.end(), id,
                             [](const cMaksajaJasen& j, std::int64_t i) { return j.id < i; });
  return it != jasenet_.end() && it->id == id ? &*it : nullptr;
}

cLuokiteltuMaksu cMaksujenLuokittelija::luokittele(const cPankkimaksu& p) {
  cLuokiteltuMaksu l{cMaksunLuokka::TUNTEMATON_VIITE, 0};
  std::string k;
  avain(k, p.arkistotunnus, p.paikka, p.peruutus);
  auto& tiedostosta = avaimet_->tiedostosta;
  auto oma = tiedostosta.find(std::string_view(k));
  if (oma != tiedostosta.end()) {
    if (!e_.kaksoismaksu) {
      e_.kaksoismaksu = true;
      e_.kaksoismaksun_rivi = p.rivi;
      e_.kaksoismaksun_tunnus = p.arkistotunnus + " / " + std::to_string(p.paikka);
    }
  } else {
    oma = tiedostosta.emplace(avaimet_->talleta(k), 0).first;
  }
  if (p.valuutta != "EUR") {
    l.luokka = cMaksunLuokka::MUU_VALUUTTA;
  } else if (!oma_tili_.empty() && !p.tili.empty() && !oma_tili(p.tili)) {
    l.luokka = cMaksunLuokka::MUU_TILI;
  } else if (auto kirjattu = avaimet_->kirjasta.find(k); kirjattu != avaimet_->kirjasta.end()) {
    l.luokka = cMaksunLuokka::JO_KIRJATTU;
    l.jasen = kirjattu->second;
  } else if (p.peruutus) {
    // The payment it takes back: in the ledger, or earlier in this file.
    avain(k, p.arkistotunnus, p.paikka, false);
    std::int64_t kenen = 0;
    if (auto it = avaimet_->kirjasta.find(k); it != avaimet_->kirjasta.end()) {
      kenen = it->second;
    } else if (auto t = tiedostosta.find(k); t != tiedostosta.end()) {
      kenen = t->second;
    }
    if (kenen) {
      l.luokka = cMaksunLuokka::PERUUTUS;
      l.jasen = kenen;
      if (cMaksajaJasen* j = jasen(kenen)) j->maksettu -= p.senttia;
      e_.kirjattava_summa -= p.senttia;
    } else {
      l.luokka = cMaksunLuokka::TUNTEMATON_PERUUTUS;
    }
  } else if (p.veloitus) {
    l.luokka = cMaksunLuokka::VELOITUS;
  } else if (p.senttia <= 0) {
    l.luokka = cMaksunLuokka::EI_SUMMAA;
  } else if (viite_koneelle(p.viite).empty()) {
    l.luokka = cMaksunLuokka::EI_VIITETTA;
  } else if (const auto id = viitteen_jasenid(p.viite); !id || !jasen(*id)) {
    l.luokka = cMaksunLuokka::TUNTEMATON_VIITE;
  } else {
    cMaksajaJasen* j = jasen(*id);
    l.jasen = *id;
    j->maksettu += p.senttia;
    l.luokka = j->maksettu == j->maksu  ? cMaksunLuokka::TAYSI
               : j->maksettu < j->maksu ? cMaksunLuokka::OSA
                                        : cMaksunLuokka::YLI;
    e_.kirjattava_summa += p.senttia;
    // A duplicate keeps the first one's member.
    if (oma->second == 0) oma->second = *id;
  }
  ++e_.lkm[static_cast<int>(l.luokka)];
  if (pidetaan_lista) e_.maksut.push_back(l);
  return l;
}

cEsikatselu luokittele_maksut(const std::vector<cPankkimaksu>& maksut,
                              const std::vector<cMaksajaJasen>& jasenet, const cMaksukirja& kirja) {
  cMaksujenLuokittelija l(jasenet, kirja);
  for (const cPankkimaksu& p : maksut) l.luokittele(p);
  return l.esikatselu();
}
