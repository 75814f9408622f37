// Any bytes as a fee ledger: reading must not crash, a refusal names a line
// of the text, and a ledger read must be written so that reading the text
// gives the same ledger and writing it again the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/fee_ledger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view teksti(reinterpret_cast<const char*>(data), size);
  cMaksukirjanVirhe virhe;
  const auto kirja = lue_maksukirja(teksti, &virhe);
  if (!kirja) {
    if (virhe.syy.empty() || virhe.rivi < 0) std::abort();
    return 0;
  }
  const std::string kirjoitettu = maksukirja_tekstiksi(*kirja);
  const auto uudelleen = lue_maksukirja(kirjoitettu);
  if (!uudelleen || !(*uudelleen == *kirja)) std::abort();
  if (maksukirja_tekstiksi(*uudelleen) != kirjoitettu) std::abort();
  return 0;
}
