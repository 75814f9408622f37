// Any bytes as a camt file: reading must not crash or load anything, every
// payment handed out must be counted, and a refusal must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "register/camt_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view teksti(reinterpret_cast<const char*>(data), size);
  long n = 0;
  const cLuentatulos t = lue_camt(teksti, [&](const cPankkimaksu& m) {
    ++n;
    if (m.senttia < 0 || m.paikka < 1 || m.arkistotunnus.empty()) std::abort();
  });
  if (n != t.maksuja || t.ok == !t.virhe.empty()) std::abort();
  return 0;
}
