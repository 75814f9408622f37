// Command 5: the fee menu and its screens – the settings, a new fee
// season, a payment by hand, the unpaid members, a bank file's payments and
// the summary. Every change goes to the register's fields and its ledger,
// which is saved with the register.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/member.h"
#include "model/money.h"
#include "model/reference.h"
#include "register/bank_file.h"
#include "register/fee_register.h"
#include "ui/fee_texts.h"
#include "ui/member_letters.h"
#include "ui/screen.h"
#include "util/console.h"
#include "storage/file_contents.h"
#include "util/latin1.h"
#include "util/line_input.h"
#include "util/string_functions.h"

namespace {

constexpr char ESC = 0x1B;
// The '>' of the fee prompts stands in column 21.
constexpr int KEHOTTEEN_LEVEYS = 22;
constexpr int VASTAUKSEN_KOKO = 200;
// Lines of the unpaid list and the preview on one page before the pause.
constexpr int SIVULLA = 20;

// Asks one line with arvo as its editable default. false when the answer
// is q (cancel); '?' shows the help topic aihe and asks again.
bool kysy(cHelp& ohje, const char* aihe, const char* kehote, std::string& arvo) {
  for (;;) {
    char vastaus[VASTAUKSEN_KOKO];
    kysy_oletuksella(kehote, KEHOTTEEN_LEVEYS, arvo.c_str(), vastaus, sizeof vastaus);
    if (std::strcmp(vastaus, "q") == 0) return false;
    if (std::strcmp(vastaus, "?") == 0) {
      ohje.kentan_help(aihe);
      continue;
    }
    poista_tyhjat(vastaus);
    arvo = vastaus;
    return true;
  }
}

// Writes rivit a page at a time: after SIVULLA lines "Jatka RETURN >" and
// one line; q stops. false when stopped.
bool sivuittain(const std::vector<std::string>& rivit) {
  int sivulla = 0;
  for (const std::string& rivi : rivit) {
    if (sivulla == SIVULLA) {
      konsoli << "Jatka RETURN >" << std::flush;
      char vastaus[4] = "";
      if (lue_rivi_nappaimistolta(vastaus, sizeof vastaus) == RIVI_LOPPU) return false;
      if (vastaus[0] == 'q' || vastaus[0] == 'Q') return false;
      sivulla = 0;
    }
    nayta_teksti(rivi.c_str(), "\n");
    ++sivulla;
  }
  return true;
}

struct cMaksuvalinta {
  char nappain;
  const char* rivi;
  void (cNaytto::*komento)();
  bool muuttaa = false;  // changes the ledger: refused at once when it is damaged
};

// The fee menu; 7 is kept for the fee letters.
const cMaksuvalinta MAKSUVALINNAT[] = {
    {'?', "   ?  = avustus", nullptr},
    {'0', "   0  = takaisin", nullptr},
    {'1', "   1  = uusi maksukausi", &cNaytto::uusi_maksukausi, true},
    {'2', "   2  = kirjaa maksu", &cNaytto::kirjaa_maksu, true},
    {'3', "   3  = maksamattomat", &cNaytto::nayta_maksamattomat},
    {'4', "   4  = tuo pankin maksut", &cNaytto::tuo_pankin_maksut},
    {'5', "   5  = yhteenveto", &cNaytto::nayta_maksuyhteenveto},
    {'6', "   6  = maksuasetukset", nullptr, true},
    {'7', "   7  = maksukirjeet", &cNaytto::tee_maksukirjeet},
};
constexpr const char* MAKSUNAPPAIMET = "?01234567\x1B";

// The fee most members have now (cents); 0 in an empty register.
std::int64_t yleisin_maksu(const cJasenet& jasenet) {
  std::map<std::int64_t, long> lkm;
  for (int i = 0; i < jasenet.anna_lkm(); ++i) ++lkm[jasenmaksu_senttia(jasenet.anna(i))];
  std::int64_t paras = 0;
  long parhaan = 0;
  for (const auto& [maksu, n] : lkm)
    if (n > parhaan) paras = maksu, parhaan = n;
  return paras;
}

// The newest *.xml, *.csv or KTL file in the working folder; "" for none.
std::string uusin_pankkitiedosto() {
  std::string uusin;
  timespec uusimman{};
  DIR* kansio = ::opendir(".");
  if (!kansio) return "";
  while (const dirent* d = ::readdir(kansio)) {
    const std::string nimi = d->d_name;
    struct stat st;
    if (::stat(nimi.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::size_t piste = nimi.rfind('.');
    const std::string tarkenne = piste == std::string::npos ? "" : nimi.substr(piste);
    bool kelpaa = tarkenne == ".xml" || tarkenne == ".csv" || tarkenne == ".XML" ||
                  tarkenne == ".CSV";
    if (!kelpaa && st.st_size > 0 && st.st_size < (std::int64_t{1} << 31)) {
      const cTiedostonSisalto sisalto(nimi);
      kelpaa = sisalto.ok() &&
               tunnista_pankkimuoto(sisalto.teksti().substr(0, 4096)) == cPankkimuoto::KTL;
    }
    if (!kelpaa) continue;
    const timespec m = st.st_mtim;
    if (uusin.empty() || m.tv_sec > uusimman.tv_sec ||
        (m.tv_sec == uusimman.tv_sec && m.tv_nsec > uusimman.tv_nsec)) {
      uusin = nimi;
      uusimman = m;
    }
  }
  ::closedir(kansio);
  return uusin;
}

}  // namespace

// Command 5: the settings on the first use, then the fee menu until 0 or Esc.
void cNaytto::paivita_maksuja(char nappain) {
  const cMaksut& maksut = rekisteri.maksut();
  otsikko(nappain, "Päivitä jäsenmaksuja"_l1);
  if (maksut.vain_luku()) {
    ilmoitus("Maksutiedosto on vioittunut: maksuja voi vain katsoa.");
  } else if (!maksut.kaytossa() && !kysy_maksuasetukset()) {
    return;
  }
  for (;;) {
    const cMaksuasetukset& a = maksut.kirja().asetukset;
    konsoli << "\n\n";
    if (maksut.vain_luku()) {
      konsoli << "Jäsenmaksut (maksutiedosto vioittunut, vain katselu)"_l1;
    } else {
      konsoli << "Jäsenmaksut "_l1 << a.vuosi;
      if (a.erapaiva) konsoli << ", eräpäivä "_l1 << pvm_tekstina(a.erapaiva);
      konsoli << ", tili " << iban_ryhmiin(a.iban);
    }
    konsoli << '\n' << '\n' << "Valitse:" << '\n';
    for (const cMaksuvalinta& v : MAKSUVALINNAT) konsoli << v.rivi << '\n';
    konsoli << "   :" << std::flush;
    const char valinta = odota_nappain(MAKSUNAPPAIMET, '\0', true);
    konsoli << '\n';
    if (valinta == '0' || valinta == ESC) return;
    if (valinta == '?') {
      ohje.kentan_help("Maksut");
      continue;
    }
    const cMaksuvalinta* v = nullptr;
    for (const cMaksuvalinta& m : MAKSUVALINNAT)
      if (m.nappain == valinta) v = &m;
    if (v && v->muuttaa && maksut.vain_luku()) {
      ilmoitus("Maksutiedosto on vioittunut: maksuja ei voi kirjata!");
      continue;
    }
    if (valinta == '6') {
      kysy_maksuasetukset();
      continue;
    }
    if (v && v->komento) (this->*v->komento)();
  }
}

// Asks the fee settings, each with the current one as its default. false
// when cancelled (q) or the ledger cannot be changed.
bool cNaytto::kysy_maksuasetukset() {
  cJasenet& jasenet = rekisteri.jasenet();
  cMaksut& maksut = rekisteri.maksut();
  if (maksut.vain_luku()) return false;
  const char* const AIHE = "maksuasetukset";
  cMaksuasetukset a = maksut.kirja().asetukset;
  const bool ensimmainen = !maksut.kaytossa();
  if (ensimmainen) {
    a.saaja = rekisteri.anna_koko_nimi();
    a.vuosi = tanaan() / 10000;
  }
  konsoli << '\n' << "Maksuasetukset" << '\n';
  std::string saaja = a.saaja;
  if (!kysy(ohje, AIHE, "Maksun saaja", saaja)) return false;
  std::string iban = a.iban.empty() ? "" : iban_ryhmiin(a.iban);
  for (;;) {
    if (!kysy(ohje, AIHE, "Tilinumero (IBAN)", iban)) return false;
    if (iban_kelpaa(iban)) break;
    konsoli << "Tilinumero ei kelpaa!" << '\n';
  }
  std::string bic = a.bic;
  for (;;) {
    if (!kysy(ohje, AIHE, "BIC", bic)) return false;
    bic = iban_koneelle(bic);
    if (bic.empty() || bic_kelpaa(bic)) break;
    konsoli << "BIC ei kelpaa!" << '\n';
  }
  std::string vuosi = std::to_string(a.vuosi);
  for (;;) {
    if (!kysy(ohje, AIHE, "Maksuvuosi", vuosi)) return false;
    const int v = std::atoi(vuosi.c_str());
    if (v >= 1900 && v <= 9999 && std::to_string(v) == vuosi) break;
    konsoli << "Vuosi ei kelpaa!" << '\n';
  }
  std::string erapaiva = pvm_tekstina(a.erapaiva);
  for (;;) {
    if (!kysy(ohje, AIHE, "Eräpäivä"_l1, erapaiva)) return false;
    if (erapaiva.empty() || lue_pvm(erapaiva)) break;
    konsoli << "Päivämäärä ei kelpaa!"_l1 << '\n';
  }
  a.saaja = saaja;
  a.iban = iban_koneelle(iban);
  a.bic = bic;
  a.vuosi = std::atoi(vuosi.c_str());
  a.erapaiva = erapaiva.empty() ? 0 : lue_pvm(erapaiva);
  maksut.aseta_asetukset(a, jasenet, tanaan());
  return true;
}

// 1: a new fee year for all members or those a search finds.
void cNaytto::uusi_maksukausi() {
  cJasenet& jasenet = rekisteri.jasenet();
  cMaksut& maksut = rekisteri.maksut();
  const char* const AIHE = "uusi maksukausi";
  std::string vuosi = std::to_string(maksut.kirja().asetukset.vuosi + 1);
  for (;;) {
    if (!kysy(ohje, AIHE, "Maksuvuosi", vuosi)) return;
    const int v = std::atoi(vuosi.c_str());
    if (v >= 1900 && v <= 9999 && std::to_string(v) == vuosi) break;
    konsoli << "Vuosi ei kelpaa!" << '\n';
  }
  std::string summa = rahasumma_tekstiksi(yleisin_maksu(jasenet), ',');
  std::int64_t maksu = 0;
  for (;;) {
    if (!kysy(ohje, AIHE, "Jäsenmaksu"_l1, summa)) return;
    if (const auto s = lue_rahasumma(summa)) {
      maksu = *s;
      break;
    }
    konsoli << "Summa ei kelpaa!" << '\n';
  }
  std::vector<int> kenelle;
  if (kysy_kylla_ei("Kaikille jäsenille?"_l1)) {
    for (int i = 0; i < jasenet.anna_lkm(); ++i) kenelle.push_back(i);
  } else {
    std::string maski;
    const int kentta = kysy_haku(maski);
    if (kentta < 0) return;
    cPermutaatio osumat;
    jasenet.etsi(osumat, kentta, maski);
    if (osumat.empty()) {
      ilmoitus("Hakuhedolla ei löytynyt yhtään jäsentä!"_l1);
      return;
    }
    kenelle.assign(osumat.begin(), osumat.end());
  }
  const std::string kysymys = "Asetetaanko " + std::to_string(kenelle.size()) +
                              " jäsenelle jäsenmaksu "_l1 + summa_tekstina(maksu) +
                              " ja maksettu 0.00?";
  if (!kysy_kylla_ei(kysymys.c_str())) return;
  const std::string virhe = maksut.uusi_kausi(jasenet, kenelle, std::atoi(vuosi.c_str()), maksu);
  if (!virhe.empty()) ilmoitus(virhe.c_str());
}

// 2: a payment of one member, found by a name mask or a reference.
void cNaytto::kirjaa_maksu() {
  cJasenet& jasenet = rekisteri.jasenet();
  cMaksut& maksut = rekisteri.maksut();
  const char* const AIHE = "kirjaa maksu";
  if (maksut.vain_luku()) {
    ilmoitus("Maksutiedosto on vioittunut: maksuja ei voi kirjata!");
    return;
  }
  std::string haku;
  if (!kysy(ohje, AIHE, "Nimi tai viite", haku) || haku.empty()) return;
  cPermutaatio osumat;
  if (const auto id = viitteen_jasen(haku)) {
    for (int i = 0; i < jasenet.anna_lkm(); ++i)
      if (jasenet.anna(i).tunnus_nro.arvo() == *id) osumat.push_back(i);
  } else {
    // A name without wildcards is the beginning of one.
    if (haku.find_first_of("*?") == std::string::npos) haku += '*';
    jasenet.etsi(osumat, 1, haku);
  }
  if (osumat.empty()) {
    ilmoitus("Ei löydy!"_l1);
    return;
  }
  int valittu = osumat[0];
  if (osumat.size() > 1) {
    std::vector<std::string> rivit;
    for (std::size_t n = 0; n < osumat.size(); ++n)
      rivit.push_back(std::to_string(n + 1) + ". " + jasenet.anna(osumat[n]).nimi.teksti());
    sivuittain(rivit);
    std::string numero = "1";
    for (;;) {
      if (!kysy(ohje, AIHE, "Kenen maksu (numero)", numero)) return;
      const long n = std::atol(numero.c_str());
      if (n >= 1 && static_cast<std::size_t>(n) <= osumat.size()) {
        valittu = osumat[static_cast<std::size_t>(n - 1)];
        break;
      }
    }
  }
  const cJasen& j = jasenet.anna(valittu);
  const std::int64_t maksu = jasenmaksu_senttia(j), maksettu = maksettu_senttia(j);
  const std::int64_t velka = maksu > maksettu ? maksu - maksettu : 0;
  konsoli << '\n'
          << j.nimi.teksti() << "  viite " << viite_ryhmiin(jasenen_viite(j.tunnus_nro.arvo()))
          << '\n'
          << "Jäsenmaksu "_l1 << summa_tekstina(maksu) << "  Maksettu " << summa_tekstina(maksettu)
          << "  Maksamatta " << summa_tekstina(velka) << '\n';
  std::string summa = rahasumma_tekstiksi(velka, ',');
  std::int64_t senttia = 0;
  for (;;) {
    if (!kysy(ohje, AIHE, "Maksettu summa", summa)) return;
    const auto s = lue_rahasumma(summa, true);
    if (s && *s != 0) {
      senttia = *s;
      break;
    }
    konsoli << "Summa ei kelpaa!" << '\n';
  }
  std::string paiva = pvm_tekstina(tanaan());
  for (;;) {
    if (!kysy(ohje, AIHE, "Maksupäivä"_l1, paiva)) return;
    if (lue_pvm(paiva)) break;
    konsoli << "Päivämäärä ei kelpaa!"_l1 << '\n';
  }
  const std::string kysymys =
      "Kirjataanko " + summa_tekstina(senttia) + " maksetuksi jäsenelle "_l1 + j.nimi.teksti() + "?";
  if (!kysy_kylla_ei(kysymys.c_str())) return;
  const std::string virhe =
      maksut.kirjaa(jasenet, valittu, {0, senttia, lue_pvm(paiva), cMaksunLaji::KASI, "", 0});
  if (!virhe.empty()) ilmoitus(virhe.c_str());
}

// 3: every member who owes something, by name, with the totals.
void cNaytto::nayta_maksamattomat() {
  cJasenet& jasenet = rekisteri.jasenet();
  cMaksut& maksut = rekisteri.maksut();
  const cMaksamattomat lista = maksamattomat(jasenet);
  konsoli << '\n' << "Maksamattomat jäsenmaksut "_l1 << maksut.kirja().asetukset.vuosi << '\n';
  std::vector<std::string> rivit{maksamattomien_otsikko()};
  for (std::size_t k = 0; k < lista.koko(); ++k) lisaa_maksamattoman_rivi(rivit.emplace_back(), lista[k]);
  rivit.push_back(maksamattomien_yhteensa(lista));
  if (sivuittain(rivit)) paina_jotakin();
}

// 4: a bank file's payments: the preview, then all of them or none.
void cNaytto::tuo_pankin_maksut() {
  cJasenet& jasenet = rekisteri.jasenet();
  cMaksut& maksut = rekisteri.maksut();
  std::string tiedosto = uusin_pankkitiedosto();
  if (!kysy(ohje, "tuo pankin maksut", "Tiedoston nimi", tiedosto) || tiedosto.empty()) return;
  const cPankkituonti tuonti = lue_pankkimaksut(tiedosto, jasenet, maksut);
  if (!sivuittain(esikatselun_rivit(tuonti))) return;
  const long n = tuonti.esikatselu.kirjattavia();
  if (!tuonti.kelpaa() || n == 0 || maksut.vain_luku()) {
    paina_jotakin();
    return;
  }
  const std::string kysymys = "Kirjataanko " + std::to_string(n) + " maksua?";
  if (!kysy_kylla_ei(kysymys.c_str())) return;
  const std::string virhe = kirjaa_pankkimaksut(tuonti, jasenet, maksut);
  if (!virhe.empty()) ilmoitus(virhe.c_str());
}

// 5: the totals of this year and each earlier one.
void cNaytto::nayta_maksuyhteenveto() {
  cJasenet& jasenet = rekisteri.jasenet();
  cMaksut& maksut = rekisteri.maksut();
  if (sivuittain(yhteenvedon_rivit(jasenet, maksut))) paina_jotakin();
}

// 7: fee letters or reminders, for everyone with a fee or for those who
// owe, into a PDF file; the members left out for want of an address shown.
void cNaytto::tee_maksukirjeet() {
  const char* const AIHE = "Maksukirjeet";
  cKirjevalinta valinta;
  valinta.muistutus = kysy_kylla_ei("Muistutukset maksamattomille?") != 0;
  valinta.maksamattomat =
      valinta.muistutus || kysy_kylla_ei("Vain maksamattomille?") != 0;
  std::string ulos = valinta.muistutus ? "muistutukset.pdf" : "maksukirjeet.pdf";
  if (!kysy(ohje, AIHE, "Tiedoston nimi", ulos) || ulos.empty()) return;
  const cKirjeajo ajo =
      tee_kirjeet_tanaan(rekisteri, rekisteri.tiedosto().anna_tiedoston_nimi(),
                         rekisteri.maksut().kirja().asetukset, valinta, ulos);
  std::vector<std::string> rivit;
  if (ajo.virhe.empty())
    rivit.push_back((valinta.muistutus ? "Muistutuksia " : "Kirjeitä "_l1) +
                    std::to_string(ajo.kirjeita) + " tiedostoon " + ulos + ".");
  else
    rivit.push_back(ajo.kirjoitusvirhe ? "Tiedostoon " + ulos + " ei voi kirjoittaa! (" +
                                             ajo.virhe + ")"
                                       : ajo.virhe);
  for (const std::string& h : ajo.huomautukset) rivit.push_back(h);
  if (!ajo.ilman_osoitetta.empty()) {
    rivit.push_back("Ilman postiosoitetta, ei kirjettä ("_l1 +
                    std::to_string(ajo.ilman_osoitetta.size()) + "):");
    for (const std::string& nimi : ajo.ilman_osoitetta) rivit.push_back("  " + nimi);
  }
  if (sivuittain(rivit)) paina_jotakin();
}
