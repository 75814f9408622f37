// Members written out as text in rounds on threads.
#include "register/member_texts.h"

#include <vector>

#include "util/parallel.h"

namespace {
// A round holds this many members, shared among at most kSaikeita threads
// with at least kJaseniaSaikeelle members each. Two rounds' texts are held
// at once: about 2 x 11 MiB of display forms, less of record lines.
constexpr std::size_t kKierros = 1 << 16;
constexpr int kSaikeita = 8;
constexpr std::size_t kJaseniaSaikeelle = 4096;
}  // namespace

bool kirjoita_jasenet(std::size_t n, const cJasenenTeksti& lisaa,
                      const cTekstinKirjoitus& kirjoita) {
  return parallel::texts_in_rounds(n, kKierros, kJaseniaSaikeelle, kSaikeita, lisaa,
                                   [&](const std::vector<std::string>& palat) {
                                     for (const std::string& pala : palat) {
                                       if (!kirjoita(pala)) return false;
                                     }
                                     return true;
                                   });
}
