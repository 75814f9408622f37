// Printed forms of accounts, references, sums and dates.
#include "model/payment_format.h"

#include <cctype>
#include <cstdio>

#include "platform/charset.h"
#include "util/text.h"

namespace {
constexpr std::string_view NBSP = "\xC2\xA0";
}  // namespace

std::string ilman_valeja(std::string_view teksti) {
  std::string ulos;
  // Only the plain space is dropped; tabs and no-break spaces stay. The inner cast matters where
  // char is signed: toupper is undefined for negative values other than EOF.
  for (char c : teksti)
    if (c != ' ') ulos += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ulos;
}

bool on_rf_viite(std::string_view viite) {
  return viite.size() >= 2 && std::toupper(static_cast<unsigned char>(viite[0])) == 'R' &&
         std::toupper(static_cast<unsigned char>(viite[1])) == 'F';
}

std::string euroina(std::int64_t sentit) {
  std::string ulos = sentit < 0 ? "-" : "";
  // Negated as unsigned, since -sentit would overflow for the lowest 64-bit value.
  const std::uint64_t maara =
      sentit < 0 ? 0 - static_cast<std::uint64_t>(sentit) : static_cast<std::uint64_t>(sentit);
  const std::string eurot = std::to_string(maara / 100);
  for (std::size_t i = 0; i < eurot.size(); ++i) {
    // For 488315 eurot is "4883": at i = 1 three digits remain, so the space goes before the first
    // 8.
    if (i > 0 && (eurot.size() - i) % 3 == 0) ulos += NBSP;
    ulos += eurot[i];
  }
  char senttiosa[4];
  // Fills the buffer exactly: comma, two digits, terminating zero. Five cents give ",05".
  std::snprintf(senttiosa, sizeof senttiosa, ",%02u", static_cast<unsigned>(maara % 100));
  return ulos + senttiosa;
}

std::string paivana(const cPvm& pvm) {
  // A date with only some parts zero is still printed, zeros included.
  if (pvm.pv == 0 && pvm.kk == 0 && pvm.vv == 0) return "";
  return std::to_string(pvm.pv) + "." + std::to_string(pvm.kk) + "." + std::to_string(pvm.vv);
}

std::string utf8_tekstina(std::string_view teksti) {
  std::string ulos;
  // Spare room for a few characters longer than one byte; beyond that the string grows.
  ulos.reserve(teksti.size() + 8);
  for (char c : teksti) platform::append_utf8(tekstin_merkki(static_cast<unsigned char>(c)), ulos);
  return ulos;
}
