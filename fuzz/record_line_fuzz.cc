// Any bytes as a record line: reading must not crash or overflow, the line
// written must have exactly thirteen separators, and from the second write
// on the line must not change any more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/member.h"

namespace {

// Reads rivi into a fresh member and writes it back.
std::string kierros(const std::string& rivi) {
  cJasen j;
  std::string r = rivi;
  j.aseta_rivista(r);
  // What follows the thirteenth separator is left in the line.
  std::string kopio = rivi;
  for (int i = 0; i < cJasen::KENTTIA && !kopio.empty(); ++i) {
    const auto p = kopio.find('|');
    kopio = p == std::string::npos ? std::string() : kopio.substr(p + 1);
  }
  if (r != kopio) std::abort();
  return j.jonoksi();
}

std::size_t erottimia(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += c == '|';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string rivi(reinterpret_cast<const char*>(data), size);
  const std::string eka = kierros(rivi);
  if (erottimia(eka) != cJasen::KENTTIA || eka.back() != '|') std::abort();
  // A street's first letter is capitalised only once its leading blanks
  // are gone, and a money text cut to 19 characters may read back as a
  // different amount, so the second line is the fixed point.
  const std::string toka = kierros(eka);
  if (erottimia(toka) != cJasen::KENTTIA) std::abort();
  if (kierros(toka) != toka) std::abort();
  return 0;
}
