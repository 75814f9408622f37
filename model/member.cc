// The member record: fields by index, the record line and the display form.
#include "model/member.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "util/latin1.h"

namespace {

// Labels of the fields, by index.
const char* const NIMET[cJasen::KENTTIA] = {
    "Tunnus nro",       "Jäsenen nimi"_l1,   "Hetu",           "Katuosoite",  "Postinumero",
    "Postiosoite",      "Kotipuhelin",       "Työpuhelin"_l1,  "Autopuhelin", "Liittymisvuosi",
    "Jäsenmaksu mk"_l1, "Maksettu maksu mk", "Lisätietoja"_l1,
};
// The labels of the two money fields in euros, by field index less 10.
const char* const EURONIMET[] = {"Jäsenmaksu €"_l1, "Maksettu maksu €"_l1};
constexpr int ENSIMMAINEN_RAHAKENTTA = 10;

constexpr char EROTIN = '|';

// Makes room in s for n more characters, growing it geometrically, so that
// appending member after member to one text stays linear.
void varaa_lisaa(std::string& s, std::size_t n) {
  if (s.capacity() - s.size() < n) s.reserve(std::max(s.size() + n, 2 * s.capacity()));
}
constexpr int NUMERON_PUSKURI = 20;

}  // namespace

int cJasen::seuraava_nro = 1;

cJasen::cJasen() { tyhjenna_kentat(); }

cKentta& cJasen::kentta(int i) {
  return const_cast<cKentta&>(static_cast<const cJasen&>(*this).kentta(i));
}

const cKentta& cJasen::kentta(int i) const {
  switch (i) {
    case 0:
      return tunnus_nro;
    case 1:
      return nimi;
    case 2:
      return hetu;
    case 3:
      return katuosoite;
    case 4:
      return postinumero;
    case 5:
      return postiosoite;
    case 6:
      return kotipuhelin;
    case 7:
      return tyopuhelin;
    case 8:
      return autopuhelin;
    case 9:
      return liittymisvuosi;
    case 10:
      return jasenmaksu;
    case 11:
      return maksettu;
    case 12:
      return lisatietoja;
    default:
      return virhekentta;
  }
}

std::string cJasen::kentan_nimi(int i) const { return kentan_nimi(i, rahayksikko()); }

std::string cJasen::kentan_nimi(int i, cRahayksikko yksikko) {
  if (i < 0 || i >= KENTTIA) return "VIRHE!";
  const int raha = i - ENSIMMAINEN_RAHAKENTTA;
  if (yksikko == cRahayksikko::EURO && raha >= 0 && raha < 2) return EURONIMET[raha];
  return NIMET[i];
}

std::string cJasen::kentan_jono(int i) const { return kentta(i).jonona(); }

cTarkistusTulos cJasen::aseta_kentta(int i, const std::string& s) { return kentta(i).aseta(s); }

cMuunnos cJasen::tarkistusfunktio(int i) const { return kentta(i).tarkistusfunktio(); }

std::string_view cJasen::kentan_teksti(int i, char (&puskuri)[20]) const {
  switch (i) {
    case 0: return tunnus_nro.jonona_puskuriin(puskuri, sizeof puskuri);
    case 1: return nimi.teksti();
    case 2: return hetu.teksti();
    case 3: return katuosoite.teksti();
    case 4: return postinumero.teksti();
    case 5: return postiosoite.teksti();
    case 6: return kotipuhelin.teksti();
    case 7: return tyopuhelin.teksti();
    case 8: return autopuhelin.teksti();
    case 9: return liittymisvuosi.jonona_puskuriin(puskuri, sizeof puskuri);
    case 10: return jasenmaksu.jonona_puskuriin(puskuri, sizeof puskuri);
    case 11: return maksettu.jonona_puskuriin(puskuri, sizeof puskuri);
    case 12: return lisatietoja.teksti();
    default: return {};
  }
}

std::string cJasen::tarkistuksen_nimi(int i) const { return kentta(i).tarkistuksen_nimi(); }

char cJasen::syottotapa(int) const { return 0; }

cJasen& cJasen::operator=(const cJasen& toinen) {
  for (int i = 0; i < KENTTIA; ++i) {
    cKentta& kohde = kentta(i);
    const cKentta& lahde = toinen.kentta(i);
    if (&kohde != &lahde) kohde.aseta(lahde.jonona());
  }
  return *this;
}

bool cJasen::operator==(const cJasen& toinen) const {
  for (int i = 0; i < KENTTIA; ++i)
    if (kentan_jono(i) != toinen.kentan_jono(i)) return false;
  return true;
}

namespace {

// The texts of the four number fields, formatted once into buffers for the
// display form and the record line.
struct cNumerotekstit {
  char tunnus[NUMERON_PUSKURI], vuosi[NUMERON_PUSKURI], maksu[NUMERON_PUSKURI],
      maksettu[NUMERON_PUSKURI];
  explicit cNumerotekstit(const cJasen& j) {
    j.tunnus_nro.jonona_puskuriin(tunnus, sizeof tunnus);
    j.liittymisvuosi.jonona_puskuriin(vuosi, sizeof vuosi);
    j.jasenmaksu.jonona_puskuriin(maksu, sizeof maksu);
    j.maksettu.jonona_puskuriin(maksettu, sizeof maksettu);
  }
};

}  // namespace

void cJasen::tulosta(std::ostream& os) const {
  // The six lines are put together first and written in one piece, then the
  // last line end with its flush: the stream gets the same characters as
  // with one insertion per piece.
  std::string muoto;
  lisaa_nayttomuoto(muoto);
  os.write(muoto.data(), static_cast<std::streamsize>(muoto.size() - 1));
  os << std::endl;
}

void cJasen::lisaa_nayttomuoto(std::string& teksti) const {
  const cNumerotekstit n(*this);
  const std::string_view yksikko = rahayksikon_teksti(rahayksikko());
  const std::string_view palat[] = {
      "#",
      n.tunnus,
      "\n  ",
      nimi.teksti(),
      "  ",
      hetu.teksti(),
      "\n  ",
      katuosoite.teksti(),
      "  ",
      postinumero.teksti(),
      " ",
      postiosoite.teksti(),
      "\n  k: ",
      kotipuhelin.teksti(),
      " t: ",
      tyopuhelin.teksti(),
      " a: ",
      autopuhelin.teksti(),
      "\n  Liittynyt ",
      n.vuosi,
      ".  Jäsenmaksu "_l1,
      n.maksu,
      " ",
      yksikko,
      ".  Maksettu ",
      n.maksettu,
      " ",
      yksikko,
      ".\n  ",
      lisatietoja.teksti(),
      "\n",
  };
  std::size_t pituus = 0;
  for (std::string_view pala : palat) pituus += pala.size();
  varaa_lisaa(teksti, pituus);
  for (std::string_view pala : palat) teksti.append(pala);
}

int cJasen::rekisteroi() {
  tunnus_nro.aseta_arvo(seuraava_nro);
  // The counter stops at the largest int rather than overflow.
  if (seuraava_nro < INT_MAX) ++seuraava_nro;
  return tunnus_nro.arvo();
}

bool cJasen::sama_jasen(const cJasen& toinen) const {
  return tunnus_nro.arvo() == toinen.tunnus_nro.arvo();
}

void cJasen::tyhjenna_kentat() {
  for (int i = 0; i < KENTTIA; ++i) aseta_kentta(i, "");
}

void cJasen::tyhjenna_henkilotiedot() {
  nimi.sijoita("");
  hetu.sijoita("");
  autopuhelin.sijoita("");
  lisatietoja.sijoita("");
}

std::string cJasen::jonoksi() const {
  std::string rivi;
  lisaa_jonona(rivi);
  return rivi;
}

void cJasen::lisaa_jonona(std::string& rivi) const {
  // Number fields are formatted into buffers and text fields appended from
  // their stored texts, with room for the whole line made first.
  const cNumerotekstit n(*this);
  const std::string* tekstit[] = {
      &nimi.teksti(),        &hetu.teksti(),        &katuosoite.teksti(),
      &postinumero.teksti(), &postiosoite.teksti(), &kotipuhelin.teksti(),
      &tyopuhelin.teksti(),  &autopuhelin.teksti(), &lisatietoja.teksti(),
  };
  std::size_t pituus = KENTTIA + std::strlen(n.tunnus) + std::strlen(n.vuosi) +
                       std::strlen(n.maksu) + std::strlen(n.maksettu);
  for (const std::string* t : tekstit) pituus += t->size();

  varaa_lisaa(rivi, pituus);
  auto lisaa = [&rivi](std::string_view pala) {
    rivi += pala;
    rivi += EROTIN;
  };
  lisaa(n.tunnus);
  for (int i = 0; i < 8; ++i) lisaa(*tekstit[i]);
  lisaa(n.vuosi);
  lisaa(n.maksu);
  lisaa(n.maksettu);
  lisaa(*tekstit[8]);
}

int cJasen::aseta_rivista(std::string& rivi) {
  char* const alku = rivi.data();
  char* const loput = aseta_rivista(alku, alku + rivi.size());
  // Everything up to the last separator used is erased, so no separator
  // needs restoring.
  rivi.erase(0, static_cast<std::size_t>(loput - alku));
  huomioi_tunnus(tunnus_nro.arvo());
  return 0;
}

char* cJasen::aseta_rivista(char* alku, char* const loppu) {
  // Each piece is cut in place: the separator after it is overwritten with a
  // NUL, and the field's aseta reads the piece up to its first NUL, exactly
  // as it would read a copy of the piece.
  for (int i = 0; i < KENTTIA; ++i) {
    char* erotin = static_cast<char*>(std::memchr(alku, EROTIN, loppu - alku));
    if (!erotin) {
      kentta(i).aseta(alku);  // the rest, up to the terminator
      alku = loppu;
      continue;
    }
    *erotin = '\0';
    kentta(i).aseta(alku);
    alku = erotin + 1;
  }
  return alku;
}

void cJasen::huomioi_tunnus(int nro) {
  if (nro >= seuraava_nro) seuraava_nro = nro < INT_MAX ? nro + 1 : INT_MAX;
}

std::ostream& operator<<(std::ostream& os, const cJasen& jasen) { return os << jasen.jonoksi(); }
