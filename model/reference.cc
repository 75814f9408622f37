// Payment references, IBAN and BIC texts.
#include "model/reference.h"

#include <cctype>
#include <charconv>

namespace {

// Indexed by distance from the last digit of the base, modulo three: the last digit weighs 7, the
// one before it 3, then 1, then 7 again.
constexpr int kPainot[3] = {7, 3, 1};

bool numero(char c) { return c >= '0' && c <= '9'; }
bool kirjain(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char iso(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// s without spaces, letters upper case.
std::string tiivis(std::string_view s) {
  std::string t;
  t.reserve(s.size());
  for (char c : s)
    if (c != ' ') t += iso(c);
  return t;
}

// Mod 97 of the digits of s, a letter counting as two digits (A = 10 ... Z
// = 35); -1 when s holds anything else.
int mod97(std::string_view s) {
  // Reducing after each character keeps the value small: at most 96 * 100 + 35 before the %, so a
  // text of any length fits an int.
  int jaannos = 0;
  for (char c : s) {
    if (numero(c)) {
      jaannos = (jaannos * 10 + (c - '0')) % 97;
    } else if (kirjain(c)) {
      const int arvo = iso(c) - 'A' + 10;
      // A letter's value has two digits, so the remainder shifts by 100, not 10.
      jaannos = (jaannos * 100 + arvo) % 97;
    } else {
      return -1;
    }
  }
  return jaannos;
}

// Groups of koko characters from the left, separated by one space.
std::string ryhmiin_vasemmalta(std::string_view s, std::size_t koko) {
  std::string t;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i && i % koko == 0) t += ' ';
    t += s[i];
  }
  return t;
}

}  // namespace

int viitteen_tarkiste(std::string_view pohja) {
  if (pohja.empty()) return -1;
  int summa = 0;
  for (std::size_t i = 0; i < pohja.size(); ++i) {
    const char c = pohja[pohja.size() - 1 - i];
    if (!numero(c)) return -1;
    summa += (c - '0') * kPainot[i % 3];
  }
  // Base 1001: 1*7 + 0*3 + 0*1 + 1*7 = 14, so the digit is 6. The outer % 10 turns the 10 of a sum
  // ending in 0 into 0.
  return (10 - summa % 10) % 10;
}

char* jasenen_viite_numeroina(char* ulos, std::int64_t jasen_id) {
  if (jasen_id < 1) return ulos;
  // The limit of 23 leaves the last of the 24 places for the check digit. No NUL is written;
  // callers go by the returned end.
  char* const loppu = std::to_chars(ulos, ulos + 23, jasen_id + VIITTEEN_POHJA).ptr;
  *loppu = static_cast<char>('0' + viitteen_tarkiste(std::string_view(ulos, static_cast<std::size_t>(loppu - ulos))));
  return loppu + 1;
}

std::string jasenen_viite(std::int64_t jasen_id) {
  char numerot[24];
  return std::string(numerot, jasenen_viite_numeroina(numerot, jasen_id));
}

char* jasenen_viite_ryhmiin(char* ulos, std::int64_t jasen_id) {
  char numerot[24];
  const std::size_t n = static_cast<std::size_t>(jasenen_viite_numeroina(numerot, jasen_id) - numerot);
  for (std::size_t i = 0; i < n; ++i) {
    // Counts the digits still to come, so the short group is the first: with n = 7 the only space
    // falls at i = 2.
    if (i && (n - i) % 5 == 0) *ulos++ = ' ';
    *ulos++ = numerot[i];
  }
  return ulos;
}

std::string viite_koneelle(std::string_view viite) {
  std::string t;
  for (char c : viite)
    if (c != ' ' && !(t.empty() && c == '0')) t += c;
  return t;
}

bool viite_kelpaa(std::string_view viite) {
  const std::string v = viite_koneelle(viite);
  if (v.size() < 4 || v.size() > 20) return false;
  const int tarkiste = viitteen_tarkiste(std::string_view(v).substr(0, v.size() - 1));
  // A base with a non-digit gives -1, and '0' - 1 is the character '/', which a text could end in;
  // hence the test for >= 0.
  return tarkiste >= 0 && v.back() == '0' + tarkiste;
}

std::optional<std::int64_t> viitteen_jasen(std::string_view viite) {
  // Read in one pass without a copy: a bank file asks this for every payment.
  char v[20];
  std::size_t n = 0;
  for (char c : viite) {
    if (c == ' ' || (n == 0 && c == '0')) continue;
    // The length test comes before the store, so a 21st significant digit is refused instead of
    // written past v.
    if (!numero(c) || n == sizeof v) return std::nullopt;
    v[n++] = c;
  }
  if (n < 4) return std::nullopt;
  const int tarkiste = viitteen_tarkiste(std::string_view(v, n - 1));
  if (v[n - 1] != '0' + tarkiste) return std::nullopt;
  // A base beyond 18 digits is no member's.
  if (n > 19) return std::nullopt;
  std::int64_t pohja = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) pohja = pohja * 10 + (v[i] - '0');
  // Member ids start at 1, so "10016" (base 1001) gives 1, while base 1000 would give 0.
  if (pohja <= VIITTEEN_POHJA) return std::nullopt;
  return pohja - VIITTEEN_POHJA;
}

std::string viite_ryhmiin(std::string_view viite) {
  const std::string tiivista = tiivis(viite);
  // Only the prefix decides; the check digits are not verified here.
  if (tiivista.size() >= 2 && tiivista[0] == 'R' && tiivista[1] == 'F')
    return ryhmiin_vasemmalta(tiivista, 4);
  std::string v = viite_koneelle(viite);
  // A text of zeros is emptied by viite_koneelle but still prints as "0".
  if (v.empty() && !viite.empty()) v.push_back('0');
  std::string t;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i && (v.size() - i) % 5 == 0) t += ' ';
    t += v[i];
  }
  return t;
}

std::string rf_viite(std::string_view runko) {
  const std::string r = tiivis(runko);
  if (r.empty() || r.size() > 21) return "";
  // The check digits count as 00 while they are unknown, and the prefix goes last, as rf_kelpaa
  // rearranges it.
  const int jaannos = mod97(r + "RF00");
  if (jaannos < 0) return "";
  // The remainder is 0..96, so this is 2..98 and brings the whole to 1 mod 97. Body "10016" leaves
  // 90, giving 8 and "RF0810016"; the tens digit is written even when 0.
  const int tarkiste = 98 - jaannos;
  std::string rf = "RF";
  rf += static_cast<char>('0' + tarkiste / 10);
  rf += static_cast<char>('0' + tarkiste % 10);
  return rf + r;
}

bool rf_kelpaa(std::string_view rf) {
  const std::string r = tiivis(rf);
  if (r.size() < 5 || r.size() > 25 || r.compare(0, 2, "RF") != 0) return false;
  if (!numero(r[2]) || !numero(r[3])) return false;
  // A stray character in the body makes mod97 return -1, which fails here too.
  return mod97(r.substr(4) + r.substr(0, 4)) == 1;
}

std::string rf_runko(std::string_view rf) { return rf_kelpaa(rf) ? tiivis(rf).substr(4) : ""; }

std::string rf_ryhmiin(std::string_view rf) { return ryhmiin_vasemmalta(tiivis(rf), 4); }

bool iban_kelpaa(std::string_view iban) {
  const std::string i = tiivis(iban);
  // The lower bound also makes the indexing of the first four characters below valid.
  if (i.size() < 5 || i.size() > 34) return false;
  if (!kirjain(i[0]) || !kirjain(i[1]) || !numero(i[2]) || !numero(i[3])) return false;
  if (i.compare(0, 2, "FI") == 0 && i.size() != 18) return false;
  return mod97(i.substr(4) + i.substr(0, 4)) == 1;
}

std::string iban_koneelle(std::string_view iban) { return tiivis(iban); }

std::string iban_ryhmiin(std::string_view iban) { return ryhmiin_vasemmalta(tiivis(iban), 4); }

std::string iban_bban(std::string_view iban) {
  const std::string i = tiivis(iban);
  // Tests the shape only, "FI" and 16 digits; the mod 97 check is left to iban_kelpaa.
  if (i.size() != 18 || i.compare(0, 2, "FI") != 0) return "";
  for (std::size_t k = 2; k < i.size(); ++k)
    if (!numero(i[k])) return "";
  return i.substr(4);
}

bool bic_kelpaa(std::string_view bic) {
  if (bic.size() != 8 && bic.size() != 11) return false;
  for (std::size_t i = 0; i < bic.size(); ++i) {
    const char c = bic[i];
    // The text is not passed through tiivis first, so spaces and lower case letters are refused.
    const bool ok = i < 6 ? (c >= 'A' && c <= 'Z') : ((c >= 'A' && c <= 'Z') || numero(c));
    if (!ok) return false;
  }
  return true;
}
