// Any bytes as a KTL file: reading must not crash, every payment handed out
// must be counted, and a file read whole must have given what its totals say.
// The same bytes checked in parts must give the same outcome and payments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "register/ktl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view teksti(reinterpret_cast<const char*>(data), size);
  std::vector<cPankkimaksu> maksut;
  const cLuentatulos t = lue_ktl(teksti, [&](const cPankkimaksu& m) {
    if (m.senttia < 0 || m.senttia > 9'999'999'999 || m.paikka != 1 || m.viite.size() > 20 ||
        m.arkistotunnus.size() > 16 || m.tili.size() != 14 || m.rivi < 1)
      std::abort();
    maksut.push_back(m);
  });
  if (static_cast<long>(maksut.size()) != t.maksuja || t.ok == !t.virhe.empty()) std::abort();
  // A line of a MiB is a fault of the reading in parts only.
  if (size >= (1 << 20)) return 0;
  for (int osia : {1, 3}) {
    const cKtlTiedosto k(teksti, osia);
    if (k.tulos().ok != t.ok || k.tulos().virhe != t.virhe || k.tulos().maksuja != t.maksuja ||
        k.maksuja() != maksut.size())
      std::abort();
    cPankkimaksu m;
    for (std::size_t i = 0; i < k.maksuja(); ++i) {
      k.maksu(i, m);
      if (!(m == maksut[i]) || !(k.nakyma(i) == maksun_nakyma(m))) std::abort();
    }
  }
  return 0;
}
