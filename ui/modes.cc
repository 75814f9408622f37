// Which command-line mode runs.
#include "ui/modes.h"

#include <cstring>

namespace {

struct cTila {
  const char* nimi;
  int (*aja)(int argc, char* argv[]);
};

constexpr cTila TILAT[] = {
    {"--export", vie_rekisteri},
    {"--import", tuo_rekisteriin},
    {"--list", luettele_rekisteri},
};

const cTila* tila(const char* argumentti) {
  if (!argumentti) return nullptr;
  for (const cTila& t : TILAT) {
    if (std::strcmp(t.nimi, argumentti) == 0) return &t;
  }
  return nullptr;
}

}  // namespace

bool on_komentorivitila(const char* argumentti) { return tila(argumentti) != nullptr; }

int aja_komentorivitila(int argc, char* argv[]) { return tila(argv[1])->aja(argc - 2, argv + 2); }
