// The browse screen of commands 2 and 4: searching by a field with a mask,
// stepping through the members found, editing and deleting.
#include <algorithm>
#include <ostream>
#include <string>

#include "model/member.h"
#include "register/club.h"
#include "ui/fee_texts.h"
#include "ui/screen.h"
#include "util/console.h"
#include "util/latin1.h"
#include "util/line_input.h"

namespace {

constexpr char ESC = 0x1B;

// Browse modes.
constexpr int SELAA_ETSI = 0;
constexpr int SELAA_KORJAA = 1;

// The index of field key c among the typed fields of m, or -1.
int kentta_nappaimesta(const cJasen& m, char c) {
  for (int i = m.eka_kentta(); i < m.kenttia(); ++i)
    if (KENTTAMERKIT[i] == c) return i;
  return -1;
}

}  // namespace

// Command 2: the browse screen that only looks.
void cNaytto::etsi_tietoja(char nappain) {
  otsikko(nappain, "Etsi jäsenen tiedot"_l1);
  selaa(SELAA_ETSI);
}

// Command 4: the browse screen with editing and deleting.
void cNaytto::korjaile_tietoja(char nappain) {
  otsikko(nappain, "Tietojen korjailu");
  selaa(SELAA_KORJAA);
}

// Writes the browse keys offered for the current screen (the first after a
// line end, the others after ", ") and collects them in selausnappaimet.
void cNaytto::selausrivi(const cPermutaatio& osumat, int tila, int paikka,
                         std::string& selausnappaimet) {
  selausnappaimet.clear();
  bool eka = true;
  auto erotin = [&] {
    if (eka)
      konsoli << std::endl;
    else
      konsoli << ", ";
    eka = false;
  };
  if (tila == SELAA_KORJAA && !osumat.empty()) {
    selausnappaimet += "PK";
    erotin();
    konsoli << "P = poisto, K = korjailu";
  }
  const int seuraavia = static_cast<int>(osumat.size()) - 1 - paikka;
  if (seuraavia > 0) {
    selausnappaimet += '+';
    erotin();
    konsoli << "+ = seuraava (" << seuraavia << ")";
  }
  if (paikka > 0) {
    selausnappaimet += '-';
    erotin();
    konsoli << "- = edellinen (" << paikka << ")";
  }
}

// Handles the keys '?' (the field list), '+' and '-' (stepping within the
// hits); true when the key was one of them.
bool cNaytto::yhteiset_nappaimet(char nappain, const cPermutaatio& osumat, int& paikka) {
  switch (nappain) {
    case '?':
      kenttalista(rekisteri.jasenet().anna(nykyinen));
      return true;
    case '+':
      if (paikka < static_cast<int>(osumat.size()) - 1) ++paikka;
      return true;
    case '-':
      if (paikka > 0) --paikka;
      return true;
    default:
      return false;
  }
}

// Writes the keys and names of m's typed fields after an empty line.
void cNaytto::kenttalista(const cJasen& m) {
  konsoli << std::endl << std::endl;
  for (int i = m.eka_kentta(); i < m.kenttia(); ++i)
    konsoli << KENTTAMERKIT[i] << " = " << m.kentan_nimi(i) << std::endl;
}

// Asks a search as the browse screen does: a field by its key ('?' lists
// the fields, Esc goes back), then the mask with the field's name as the
// prompt. The field's index, or -1 when left (Esc, an empty mask or a
// special answer).
int cNaytto::kysy_haku(std::string& maski) {
  const cJasen malli;
  std::string valinnat(KENTTAMERKIT + malli.eka_kentta(), KENTTAMERKIT + malli.kenttia());
  valinnat += '?';
  valinnat += ESC;
  for (;;) {
    konsoli << std::endl << "Valitse kenttä jonka mukaan etsitään (?=kenttälista uudel.) :"_l1;
    const char nappain = odota_nappain(valinnat.c_str(), ESC, true);
    if (nappain == ESC) return -1;
    if (nappain == '?') {
      kenttalista(malli);
      continue;
    }
    const int kentta = kentta_nappaimesta(malli, nappain);
    if (kentta < 0) continue;
    konsoli << std::endl;
    if (kysy_jono(malli.kentan_nimi(kentta), maski) != 0 || maski.empty()) return -1;
    return kentta;
  }
}

// Edits the member at index i on a copy; a cancelled entry changes nothing.
void cNaytto::korjaa_jasen(int i) {
  konsoli << std::endl << std::endl;
  cJasen w(rekisteri.jasenet().anna(i));
  if (syota_kentat(w) != 0) return;
  const std::int64_t ennen = maksettu_senttia(rekisteri.jasenet().anna(i));
  const bool sama = w == rekisteri.jasenet().anna(i);
  if (!rekisteri.jasenet().korvaa(i, w).empty()) return;
  // A paid amount changed by hand goes into the fee ledger as a correction.
  rekisteri.maksut().korjaus(w.tunnus_nro.arvo(), ennen, maksettu_senttia(w), tanaan());
  if (!sama) kirjattu(rekisteri.tiedosto().kirjaa_korjaus(w));
}

// Deletes the member at index i after a confirmation; true when deleted.
bool cNaytto::poista_jasen(int i) {
  konsoli << std::endl << std::endl;
  if (!kysy_kylla_ei("Poistetaanko jäsen"_l1)) return false;
  const int tunnus = rekisteri.jasenet().anna(i).tunnus_nro.arvo();
  rekisteri.jasenet().poista(i);
  kirjattu(rekisteri.tiedosto().kirjaa_poisto(tunnus));
  return true;
}

// The browse screen. It starts on the current member, shows one member of
// the hit list at a time and leaves with Esc, Enter, an empty mask or a
// special answer at the mask prompt; nykyinen is the member shown last.
void cNaytto::selaa(int tila) {
  const int lkm = rekisteri.jasenet().anna_lkm();
  if (lkm == 0) {
    konsoli << "Ei jäseniä"_l1 << std::endl;
    paina_jotakin();
    return;
  }
  // A deletion may have left nykyinen past the end of the table; start on
  // the last member then rather than on an empty placeholder.
  nykyinen = std::clamp(nykyinen, 0, lkm - 1);

  cPermutaatio osumat;
  osumat.push_back(nykyinen);
  int paikka = 0;
  std::string hakuehto;
  std::string valinnat;
  {
    const cJasen& m = rekisteri.jasenet().anna(nykyinen);
    valinnat.assign(KENTTAMERKIT + m.eka_kentta(), KENTTAMERKIT + m.kenttia());
  }
  valinnat += '?';
  valinnat += ESC;
  std::string selausnappaimet;

  while (true) {
    konsoli << "Nykyinen henkilö:"_l1 << std::endl;
    if (!osumat.empty()) {
      if (paikka >= static_cast<int>(osumat.size())) paikka = static_cast<int>(osumat.size()) - 1;
      nykyinen = osumat[paikka];
      konsoli << std::endl;
      rekisteri.jasenet().anna(nykyinen).tulosta(konsoli);
    } else {
      konsoli << std::endl << "Hakuhedolla ei löytynyt yhtään jäsentä!"_l1 << std::endl;
    }
    konsoli << std::endl << "Valitse kenttä jonka mukaan etsitään (?=kenttälista uudel.) "_l1;
    selausrivi(osumat, tila, paikka, selausnappaimet);
    konsoli << ":";

    const char nappain = odota_nappain((valinnat + selausnappaimet).c_str(), ESC, true);
    if (nappain == ESC) return;
    if (yhteiset_nappaimet(nappain, osumat, paikka)) continue;
    if (nappain == 'K') {
      korjaa_jasen(nykyinen);
      continue;
    }
    if (nappain == 'P') {
      const int poistettu = nykyinen;
      if (poista_jasen(poistettu)) {
        osumat.erase(osumat.begin() + paikka);
        // The members after the deleted one moved down one place.
        for (int& indeksi : osumat)
          if (indeksi > poistettu) --indeksi;
      }
      continue;
    }
    const int kentta = kentta_nappaimesta(rekisteri.jasenet().anna(nykyinen), nappain);
    if (kentta < 0) continue;
    konsoli << std::endl;
    if (kysy_jono(rekisteri.jasenet().anna(nykyinen).kentan_nimi(kentta), hakuehto) != 0) return;
    if (hakuehto.empty()) return;
    osumat.clear();
    rekisteri.jasenet().etsi(osumat, kentta, hakuehto);
    paikka = 0;
  }
}
