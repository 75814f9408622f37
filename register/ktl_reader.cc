// The KTL reader: record layouts as tables of fields.
#include "register/ktl_reader.h"

#include <cstdint>
#include <string>

#include "util/csv.h"
#include "util/latin1.h"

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
// Record 0: creation date and time.
constexpr cAla kEranNumerot[] = {{1, 10}};
// Record 9: payments, their sum, corrections, their sum; then the failed
// direct debits, digits or blanks.
constexpr cAla kMaksuja{1, 6}, kMaksujenSumma{7, 11}, kOikaisuja{18, 6}, kOikaisujenSumma{24, 11};
constexpr cAla kSummanNumerot[] = {kMaksuja, kMaksujenSumma, kOikaisuja, kOikaisujenSumma};
constexpr cAla kSummanValinnaiset{35, 17};

// The 7-bit Finnish letters of the name field and what they stand for.
constexpr char kSeitsenBittiset[] = "[\\]{|}";
constexpr char kKirjaimet[] = "\xC4\xD6\xC5\xE4\xF6\xE5";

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

// The state of one reading.
class cKtlLukija {
 public:
  explicit cKtlLukija(const cMaksunVastaanotin& v) : vastaanotin_(v) {}

  cLuentatulos lue(std::string_view tiedosto) {
    std::size_t alku = 0;
    while (alku < tiedosto.size()) {
      ++rivi_;
      std::size_t loppu = tiedosto.find('\n', alku);
      const std::size_t seuraava = loppu == std::string_view::npos ? tiedosto.size() : loppu + 1;
      if (loppu == std::string_view::npos) loppu = tiedosto.size();
      std::string_view r = tiedosto.substr(alku, loppu - alku);
      if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
      alku = seuraava;
      // Blank lines may end the file, and nothing else may follow them.
      if (r.empty()) {
        if (tiedosto.find_first_not_of("\r\n", alku) != std::string_view::npos)
          return virhe("tyhjä rivi keskellä tiedostoa"_l1);
        break;
      }
      if (!tietue(r)) return tulos_;
    }
    if (tiedosto.find_first_not_of("\r\n") == std::string_view::npos)
      return virhe("tiedostossa ei ole tietueita"_l1);
    if (erassa_) return virhe("tiedosto loppuu ennen erän summatietuetta (9)"_l1);
    return tulos_;
  }

 private:
  cLuentatulos virhe(const char* syy) {
    tulos_.ok = false;
    tulos_.virhe = "Rivi "_l1 + std::to_string(rivi_) + ": " + syy;
    return tulos_;
  }

  bool numerot(std::string_view r, const cAla* alat, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!numeroita(r, alat[i])) {
        virhe(("merkki, joka ei ole numero, sarakkeissa "_l1 + std::to_string(alat[i].alku + 1) + "-" +
               std::to_string(alat[i].alku + alat[i].pituus))
                  .c_str());
        return false;
      }
    }
    return true;
  }

  bool tietue(std::string_view r) {
    if (r.size() != kTietueenPituus) {
      virhe(("tietue on "_l1 + std::to_string(r.size()) + " merkkiä pitkä, ei 90"_l1).c_str());
      return false;
    }
    switch (r[0]) {
      case '0':
        if (erassa_) return virhe("uusi erä (0) ennen edellisen summatietuetta (9)"_l1), false;
        if (!numerot(r, kEranNumerot, std::size(kEranNumerot))) return false;
        erassa_ = true;
        maksuja_ = oikaisuja_ = 0;
        maksusumma_ = oikaisusumma_ = 0;
        return true;
      case '3':
      case '5':
        if (!erassa_) return virhe("maksutietue ilman erätietuetta (0)"_l1), false;
        return maksu(r);
      case '9':
        if (!erassa_) return virhe("summatietue (9) ilman erätietuetta (0)"_l1), false;
        return summat(r);
      default:
        return virhe("tuntematon tietuetyyppi"_l1), false;
    }
  }

  bool maksu(std::string_view r) {
    if (!numerot(r, kMaksunNumerot, std::size(kMaksunNumerot))) return false;
    const char oikaisu = r[kOikaisu.alku];
    if (oikaisu != '0' && oikaisu != '1') return virhe("oikaisutunnus ei ole 0 eikä 1"_l1), false;
    m_.kirjauspaiva = paiva(r, kKirjauspaiva);
    m_.arvopaiva = paiva(r, kMaksupaiva);
    if (!m_.kirjauspaiva || !m_.arvopaiva) return virhe("virheellinen päivämäärä"_l1), false;
    m_.senttia = luku(r, kSumma);
    m_.veloitus = false;
    m_.peruutus = oikaisu == '1';
    m_.viite.assign(teksti(r, kViite));
    m_.arkistotunnus.assign(teksti(r, kArkisto));
    m_.paikka = 1;
    m_.tili.assign(r.substr(kTili.alku, kTili.pituus));
    m_.valuutta = "EUR";
    m_.rivi = rivi_;
    nimi_.assign(teksti(r, kNimi));
    for (char& c : nimi_) {
      const char* p = std::char_traits<char>::find(kSeitsenBittiset, 6, c);
      if (p) c = kKirjaimet[p - kSeitsenBittiset];
    }
    m_.maksaja.clear();
    csv::tekstiksi(nimi_, false, m_.maksaja);
    if (m_.peruutus) {
      ++oikaisuja_;
      oikaisusumma_ += m_.senttia;
    } else {
      ++maksuja_;
      maksusumma_ += m_.senttia;
    }
    ++tulos_.maksuja;
    vastaanotin_(m_);
    return true;
  }

  bool summat(std::string_view r) {
    if (!numerot(r, kSummanNumerot, std::size(kSummanNumerot))) return false;
    for (char c : r.substr(kSummanValinnaiset.alku, kSummanValinnaiset.pituus))
      if ((c < '0' || c > '9') && c != ' ')
        return virhe("merkki, joka ei ole numero, sarakkeissa 36-52"_l1), false;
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

  const cMaksunVastaanotin& vastaanotin_;
  cLuentatulos tulos_;
  long rivi_ = 0;
  bool erassa_ = false;
  std::int64_t maksuja_ = 0, oikaisuja_ = 0, maksusumma_ = 0, oikaisusumma_ = 0;
  cPankkimaksu m_;
  std::string nimi_;
};

}  // namespace

cLuentatulos lue_ktl(std::string_view teksti, const cMaksunVastaanotin& vastaanotin) {
  return cKtlLukija(vastaanotin).lue(teksti);
}
