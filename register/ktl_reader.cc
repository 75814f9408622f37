// The KTL reader: record layouts as tables of fields.
#include "register/ktl_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

namespace {

// The columns of a payment record kept with the payment: from the booking
// date to the end of the name.
constexpr std::size_t kKenttienAlku = kKirjauspaiva.alku;
constexpr std::size_t kKenttienLoppu = kNimi.alku + kNimi.pituus;

// What a part's reading asks of a file at a time, and its buffer: room
// for a line as long as a record may be, and a read more.
constexpr std::size_t kLuku = 1 << 18;
constexpr std::size_t kIkkuna = kLohko + kLuku;

// The bytes of a text, or of a file read through a buffer of its own, for
// reading lines from places that only grow.
class cIkkuna {
 public:
  explicit cIkkuna(std::string_view teksti) : teksti_(teksti), koko_(teksti.size()) {}
  cIkkuna(int fd, std::size_t koko) : fd_(fd), koko_(koko), puskuri_(new char[kIkkuna]) {}

  std::size_t koko() const { return koko_; }
  // The bytes from place s (before koko()) on: at least n of them (n at
  // most kLohko), or all to the end. The view lasts until the next call;
  // it is empty when a read of the file fails or finds the file shorter.
  std::string_view alkaen(std::size_t s, std::size_t n) {
    if (!puskuri_) return teksti_.substr(s);
    const std::size_t tarve = s + std::min(n, koko_ - s);
    if (s < alku_ || tarve > loppu_) {
      // What the buffer holds from s on is kept; the rest is read after it.
      if (s >= alku_ && s < loppu_)
        std::memmove(puskuri_.get(), puskuri_.get() + (s - alku_), loppu_ - s);
      else
        loppu_ = s;
      alku_ = s;
      while (loppu_ < tarve) {
        const std::size_t n_luku = std::min({kIkkuna - (loppu_ - alku_), kLuku, koko_ - loppu_});
        const ssize_t k =
            ::pread(fd_, puskuri_.get() + (loppu_ - alku_), n_luku, static_cast<off_t>(loppu_));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return {};
        loppu_ += static_cast<std::size_t>(k);
      }
    }
    return std::string_view(puskuri_.get() + (s - alku_), loppu_ - s);
  }

 private:
  std::string_view teksti_;
  int fd_ = -1;
  std::size_t koko_;
  std::unique_ptr<char[]> puskuri_;  // the file's bytes [alku_, loppu_)
  std::size_t alku_ = 0, loppu_ = 0;
};

}  // namespace

class cKtlTiedosto::cOsa {
 public:
  // The part's payments, their lines numbered in the part.
  page_vector<cMaksu> maksut;
  // The part's other lines: their number in the part, what they are found
  // to be, and a record 9's text (its totals are checked in order).
  struct cMuu {
    std::uint32_t rivi;
    cTietue tietue;
    std::string teksti;
  };
  std::vector<cMuu> muut;
  std::vector<std::string> tilit;  // one for each run of payments to one account
  std::uint32_t riveja = 0;
  bool lukuvirhe = false;

  // Reads the lines of ikkuna that begin in [alku, loppu), up to the first
  // that is at fault by itself: the lines after it never count, as the
  // faults are taken in order.
  void lue(cIkkuna& ikkuna, std::size_t alku, std::size_t loppu) {
    const std::size_t koko = ikkuna.koko();
    loppu = std::min(loppu, koko);
    std::size_t s = alku;
    if (s > 0) {
      // The first line that begins in the part begins after a line end
      // from alku - 1 on.
      std::size_t p = s - 1;
      s = loppu;
      while (p + 1 < loppu) {
        const std::string_view w = ikkuna.alkaen(p, kLohko);
        if (w.empty()) return void(lukuvirhe = true);
        const std::size_t n = std::min(w.size(), loppu - 1 - p);
        if (const void* lf = std::memchr(w.data(), '\n', n)) {
          s = p + static_cast<std::size_t>(static_cast<const char*>(lf) - w.data()) + 1;
          break;
        }
        p += n;
      }
    }
    maksut.reserve((loppu - std::min(s, loppu)) / (kTietueenPituus + 1) + 1);
    while (s < loppu) {
      std::string_view w = ikkuna.alkaen(s, kTietueenPituus + 2);
      if (w.empty()) return void(lukuvirhe = true);
      std::size_t seuraava = 0;
      std::string_view r = seuraava_rivi(w, seuraava);
      // A line whose end was not in sight: as much of it as a line may be.
      if (w[seuraava - 1] != '\n' && w.size() < kLohko && s + w.size() < koko) {
        w = ikkuna.alkaen(s, kLohko);
        if (w.empty()) return void(lukuvirhe = true);
        seuraava = 0;
        r = seuraava_rivi(w, seuraava);
      }
      cTietue t;
      // A line as long as a file's reading block or longer: the reading
      // of a file a block at a time says so.
      if (seuraava - (w[seuraava - 1] == '\n' ? 1 : 0) >= kLohko) {
        t.vika = cVika::PITKA;
        t.laji = 'x';
      } else {
        t = tarkista(r);
      }
      s += seuraava;
      if ((t.laji == '3' || t.laji == '5') && t.vika == cVika::EI) {
        cMaksu m;
        std::memcpy(m.kentat, r.data() + kKenttienAlku, sizeof m.kentat);
        m.senttia = t.senttia;
        m.rivi = riveja;
        const std::string_view tili = r.substr(kTili.alku, kTili.pituus);
        if (tilit.empty() || tilit.back() != tili) tilit.emplace_back(tili);
        m.tili = static_cast<std::uint32_t>(tilit.size() - 1);
        m.viitteen_pituus = t.viitteen_pituus;
        m.arkiston_pituus = t.arkiston_pituus;
        m.peruutus = t.peruutus;
        maksut.push_back(m);
      } else {
        muut.push_back(
            {riveja, t, t.laji == '9' && t.vika == cVika::EI ? std::string(r) : std::string()});
      }
      ++riveja;
      if (t.vika != cVika::EI) return;
    }
  }
};

cKtlTiedosto::cKtlTiedosto(std::string_view teksti, int osia) {
  tarkista_rivit(&teksti, -1, teksti.size(), osia, 8);
}

std::unique_ptr<cKtlTiedosto> cKtlTiedosto::lue(int fd, int saikeita, int osia) {
  struct stat ennen;
  if (::fstat(fd, &ennen) != 0 || !S_ISREG(ennen.st_mode) ||
      static_cast<std::uint64_t>(ennen.st_size) > SUURIN_KTL)
    return nullptr;
  std::unique_ptr<cKtlTiedosto> k(new cKtlTiedosto());
  if (!k->tarkista_rivit(nullptr, fd, static_cast<std::size_t>(ennen.st_size), osia, saikeita))
    return nullptr;
  // The parts were read at different times: a file written meanwhile is for
  // the reading a block at a time.
  struct stat jalkeen;
  if (::fstat(fd, &jalkeen) != 0 || jalkeen.st_size != ennen.st_size ||
      jalkeen.st_mtim.tv_sec != ennen.st_mtim.tv_sec ||
      jalkeen.st_mtim.tv_nsec != ennen.st_mtim.tv_nsec)
    return nullptr;
  return k;
}

bool cKtlTiedosto::tarkista_rivit(const std::string_view* teksti, int fd, std::size_t koko,
                                  int osia, int saikeita) {
  static_assert(sizeof(cMaksu::kentat) == kKenttienLoppu - kKenttienAlku);
  // Each part's lines are read and checked on a thread of its own, then
  // their order on this one, part after part.
  const int n = osia > 0 ? osia : parallel::run_count(koko, std::size_t{1} << 20, saikeita);
  const std::size_t osia_n = static_cast<std::size_t>(n);
  std::vector<cOsa> osat(osia_n);
  parallel::for_runs(osia_n, n, [&](int, std::size_t ensimmainen, std::size_t viimeinen) {
    cIkkuna ikkuna = teksti ? cIkkuna(*teksti) : cIkkuna(fd, koko);
    for (std::size_t o = ensimmainen; o < viimeinen; ++o)
      osat[o].lue(ikkuna, koko * o / osia_n, koko * (o + 1) / osia_n);
  });
  for (const cOsa& osa : osat)
    if (osa.lukuvirhe) return false;
  cKtlJarjestys jarjestys;
  long rivi = 0;
  bool vika = false;
  cTietue maksu;
  maksu.laji = '3';
  for (cOsa& osa : osat) {
    if (vika) break;
    std::size_t otettu = 0;      // the part's payments taken
    std::uint32_t seuraava = 0;  // the part's next line
    std::uint32_t tili = UINT32_MAX;
    // The payments before the part's line raja, in order.
    const auto maksut_asti = [&](std::uint32_t raja) {
      for (; seuraava < raja; ++seuraava) {
        cMaksu& m = osa.maksut[otettu];
        maksu.peruutus = m.peruutus;
        maksu.senttia = m.senttia;
        if (!jarjestys.rivi(++rivi, {}, maksu)) return false;
        m.rivi = static_cast<std::uint32_t>(rivi);
        // The account is the batch's: kept once for each run of payments to one.
        if (m.tili != tili) {
          tili = m.tili;
          if (tilit_.empty() || tilit_.back() != osa.tilit[tili]) tilit_.push_back(osa.tilit[tili]);
        }
        m.tili = static_cast<std::uint32_t>(tilit_.size() - 1);
        ++otettu;
      }
      return true;
    };
    for (const cOsa::cMuu& muu : osa.muut) {
      if (!maksut_asti(muu.rivi) || !jarjestys.rivi(++rivi, muu.teksti, muu.tietue)) {
        vika = true;
        break;
      }
      ++seuraava;
    }
    if (!vika && !maksut_asti(osa.riveja)) vika = true;
    osa.maksut.resize(otettu);
    osien_alut_.push_back(osien_alut_.back() + otettu);
    osat_.push_back(std::move(osa.maksut));
    osa = cOsa();
  }
  tulos_ = vika ? jarjestys.tulos() : jarjestys.loppu();
  return true;
}

const cKtlTiedosto::cMaksu& cKtlTiedosto::anna(std::size_t i) const {
  // The part whose payments go past i.
  const std::size_t o = static_cast<std::size_t>(
      std::upper_bound(osien_alut_.begin() + 1, osien_alut_.end(), i) - (osien_alut_.begin() + 1));
  return osat_[o][i - osien_alut_[o]];
}

cMaksunNakyma cKtlTiedosto::nakyma(std::size_t i) const {
  const cMaksu& k = anna(i);
  cMaksunNakyma m;
  m.senttia = k.senttia;
  m.peruutus = k.peruutus;
  m.viite = std::string_view(k.kentat + (kViite.alku - kKenttienAlku), k.viitteen_pituus);
  m.arkistotunnus = std::string_view(k.kentat + (kArkisto.alku - kKenttienAlku), k.arkiston_pituus);
  m.tili = tilit_[k.tili];
  m.rivi = k.rivi;
  return m;
}

void cKtlTiedosto::maksu(std::size_t i, cPankkimaksu& m) const {
  const cMaksu& k = anna(i);
  // The record again, as far as a payment is made of it.
  char r[kTietueenPituus];
  std::memset(r, ' ', sizeof r);
  r[0] = '3';
  std::memcpy(r + kTili.alku, tilit_[k.tili].data(), kTili.pituus);
  std::memcpy(r + kKenttienAlku, k.kentat, sizeof k.kentat);
  std::int64_t senttia = k.senttia;
  for (std::size_t j = kSumma.pituus; j-- > 0; senttia /= 10)
    r[kSumma.alku + j] = static_cast<char>('0' + senttia % 10);
  r[kOikaisu.alku] = k.peruutus ? '1' : '0';
  std::string nimi;
  tee_maksu(std::string_view(r, sizeof r), k.rivi, m, nimi);
}

cKtlTiedosto::~cKtlTiedosto() = default;
