// Classifying a bank file's payments.
#include "model/payment_matching.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

#include "model/reference.h"

namespace {

// The member id a payment's reference names, if it is a valid national or
// RF reference of one.
std::optional<std::int64_t> viitteen_jasenid(const std::string& viite) {
  const std::size_t alku = viite.find_first_not_of(" 0");
  if (alku != std::string::npos && (viite[alku] == 'R' || viite[alku] == 'r')) {
    const std::string runko = rf_runko(viite_koneelle(viite));
    if (runko.empty()) return std::nullopt;
    return viitteen_jasen(runko);
  }
  return viitteen_jasen(viite);
}

// The account's comparable form: the BBAN of a Finnish IBAN, or the text
// itself (a KTL file gives the BBAN).
std::string tili(const std::string& t) {
  const std::string b = iban_bban(t);
  return b.empty() ? iban_koneelle(t) : b;
}

// The key of a bank payment: archive id, place and direction. k keeps its
// capacity from one payment to the next.
void avain(std::string& k, const std::string& arkisto, int paikka, bool peruutus) {
  char luku[16];
  const auto [loppu, vika] = std::to_chars(luku, luku + sizeof luku, paikka);
  (void)vika;
  k.assign(arkisto);
  k += '\x01';
  k.append(luku, loppu);
  k += peruutus ? '-' : '+';
}

// True when the reference holds nothing but spaces and zeros (none given).
bool ei_viitetta(std::string_view viite) {
  return viite.find_first_not_of(" 0") == std::string_view::npos;
}

}  // namespace

// Keys of bank payments and the member each was recorded for (0 for a
// payment of the file that is not recorded). A probe reads one byte a slot:
// the slots of a million keys take 2 MiB, which stays in the cache, and the
// key itself is read only when its byte (seven bits of its hash) matches.
// The keys are appended to one block of texts in the order they come.
class cAvainTaulu {
 public:
  // The member of key, or nothing when the key is not in the table.
  std::optional<std::int64_t> etsi(std::string_view key) const {
    if (merkit_.empty()) return std::nullopt;
    const std::uint64_t h = hajautus(key);
    const std::size_t i = paikka(key, h);
    if (!merkit_[i]) return std::nullopt;
    return jasen_paikassa(i);
  }
  // The slot of key, added with member 0 when it is not in the table yet
  // (then uusi is set). The slot stays valid until the next key is added.
  std::size_t varaa(std::string_view key, bool& uusi) {
    if ((avaimet_.size() + 1) * 2 > merkit_.size()) kasvata(merkit_.empty() ? 64 : merkit_.size() * 2);
    const std::uint64_t h = hajautus(key);
    const std::size_t i = paikka(key, h);
    uusi = !merkit_[i];
    if (uusi) lisaa_paikkaan(i, h, key, 0);
    return i;
  }
  std::int64_t jasen_paikassa(std::size_t i) const {
    std::int64_t j;
    std::memcpy(&j, teksti_.data() + avaimet_[numerot_[i]].alku, sizeof j);
    return j;
  }
  void aseta_paikkaan(std::size_t i, std::int64_t jasen_id) {
    std::memcpy(teksti_.data() + avaimet_[numerot_[i]].alku, &jasen_id, sizeof jasen_id);
  }
  // Adds key (not in the table) with its member.
  void lisaa(std::string_view key, std::int64_t jasen_id) {
    if ((avaimet_.size() + 1) * 2 > merkit_.size()) kasvata(merkit_.empty() ? 64 : merkit_.size() * 2);
    const std::uint64_t h = hajautus(key);
    lisaa_paikkaan(paikka(key, h), h, key, jasen_id);
  }
  // Makes room for n more keys of about avaimen_pituus bytes.
  void varaudu(std::size_t n, std::size_t avaimen_pituus) {
    std::size_t koko = merkit_.empty() ? 64 : merkit_.size();
    while (koko < 2 * (avaimet_.size() + n)) koko *= 2;
    if (koko > merkit_.size()) kasvata(koko);
    avaimet_.reserve(avaimet_.size() + n);
    teksti_.reserve(teksti_.size() + n * (sizeof(std::int64_t) + 2 + avaimen_pituus));
  }

 private:
  struct cAvain {
    std::uint64_t hajautus;
    std::uint64_t alku;  // where the entry starts in teksti_
  };

  static std::uint64_t hajautus(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a, then mixed
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 33);
  }
  // The byte of a used slot: its top bit set, and seven bits of the hash.
  static std::uint8_t merkki(std::uint64_t h) { return static_cast<std::uint8_t>(0x80 | (h >> 57)); }
  // The slot of key: where it is, or the empty slot where it would go.
  std::size_t paikka(std::string_view key, std::uint64_t h) const {
    const std::uint8_t m = merkki(h);
    const std::size_t maski = merkit_.size() - 1;
    for (std::size_t i = h & maski;; i = (i + 1) & maski) {
      if (!merkit_[i]) return i;
      if (merkit_[i] == m) {
        const cAvain& a = avaimet_[numerot_[i]];
        if (a.hajautus == h && avain(a) == key) return i;
      }
    }
  }
  void lisaa_paikkaan(std::size_t i, std::uint64_t h, std::string_view key, std::int64_t jasen_id) {
    merkit_[i] = merkki(h);
    numerot_[i] = static_cast<std::uint32_t>(avaimet_.size());
    avaimet_.push_back({h, talleta(key, jasen_id)});
  }
  std::string_view avain(const cAvain& a) const {
    std::uint16_t pituus;
    std::memcpy(&pituus, teksti_.data() + a.alku + sizeof(std::int64_t), sizeof pituus);
    return std::string_view(teksti_.data() + a.alku + sizeof(std::int64_t) + sizeof pituus, pituus);
  }
  // Appends an entry for key and its member; returns where it starts. A
  // key is cut to 65535 bytes (an archive id is at most 35).
  std::uint64_t talleta(std::string_view key, std::int64_t jasen_id) {
    const std::uint64_t alku = teksti_.size();
    const std::uint16_t pituus = static_cast<std::uint16_t>(std::min<std::size_t>(key.size(), 65535));
    teksti_.resize(teksti_.size() + sizeof jasen_id + sizeof pituus + pituus);
    char* kohta = teksti_.data() + alku;
    std::memcpy(kohta, &jasen_id, sizeof jasen_id);
    std::memcpy(kohta + sizeof jasen_id, &pituus, sizeof pituus);
    std::memcpy(kohta + sizeof jasen_id + sizeof pituus, key.data(), pituus);
    return alku;
  }
  // Places every key again in a table of koko slots (a power of two).
  void kasvata(std::size_t koko) {
    merkit_.assign(koko, 0);
    numerot_.assign(koko, 0);
    const std::size_t maski = koko - 1;
    for (std::uint32_t n = 0; n < avaimet_.size(); ++n) {
      std::size_t i = avaimet_[n].hajautus & maski;
      while (merkit_[i]) i = (i + 1) & maski;
      merkit_[i] = merkki(avaimet_[n].hajautus);
      numerot_[i] = n;
    }
  }

  // Each entry: the member (8 bytes, copied in and out: entries are not
  // aligned), the key's length (2 bytes) and its text.
  std::vector<char> teksti_;
  std::vector<cAvain> avaimet_;          // in the order added
  std::vector<std::uint8_t> merkit_;     // a slot's byte; 0 for empty
  std::vector<std::uint32_t> numerot_;   // a used slot's key in avaimet_
};

struct cMaksujenLuokittelija::cAvaimet {
  cAvainTaulu kirjasta, tiedostosta;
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
  // Ids run from 1 with few gaps: a table from id to place finds a member
  // with one look-up. Ids spread far wider than the members keep the search.
  if (!jasenet_.empty() && jasenet_.front().id >= 0 &&
      jasenet_.back().id <= 4 * static_cast<std::int64_t>(jasenet_.size()) + 1024) {
    paikat_.assign(static_cast<std::size_t>(jasenet_.back().id) + 1, -1);
    for (std::size_t i = jasenet_.size(); i-- > 0;)
      paikat_[static_cast<std::size_t>(jasenet_[i].id)] = static_cast<std::int32_t>(i);
  }
  if (!kirja.asetukset.iban.empty()) oma_tili_ = tili(kirja.asetukset.iban);
  std::string k;
  for (const cKirjattuMaksu& m : kirja.maksut) {
    if (m.laji != cMaksunLaji::PANKKI && m.laji != cMaksunLaji::PERUUTUS) continue;
    avain(k, m.arkistotunnus, m.paikka, m.laji == cMaksunLaji::PERUUTUS);
    if (!avaimet_->kirjasta.etsi(k)) avaimet_->kirjasta.lisaa(k, m.jasen);
  }
}

cMaksujenLuokittelija::~cMaksujenLuokittelija() = default;

void cMaksujenLuokittelija::varaudu(std::size_t n) {
  // A KTL archive id is 16 characters; the place and direction add a few.
  avaimet_->tiedostosta.varaudu(n, 20);
}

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
  if (!paikat_.empty()) {
    if (id < 0 || static_cast<std::size_t>(id) >= paikat_.size()) return nullptr;
    const std::int32_t i = paikat_[static_cast<std::size_t>(id)];
    return i < 0 ? nullptr : &jasenet_[static_cast<std::size_t>(i)];
  }
  auto it = std::lower_bound(jasenet_.begin(), jasenet_.end(), id,
                             [](const cMaksajaJasen& j, std::int64_t i) { return j.id < i; });
  return it != jasenet_.end() && it->id == id ? &*it : nullptr;
}

cLuokiteltuMaksu cMaksujenLuokittelija::luokittele(const cPankkimaksu& p) {
  cLuokiteltuMaksu l{cMaksunLuokka::TUNTEMATON_VIITE, 0};
  std::string& k = avain_;
  avain(k, p.arkistotunnus, p.paikka, p.peruutus);
  cAvainTaulu& tiedostosta = avaimet_->tiedostosta;
  bool uusi = false;
  const std::size_t oma = tiedostosta.varaa(k, uusi);
  if (!uusi) {
    if (!e_.kaksoismaksu) {
      e_.kaksoismaksu = true;
      e_.kaksoismaksun_rivi = p.rivi;
      e_.kaksoismaksun_tunnus = p.arkistotunnus + " / " + std::to_string(p.paikka);
    }
  }
  if (p.valuutta != "EUR") {
    l.luokka = cMaksunLuokka::MUU_VALUUTTA;
  } else if (!oma_tili_.empty() && !p.tili.empty() && !oma_tili(p.tili)) {
    l.luokka = cMaksunLuokka::MUU_TILI;
  } else if (const auto kirjattu = avaimet_->kirjasta.etsi(k)) {
    l.luokka = cMaksunLuokka::JO_KIRJATTU;
    l.jasen = *kirjattu;
  } else if (p.peruutus) {
    // The payment it takes back: in the ledger, or earlier in this file.
    avain(k, p.arkistotunnus, p.paikka, false);
    std::int64_t kenen = 0;
    if (const auto kirjattu = avaimet_->kirjasta.etsi(k)) {
      kenen = *kirjattu;
    } else if (const auto tiedostossa = tiedostosta.etsi(k)) {
      kenen = *tiedostossa;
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
  } else if (ei_viitetta(p.viite)) {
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
    if (tiedostosta.jasen_paikassa(oma) == 0) tiedostosta.aseta_paikkaan(oma, *id);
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
