// The fee ledger's text format.
#include "model/fee_ledger.h"

#include <charconv>

#include "model/money.h"
#include "model/reference.h"
#include "util/encoding.h"
#include "util/latin1.h"
#include "util/text.h"

namespace {

constexpr std::string_view kVersio = "vorna-maksut\t1";

struct cLajinNimi {
  cMaksunLaji laji;
  const char* nimi;
};
// Used in both directions. A kind without a row here would be written with an empty name, which
// the reader refuses.
constexpr cLajinNimi kLajit[] = {
    {cMaksunLaji::KASI, "kasi"},
    {cMaksunLaji::PANKKI, "pankki"},
    {cMaksunLaji::KORJAUS, "korjaus"},
    {cMaksunLaji::PERUUTUS, "peruutus"},
};

// --- Writing ---

void utf8(std::string& ulos, char32_t c) {
  // One, two or three bytes, for values up to U+FFFF. ä, E4, takes the second branch: C0 | 3 gives
  // C3 and 80 | 24 gives A4.
  if (c < 0x80) {
    ulos += static_cast<char>(c);
  } else if (c < 0x800) {
    ulos += static_cast<char>(0xC0 | (c >> 6));
    ulos += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    ulos += static_cast<char>(0xE0 | (c >> 12));
    ulos += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    ulos += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A text of the program in UTF-8, its escapes written.
void teksti(std::string& ulos, std::string_view s) {
  // Escaping tab and line ends is what keeps a text inside its own field and line. The cast to
  // unsigned char keeps bytes from 80 up from turning negative where char is signed.
  for (char c : s) {
    switch (c) {
      case '\\': ulos += "\\\\"; break;
      case '\t': ulos += "\\t"; break;
      case '\r': ulos += "\\r"; break;
      case '\n': ulos += "\\n"; break;
      default: utf8(ulos, tekstin_merkki(static_cast<unsigned char>(c)));
    }
  }
}

std::string paiva_tekstiksi(int p) {
  if (!p) return "";
  char buf[16];
  // 20260331 splits into 2026, 03 and 31.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p / 10000, p / 100 % 100, p % 100);
  return buf;
}

// The fields are views, so their strings must live through the call; temporaries such as
// std::to_string(...) in the caller's list do. Nothing is escaped here: a free text must have gone
// through teksti first.
void rivi(std::string& ulos, std::initializer_list<std::string_view> kentat) {
  bool eka = true;
  for (std::string_view k : kentat) {
    if (!eka) ulos += '\t';
    ulos += k;
    eka = false;
  }
  ulos += '\n';
}

// --- Reading ---

class cKirjanLukija {
 public:
  // Gives the lines to tietue until one is refused, then checks that all settings were seen. The
  // first reason stored in syy_ ends the reading, and a ledger is returned only when there is
  // none. The members are not reset, so one object reads one text; lue_maksukirja makes a new one
  // for each call.
  std::optional<cMaksukirja> lue(std::string_view t, cMaksukirjanVirhe* virhe) {
    std::size_t alku = 0;
    // A line end at the very end starts no further line. An empty line elsewhere does reach tietue
    // and is refused as an unknown record.
    while (alku < t.size()) {
      ++rivi_;
      std::size_t loppu = t.find('\n', alku);
      if (loppu == std::string_view::npos) loppu = t.size();
      std::string_view r = t.substr(alku, loppu - alku);
      alku = loppu + 1;
      if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
      if (!tietue(r)) break;
    }
    if (syy_.empty() && rivi_ == 0) syy_ = "tiedosto on tyhjä"_l1;
    if (syy_.empty()) {
      static constexpr const char* kAsetukset[] = {"saaja", "iban", "bic", "vuosi", "erapaiva", "rf"};
      // Names the first missing setting; the error then carries the number of the last line read.
      for (int i = 0; i < 6 && syy_.empty(); ++i)
        if (!annettu_[i]) syy_ = std::string("asetus ") + kAsetukset[i] + " puuttuu";
    }
    if (!syy_.empty()) {
      if (virhe) *virhe = {rivi_, syy_};
      return std::nullopt;
    }
    return kirja_;
  }

 private:
  // Returns false so that a check can store its reason and fail in one return statement.
  bool hylkaa(std::string syy) {
    syy_ = std::move(syy);
    return false;
  }

  bool luku(std::string_view s, std::int64_t& n, std::int64_t pienin, std::int64_t suurin) {
    // from_chars stops at the first character it cannot use, so p must have reached the end: "12x"
    // is refused. So is a leading zero, as in "07", which leaves each number one spelling.
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || n < pienin || n > suurin ||
        (s.size() > 1 && s[0] == '0'))
      return hylkaa("ei ole luku: "_l1 + std::string(s));
    return true;
  }

  bool summa(std::string_view s, std::int64_t& n) {
    // Exactly the writer's form: an optional minus, euros, a point, two digits.
    const bool miinus = !s.empty() && s[0] == '-';
    const std::string_view m = miinus ? s.substr(1) : s;
    // The length is tested first, as the index counts back from the end. "0.05" is the shortest
    // form; "5.5" and "1 000.00" are stopped before lue_rahasumma sees them.
    const auto a = m.size() >= 4 && m[m.size() - 3] == '.' && m.find_first_of(" ,") == std::string_view::npos
                       ? lue_rahasumma(m)
                       : std::nullopt;
    // Refuses what the writer would not produce: "05.00" has a needless zero and "-0.00" a sign on
    // nothing.
    if (!a || (m.size() > 4 && m[0] == '0') || (miinus && *a == 0))
      return hylkaa("ei ole rahamäärä: "_l1 + std::string(s));
    n = miinus ? -*a : *a;
    return true;
  }

  bool paiva(std::string_view s, int& p, bool tyhja_kay) {
    if (s.empty() && tyhja_kay) {
      p = 0;
      return true;
    }
    int v = 0;
    bool ok = s.size() == 10 && s[4] == '-' && s[7] == '-';
    // Gathers the eight digits into one number, stepping over the hyphens: "2026-03-31" becomes
    // 20260331. A wrong length or separator leaves ok false, so the loop never indexes past a
    // short text.
    for (std::size_t i = 0; ok && i < 10; ++i) {
      if (i == 4 || i == 7) continue;
      ok = s[i] >= '0' && s[i] <= '9';
      v = v * 10 + (s[i] - '0');
    }
    const int kk = v / 100 % 100, pv = v % 100;
    if (!ok || kk < 1 || kk > 12 || pv < 1 || pv > 31 || v / 10000 < 1)
      return hylkaa("ei ole päivämäärä (vvvv-kk-pp): "_l1 + std::string(s));
    p = v;
    return true;
  }

  // A text field in UTF-8 with escapes, as the program's text.
  bool teksti(std::string_view s, std::string& ulos) {
    std::string raaka;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\\') {
        raaka += s[i];
        continue;
      }
      // Steps to the character after the backslash; a backslash that ends the field is refused
      // before s[i] is read.
      if (++i == s.size()) return hylkaa("kenoviiva rivin lopussa"_l1);
      switch (s[i]) {
        case '\\': raaka += '\\'; break;
        case 't': raaka += '\t'; break;
        case 'r': raaka += '\r'; break;
        case 'n': raaka += '\n'; break;
        default: return hylkaa("tuntematon merkintä \\"_l1 + std::string(1, s[i]));
      }
    }
    // Checked after the escapes are undone, on the bytes that are then converted.
    if (!encoding::valid_utf8(raaka)) return hylkaa("teksti ei ole UTF-8:aa"_l1);
    ulos.clear();
    if (encoding::append_program_text(raaka, true, ulos) != 0) return hylkaa("tekstissä on merkki, jota ohjelma ei tunne"_l1);
    return true;
  }

  bool tietue(std::string_view r) {
    kentat_.clear();
    // Splits at every tab and keeps empty fields, so n tabs give n + 1 fields. Even an empty line
    // gives one, which makes kentat_[0] below valid.
    for (std::size_t a = 0;;) {
      const std::size_t b = r.find('\t', a);
      kentat_.push_back(r.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
      if (b == std::string_view::npos) break;
      a = b + 1;
    }
    if (rivi_ == 1) {
      if (r != kVersio) return hylkaa("ensimmäinen rivi ei ole \"vorna-maksut<TAB>1\""_l1);
      return true;
    }
    const std::string_view laji = kentat_[0];
    auto kenttia = [&](std::size_t n) {
      if (kentat_.size() == n) return true;
      return hylkaa(std::string(laji) + ": " + std::to_string(kentat_.size()) + " kenttää, pitää olla "_l1 +
                    std::to_string(n));
    };
    // The order is shared with the list in lue, the flags in annettu_ and the cases of asetus: an
    // index means the same setting in all four.
    static constexpr const char* kAsetukset[] = {"saaja", "iban", "bic", "vuosi", "erapaiva", "rf"};
    for (int i = 0; i < 6; ++i) {
      if (laji != kAsetukset[i]) continue;
      if (!kenttia(2)) return false;
      // Marked as given before its value is read; a bad value ends the reading anyway.
      if (annettu_[i]) return hylkaa(std::string("asetus ") + kAsetukset[i] + " kahdesti");
      annettu_[i] = true;
      return asetus(i, kentat_[1]);
    }
    if (laji == "maksu") {
      if (!kenttia(7)) return false;
      cKirjattuMaksu m;
      std::int64_t paikka = 0;
      // The checks run in field order and stop at the first failure, so the reason kept is that of
      // the leftmost bad field.
      if (!luku(kentat_[1], m.jasen, 1, INT32_MAX) || !summa(kentat_[2], m.senttia) ||
          !paiva(kentat_[3], m.paiva, false))
        return false;
      const cLajinNimi* l = nullptr;
      for (const cLajinNimi& k : kLajit)
        if (kentat_[4] == k.nimi) l = &k;
      if (!l) return hylkaa("tuntematon maksun laji: "_l1 + std::string(kentat_[4]));
      m.laji = l->laji;
      if (!teksti(kentat_[5], m.arkistotunnus)) return false;
      // A reversal also comes from the bank, so both kinds need an archive id and a place of at
      // least 1. For the other kinds the id must be empty and the place exactly "0".
      const bool pankista = m.laji == cMaksunLaji::PANKKI || m.laji == cMaksunLaji::PERUUTUS;
      if (pankista) {
        if (m.arkistotunnus.empty()) return hylkaa("pankin maksulta puuttuu arkistointitunnus"_l1);
        if (!luku(kentat_[6], paikka, 1, INT32_MAX)) return false;
      } else if (!m.arkistotunnus.empty() || kentat_[6] != "0") {
        return hylkaa("vain pankin maksulla on arkistointitunnus ja paikka"_l1);
      }
      // Fits an int: luku limited it to INT32_MAX, or it is still 0.
      m.paikka = static_cast<int>(paikka);
      kirja_.maksut.push_back(std::move(m));
      return true;
    }
    if (laji == "historia") {
      if (!kenttia(5)) return false;
      cVuodenMaksu h;
      std::int64_t vuosi = 0;
      if (!luku(kentat_[1], vuosi, 1, 9999) || !luku(kentat_[2], h.jasen, 1, INT32_MAX) ||
          !summa(kentat_[3], h.maksu) || !summa(kentat_[4], h.maksettu))
        return false;
      h.vuosi = static_cast<int>(vuosi);
      kirja_.historia.push_back(h);
      return true;
    }
    // The name is cut to 40 characters, so that a long line of foreign data does not fill the
    // message.
    return hylkaa("tuntematon tietue: "_l1 + std::string(laji.substr(0, 40)));
  }

  bool asetus(int i, std::string_view arvo) {
    cMaksuasetukset& a = kirja_.asetukset;
    std::int64_t n = 0;
    switch (i) {
      case 0: return teksti(arvo, a.saaja);
      case 1:
        // The number must pass its check and already be in the form iban_koneelle gives, so it is
        // stored just as it was read.
        if (!iban_kelpaa(arvo) || arvo != iban_koneelle(arvo)) return hylkaa("tilinumero ei kelpaa: "_l1 + std::string(arvo));
        a.iban = std::string(arvo);
        return true;
      case 2:
        // Empty is allowed and skips the check.
        if (!arvo.empty() && !bic_kelpaa(arvo)) return hylkaa("BIC ei kelpaa: "_l1 + std::string(arvo));
        a.bic = std::string(arvo);
        return true;
      case 3:
        if (!luku(arvo, n, 1, 9999)) return false;
        a.vuosi = static_cast<int>(n);
        return true;
      case 4: return paiva(arvo, a.erapaiva, true);
      case 5:
        if (arvo != "0" && arvo != "1") return hylkaa("rf ei ole 0 eikä 1"_l1);
        a.rf = arvo == "1";
        return true;
    }
    return false;
  }

  long rivi_ = 0;
  std::string syy_;
  bool annettu_[6] = {};
  // Views into the text given to lue, replaced at each line; what is kept in kirja_ is copied out
  // of them.
  std::vector<std::string_view> kentat_;
  cMaksukirja kirja_;
};

}  // namespace

std::string maksukirja_tekstiksi(const cMaksukirja& k) {
  std::string t;
  t += kVersio;
  t += '\n';
  const cMaksuasetukset& a = k.asetukset;
  std::string saaja;
  // The payee's name and the archive ids are the fields written through teksti; the IBAN and BIC
  // go out as they are.
  teksti(saaja, a.saaja);
  rivi(t, {"saaja", saaja});
  rivi(t, {"iban", a.iban});
  rivi(t, {"bic", a.bic});
  rivi(t, {"vuosi", std::to_string(a.vuosi)});
  rivi(t, {"erapaiva", paiva_tekstiksi(a.erapaiva)});
  rivi(t, {"rf", a.rf ? "1" : "0"});
  for (const cKirjattuMaksu& m : k.maksut) {
    const char* laji = "";
    for (const cLajinNimi& l : kLajit)
      if (l.laji == m.laji) laji = l.nimi;
    std::string arkisto;
    teksti(arkisto, m.arkistotunnus);
    rivi(t, {"maksu", std::to_string(m.jasen), rahasumma_tekstiksi(m.senttia), paiva_tekstiksi(m.paiva), laji,
             arkisto, std::to_string(m.paikka)});
  }
  for (const cVuodenMaksu& h : k.historia)
    rivi(t, {"historia", std::to_string(h.vuosi), std::to_string(h.jasen), rahasumma_tekstiksi(h.maksu),
             rahasumma_tekstiksi(h.maksettu)});
  return t;
}

std::optional<cMaksukirja> lue_maksukirja(std::string_view teksti, cMaksukirjanVirhe* virhe) {
  return cKirjanLukija().lue(teksti, virhe);
}
