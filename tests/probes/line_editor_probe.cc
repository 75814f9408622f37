// Asks one line with a default through the editing line input and shows the
// answer's bytes in hex, for terminal tests:
//
//   line_editor_probe [default [transform]]
//
// transform "isoksi" upper-cases the line while it is typed. The answer is
// shown on the line after the prompt as "VASTAUS <hex> <result>", where
// result is that of kysy_oletuksella (0: the default kept).
#include <cstdio>
#include <cstring>
#include <string>

#include "util/input_hook.h"
#include "util/line_input.h"
#include "util/text.h"

int main(int argc, char** argv) {
  const char* oletus = argc > 1 ? argv[1] : "Kettu Ari";
  aloita_syotto("probe.lyh");
  if (argc > 2 && std::strcmp(argv[2], "isoksi") == 0) aseta_rivin_muunnos(isoksi);
  char vastaus[80];
  int tulos = kysy_oletuksella("Nimi", 10, oletus, vastaus, sizeof(vastaus));
  std::string hex;
  for (const char* p = vastaus; *p != 0; ++p) {
    char pari[3];
    std::snprintf(pari, sizeof(pari), "%02x", static_cast<unsigned char>(*p));
    hex += pari;
  }
  if (hex.empty()) hex = "-";
  nayta_teksti(("VASTAUS " + hex + " " + std::to_string(tulos) + "\n").c_str());
  lopeta_syotto("probe.lyh");
  return 0;
}
