// vorna --letters REKISTERI TIEDOSTO.pdf [--unpaid] [--reminder] [--member=ID ...]
// and vorna --labels REKISTERI TIEDOSTO.pdf [--unpaid] [--sheet=3x8]: the
// fee letters and the address labels of the members as PDF files.
#include <sys/stat.h>

#include <cstdlib>
#include <new>
#include <string>

#include "register/club.h"
#include "ui/command_line.h"
#include "ui/member_letters.h"
#include "ui/modes.h"
#include "util/latin1.h"

namespace {

// True when both names are the same existing file.
bool sama_tiedosto(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The member id of an argument of --member; 0 for anything but a number
// above 0.
std::int64_t jasennumero(const std::string& arvo) {
  char* loppu = nullptr;
  const long long n = std::strtoll(arvo.c_str(), &loppu, 10);
  return !arvo.empty() && *loppu == '\0' && n > 0 && n <= 2147483647 ? n : 0;
}

// Tells the outcome on standard error (the notes, the members without an
// address) and standard output (what was written); the exit status.
int kerro_ajosta(const cKirjeajo& ajo, const std::string& ulos, const char* mita) {
  for (const std::string& h : ajo.huomautukset) ilmoita(h);
  if (!ajo.ilman_osoitetta.empty()) {
    ilmoita("Ilman postiosoitetta, ei tulostettu ("_l1 + std::to_string(ajo.ilman_osoitetta.size()) +
            "):");
    for (const std::string& nimi : ajo.ilman_osoitetta) ilmoita("  " + nimi);
  }
  if (!ajo.virhe.empty()) {
    if (!ajo.kirjoitusvirhe) {
      ilmoita(ajo.virhe);
      return TILA_VIRHEELLINEN;
    }
    ilmoita("Tiedostoon " + latin1_argumentti(ulos) + " ei voi kirjoittaa! (" + ajo.virhe + ")");
    return TILA_EI_KIRJOITETTU;
  }
  kerro(std::string(mita) + " " + std::to_string(ajo.kirjeita) + ", sivuja " +
        std::to_string(ajo.sivuja) + ": " + latin1_argumentti(ulos));
  return TILA_VALMIS;
}

// The names the mode was given: the register file and the output, checked.
// TILA_VALMIS, or the status after a message.
int nimet(const cKomentorivi& rivi, const char* tila, std::string& rekisteri, std::string& ulos) {
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().size() != 2)
    return kayttovirhe(std::string(tila) + " tarvitsee rekisterin ja PDF-tiedoston nimen");
  rekisteri = rekisterin_tiedosto(rivi.nimet()[0]);
  ulos = rivi.nimet()[1];
  if (sama_tiedosto(rekisteri, ulos))
    return kayttovirhe("Tulostiedosto on itse rekisteri: " + latin1_argumentti(ulos));
  return TILA_VALMIS;
}

}  // namespace

int tee_kirjeet(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--letters"));
  std::string tiedosto, ulos;
  if (const int tila = nimet(rivi, "--letters", tiedosto, ulos)) return tila;
  cKirjevalinta valinta;
  valinta.maksamattomat = rivi.annettu("unpaid");
  valinta.muistutus = rivi.annettu("reminder");
  for (const std::string& arvo : rivi.kaikki_arvot("member")) {
    const std::int64_t id = jasennumero(arvo);
    if (id == 0) return kayttovirhe("Jäsennumero ei kelpaa: "_l1 + latin1_argumentti(arvo));
    valinta.jasenet.push_back(id);
  }

  cVorna rekisteri;
  if (const int tila = lataa_rekisteri(rekisteri, tiedosto)) return tila;
  try {
    const std::vector<std::int64_t> puuttuvat = puuttuvat_jasenet(rekisteri, valinta);
    if (!puuttuvat.empty()) {
      ilmoita("Rekisterissä ei ole jäsentä #"_l1 + std::to_string(puuttuvat.front()));
      return TILA_VIRHEELLINEN;
    }
    return kerro_ajosta(tee_maksukirjeet_rekisterista(rekisteri, tiedosto, valinta, ulos), ulos,
                        valinta.muistutus ? "Muistutuksia" : "Kirjeitä"_l1);
  } catch (const std::bad_alloc&) {
    ilmoita("Muisti loppui kesken!");
  }
  return TILA_EI_KIRJOITETTU;
}

int tee_tarrat(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--labels"));
  std::string tiedosto, ulos;
  if (const int tila = nimet(rivi, "--labels", tiedosto, ulos)) return tila;
  const std::string arkin_nimi = rivi.annettu("sheet") ? rivi.arvo("sheet") : "3x8";
  const cTarraArkki* arkki = tarra_arkki(arkin_nimi);
  if (arkki == nullptr)
    return kayttovirhe("Tuntematon tarra-arkki " + latin1_argumentti(arkin_nimi) +
                       "; arkit: " + tarra_arkkien_nimet());

  cVorna rekisteri;
  if (const int tila = lataa_rekisteri(rekisteri, tiedosto)) return tila;
  try {
    return kerro_ajosta(tee_jasentarrat(rekisteri, rivi.annettu("unpaid"), *arkki, ulos), ulos,
                        "Osoitetarroja");
  } catch (const std::bad_alloc&) {
    ilmoita("Muisti loppui kesken!");
  }
  return TILA_EI_KIRJOITETTU;
}
