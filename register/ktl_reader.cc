// The KTL reader: record layouts as tables of fields.
#include "register/ktl_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "util/encoding.h"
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

// The state of one reading.
class cKtlLukija {
 public:
  explicit cKtlLukija(const cMaksunVastaanotin& v) : vastaanotin_(v) {}

  // Reads the lines of osa: whole lines, each ended by LF (with or without
  // CR before it); only the last part of a file may end without one. False
  // at the first fault.
  bool rivit(std::string_view osa) {
    std::size_t alku = 0;
    while (alku < osa.size()) {
      ++rivi_;
      // A record of its right length needs no search for its line end.
      std::size_t loppu;
      if (osa.size() > alku + kTietueenPituus && osa[alku + kTietueenPituus] == '\n')
        loppu = alku + kTietueenPituus;
      else if (osa.size() > alku + kTietueenPituus + 1 && osa[alku + kTietueenPituus] == '\r' &&
               osa[alku + kTietueenPituus + 1] == '\n')
        loppu = alku + kTietueenPituus + 1;
      else
        loppu = osa.find('\n', alku);
      const std::size_t seuraava = loppu == std::string_view::npos ? osa.size() : loppu + 1;
      if (loppu == std::string_view::npos) loppu = osa.size();
      std::string_view r = osa.substr(alku, loppu - alku);
      if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
      alku = seuraava;
      // Blank lines may end the file, and nothing else may follow them.
      if (r.empty() || r == "\r") {
        if (!tyhja_rivi_) tyhja_rivi_ = rivi_;
        continue;
      }
      if (tyhja_rivi_) {
        rivi_ = tyhja_rivi_;
        virhe("tyhjä rivi keskellä tiedostoa"_l1);
        return false;
      }
      ++tietueita_;
      if (!tietue(r)) return false;
    }
    return true;
  }

  // The result once every line has been read.
  cLuentatulos loppu() {
    if (!tulos_.ok) return tulos_;
    if (tietueita_ == 0) return virhe("tiedostossa ei ole tietueita"_l1);
    if (erassa_) return virhe("tiedosto loppuu ennen erän summatietuetta (9)"_l1);
    return tulos_;
  }

  const cLuentatulos& tulos() const { return tulos_; }
  long rivi() const { return rivi_; }

  cLuentatulos lue(std::string_view tiedosto) {
    rivit(tiedosto);
    return loppu();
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
    if (!maksun_numerot_kunnossa(r) && !numerot(r, kMaksunNumerot, std::size(kMaksunNumerot))) return false;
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
    // The account and the currency are the batch's: set when they change.
    const std::string_view tili = r.substr(kTili.alku, kTili.pituus);
    if (m_.tili != tili) m_.tili.assign(tili);
    m_.rivi = rivi_;
    nimi_.assign(teksti(r, kNimi));
    bool ascii = true;
    for (char& c : nimi_) {
      c = kNimenMerkit.merkki[static_cast<unsigned char>(c)];
      ascii &= static_cast<unsigned char>(c) < 0x80;
    }
    // A name in ASCII is the program's text as it is.
    if (ascii) {
      m_.maksaja.swap(nimi_);
    } else {
      m_.maksaja.clear();
      encoding::append_program_text(nimi_, false, m_.maksaja);
    }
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
  long tyhja_rivi_ = 0;  // the first blank line, 0 while none
  long tietueita_ = 0;
  bool erassa_ = false;
  std::int64_t maksuja_ = 0, oikaisuja_ = 0, maksusumma_ = 0, oikaisusumma_ = 0;
  cPankkimaksu m_;
  std::string nimi_;
};

}  // namespace

cLuentatulos lue_ktl(std::string_view teksti, const cMaksunVastaanotin& vastaanotin) {
  return cKtlLukija(vastaanotin).lue(teksti);
}

cLuentatulos lue_ktl_tiedostosta(int fd, const cMaksunVastaanotin& vastaanotin) {
  cKtlLukija lukija(vastaanotin);
  // Whole lines of a block at a time; a block with no line end at all
  // holds a line far too long for a record.
  constexpr std::size_t kLohko = 1 << 20;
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
      cLuentatulos t;
      t.ok = false;
      t.virhe = "Rivi "_l1 + std::to_string(lukija.rivi() + 1) + ": rivi on yli 1 MiB pitkä"_l1;
      return t;
    }
    if (!lukija.rivit(lohko.substr(0, viimeinen + 1))) return lukija.tulos();
    kaytossa -= viimeinen + 1;
    std::memmove(puskuri.get(), puskuri.get() + viimeinen + 1, kaytossa);
  }
}
