// A small program for terminal tests: writes a title and a name holding
// control bytes through the console stream, then shows the code of every key read through the key
// map until the key q; with the argument "rivi" it first reads one line through the start-up line
// reader and shows its bytes.
#include <cstdio>
#include <cstring>

#include "util/console.h"
#include "util/latin1.h"
#include "util/line_input.h"

namespace {

void nayta_tavut(const char* otsake, const char* teksti) {
  konsoli << otsake;
  char hex[8];
  for (const char* p = teksti; *p; ++p) {
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(*p));
    konsoli << hex;
  }
  konsoli << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  konsoli << "Jäsenrekisteri"_l1 << '\n';
  // A name as a register file may hold it: the screen shows it, and the
  // escape sequence inside it must not clear the screen.
  konsoli << "Nimi: Matti\x1b[2J\x01" << '\n';
  if (argc > 1 && std::strcmp(argv[1], "rivi") == 0) {
    konsoli << "Rivi:" << std::flush;
    char rivi[80];
    int tulos = lue_rivi_nappaimistolta(rivi, sizeof rivi);
    char koodi[32];
    std::snprintf(koodi, sizeof koodi, "tulos %d:", tulos);
    nayta_tavut(koodi, rivi);
  }
  konsoli << "Valmis" << '\n';
  for (;;) {
    int k = lue_koodi();
    char rivi[32];
    std::snprintf(rivi, sizeof rivi, "koodi %04X", k);
    konsoli << rivi << '\n';
    if (k == 'p') {
      int x, y;
      kursori(x, y);  // where the console layer believes the cursor is
      std::snprintf(rivi, sizeof rivi, "paikka %d %d", x, y);
      konsoli << rivi << '\n';
    }
    if (k == 'q') break;
  }
  konsoli << "Loppu" << '\n';
  return 0;
}
