// The screen object's construction and destruction: the help file lookup
// and the line-input services that every keyboard line of the run uses.
#include "ui/screen.h"
#include "util/input_hook.h"

cNaytto::cNaytto(cVorna& rekisteri, const std::string& ohjelman_nimi)
    : rekisteri(rekisteri),
      ohje(),
      nykyinen(-1),
      ohjelman_nimi(ohjelman_nimi.empty() ? "vorna" : ohjelman_nimi) {
  // Looked up before the editing line input starts, so the pause of a
  // missing help file reads its line without editing.
  ohje.alusta_help(this->ohjelman_nimi.c_str());
  aloita_syotto(LYHENNETIEDOSTO);
}

cNaytto::~cNaytto() { lopeta_syotto(LYHENNETIEDOSTO); }
