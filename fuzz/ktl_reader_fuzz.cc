// Any bytes as a KTL file: reading must not crash, every payment handed out
// must be counted, and a file read whole must have given what its totals say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "register/ktl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view teksti(reinterpret_cast<const char*>(data), size);
  long n = 0;
  const cLuentatulos t = lue_ktl(teksti, [&](const cPankkimaksu& m) {
    ++n;
    if (m.senttia < 0 || m.senttia > 9'999'999'999 || m.paikka != 1 || m.viite.size() > 20 ||
        m.arkistotunnus.size() > 16 || m.tili.size() != 14 || m.rivi < 1)
      std::abort();
  });
  if (n != t.maksuja || t.ok == !t.virhe.empty()) std::abort();
  return 0;
}
