// The fee work's journal payloads and their replay.
#include "register/fee_journal.h"

#include <charconv>
#include <unordered_map>

#include "model/money_unit.h"
#include "register/fee_register.h"
#include "storage/journal.h"

namespace {

// Payloads of a season are cut below the journal's record size.
constexpr std::size_t kKaudenPituus = journal::kMaxPayload - 512;

// The most members one season payload may name.
constexpr std::int64_t kTunnuksiaEnintaan = 10000000;

constexpr char HEKSA[] = "0123456789ABCDEF";

// Adds a space and then the text, so that each value starts a new word. An empty text becomes a
// lone "%", which keeps the word count that toista checks. "A B%" is added as " A%20B%25".
void lisaa_teksti(std::string& ulos, const std::string& teksti) {
  ulos += ' ';
  if (teksti.empty()) {
    ulos += '%';
    return;
  }
  // Taken as unsigned: where char is signed, a letter above 0x7f would be negative, pass the test
  // against ' ' and index outside HEKSA. As it is, such bytes are written unchanged.
  for (unsigned char c : teksti) {
    if (c <= ' ' || c == '%' || c == 0x7f) {
      ulos += '%';
      ulos += HEKSA[c >> 4];
      ulos += HEKSA[c & 15];
    } else {
      ulos += static_cast<char>(c);
    }
  }
}

void lisaa_luku(std::string& ulos, std::int64_t luku) {
  ulos += ' ';
  ulos += std::to_string(luku);
}

// Splits a payload at its spaces.
std::vector<std::string> sanat(const std::string& kuvaus) {
  // One empty word to begin with, so that toista can look at s[0] even for an empty payload. Two
  // spaces in a row give an empty word, which luvuksi refuses.
  std::vector<std::string> tulos(1);
  for (char c : kuvaus) {
    if (c == ' ')
      tulos.emplace_back();
    else
      tulos.back() += c;
  }
  return tulos;
}

// The whole word must be one decimal number that fits 64 bits: "", "+5", "12x" and an overflowing
// number give false. luku may have been written even then ("12x" leaves 12), so it counts only
// when the result is true.
bool luvuksi(const std::string& sana, std::int64_t& luku) {
  const char* loppu = sana.data() + sana.size();
  const auto r = std::from_chars(sana.data(), loppu, luku);
  return !sana.empty() && r.ec == std::errc() && r.ptr == loppu;
}

int heksa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reverse of lisaa_teksti: "A%20B%25" gives "A B%". Only the capital digits that HEKSA writes
// are taken back. On false, teksti holds what was decoded so far.
bool tekstiksi(const std::string& sana, std::string& teksti) {
  teksti.clear();
  if (sana == "%") return true;
  for (std::size_t k = 0; k < sana.size(); ++k) {
    if (sana[k] != '%') {
      teksti += sana[k];
      continue;
    }
    // Both digits must be there: in "A%2" the '%' is at 1 and 1 + 2 reaches the size 3, so the
    // word is refused.
    if (k + 2 >= sana.size()) return false;
    const int a = heksa(sana[k + 1]), b = heksa(sana[k + 2]);
    if (a < 0 || b < 0) return false;
    teksti += static_cast<char>(a * 16 + b);
    k += 2;
  }
  return true;
}

// The ids "1-40,45" (or "-") into ids; false when malformed.
bool tunnuksiksi(const std::string& sana, std::vector<std::int64_t>& ids) {
  if (sana == "-") return true;
  std::size_t alku = 0;
  // alku may equal the size, so that the empty item after a last comma is read too: "1," is
  // refused by luvuksi rather than passed as "1". After the last item alku is one past the size
  // and the loop ends.
  while (alku <= sana.size()) {
    std::size_t loppu = sana.find(',', alku);
    if (loppu == std::string::npos) loppu = sana.size();
    const std::string osa = sana.substr(alku, loppu - alku);
    const std::size_t viiva = osa.find('-');
    std::int64_t a = 0, b = 0;
    if (viiva == std::string::npos) {
      if (!luvuksi(osa, a)) return false;
      b = a;
    } else if (!luvuksi(osa.substr(0, viiva), a) || !luvuksi(osa.substr(viiva + 1), b) || b < a ||
               b - a > kTunnuksiaEnintaan) {
      return false;
    }
    // The limit concerns all the ranges of the word together and is tested before the ids are
    // pushed, so that a damaged record does not fill the memory first.
    if (ids.size() + static_cast<std::size_t>(b - a) > kTunnuksiaEnintaan) return false;
    for (std::int64_t id = a; id <= b; ++id) ids.push_back(id);
    alku = loppu + 1;
  }
  return true;
}

// Sets a value for the scope and puts the old one back.
template <class T>
class cPalautus {
 public:
  // The old value is moved out before the new one is moved in; the destructor puts it back on
  // every way out of the scope. The target must outlive this object, which keeps a reference to
  // it.
  cPalautus(T& kohde, T arvo) : kohde_(kohde), vanha_(std::move(kohde)) { kohde_ = std::move(arvo); }
  ~cPalautus() { kohde_ = std::move(vanha_); }
  cPalautus(const cPalautus&) = delete;
  cPalautus& operator=(const cPalautus&) = delete;

 private:
  T& kohde_;
  T vanha_;
};

}  // namespace

// The order of the words is the one toista reads back. The kind is written as the enumerator's
// number, so renumbering cMaksunLaji would change the meaning of journals already written.
std::string maksun_kuvaus(const cKirjattuMaksu& maksu, bool vain_kirjaan) {
  std::string k = vain_kirjaan ? "kirja" : "maksu";
  lisaa_luku(k, maksu.jasen);
  lisaa_luku(k, maksu.senttia);
  lisaa_luku(k, maksu.paiva);
  lisaa_luku(k, static_cast<int>(maksu.laji));
  lisaa_luku(k, maksu.paikka);
  lisaa_teksti(k, maksu.arkistotunnus);
  return k;
}

std::string asetusten_kuvaus(const cMaksuasetukset& a) {
  std::string k = "asetukset";
  lisaa_luku(k, a.vuosi);
  lisaa_luku(k, a.erapaiva);
  lisaa_luku(k, a.rf ? 1 : 0);
  lisaa_teksti(k, a.iban);
  lisaa_teksti(k, a.bic);
  lisaa_teksti(k, a.saaja);
  return k;
}

// Runs of consecutive ids are joined in the order given, without sorting: 1, 2, 3, 7 gives "1-3,7"
// and 7, 1, 2 gives "7,1-2". Each payload repeats the same head, so that it can be replayed by
// itself.
std::vector<std::string> kauden_kuvaukset(int paattyva, int vuosi, std::int64_t maksu,
                                          const std::vector<std::int64_t>& jasenet) {
  std::string alku = "kausi";
  lisaa_luku(alku, paattyva);
  lisaa_luku(alku, vuosi);
  lisaa_luku(alku, maksu);
  alku += ' ';
  std::vector<std::string> tulos;
  std::string k = alku;
  for (std::size_t i = 0; i < jasenet.size();) {
    std::size_t j = i;
    while (j + 1 < jasenet.size() && jasenet[j + 1] == jasenet[j] + 1) ++j;
    // Tested before an item is added, so a payload may pass the limit by one item: a comma, two
    // ids of at most 20 characters and a dash, 42 in all, well within the 512 left free.
    if (k.size() > kKaudenPituus) {
      tulos.push_back(std::move(k));
      k = alku;
    }
    if (k.size() > alku.size()) k += ',';
    k += std::to_string(jasenet[i]);
    if (j > i) k += '-' + std::to_string(jasenet[j]);
    i = j + 1;
  }
  // No ids at all: the "-" keeps the fifth word, and replaying the record still moves the fee year
  // on.
  if (k.size() == alku.size()) k += '-';
  tulos.push_back(std::move(k));
  return tulos;
}

void cMaksut::kirjaa_muutos(const std::string& kuvaus) {
  if (kirjauskoukku) kirjauskoukku(kuvaus);
}

// Replays one payload through the same methods that made the change, and returns an empty string
// or the reason for refusal. The words are parsed before anything is changed, so a malformed
// payload leaves the ledger and the members as they were.
std::string cMaksut::toista(cJasenet& jasenet, const std::string& kuvaus) {
  static const std::string KELVOTON = "Maksumuutos ei kelpaa: ";
  if (vain_luku_) return "Maksutiedosto on vioittunut: maksuja ei voi muuttaa!";
  // What is replayed is in the journal already.
  const cPalautus<std::function<void(const std::string&)>> ilman(kirjauskoukku, {});
  const std::vector<std::string> s = sanat(kuvaus);
  auto indeksi = [&](std::int64_t id) {
    for (int i = jasenet.anna_lkm() - 1; i >= 0; --i)
      if (jasenet.anna(i).tunnus_nro.arvo() == id) return i;
    return -1;
  };
  if ((s[0] == "kirja" || s[0] == "maksu") && s.size() == 7) {
    cKirjattuMaksu m;
    std::int64_t paiva = 0, laji = 0, paikka = 0;
    // PERUUTUS bounds the kinds accepted: one numbered after it would be refused here until this
    // test is changed.
    if (!luvuksi(s[1], m.jasen) || !luvuksi(s[2], m.senttia) || !luvuksi(s[3], paiva) ||
        !luvuksi(s[4], laji) || laji < 0 || laji > static_cast<int>(cMaksunLaji::PERUUTUS) ||
        !luvuksi(s[5], paikka) || !tekstiksi(s[6], m.arkistotunnus))
      return KELVOTON + kuvaus;
    m.paiva = static_cast<int>(paiva);
    m.laji = static_cast<cMaksunLaji>(laji);
    m.paikka = static_cast<int>(paikka);
    if (s[0] == "kirja") {
      lisaa(m);
      return "";
    }
    const int i = indeksi(m.jasen);
    if (i < 0) return KELVOTON + kuvaus;
    return kirjaa(jasenet, i, m);
  }
  if (s[0] == "asetukset" && s.size() == 7) {
    cMaksuasetukset a;
    std::int64_t vuosi = 0, erapaiva = 0, rf = 0;
    if (!luvuksi(s[1], vuosi) || !luvuksi(s[2], erapaiva) || !luvuksi(s[3], rf) ||
        !tekstiksi(s[4], a.iban) || !tekstiksi(s[5], a.bic) || !tekstiksi(s[6], a.saaja))
      return KELVOTON + kuvaus;
    a.vuosi = static_cast<int>(vuosi);
    a.erapaiva = static_cast<int>(erapaiva);
    a.rf = rf != 0;
    // The first settings' corrections are in the journal before them.
    kirja_.asetukset = a;
    kaytossa_ = true;
    muutettu_ = true;
    aseta_rahayksikko(cRahayksikko::EURO);
    jasenet.aseta_muutettu(true);
    return "";
  }
  if (s[0] == "kausi" && s.size() == 5) {
    std::int64_t paattyva = 0, vuosi = 0, maksu = 0;
    std::vector<std::int64_t> ids;
    if (!luvuksi(s[1], paattyva) || !luvuksi(s[2], vuosi) || !luvuksi(s[3], maksu) ||
        !tunnuksiksi(s[4], ids))
      return KELVOTON + kuvaus;
    std::unordered_map<std::int64_t, int> indeksit;
    for (int i = 0; i < jasenet.anna_lkm(); ++i) indeksit.emplace(jasenet.anna(i).tunnus_nro.arvo(), i);
    std::vector<int> kenelle;
    // An id that is no longer in the table is passed over, and the season goes on for the others.
    for (std::int64_t id : ids) {
      const auto l = indeksit.find(id);
      if (l != indeksit.end()) kenelle.push_back(l->second);
    }
    // The ending year comes from the payload, not from the settings: when a season was split into
    // several records, the first one replayed has already set the settings to the new year.
    return aloita_kausi(jasenet, kenelle, static_cast<int>(paattyva), static_cast<int>(vuosi), maksu,
                        false);
  }
  return KELVOTON + kuvaus;
}
