// Classifying a bank file's payments.
#include "model/payment_matching.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

#include "model/reference.h"
#include "util/parallel.h"

namespace {

// The member id a payment's reference names, if it is a valid national or
// RF reference of one.
// Where the reference's first character other than a space or a zero is
// (its size when none is). A loop of its own: find_first_not_of asks
// memchr about each character, and a bank file asks this for every payment.
std::size_t viitteen_alku(std::string_view viite) {
  std::size_t i = 0;
  while (i < viite.size() && (viite[i] == ' ' || viite[i] == '0')) ++i;
  return i;
}

std::optional<std::int64_t> viitteen_jasenid(std::string_view viite) {
  const std::size_t alku = viitteen_alku(viite);
  if (alku < viite.size() && (viite[alku] == 'R' || viite[alku] == 'r')) {
    const std::string runko = rf_runko(viite_koneelle(viite));
    if (runko.empty()) return std::nullopt;
    return viitteen_jasen(runko);
  }
  return viitteen_jasen(viite);
}

// The account's comparable form: the BBAN of a Finnish IBAN, or the text
// itself (a KTL file gives the BBAN).
std::string tili(std::string_view t) {
  const std::string b = iban_bban(t);
  return b.empty() ? iban_koneelle(t) : b;
}

// The key of a bank payment: archive id, place and direction. k keeps its
// capacity from one payment to the next.
void avain(std::string& k, std::string_view arkisto, int paikka, bool peruutus) {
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
  return viitteen_alku(viite) == viite.size();
}

// What the reference tells for the classification: -1 when none is
// given, the member id of a valid reference, 0 for any other.
std::int64_t viitteen_tieto(std::string_view viite) {
  if (ei_viitetta(viite)) return -1;
  return viitteen_jasenid(viite).value_or(0);
}

// The class a payment's own facts give, asked in the order the classes
// rank: PERUUTUS for a reversal (whose payment it takes back is asked
// next) and TAYSI for a payment to the member at paikka (its sum tells
// full, partly or over). viite is the reference's member id as in
// cMaksujenEsityo, paikka that member's place (-1 for none).
cMaksunLuokka omat_tiedot(const cMaksunNakyma& m, bool muu_tili, bool kirjattu, std::int64_t viite,
                          std::int32_t paikka) {
  if (!m.euroa) return cMaksunLuokka::MUU_VALUUTTA;
  if (muu_tili) return cMaksunLuokka::MUU_TILI;
  if (kirjattu) return cMaksunLuokka::JO_KIRJATTU;
  if (m.peruutus) return cMaksunLuokka::PERUUTUS;
  if (m.veloitus) return cMaksunLuokka::VELOITUS;
  if (m.senttia <= 0) return cMaksunLuokka::EI_SUMMAA;
  if (viite < 0) return cMaksunLuokka::EI_VIITETTA;
  if (paikka < 0) return cMaksunLuokka::TUNTEMATON_VIITE;
  return cMaksunLuokka::TAYSI;
}

// What a payment to member j, j's paid amount now counting it, is: in
// full, partly or over the fee.
cMaksunLuokka maksun_jalkeen(const cMaksajaJasen& j) {
  return j.maksettu == j.maksu  ? cMaksunLuokka::TAYSI
         : j.maksettu < j.maksu ? cMaksunLuokka::OSA
                                : cMaksunLuokka::YLI;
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
  // The number of the key in slot i: the keys are numbered 0, 1, 2 ... in
  // the order they were added.
  std::int32_t numero(std::size_t i) const { return static_cast<std::int32_t>(numerot_[i]); }
  // The number of key, or -1 when it is not in the table.
  std::int32_t etsi_numero(std::string_view key) const {
    if (merkit_.empty()) return -1;
    const std::size_t i = paikka(key, hajautus(key));
    return merkit_[i] ? numero(i) : -1;
  }
  bool tyhja() const { return avaimet_.empty(); }
  std::size_t koko() const { return avaimet_.size(); }
  std::int64_t jasen_paikassa(std::size_t i) const {
    std::int64_t j;
    std::memcpy(&j, teksti_.data() + avaimet_[numerot_[i]].alku, sizeof j);
    return j;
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

cMaksujenLuokittelija::cMaksujenLuokittelija(std::vector<cMaksajaJasen> jasenet,
                                             const cMaksukirja& kirja)
    : jasenet_(std::move(jasenet)), avaimet_(new cAvaimet) {
  // A register's members usually come in the order of their ids already.
  const auto idn_mukaan = [](const cMaksajaJasen& a, const cMaksajaJasen& b) { return a.id < b.id; };
  if (!std::is_sorted(jasenet_.begin(), jasenet_.end(), idn_mukaan))
    std::sort(jasenet_.begin(), jasenet_.end(), idn_mukaan);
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
  kirjassa_avaimia_ = !avaimet_->kirjasta.tyhja();
}

cMaksujenLuokittelija::~cMaksujenLuokittelija() = default;

void cMaksujenLuokittelija::varaudu(std::size_t n) {
  // A KTL archive id is 16 characters; the place and direction add a few.
  avaimet_->tiedostosta.varaudu(n, 20);
}

bool cMaksujenLuokittelija::muu_tili(std::string_view t, cTilinMuisti& muisti) const {
  if (oma_tili_.empty() || t.empty()) return false;
  if (t != muisti.tili) {
    muisti.tili.assign(t);
    muisti.oma = tili(t) == oma_tili_;
  }
  return !muisti.oma;
}

std::int32_t cMaksujenLuokittelija::jasenen_paikka(std::int64_t id) const {
  if (!paikat_.empty()) {
    if (id < 0 || static_cast<std::size_t>(id) >= paikat_.size()) return -1;
    return paikat_[static_cast<std::size_t>(id)];
  }
  auto it = std::lower_bound(jasenet_.begin(), jasenet_.end(), id,
                             [](const cMaksajaJasen& j, std::int64_t i) { return j.id < i; });
  return it != jasenet_.end() && it->id == id ? static_cast<std::int32_t>(it - jasenet_.begin()) : -1;
}

cMaksajaJasen* cMaksujenLuokittelija::jasen(std::int64_t id) {
  const std::int32_t i = jasenen_paikka(id);
  return i < 0 ? nullptr : &jasenet_[static_cast<std::size_t>(i)];
}

cMaksunNakyma maksun_nakyma(const cPankkimaksu& p) {
  cMaksunNakyma m;
  m.senttia = p.senttia;
  m.veloitus = p.veloitus;
  m.peruutus = p.peruutus;
  m.euroa = p.valuutta == "EUR";
  m.viite = p.viite;
  m.arkistotunnus = p.arkistotunnus;
  m.tili = p.tili;
  m.paikka = p.paikka;
  m.rivi = p.rivi;
  return m;
}

cLuokiteltuMaksu cMaksujenLuokittelija::luokittele(const cPankkimaksu& p) {
  const cMaksunNakyma m = maksun_nakyma(p);
  // The file's keys: this payment's is added, the one it takes back looked for.
  cAvainTaulu& tiedostosta = avaimet_->tiedostosta;
  avain(avain_, p.arkistotunnus, p.paikka, p.peruutus);
  bool uusi = false;
  const std::int32_t numero = tiedostosta.numero(tiedostosta.varaa(avain_, uusi));
  std::int32_t peruttava = -1;
  if (p.peruutus) {
    avain(avain_, p.arkistotunnus, p.paikka, false);
    peruttava = tiedostosta.etsi_numero(avain_);
  }
  return luokittele(m, viitteen_tieto(p.viite), numero, peruttava);
}

cLuokiteltuMaksu cMaksujenLuokittelija::luokittele(const cMaksunNakyma& m, const cMaksujenEsityo& esityo,
                                                    std::size_t i) {
  // The members of the keys are needed for reversals only.
  if (i == 0) muistetaan_jasenet_ = esityo.peruutuksia > 0;
  if (muistetaan_jasenet_ && avaimen_jasen_.capacity() < esityo.avaimia) avaimen_jasen_.reserve(esityo.avaimia);
  return luokittele(m, esityo.viitteen_jasen[i], esityo.avain[i], esityo.peruttava[i]);
}

cLuokiteltuMaksu cMaksujenLuokittelija::luokittele(const cMaksunNakyma& m, std::int64_t viitteen_jasen,
                                                    std::int32_t numero, std::int32_t peruttava) {
  cLuokiteltuMaksu l{cMaksunLuokka::TUNTEMATON_VIITE, 0};
  // Keys come numbered in the order they first come: a number beyond those
  // seen is a new key, any other the same payment again.
  if (numero >= avaimia_) {
    avaimia_ = numero + 1;
    if (muistetaan_jasenet_) avaimen_jasen_.resize(static_cast<std::size_t>(avaimia_), 0);
  } else if (!e_.kaksoismaksu) {
    e_.kaksoismaksu = true;
    e_.kaksoismaksun_rivi = m.rivi;
    e_.kaksoismaksun_tunnus = std::string(m.arkistotunnus) + " / " + std::to_string(m.paikka);
  }
  // The ledger is asked only when it has bank payments at all.
  std::string& k = avain_;
  std::optional<std::int64_t> kirjattu;
  if (kirjassa_avaimia_) {
    avain(k, m.arkistotunnus, m.paikka, m.peruutus);
    kirjattu = avaimet_->kirjasta.etsi(k);
  }
  const std::int32_t paikka = viitteen_jasen > 0 ? jasenen_paikka(viitteen_jasen) : -1;
  l.luokka = omat_tiedot(m, m.euroa && muu_tili(m.tili, tilin_muisti_), kirjattu.has_value(),
                         viitteen_jasen, paikka);
  if (l.luokka == cMaksunLuokka::JO_KIRJATTU) {
    l.jasen = *kirjattu;
  } else if (l.luokka == cMaksunLuokka::PERUUTUS) {
    // The payment it takes back: in the ledger, or earlier in this file.
    std::int64_t kenen = 0;
    std::optional<std::int64_t> kirjassa;
    if (kirjassa_avaimia_) {
      avain(k, m.arkistotunnus, m.paikka, false);
      kirjassa = avaimet_->kirjasta.etsi(k);
    }
    if (kirjassa) {
      kenen = *kirjassa;
    } else if (peruttava >= 0 && static_cast<std::size_t>(peruttava) < avaimen_jasen_.size()) {
      kenen = avaimen_jasen_[static_cast<std::size_t>(peruttava)];
    }
    if (kenen) {
      l.luokka = cMaksunLuokka::PERUUTUS;
      l.jasen = kenen;
      if (cMaksajaJasen* j = jasen(kenen)) j->maksettu -= m.senttia;
      e_.kirjattava_summa -= m.senttia;
    } else {
      l.luokka = cMaksunLuokka::TUNTEMATON_PERUUTUS;
    }
  } else if (l.luokka == cMaksunLuokka::TAYSI) {
    cMaksajaJasen* const j = &jasenet_[static_cast<std::size_t>(paikka)];
    l.jasen = viitteen_jasen;
    j->maksettu += m.senttia;
    l.luokka = maksun_jalkeen(*j);
    e_.kirjattava_summa += m.senttia;
    // A duplicate keeps the first one's member.
    if (muistetaan_jasenet_) {
      std::int64_t& avaimen = avaimen_jasen_[static_cast<std::size_t>(numero)];
      if (avaimen == 0) avaimen = viitteen_jasen;
    }
  }
  ++e_.lkm[static_cast<int>(l.luokka)];
  if (pidetaan_lista) e_.maksut.push_back(l);
  return l;
}

void cMaksujenLuokittelija::luokittele_kaikki(std::size_t n,
                                              const std::function<cMaksunNakyma(std::size_t)>& maksu,
                                              cMaksujenEsityo& esityo, page_vector<cLuokiteltuMaksu>& luokat,
                                              int saikeita) {
  // Every class and place is written below: the room made ahead is used
  // as it is.
  luokat.swap(esityo.luokat);
  luokat.resize(n);
  // The same payment twice: the first payment whose key came before.
  std::int32_t avaimia = avaimia_;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t numero = esityo.avain[i];
    if (numero >= avaimia) {
      avaimia = numero + 1;
    } else if (!e_.kaksoismaksu) {
      const cMaksunNakyma m = maksu(i);
      e_.kaksoismaksu = true;
      e_.kaksoismaksun_rivi = m.rivi;
      e_.kaksoismaksun_tunnus = std::string(m.arkistotunnus) + " / " + std::to_string(m.paikka);
    }
  }
  avaimia_ = avaimia;
  // First, in runs of payments, what a payment's own facts decide: all
  // but whether a payment to a member pays in full, partly or over, and
  // the member of a reversal of a payment earlier in the file. kohde is the
  // place of the member whose paid amount a payment changes (-1: none).
  constexpr std::int32_t KESKEN = -2;  // a reversal whose member is not known yet
  page_vector<std::int32_t> kohde = std::move(esityo.kohteet);
  kohde.resize(n);
  const int ajoja = parallel::run_count(n, 1 << 15, saikeita);
  struct cAjonSumma {
    long lkm[MAKSUN_LUOKKIA] = {};
    std::int64_t summa = 0;
    bool keskeneraisia = false;
  };
  std::vector<cAjonSumma> ajot(static_cast<std::size_t>(ajoja));
  parallel::for_runs(n, ajoja, [&](int ajo, std::size_t alku, std::size_t loppu) {
    cAjonSumma& a = ajot[static_cast<std::size_t>(ajo)];
    std::string k;
    cTilinMuisti muisti;
    for (std::size_t i = alku; i < loppu; ++i) {
      const cMaksunNakyma m = maksu(i);
      cLuokiteltuMaksu l{cMaksunLuokka::TUNTEMATON_VIITE, 0};
      std::int32_t kenelle = -1;
      std::optional<std::int64_t> kirjattu;
      if (kirjassa_avaimia_) {
        avain(k, m.arkistotunnus, m.paikka, m.peruutus);
        kirjattu = avaimet_->kirjasta.etsi(k);
      }
      const std::int64_t viite = esityo.viitteen_jasen[i];
      const std::int32_t paikka = viite > 0 ? jasenen_paikka(viite) : -1;
      l.luokka = omat_tiedot(m, m.euroa && muu_tili(m.tili, muisti), kirjattu.has_value(), viite, paikka);
      if (l.luokka == cMaksunLuokka::JO_KIRJATTU) {
        l.jasen = *kirjattu;
      } else if (l.luokka == cMaksunLuokka::PERUUTUS) {
        std::optional<std::int64_t> kirjassa;
        if (kirjassa_avaimia_) {
          avain(k, m.arkistotunnus, m.paikka, false);
          kirjassa = avaimet_->kirjasta.etsi(k);
        }
        if (kirjassa && *kirjassa) {
          l.luokka = cMaksunLuokka::PERUUTUS;
          l.jasen = *kirjassa;
          kenelle = jasenen_paikka(*kirjassa);
          a.summa -= m.senttia;
        } else if (!kirjassa && esityo.peruttava[i] >= 0) {
          l.luokka = cMaksunLuokka::TUNTEMATON_PERUUTUS;
          kenelle = KESKEN;
          a.keskeneraisia = true;
        } else {
          l.luokka = cMaksunLuokka::TUNTEMATON_PERUUTUS;
        }
      } else if (l.luokka == cMaksunLuokka::TAYSI) {  // or partly or over: known below
        l.jasen = viite;
        kenelle = paikka;
        a.summa += m.senttia;
      }
      if (kenelle != KESKEN && (l.luokka != cMaksunLuokka::TAYSI)) ++a.lkm[static_cast<int>(l.luokka)];
      luokat[i] = l;
      kohde[i] = kenelle;
    }
  });
  bool keskeneraisia = false;
  for (const cAjonSumma& a : ajot) {
    for (int c = 0; c < MAKSUN_LUOKKIA; ++c) e_.lkm[c] += a.lkm[c];
    e_.kirjattava_summa += a.summa;
    keskeneraisia = keskeneraisia || a.keskeneraisia;
  }
  // A reversal of a payment earlier in the file takes back the first of
  // that key's payments to a member, when that came before it.
  if (keskeneraisia) {
    std::vector<std::int32_t> ensimmainen(static_cast<std::size_t>(avaimia), -1);
    for (std::size_t i = 0; i < n; ++i) {
      if (kohde[i] == KESKEN) {
        const std::int32_t p = ensimmainen[static_cast<std::size_t>(esityo.peruttava[i])];
        cLuokiteltuMaksu& l = luokat[i];
        if (p >= 0) {
          l.luokka = cMaksunLuokka::PERUUTUS;
          l.jasen = luokat[static_cast<std::size_t>(p)].jasen;
          kohde[i] = jasenen_paikka(l.jasen);
          e_.kirjattava_summa -= maksu(i).senttia;
        } else {
          kohde[i] = -1;
        }
        ++e_.lkm[static_cast<int>(l.luokka)];
      } else if (kohde[i] >= 0 && luokat[i].luokka == cMaksunLuokka::TAYSI) {
        std::int32_t& eka = ensimmainen[static_cast<std::size_t>(esityo.avain[i])];
        if (eka < 0) eka = static_cast<std::int32_t>(i);
      }
    }
  }
  // Then the running sums, each member's on one thread: the members are
  // shared among the threads by their place, and each thread goes through
  // the payments in order.
  const std::size_t jasenia = jasenet_.size();
  const int osia = std::min(ajoja, std::max(1, static_cast<int>(jasenia)));
  std::vector<std::array<long, 3>> osien_lkm(static_cast<std::size_t>(osia), std::array<long, 3>{});
  parallel::for_runs(jasenia, osia, [&](int osa, std::size_t alku, std::size_t loppu) {
    std::array<long, 3>& lkm = osien_lkm[static_cast<std::size_t>(osa)];
    for (std::size_t i = 0; i < n; ++i) {
      const std::int32_t kenelle = kohde[i];
      if (kenelle < 0 || static_cast<std::size_t>(kenelle) < alku || static_cast<std::size_t>(kenelle) >= loppu)
        continue;
      cMaksajaJasen& j = jasenet_[static_cast<std::size_t>(kenelle)];
      cLuokiteltuMaksu& l = luokat[i];
      if (l.luokka == cMaksunLuokka::PERUUTUS) {
        j.maksettu -= maksu(i).senttia;
        continue;
      }
      j.maksettu += maksu(i).senttia;
      l.luokka = maksun_jalkeen(j);
      ++lkm[l.luokka == cMaksunLuokka::TAYSI ? 0 : l.luokka == cMaksunLuokka::OSA ? 1 : 2];
    }
  });
  for (const auto& lkm : osien_lkm) {
    e_.lkm[static_cast<int>(cMaksunLuokka::TAYSI)] += lkm[0];
    e_.lkm[static_cast<int>(cMaksunLuokka::OSA)] += lkm[1];
    e_.lkm[static_cast<int>(cMaksunLuokka::YLI)] += lkm[2];
  }
  if (pidetaan_lista) e_.maksut.insert(e_.maksut.end(), luokat.begin(), luokat.end());
}

namespace {

// The hash of a payment's key (archive id, place, direction).
std::uint64_t avaimen_hajautus(std::string_view arkisto, int paikka, bool peruutus) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a, then mixed
  for (char c : arkisto) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  h = (h ^ static_cast<std::uint32_t>(paikka)) * 1099511628211ull;
  h = (h ^ (peruutus ? 1u : 2u)) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  return h ^ (h >> 33);
}

}  // namespace

cMaksujenEsityo maksujen_esityo(std::size_t n, const std::function<cMaksunNakyma(std::size_t)>& maksu,
                                int saikeita) {
  cMaksujenEsityo e;
  e.viitteen_jasen.resize(n);
  e.avain.resize(n);
  e.peruttava.assign(n, -1);
  // The references and the keys' hashes, runs of payments on threads of
  // their own; the reversals with the hash of the key they take back.
  struct cPeruutus {
    std::size_t maksu;
    std::uint64_t hajautus;
    std::int32_t peruttava = -1;  // the first payment of that key, when earlier
  };
  page_vector<std::uint64_t> hajautus(n);
  const int ajoja = parallel::run_count(n, 1 << 16, saikeita);
  std::vector<std::vector<cPeruutus>> ajojen_peruutukset(static_cast<std::size_t>(ajoja));
  parallel::for_runs(n, ajoja, [&](int ajo, std::size_t alku, std::size_t loppu) {
    for (std::size_t i = alku; i < loppu; ++i) {
      const cMaksunNakyma m = maksu(i);
      e.viitteen_jasen[i] = viitteen_tieto(m.viite);
      hajautus[i] = avaimen_hajautus(m.arkistotunnus, m.paikka, m.peruutus);
      if (m.peruutus)
        ajojen_peruutukset[static_cast<std::size_t>(ajo)].push_back(
            {i, avaimen_hajautus(m.arkistotunnus, m.paikka, false)});
    }
  });
  std::vector<cPeruutus> peruutukset;
  for (const auto& a : ajojen_peruutukset) peruutukset.insert(peruutukset.end(), a.begin(), a.end());
  ajojen_peruutukset.clear();
  // The first payment of each key: the keys are shared among threads by
  // their hash, each thread going through the payments in order with a
  // table of its own (slots of half the hash and a payment's number).
  page_vector<std::int32_t> ensimmainen(n, -1);
  const std::uint64_t osia = static_cast<std::uint64_t>(parallel::run_count(n, 1 << 17, saikeita));
  parallel::for_runs(osia, static_cast<int>(osia), [&](int, std::size_t osa_alku, std::size_t osa_loppu) {
    for (std::size_t osa = osa_alku; osa < osa_loppu; ++osa) {
      const auto oma = [&](std::uint64_t h) { return (h >> 40) % osia == osa; };
      std::size_t omia = 0;
      for (std::size_t i = 0; i < n; ++i) omia += oma(hajautus[i]);
      std::size_t koko = 64;
      while (koko < 2 * omia) koko *= 2;
      struct cPaikka {
        std::uint32_t merkki;
        std::int32_t maksu;  // -1: empty
      };
      page_vector<cPaikka> taulu(koko, cPaikka{0, -1});
      const std::size_t maski = koko - 1;
      // The slot of the key (archive id and place of m, direction
      // peruutus; hash h): its first payment's, or the empty one where it
      // would go.
      const auto paikka = [&](std::uint64_t h, const cMaksunNakyma& m, bool peruutus) -> cPaikka& {
        for (std::size_t k = h & maski;; k = (k + 1) & maski) {
          cPaikka& p = taulu[k];
          if (p.maksu < 0) return p;
          if (p.merkki == static_cast<std::uint32_t>(h >> 32)) {
            const cMaksunNakyma a = maksu(static_cast<std::size_t>(p.maksu));
            if (a.peruutus == peruutus && a.paikka == m.paikka && a.arkistotunnus == m.arkistotunnus) return p;
          }
        }
      };
      std::size_t r = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (oma(hajautus[i])) {
          const cMaksunNakyma m = maksu(i);
          cPaikka& p = paikka(hajautus[i], m, m.peruutus);
          if (p.maksu < 0) p = {static_cast<std::uint32_t>(hajautus[i] >> 32), static_cast<std::int32_t>(i)};
          ensimmainen[i] = p.maksu;
        }
        // A reversal's own key is not the key it takes back: the order of
        // the two makes no difference.
        for (; r < peruutukset.size() && peruutukset[r].maksu == i; ++r) {
          if (!oma(peruutukset[r].hajautus)) continue;
          const cPaikka& p = paikka(peruutukset[r].hajautus, maksu(i), false);
          peruutukset[r].peruttava = p.maksu;
        }
      }
    }
  });
  // The keys numbered in the order they first come.
  std::int32_t avaimia = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t eka = static_cast<std::size_t>(ensimmainen[i]);
    e.avain[i] = eka == i ? avaimia++ : e.avain[eka];
  }
  for (const cPeruutus& p : peruutukset)
    if (p.peruttava >= 0) e.peruttava[p.maksu] = e.avain[static_cast<std::size_t>(p.peruttava)];
  e.avaimia = static_cast<std::size_t>(avaimia);
  e.peruutuksia = peruutukset.size();
  // The room for the classification: the first payments' table is done with.
  e.kohteet = std::move(ensimmainen);
  e.luokat.resize(n);
  return e;
}

cEsikatselu luokittele_maksut(const std::vector<cPankkimaksu>& maksut,
                              const std::vector<cMaksajaJasen>& jasenet, const cMaksukirja& kirja) {
  cMaksujenLuokittelija l(jasenet, kirja);
  for (const cPankkimaksu& p : maksut) l.luokittele(p);
  return l.esikatselu();
}
