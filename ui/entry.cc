// Adding members and the field-by-field entry shared by adding and editing.
#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "model/field.h"
#include "model/member.h"
#include "register/club.h"
#include "ui/screen.h"
#include "util/console.h"
#include "util/input_hook.h"
#include "util/latin1.h"
#include "util/line_input.h"
#include "util/text.h"

namespace {

// An answer is read into this many bytes (at most 199 characters).
constexpr int VASTAUKSEN_KOKO = 200;
// Prompt width: the '>' after each label stands in column 18.
constexpr int KEHOTTEEN_LEVEYS = 19;

// One row of the special answers: the entry code and its alternatives,
// separated by '|'.
struct cErikoisvastaus {
  int koodi;
  const char* vaihtoehdot;
};

// Answers that steer the entry instead of giving a value, searched from the
// top. Each alternative must match the whole answer, case included.
constexpr cErikoisvastaus erikoisvastaukset[] = {
    {SYOTTO_PERU, "q"},
    {SYOTTO_EDELLINEN, "^"},
    {SYOTTO_VALMIS, ",|."},
};

}  // namespace

// The entry code of a special answer, or 0 when the answer is a value.
int cNaytto::erikoisvastaus(const std::string& vastaus) {
  for (const cErikoisvastaus& rivi : erikoisvastaukset) {
    if (vertaa_listaan(vastaus.c_str(), rivi.vaihtoehdot, "|", vertaa_tarkasti) == 0) return rivi.koodi;
  }
  return 0;
}

// Reads one answer with arvo as its editable default. 0 when the answer is a
// value (stored in arvo with its spaces tidied; a long default accepted as
// shown stays whole); otherwise the special
// answer's entry code, and arvo is left as it was.
int cNaytto::kysy_jono(const std::string& kehote, std::string& arvo) {
  char vastaus[VASTAUKSEN_KOKO];
  kysy_oletuksella(kehote.c_str(), KEHOTTEEN_LEVEYS, arvo.c_str(), vastaus, sizeof vastaus);
  int koodi = erikoisvastaus(vastaus);
  if (koodi != 0) return koodi;
  // A value longer than the input line is shown cut (the prompt cuts a
  // default to 79 characters, the line editor to the room before the
  // screen's edge). Accepting it as it was shown keeps the whole value: the
  // user cannot see, let alone mean to delete, the part beyond the edge.
  const std::size_t nakyva = static_cast<std::size_t>(std::max(0, alkutekstista_naytetty()));
  if (arvo.size() > nakyva && std::strlen(vastaus) == nakyva &&
      arvo.compare(0, nakyva, vastaus) == 0) {
    return 0;
  }
  poista_tyhjat(vastaus);
  arvo = vastaus;
  return 0;
}

// Asks field i of the working copy w and sets it; the result tells the
// entry where to go next. Refused values and duplicates are explained here.
int cNaytto::kysy_kentta(cJasen& w, int i) {
  const std::string vanha = w.kentan_jono(i);
  std::string arvo = vanha;
  aseta_rivin_muunnos(w.tarkistusfunktio(i));
  int r = kysy_jono(w.kentan_nimi(i), arvo);
  if (r != 0) return r;
  if (i == w.eka_kentta() && arvo.empty()) return SYOTTO_PERU;
  if (arvo == "?") {
    ohje.kentan_help(w.tarkistuksen_nimi(i).c_str());
    return SYOTTO_UUDELLEEN;
  }
  cTarkistusTulos t = w.aseta_kentta(i, arvo);
  int viimeinen = -1;
  switch (t.koodi) {
    case TT_OK:
      return SYOTTO_SEURAAVA;
    case TT_ILMOITUS:
      konsoli << t.viesti << std::endl;
      return SYOTTO_SEURAAVA;
    case TT_VIRHE:
    case TT_EI_KAYTOSSA:
      konsoli << t.viesti << std::endl;
      return SYOTTO_UUDELLEEN;
    case TT_AINUTKERTAINEN:
      if (rekisteri.jasenet().montako_samaa(w, i, viimeinen) == 0) return SYOTTO_SEURAAVA;
      rekisteri.jasenet().anna(viimeinen).tulosta(konsoli);
      konsoli << "On jo ennestään!"_l1 << std::endl;
      w.aseta_kentta(i, vanha);
      return SYOTTO_UUDELLEEN;
    case TT_VAROITA_SAMASTA:
      if (rekisteri.jasenet().montako_samaa(w, i, viimeinen) == 0) return SYOTTO_SEURAAVA;
      rekisteri.jasenet().anna(viimeinen).tulosta(konsoli);
      if (kysy_kylla_ei("On jo, lisätäänkö silti uusi!"_l1)) return SYOTTO_SEURAAVA;
      w.aseta_kentta(i, vanha);
      return SYOTTO_UUDELLEEN;
    default:
      return SYOTTO_SEURAAVA;
  }
}

// Asks the typed fields of m one by one on a copy. 0 when the entry was
// finished (m holds the new values), 1 when it was cancelled (m unchanged).
int cNaytto::syota_kentat(cJasen& m) {
  cJasen w(m);
  const int eka = w.eka_kentta();
  const int n = w.kenttia();
  int i = eka;
  while (i < n) {
    if (i < eka) i = eka;
    switch (kysy_kentta(w, i)) {
      case SYOTTO_SEURAAVA:
        ++i;
        break;
      case SYOTTO_EDELLINEN:
        --i;
        break;
      case SYOTTO_VALMIS:
        i = n;
        break;
      case SYOTTO_PERU:
        return 1;
      default:
        break;
    }
  }
  m = w;
  return 0;
}

// Command 1: adds new members one after another. Each starts as a copy of
// the current member with its personal data emptied, and the command ends
// when an entry is cancelled (normally with an empty name).
void cNaytto::lisaa_jasenia(char nappain) {
  cJasen u(rekisteri.jasenet().anna(nykyinen));
  otsikko(nappain, "Uuden jäsenen lisäys"_l1);
  while (true) {
    // With the largest id taken, every new member would get it again.
    if (rekisteri.jasenet().tunnukset_loppuneet()) {
      ilmoitus(cJasenet::kTunnuksetLoppuneetViesti);
      return;
    }
    u.tyhjenna_henkilotiedot();
    u.rekisteroi();
    konsoli << std::endl
            << "Jäseniä on nyt "_l1 << rekisteri.jasenet().anna_lkm() << "." << std::endl
            << "Anna uusi nimi muodossa sukunimi etunimi" << std::endl;
    while (true) {
      if (syota_kentat(u) != 0) return;
      konsoli << "Lisätäänkö"_l1 << std::endl;
      u.tulosta(konsoli);
      if (kysy_kylla_ei("")) break;
    }
    const std::string virhe = rekisteri.jasenet().lisaa(u);
    if (!virhe.empty()) {
      ilmoitus(virhe.c_str());
      return;
    }
    nykyinen = rekisteri.jasenet().anna_lkm() - 1;
    kirjattu(rekisteri.tiedosto().kirjaa_lisays(u));
  }
}
