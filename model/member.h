#pragma once
// The member record: thirteen typed fields addressed by index 0..12, the
// record line of the register file and the six-line display form.
#include <ostream>
#include <string>
#include <string_view>

#include "model/field.h"
#include "model/money_unit.h"
#include "model/value_checks.h"

class cJasen {
 public:
  // All fields empty; the id is TYHJA_ARVO.
  cJasen();
  // Copies every field's value.
  cJasen(const cJasen&) = default;
  // Takes every field's value over.
  cJasen(cJasen&&) = default;
  // Sets every field from the source's text (through the target's checks);
  // a field that is the same object is left alone.
  cJasen& operator=(const cJasen& toinen);
  ~cJasen() = default;

  // True when all thirteen field texts are equal byte for byte.
  bool operator==(const cJasen& toinen) const;
  bool operator!=(const cJasen& toinen) const { return !(*this == toinen); }

  // 13.
  int kenttia() const { return KENTTIA; }
  // 1: the first field the user types (the id never is).
  int eka_kentta() const { return 1; }
  // Field i, or virhekentta for an index outside 0..12.
  cKentta& kentta(int i);
  const cKentta& kentta(int i) const;
  // The label of field i in the money unit in use (model/money_unit.h:
  // "Jäsenmaksu mk" or "Jäsenmaksu €"), or "VIRHE!".
  std::string kentan_nimi(int i) const;
  // The same in the unit given.
  static std::string kentan_nimi(int i, cRahayksikko yksikko);
  // kentta(i).jonona().
  std::string kentan_jono(int i) const;
  // The text of field i as kentan_jono gives it, without a copy: a text
  // field's stored text, a number field's text formatted into puskuri
  // (which the view then points into); "" for an invalid index.
  std::string_view kentan_teksti(int i, char (&puskuri)[20]) const;
  // kentta(i).aseta(s); an invalid index sets virhekentta (code 1).
  cTarkistusTulos aseta_kentta(int i, const std::string& s);
  cMuunnos tarkistusfunktio(int i) const;
  std::string tarkistuksen_nimi(int i) const;
  // 0 for every field: entered as text through aseta_kentta. Kept as part
  // of the record's interface to the user interface, which asks every
  // field as text without consulting it.
  char syottotapa(int i) const;

  // The six-line display form, its money in the unit in use; the last line
  // end flushes the stream.
  void tulosta(std::ostream& os) const;
  // Appends the display form, with its last line end, to teksti.
  void lisaa_nayttomuoto(std::string& teksti) const;
  // Gives the member the next id and returns it.
  int rekisteroi();
  // True when both ids are equal.
  bool sama_jasen(const cJasen& toinen) const;
  // Every field set from "" (results ignored).
  void tyhjenna_kentat();
  // Empties name, identity code, car phone and additional information.
  void tyhjenna_henkilotiedot();

  // The record line: every field text followed by '|'.
  std::string jonoksi() const;
  // Appends the record line to rivi.
  void lisaa_jonona(std::string& rivi) const;
  // Sets the fields from a record line, cutting one piece per field at the
  // first '|' (missing pieces give ""); rivi keeps what follows the
  // thirteenth '|'. Raises the id counter past the id read. Returns 0.
  int aseta_rivista(std::string& rivi);
  // The same for the record line [alku, loppu), cut in place: *loppu must be
  // a NUL, and the separators used are overwritten. Returns where the text
  // after the thirteenth '|' starts (loppu when there is none). The id
  // counter is left alone, so that lines can be read on several threads at
  // once; huomioi_tunnus with each member's id gives the counter the same
  // value afterwards.
  char* aseta_rivista(char* alku, char* loppu);
  // Raises the id counter past nro (never lowers it).
  static void huomioi_tunnus(int nro);

  static constexpr int KENTTIA = 13;

  cIntKentta tunnus_nro{TYHJA_ARVO};
  cNimi1Kentta nimi;
  cHetu1Kentta hetu;
  cJono1isoksiKentta katuosoite;
  cPostinumeroKentta postinumero;
  cJonoIsoksiKentta postiosoite;
  cPuhKentta kotipuhelin;
  cPuhKentta tyopuhelin;
  cPuhKentta autopuhelin;
  cIntKentta liittymisvuosi{TYHJA_ARVO};
  cDoubleKentta jasenmaksu{TYHJA_ARVO};
  cDoubleKentta maksettu{TYHJA_ARVO};
  cJonoKentta lisatietoja;

 private:
  // The next id to give; only grows.
  static int seuraava_nro;
};

// Writes jonoksi(), no line end.
std::ostream& operator<<(std::ostream& os, const cJasen& jasen);
