// Money texts of the fee work.
#include "model/money.h"

#include <charconv>

namespace {

bool numero(char c) { return c >= '0' && c <= '9'; }
// A blank between digit groups: a space, or Latin-1's no-break space.
bool valilyonti(char c) { return c == ' ' || c == '\xA0'; }

// Narrows the view without copying. A no-break space is not trimmed, so one at either end of the
// euros reaches the group checks and is refused.
std::string_view siisti(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::int64_t> lue_rahasumma(std::string_view teksti, bool etumerkki) {
  std::string_view s = siisti(teksti);
  bool miinus = false;
  // Blanks are trimmed again after the sign, so "- 5" reads as -500 cents.
  if (etumerkki && !s.empty() && (s.front() == '-' || s.front() == '+')) {
    miinus = s.front() == '-';
    s = siisti(s.substr(1));
  }
  // Cutting at the first separator leaves a second one in the cents, where the length or digit
  // test refuses it: "1.234,50" gives the cents "234,50".
  const std::size_t erotin = s.find_first_of(",.");
  std::string_view eurot = s.substr(0, erotin);
  std::string_view sentit = erotin == std::string_view::npos ? "" : s.substr(erotin + 1);
  if (eurot.empty()) return std::nullopt;
  if (erotin != std::string_view::npos && (sentit.empty() || sentit.size() > 2)) return std::nullopt;
  for (char c : sentit)
    if (!numero(c)) return std::nullopt;
  // The euros: digits, or groups of three after the first, each after one blank.
  const bool ryhmitelty = eurot.find_first_of(" \xA0") != std::string_view::npos;
  std::int64_t e = 0;
  int numeroita = 0, ryhmassa = 0;
  for (std::size_t i = 0; i < eurot.size(); ++i) {
    const char c = eurot[i];
    if (valilyonti(c)) {
      if (i == 0 || valilyonti(eurot[i - 1]) || (numeroita > 3 && ryhmassa != 3) || ryhmassa > 3)
        return std::nullopt;
      ryhmassa = 0;
      continue;
    }
    if (!numero(c)) return std::nullopt;
    ++numeroita;
    ++ryhmassa;
    // Twelve digits, leading zeros included, keep e * 100 + c far inside the int64 range.
    if (numeroita > 12) return std::nullopt;
    e = e * 10 + (c - '0');
  }
  // siisti saw only the ends of the whole text, so "12 ,50" still has its blank here.
  if (valilyonti(eurot.back())) return std::nullopt;
  if (ryhmitelty && ryhmassa != 3) return std::nullopt;
  std::int64_t c = 0;
  // A single digit counts tenths: "25,5" gives c = 50 and a sum of 2550.
  if (!sentit.empty()) c = (sentit[0] - '0') * 10 + (sentit.size() == 2 ? sentit[1] - '0' : 0);
  const std::int64_t summa = e * 100 + c;
  if (summa > SUURIN_SUMMA) return std::nullopt;
  return miinus ? -summa : summa;
}

char* rahasumma_merkeiksi(char* ulos, std::int64_t senttia, char erotin) {
  const bool miinus = senttia < 0;
  // The magnitude without overflow for the smallest int64.
  const std::uint64_t m = miinus ? 0 - static_cast<std::uint64_t>(senttia) : static_cast<std::uint64_t>(senttia);
  // Written apart from the euros, whose zero would lose the sign: -5 cents gives "-0.05".
  if (miinus) *ulos++ = '-';
  ulos = std::to_chars(ulos, ulos + 20, m / 100).ptr;
  *ulos++ = erotin;
  *ulos++ = static_cast<char>('0' + m % 100 / 10);
  *ulos++ = static_cast<char>('0' + m % 10);
  return ulos;
}

std::string rahasumma_tekstiksi(std::int64_t senttia, char erotin) {
  char t[RAHASUMMAN_MERKIT];
  // No NUL ends the characters written, so the returned end pointer sets the length.
  return std::string(t, rahasumma_merkeiksi(t, senttia, erotin));
}
