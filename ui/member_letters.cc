// Fee letters and address labels from the register's members.
#include "ui/member_letters.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "model/member.h"
#include "model/reference.h"
#include "register/club.h"
#include "register/fee_register.h"
#include "util/encoding.h"
#include "util/error_texts.h"
#include "storage/file_contents.h"
#include "util/latin1.h"
#include "util/string_functions.h"

namespace {

// "#ID NAME" of a member, for a list of those left out.
std::string jasenen_merkinta(const cJasen& j) {
  std::string merkinta(1, '#');
  merkinta += std::to_string(j.tunnus_nro.arvo());
  merkinta += ' ';
  merkinta += j.nimi.jonona();
  return merkinta;
}

// The street address is not asked for: a member with a postal code and post office but no street
// still gets a letter or label.
bool osoite_on(const cJasen& j) {
  return !j.postinumero.jonona().empty() && !j.postiosoite.jonona().empty();
}

// The comparison is strict, so a fee of 2500 cents with 2500 or 3000 paid is no debt, and neither
// is a zero fee with nothing paid.
bool maksaa_velkaa(const cJasen& j) { return maksettu_senttia(j) < jasenmaksu_senttia(j); }

// True when the member is among those valinta names (every one when none).
bool valittu(const cJasen& j, const cKirjevalinta& valinta) {
  return valinta.jasenet.empty() ||
         std::find(valinta.jasenet.begin(), valinta.jasenet.end(), j.tunnus_nro.arvo()) !=
             valinta.jasenet.end();
}

// The whole file nimi in teksti; false and why in virhe (puuttuu when it does
// not exist).
bool lue_tiedosto(const std::string& nimi, std::string& teksti, std::string& virhe,
                  bool& puuttuu) {
  struct stat st;
  // Only ENOENT counts as a missing file. Another stat failure, such as a folder that may not be
  // searched, goes on to the read below, which reports the reason. For a missing file virhe is
  // left untouched, because the callers differ on whether that is an error.
  puuttuu = ::stat(nimi.c_str(), &st) != 0 && errno == ENOENT;
  if (puuttuu) return false;
  const cTiedostonSisalto sisalto(nimi);
  if (!sisalto.ok()) {
    virhe = encoding::program_text(nimi) + ": " + virheen_syy(errno, cToimi::kLuku);
    return false;
  }
  teksti.assign(sisalto.teksti());
  return true;
}

// Splits a date packed as a decimal number into day, month and year: 20250131 gives 31, 20250131 /
// 100 % 100 = 1 and 2025. Zero stands for no date and gives all zeros.
cPvm paivamaaraksi(int vvvvkkpp) {
  return vvvvkkpp == 0 ? cPvm{0, 0, 0} : cPvm{vvvvkkpp % 100, vvvvkkpp / 100 % 100, vvvvkkpp / 10000};
}

// The run's outcome from the PDF's: its error, and the notes of the
// letters or labels left without a part, named by their members.
void tuloksesta(const cPdfTulos& pdf, const std::vector<const cJasen*>& jasenet, cKirjeajo& ajo) {
  ajo.sivuja = pdf.sivuja;
  if (!pdf.virhe.empty()) {
    ajo.virhe = pdf.virhe;
    // Set for whatever error the PDF step returns; errors found before that step leave it false,
    // which is how a caller tells output trouble from bad input.
    ajo.kirjoitusvirhe = true;
    return;
  }
  // Counts down from the number handed over: 10 letters with 2 notes whose page was not made leave
  // 8. A note on a page that was made does not lower the count.
  ajo.kirjeita = static_cast<int>(jasenet.size());
  for (const cKirjeenHuomautus& h : pdf.huomautukset) {
    if (!h.sivu_tehty) --ajo.kirjeita;
    // h.kirje is used as an index into jasenet, so the caller must keep that vector in the same
    // order as the letters or labels it passed on, or notes would name the wrong members.
    ajo.huomautukset.push_back(jasenen_merkinta(*jasenet[h.kirje]) + ": " + h.syy);
  }
}

}  // namespace

std::string rekisterin_viereinen(const std::string& rekisteri, const char* tarkenne) {
  std::string nimi = rekisteri;
  return vaihda_tarkenne(nimi, tarkenne);
}

bool lue_maksuasetukset(const std::string& rekisteri, cMaksuasetukset& asetukset,
                        std::string& virhe) {
  const std::string nimi = maksukirjan_tiedosto(rekisteri);
  std::string teksti;
  bool puuttuu = false;
  if (!lue_tiedosto(nimi, teksti, virhe, puuttuu)) {
    // A missing ledger is an error here, unlike a missing template, and needs its own message; for
    // a failed read lue_tiedosto has already filled virhe.
    if (puuttuu)
      virhe = "Rekisterillä ei ole maksuasetuksia ("_l1 + encoding::program_text(nimi) +
              " puuttuu); ne asetetaan päävalikon kohdasta 5"_l1;
    return false;
  }
  cMaksukirjanVirhe kirjan_virhe;
  const std::optional<cMaksukirja> kirja = lue_maksukirja(teksti, &kirjan_virhe);
  if (!kirja) {
    virhe = encoding::program_text(nimi) + ", rivi " + std::to_string(kirjan_virhe.rivi) + ": " +
            kirjan_virhe.syy;
    return false;
  }
  // Reached only when the whole ledger parsed, so on failure the caller's settings keep their old
  // values.
  asetukset = kirja->asetukset;
  return true;
}

bool lue_kirjepohja(const std::string& rekisteri, bool muistutus, std::string& pohja,
                    std::string& virhe) {
  const std::string nimi = rekisterin_viereinen(rekisteri, muistutus ? ".muistutus" : ".kirje");
  bool puuttuu = false;
  pohja.clear();
  // A missing template counts as success with pohja empty, while a file that exists but cannot be
  // read gives false with virhe set.
  if (!lue_tiedosto(nimi, pohja, virhe, puuttuu)) return puuttuu;
  if (!encoding::valid_utf8(pohja)) {
    virhe = encoding::program_text(nimi) + " ei ole UTF-8-tekstiä"_l1;
    return false;
  }
  // A template given in the built-in's place must make a letter.
  if (pohja.empty()) pohja.push_back(' ');
  // An empty file has become a single space by now, since an empty pohja would mean the built-in
  // text; it is checked like any other template.
  if (const std::string syy = pohjan_virhe(pohja); !syy.empty()) {
    virhe = encoding::program_text(nimi) + ": " + encoding::program_text(syy);
    return false;
  }
  return true;
}

// Keeps the order of the request, and an unknown id given twice is returned twice. An empty
// request gives an empty result.
std::vector<std::int64_t> puuttuvat_jasenet(const cVorna& rekisteri, const cKirjevalinta& valinta) {
  std::vector<std::int64_t> puuttuvat;
  for (const std::int64_t id : valinta.jasenet) {
    bool on = false;
    for (int i = 0; i < rekisteri.jasenet().anna_lkm() && !on; ++i) on = rekisteri.jasenet().anna(i).tunnus_nro.arvo() == id;
    if (!on) puuttuvat.push_back(id);
  }
  return puuttuvat;
}

cKirjeajo tee_jasenkirjeet(const cVorna& rekisteri, const cMaksuasetukset& asetukset,
                           const cKirjevalinta& valinta, const std::string& pohja,
                           const cPvm& paivays, const std::string& polku) {
  cKirjeajo ajo;
  std::vector<cMaksukirje> kirjeet;
  std::vector<const cJasen*> jasenet;
  for (int i = 0; i < rekisteri.jasenet().anna_lkm(); ++i) {
    const cJasen& j = rekisteri.jasenet().anna(i);
    // Members without a fee drop out silently, before the address test, so ilman_osoitetta names
    // only those who would otherwise have got a letter.
    if (!valittu(j, valinta) || jasenmaksu_senttia(j) <= 0) continue;
    // A reminder implies the debt condition even when maksamattomat is false.
    if ((valinta.maksamattomat || valinta.muistutus) && !maksaa_velkaa(j)) continue;
    if (!osoite_on(j)) {
      ajo.ilman_osoitetta.push_back(jasenen_merkinta(j));
      continue;
    }
    cMaksukirje k;
    k.kerho = rekisteri.anna_koko_nimi();
    k.saaja = asetukset.saaja;
    k.iban = asetukset.iban;
    k.bic = asetukset.bic;
    k.viite = jasenen_viite(j.tunnus_nro.arvo());
    if (asetukset.rf) k.rf_viite = rf_viite(k.viite);
    k.summa_sentit = jasenmaksu_senttia(j);
    // An overpayment is held at zero: a fee of 2500 with 1000 paid leaves 1500, with 3000 paid 0
    // instead of -500.
    k.maksamatta_sentit = std::max<std::int64_t>(0, k.summa_sentit - maksettu_senttia(j));
    k.vuosi = asetukset.vuosi;
    k.erapaiva = paivamaaraksi(asetukset.erapaiva);
    k.paivays = paivays;
    k.nimi = j.nimi.jonona();
    k.katuosoite = j.katuosoite.jonona();
    k.postinumero = j.postinumero.jonona();
    k.postitoimipaikka = j.postiosoite.jonona();
    k.muistutus = valinta.muistutus;
    k.pohja = pohja;
    kirjeet.push_back(std::move(k));
    // Pushed together with the letter so that both vectors share indexes. The pointers refer to
    // the register's own members, which must stay in place until tuloksesta has named them.
    jasenet.push_back(&j);
  }
  // Returns before the PDF step, so a file already at polku is left as it was. The message depends
  // on whether anyone was dropped for lack of an address.
  if (kirjeet.empty()) {
    ajo.virhe = ajo.ilman_osoitetta.empty() ? "Kenellekään valituista ei tule kirjettä"_l1
                                            : "Kenelläkään valituista ei ole postiosoitetta"_l1;
    return ajo;
  }
  tuloksesta(tee_maksukirjeet(polku, kirjeet), jasenet, ajo);
  return ajo;
}

cKirjeajo tee_kirjeet_tanaan(const cVorna& rekisteri, const std::string& tiedosto,
                             const cMaksuasetukset& asetukset, const cKirjevalinta& valinta,
                             const std::string& polku) {
  // Carries only a template error; on success the result of tee_jasenkirjeet is returned instead.
  cKirjeajo ajo;
  std::string pohja;
  if (!lue_kirjepohja(tiedosto, valinta.muistutus, pohja, ajo.virhe)) return ajo;
  return tee_jasenkirjeet(rekisteri, asetukset, valinta, pohja, paivamaaraksi(tanaan()), polku);
}

cKirjeajo tee_maksukirjeet_rekisterista(const cVorna& rekisteri, const std::string& tiedosto,
                                        const cKirjevalinta& valinta, const std::string& polku) {
  cKirjeajo ajo;
  cMaksuasetukset asetukset;
  if (!lue_maksuasetukset(tiedosto, asetukset, ajo.virhe)) return ajo;
  return tee_kirjeet_tanaan(rekisteri, tiedosto, asetukset, valinta, polku);
}

cKirjeajo tee_jasentarrat(const cVorna& rekisteri, bool maksamattomat, const cTarraArkki& arkki,
                          const std::string& polku) {
  cKirjeajo ajo;
  std::vector<const cJasen*> jasenet;
  for (int i = 0; i < rekisteri.jasenet().anna_lkm(); ++i) {
    const cJasen& j = rekisteri.jasenet().anna(i);
    // Unlike letters, labels do not require a fee: without maksamattomat, members with a zero fee
    // are included too.
    if (maksamattomat && !maksaa_velkaa(j)) continue;
    if (osoite_on(j))
      jasenet.push_back(&j);
    else
      ajo.ilman_osoitetta.push_back(jasenen_merkinta(j));
  }
  if (jasenet.empty()) {
    ajo.virhe = ajo.ilman_osoitetta.empty() ? "Ei yhtään osoitetarraa tehtäväksi"_l1
                                            : "Kenelläkään valituista ei ole postiosoitetta"_l1;
    return ajo;
  }
  // Postal codes compare as text, and members sharing a code keep the register's order. The sort
  // must come before tarrat is filled, because tuloksesta matches notes to members by position.
  std::stable_sort(jasenet.begin(), jasenet.end(), [](const cJasen* a, const cJasen* b) {
    return a->postinumero.jonona() < b->postinumero.jonona();
  });
  std::vector<cOsoitetarra> tarrat;
  tarrat.reserve(jasenet.size());
  for (const cJasen* j : jasenet)
    tarrat.push_back({j->nimi.jonona(), j->katuosoite.jonona(), j->postinumero.jonona(),
                      j->postiosoite.jonona()});
  tuloksesta(tee_osoitetarrat(polku, arkki, tarrat), jasenet, ajo);
  return ajo;
}
