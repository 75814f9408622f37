// The KTL reader: record layouts as tables of fields.
#include "register/ktl_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/file_contents.h"
#include "util/encoding.h"
#include "util/latin1.h"
#include "util/parallel.h"

namespace {

constexpr std::size_t kTietueenPituus = 90;

// A field of a record: 0-based start and length.
struct cAla {
  std::size_t alku, pituus;
};

// Record 3/5: the fields the reader uses.
constexpr cAla kTili{1, 14}, kKirjauspaiva{15, 6}, kMaksupaiva{21, 6}, kArkisto{27, 16},
    kViite{43, 20}, kNimi{63, 12}, kSumma{77, 10}, kOikaisu{87, 1};
// Every digit field of record 3/5.
constexpr cAla kMaksunNumerot[] = {kTili, kKirjauspaiva, kMaksupaiva, kViite, kSumma, kOikaisu};
// The digit columns of record 3/5 as a mask of the record's bytes, for a
// check of the whole record in one branch-free pass.
struct cNumeromaski {
  unsigned char numero[kTietueenPituus];
  constexpr cNumeromaski() : numero() {
    for (const cAla& a : kMaksunNumerot)
      for (std::size_t i = a.alku; i < a.alku + a.pituus; ++i) numero[i] = 1;
  }
};
constexpr cNumeromaski kMaksunMaski;

// True when every digit column of the record r (90 bytes) holds a digit.
bool maksun_numerot_kunnossa(std::string_view r) {
  unsigned char vika = 0;
  for (std::size_t i = 0; i < kTietueenPituus; ++i)
    vika |= kMaksunMaski.numero[i] & static_cast<unsigned char>(static_cast<unsigned char>(r[i] - '0') > 9);
  return vika == 0;
}

// Record 0: creation date and time.
constexpr cAla kEranNumerot[] = {{1, 10}};
// Record 9: payments, their sum, corrections, their sum; then the failed
// direct debits, digits or blanks.
constexpr cAla kMaksuja{1, 6}, kMaksujenSumma{7, 11}, kOikaisuja{18, 6}, kOikaisujenSumma{24, 11};
constexpr cAla kSummanNumerot[] = {kMaksuja, kMaksujenSumma, kOikaisuja, kOikaisujenSumma};
constexpr cAla kSummanValinnaiset{35, 17};

// The name field's bytes as Latin-1: the 7-bit Finnish letters [ \ ] { | }
// stand for Ä Ö Å ä ö å, every other byte for itself.
struct cNimenMerkit {
  char merkki[256];
  constexpr cNimenMerkit() : merkki() {
    for (int i = 0; i < 256; ++i) merkki[i] = static_cast<char>(i);
    constexpr char kSeitsenBittiset[] = "[\\]{|}";
    constexpr char kKirjaimet[] = "\xC4\xD6\xC5\xE4\xF6\xE5";
    for (int i = 0; i < 6; ++i) merkki[static_cast<unsigned char>(kSeitsenBittiset[i])] = kKirjaimet[i];
  }
};
constexpr cNimenMerkit kNimenMerkit;

std::int64_t luku(std::string_view rivi, cAla a) {
  std::int64_t n = 0;
  for (char c : rivi.substr(a.alku, a.pituus)) n = n * 10 + (c - '0');
  return n;
}

bool numeroita(std::string_view rivi, cAla a) {
  for (char c : rivi.substr(a.alku, a.pituus))
    if (c < '0' || c > '9') return false;
  return true;
}

// A date YYMMDD as YYYYMMDD in this century; 0 when it cannot be a date.
int paiva(std::string_view rivi, cAla a) {
  const int p = static_cast<int>(luku(rivi, a));
  const int kk = p / 100 % 100, pv = p % 100;
  if (kk < 1 || kk > 12 || pv < 1 || pv > 31) return 0;
  return 20000000 + p;
}

// The text of a field without its trailing blanks.
std::string_view teksti(std::string_view rivi, cAla a) {
  std::string_view t = rivi.substr(a.alku, a.pituus);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// What a line's record is found to be on its own, before its place in the
// file is known.
enum class cVika : std::uint8_t {
  EI,           // nothing wrong with it by itself
  PITUUS,       // not 90 characters long
  NUMERO,       // a non-digit in the digit field ala
  OIKAISU,      // a correction indicator neither 0 nor 1
  PAIVA,        // an impossible date
  VALINNAINEN,  // a record 9's optional fields neither digits nor blanks
  PITKA,        // a line of 1 MiB or more (read from a file only)
};

struct cTietue {
  char laji = 0;       // the record type (its first character)
  bool tyhja = false;  // a blank line (a line beginning with a NUL byte is none)
  cVika vika = cVika::EI;
  std::uint8_t ala_alku = 0, ala_pituus = 0;  // the field of a NUMERO fault
  std::uint32_t pituus = 0;                   // the line's length (for PITUUS)
  bool peruutus = false;                      // record 3/5
  std::uint8_t viitteen_pituus = 0;           // record 3/5: without trailing blanks
  std::uint8_t arkiston_pituus = 0;           // the same for the archive id
  std::int64_t senttia = 0;                   // record 3/5
};

// The first of the fields alat that holds a non-digit, or nullptr.
const cAla* vaara_ala(std::string_view r, const cAla* alat, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!numeroita(r, alat[i])) return &alat[i];
  return nullptr;
}

cTietue numerovika(cTietue t, const cAla* a) {
  t.vika = cVika::NUMERO;
  t.ala_alku = static_cast<std::uint8_t>(a->alku);
  t.ala_pituus = static_cast<std::uint8_t>(a->pituus);
  return t;
}

// Checks the line r (without its line end) by itself: what depends on no
// other line.
cTietue tarkista(std::string_view r) {
  cTietue t;
  if (r.empty() || r == "\r") {
    t.tyhja = true;
    return t;
  }
  t.laji = r[0];
  t.pituus = static_cast<std::uint32_t>(std::min<std::size_t>(r.size(), UINT32_MAX));
  if (r.size() != kTietueenPituus) {
    t.vika = cVika::PITUUS;
    return t;
  }
  switch (t.laji) {
    case '0':
      if (const cAla* a = vaara_ala(r, kEranNumerot, std::size(kEranNumerot))) return numerovika(t, a);
      break;
    case '3':
    case '5': {
      if (!maksun_numerot_kunnossa(r))
        if (const cAla* a = vaara_ala(r, kMaksunNumerot, std::size(kMaksunNumerot))) return numerovika(t, a);
      const char oikaisu = r[kOikaisu.alku];
      if (oikaisu != '0' && oikaisu != '1') {
        t.vika = cVika::OIKAISU;
        return t;
      }
      if (!paiva(r, kKirjauspaiva) || !paiva(r, kMaksupaiva)) {
        t.vika = cVika::PAIVA;
        return t;
      }
      t.senttia = luku(r, kSumma);
      t.peruutus = oikaisu == '1';
      t.viitteen_pituus = static_cast<std::uint8_t>(teksti(r, kViite).size());
      t.arkiston_pituus = static_cast<std::uint8_t>(teksti(r, kArkisto).size());
      break;
    }
    case '9':
      if (const cAla* a = vaara_ala(r, kSummanNumerot, std::size(kSummanNumerot))) return numerovika(t, a);
      for (char c : r.substr(kSummanValinnaiset.alku, kSummanValinnaiset.pituus))
        if ((c < '0' || c > '9') && c != ' ') {
          t.vika = cVika::VALINNAINEN;
          return t;
        }
      break;
    default:
      break;
  }
  return t;
}

// The next line of osa from alku (whole lines, each ended by LF, with or
// without CR before it; only the last part of a file may end without one):
// its text without the line end; alku moves past it.
std::string_view seuraava_rivi(std::string_view osa, std::size_t& alku) {
  std::size_t loppu = osa.find('\n', alku);
  const std::size_t seuraava = loppu == std::string_view::npos ? osa.size() : loppu + 1;
  if (loppu == std::string_view::npos) loppu = osa.size();
  std::string_view r = osa.substr(alku, loppu - alku);
  if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
  alku = seuraava;
  return r;
}

// The payment of the checked record 3/5 r on line rivi. m keeps its
// account from the payment before when it is the same; nimi is working
// room.
void tee_maksu(std::string_view r, long rivi, cPankkimaksu& m, std::string& nimi) {
  m.kirjauspaiva = paiva(r, kKirjauspaiva);
  m.arvopaiva = paiva(r, kMaksupaiva);
  m.senttia = luku(r, kSumma);
  m.veloitus = false;
  m.peruutus = r[kOikaisu.alku] == '1';
  m.viite.assign(teksti(r, kViite));
  m.arkistotunnus.assign(teksti(r, kArkisto));
  m.paikka = 1;
  // The account and the currency are the batch's: set when they change.
  const std::string_view tili = r.substr(kTili.alku, kTili.pituus);
  if (m.tili != tili) m.tili.assign(tili);
  m.rivi = rivi;
  nimi.assign(teksti(r, kNimi));
  bool ascii = true;
  for (char& c : nimi) {
    c = kNimenMerkit.merkki[static_cast<unsigned char>(c)];
    ascii &= static_cast<unsigned char>(c) < 0x80;
  }
  // A name in ASCII is the program's text as it is.
  if (ascii) {
    m.maksaja.swap(nimi);
  } else {
    m.maksaja.clear();
    encoding::append_program_text(nimi, false, m.maksaja);
  }
}

// The order of the records in a file: batches, their totals, blank lines
// only at the end. Takes the lines one at a time, each checked by itself.
class cKtlJarjestys {
 public:
  // Takes line number rivi: its text r (without the line end) and what
  // tarkista found. False at the first fault (then see tulos()).
  bool rivi(long rivi, std::string_view r, const cTietue& t) {
    rivi_ = rivi;
    if (t.vika == cVika::PITKA) return virhe("rivi on yli 1 MiB pitkä"_l1), false;
    // Blank lines may end the file, and nothing else may follow them.
    if (t.tyhja) {
      if (!tyhja_rivi_) tyhja_rivi_ = rivi;
      return true;
    }
    if (tyhja_rivi_) {
      rivi_ = tyhja_rivi_;
      return virhe("tyhjä rivi keskellä tiedostoa"_l1), false;
    }
    ++tietueita_;
    if (t.vika == cVika::PITUUS)
      return virhe(("tietue on "_l1 + std::to_string(t.pituus) + " merkkiä pitkä, ei 90"_l1).c_str()), false;
    switch (t.laji) {
      case '0':
        if (erassa_) return virhe("uusi erä (0) ennen edellisen summatietuetta (9)"_l1), false;
        if (t.vika != cVika::EI) return numerovirhe(t), false;
        erassa_ = true;
        maksuja_ = oikaisuja_ = 0;
        maksusumma_ = oikaisusumma_ = 0;
        return true;
      case '3':
      case '5':
        if (!erassa_) return virhe("maksutietue ilman erätietuetta (0)"_l1), false;
        if (t.vika == cVika::NUMERO) return numerovirhe(t), false;
        if (t.vika == cVika::OIKAISU) return virhe("oikaisutunnus ei ole 0 eikä 1"_l1), false;
        if (t.vika == cVika::PAIVA) return virhe("virheellinen päivämäärä"_l1), false;
        if (t.peruutus) {
          ++oikaisuja_;
          oikaisusumma_ += t.senttia;
        } else {
          ++maksuja_;
          maksusumma_ += t.senttia;
        }
        ++tulos_.maksuja;
        return true;
      case '9':
        if (!erassa_) return virhe("summatietue (9) ilman erätietuetta (0)"_l1), false;
        if (t.vika == cVika::NUMERO) return numerovirhe(t), false;
        if (t.vika == cVika::VALINNAINEN)
          return virhe("merkki, joka ei ole numero, sarakkeissa 36-52"_l1), false;
        return summat(r);
      default:
        return virhe("tuntematon tietuetyyppi"_l1), false;
    }
  }

  // The result once every line has been taken.
  cLuentatulos loppu() {
    if (!tulos_.ok) return tulos_;
    if (tietueita_ == 0) return virhe("tiedostossa ei ole tietueita"_l1);
    if (erassa_) return virhe("tiedosto loppuu ennen erän summatietuetta (9)"_l1);
    return tulos_;
  }

  const cLuentatulos& tulos() const { return tulos_; }
  long rivi() const { return rivi_; }

 private:
  cLuentatulos virhe(const char* syy) {
    tulos_.ok = false;
    tulos_.virhe = "Rivi "_l1 + std::to_string(rivi_) + ": " + syy;
    return tulos_;
  }

  void numerovirhe(const cTietue& t) {
    virhe(("merkki, joka ei ole numero, sarakkeissa "_l1 + std::to_string(t.ala_alku + 1) + "-" +
           std::to_string(t.ala_alku + t.ala_pituus))
              .c_str());
  }

  bool summat(std::string_view r) {
    if (luku(r, kMaksuja) != maksuja_ || luku(r, kMaksujenSumma) != maksusumma_ ||
        luku(r, kOikaisuja) != oikaisuja_ || luku(r, kOikaisujenSumma) != oikaisusumma_) {
      const std::string syy = "summatietueen mukaan "_l1 + std::to_string(luku(r, kMaksuja)) +
                              " maksua ("_l1 + std::to_string(luku(r, kMaksujenSumma)) + " snt) ja " +
                              std::to_string(luku(r, kOikaisuja)) + " oikaisua ("_l1 +
                              std::to_string(luku(r, kOikaisujenSumma)) + " snt), luettiin " +
                              std::to_string(maksuja_) + " (" + std::to_string(maksusumma_) +
                              " snt) ja " + std::to_string(oikaisuja_) + " (" +
                              std::to_string(oikaisusumma_) + " snt)";
      return virhe(syy.c_str()), false;
    }
    erassa_ = false;
    return true;
  }

  cLuentatulos tulos_;
  long rivi_ = 0;
  long tyhja_rivi_ = 0;  // the first blank line, 0 while none
  long tietueita_ = 0;
  bool erassa_ = false;
  std::int64_t maksuja_ = 0, oikaisuja_ = 0, maksusumma_ = 0, oikaisusumma_ = 0;
};

// The state of one reading a part at a time.
class cKtlLukija {
 public:
  explicit cKtlLukija(const cMaksunVastaanotin& v) : vastaanotin_(v) {}

  // Reads the lines of osa: whole lines; only the last part of a file may
  // end without a line end. False at the first fault.
  bool rivit(std::string_view osa) {
    std::size_t alku = 0;
    while (alku < osa.size()) {
      const std::string_view r = seuraava_rivi(osa, alku);
      const cTietue t = tarkista(r);
      if (!jarjestys_.rivi(++rivi_, r, t)) return false;
      if (t.laji == '3' || t.laji == '5') {
        tee_maksu(r, rivi_, m_, nimi_);
        vastaanotin_(m_);
      }
    }
    return true;
  }

  cLuentatulos loppu() { return jarjestys_.loppu(); }
  // The fault of the next line, which is too long to be read.
  cLuentatulos liian_pitka() {
    cTietue t;
    t.laji = 'x';
    t.vika = cVika::PITKA;
    jarjestys_.rivi(++rivi_, {}, t);
    return jarjestys_.tulos();
  }
  const cLuentatulos& tulos() const { return jarjestys_.tulos(); }
  long rivi() const { return rivi_; }

  cLuentatulos lue(std::string_view tiedosto) {
    rivit(tiedosto);
    return loppu();
  }

 private:
  const cMaksunVastaanotin& vastaanotin_;
  cKtlJarjestys jarjestys_;
  long rivi_ = 0;
  cPankkimaksu m_;
  std::string nimi_;
};

// The longest line a file's reading takes (lue_ktl_tiedostosta's block).
constexpr std::size_t kLohko = 1 << 20;

}  // namespace

cLuentatulos lue_ktl(std::string_view teksti, const cMaksunVastaanotin& vastaanotin) {
  return cKtlLukija(vastaanotin).lue(teksti);
}

cLuentatulos lue_ktl_tiedostosta(int fd, const cMaksunVastaanotin& vastaanotin) {
  cKtlLukija lukija(vastaanotin);
  // Whole lines of a block at a time; a block with no line end at all
  // holds a line far too long for a record.
  std::unique_ptr<char[]> puskuri(new char[kLohko]);
  std::size_t kaytossa = 0;
  for (;;) {
    const ssize_t n = read(fd, puskuri.get() + kaytossa, kLohko - kaytossa);
    if (n < 0) {
      if (errno == EINTR) continue;
      cLuentatulos t;
      t.ok = false;
      t.virhe = std::strerror(errno);
      return t;
    }
    kaytossa += static_cast<std::size_t>(n);
    const std::string_view lohko(puskuri.get(), kaytossa);
    if (n == 0) {
      if (!lukija.rivit(lohko)) return lukija.tulos();
      return lukija.loppu();
    }
    const std::size_t viimeinen = lohko.rfind('\n');
    if (viimeinen == std::string_view::npos) {
      if (kaytossa < kLohko) continue;
      return lukija.liian_pitka();
    }
    if (!lukija.rivit(lohko.substr(0, viimeinen + 1))) return lukija.tulos();
    kaytossa -= viimeinen + 1;
    std::memmove(puskuri.get(), puskuri.get() + viimeinen + 1, kaytossa);
  }
}

cKtlTiedosto::cKtlTiedosto(std::string_view teksti, int osia) : kopio_(teksti), teksti_(kopio_) {
  tarkista_rivit(osia, 8);
}

cKtlTiedosto::cKtlTiedosto(std::unique_ptr<cTiedostonSisalto> sisalto, int saikeita)
    : sisalto_(std::move(sisalto)), teksti_(sisalto_->teksti()) {
  tarkista_rivit(0, saikeita);
}

std::unique_ptr<cKtlTiedosto> cKtlTiedosto::lue(const std::string& nimi, int saikeita, bool kerralla) {
  auto sisalto = std::make_unique<cTiedostonSisalto>(nimi, kerralla);
  // A file that grew past what a bank file may be is for the reading a
  // block at a time, as is one that cannot be read whole.
  if (!sisalto->ok() || sisalto->teksti().size() > SUURIN_KTL) return nullptr;
  return std::unique_ptr<cKtlTiedosto>(new cKtlTiedosto(std::move(sisalto), saikeita));
}

void cKtlTiedosto::tarkista_rivit(int osia, int saikeita) {
  const std::string_view kaikki = teksti_;
  const std::size_t koko_ = teksti_.size();
  // The parts begin at line starts: each part's lines are checked on a
  // thread of its own, then their order on this one, part after part.
  const int n = osia > 0 ? osia : parallel::run_count(koko_, std::size_t{1} << 20, saikeita);
  std::vector<std::size_t> rajat(static_cast<std::size_t>(n) + 1, koko_);
  rajat[0] = 0;
  for (int i = 1; i < n; ++i) {
    std::size_t r = std::max(koko_ * static_cast<std::size_t>(i) / static_cast<std::size_t>(n), rajat[i - 1]);
    if (r > 0 && r < koko_) {
      const std::size_t lf = kaikki.find('\n', r - 1);
      r = lf == std::string_view::npos ? koko_ : lf + 1;
    }
    rajat[static_cast<std::size_t>(i)] = r;
  }
  struct cOsa {
    std::vector<cTietue> tietueet;
    std::vector<std::uint64_t> alut;  // where each line starts
    std::vector<std::uint32_t> pituudet;
  };
  std::vector<cOsa> osat(static_cast<std::size_t>(n));
  parallel::for_runs(static_cast<std::size_t>(n), n, [&](int, std::size_t ensimmainen, std::size_t viimeinen) {
    for (std::size_t o = ensimmainen; o < viimeinen; ++o) {
      cOsa& osa = osat[o];
      const std::size_t loppu = rajat[o + 1];
      const std::size_t arvio = (loppu - rajat[o]) / (kTietueenPituus + 1) + 1;
      osa.tietueet.reserve(arvio);
      osa.alut.reserve(arvio);
      osa.pituudet.reserve(arvio);
      std::size_t alku = rajat[o];
      const std::string_view teksti = kaikki.substr(0, loppu);
      while (alku < loppu) {
        const std::size_t tasta = alku;
        const std::string_view r = seuraava_rivi(teksti, alku);
        cTietue t;
        // A line as long as a file's reading block or longer: the reading
        // of a file a block at a time says so.
        const std::size_t ilman_loppua = alku - tasta - (teksti[alku - 1] == '\n' ? 1 : 0);
        if (ilman_loppua >= kLohko) {
          t.vika = cVika::PITKA;
          t.laji = 'x';
        } else {
          t = tarkista(r);
        }
        osa.tietueet.push_back(t);
        osa.alut.push_back(tasta);
        osa.pituudet.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(r.size(), UINT32_MAX)));
      }
    }
  });
  cKtlJarjestys jarjestys;
  long rivi = 0;
  maksut_.reserve(koko_ / (kTietueenPituus + 1) + 1);
  for (cOsa& osa : osat) {
    for (std::size_t i = 0; i < osa.tietueet.size(); ++i) {
      const cTietue& t = osa.tietueet[i];
      const std::string_view r = kaikki.substr(osa.alut[i], osa.pituudet[i]);
      if (!jarjestys.rivi(++rivi, r, t)) {
        tulos_ = jarjestys.tulos();
        return;
      }
      if (t.laji == '3' || t.laji == '5') {
        // The account is the batch's: kept once for each run of payments to one.
        const std::string_view tili = r.substr(kTili.alku, kTili.pituus);
        if (tilit_.empty() || tilit_.back() != tili) tilit_.emplace_back(tili);
        maksut_.push_back({static_cast<std::uint32_t>(osa.alut[i]), static_cast<std::uint32_t>(rivi),
                           static_cast<std::uint32_t>(tilit_.size() - 1), t.viitteen_pituus,
                           t.arkiston_pituus, t.peruutus, t.senttia});
      }
    }
    osa = cOsa();
  }
  tulos_ = jarjestys.loppu();
}

cMaksunNakyma cKtlTiedosto::nakyma(std::size_t i) const {
  const cMaksu& k = maksut_[i];
  // Made without reading the record: the classification of a million
  // payments reads only what it uses.
  const char* r = teksti_.data() + k.alku;
  cMaksunNakyma m;
  m.senttia = k.senttia;
  m.peruutus = k.peruutus;
  m.viite = std::string_view(r + kViite.alku, k.viitteen_pituus);
  m.arkistotunnus = std::string_view(r + kArkisto.alku, k.arkiston_pituus);
  m.tili = tilit_[k.tili];
  m.rivi = k.rivi;
  return m;
}

void cKtlTiedosto::maksu(std::size_t i, cPankkimaksu& m) const {
  const cMaksu& k = maksut_[i];
  std::string nimi;
  tee_maksu(teksti_.substr(k.alku, kTietueenPituus), k.rivi, m, nimi);
}

cKtlTiedosto::~cKtlTiedosto() = default;
