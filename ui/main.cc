// Entry point: the club object and the screen object for one run, the
// introduction, opening the register, the main menu, saving and farewell.
//
// Exit statuses: 0 normal end, 1 the register could not be opened or
// created (or no name was given, or another run has it open), 2 the
// register could not be saved in its own file at the end (whatever ended
// the run), 3 keyboard input ended, 128 + n the signal n (SIGHUP, SIGINT,
// SIGQUIT, SIGTERM) ended the run. The command-line modes (ui/modes.h) run
// instead when the first argument names one. --help / -h and --version
// print and end with 0; any other first argument beginning with '-' is a
// usage error (status 2), so a register whose name begins with '-' is given
// as ./-x (or after "--").
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_device.h"
#include "platform/heap.h"
#include "platform/standard_descriptors.h"
#include "register/club.h"
#include "ui/command_line.h"
#include "ui/modes.h"
#include "ui/screen.h"
#include "util/input_hook.h"
#include "util/latin1.h"
#include "util/line_input.h"
#include "util/terminal_writer.h"
#include "util/text.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORNA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNA_LEAK_CHECKED 1
#endif
#endif
#ifdef VORNA_LEAK_CHECKED
// fontconfig, under pango, keeps its configuration and font cache for the
// life of the process, and LeakSanitizer cannot reach those blocks at exit:
// only allocations made inside fontconfig are let pass.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {

constexpr const char* KAYTTO =
    "vorna, versio " VORNA_VERSION
    ": yhden vornan jäsenrekisteri\n"
    "\n"
    "Käyttö: vorna [rekisteri]\n"
    "        vorna --export rekisteri [tiedosto.csv] [--separator=;] [--bom]\n"
    "                          [--decimal=point|comma] [--encoding=latin1]\n"
    "        vorna --import tiedosto.csv rekisteri [--name=vornan nimi] [--dry-run]\n"
    "                                              [--update | --keep-ids]\n"
    "                                              [--repair]\n"
    "        vorna --list rekisteri [--sort=kenttä]\n"
    "        vorna --unpaid rekisteri [--csv]\n"
    "        vorna --payments pankkitiedosto rekisteri [--dry-run]\n"
    "        vorna --fees rekisteri\n"
    "        vorna --letters rekisteri tiedosto.pdf [--unpaid] [--reminder]\n"
    "                                               [--member=nro ...]\n"
    "        vorna --labels rekisteri tiedosto.pdf [--unpaid] [--sheet=3x8]\n"
    "        vorna -h | --help | --version\n"
    "\n"
    "Ohjelmalla lisätään, etsitään, selataan, luetellaan, korjataan ja\n"
    "poistetaan vornan jäseniä päävalikosta käsin.\n"
    "\n"
    "  rekisteri   rekisteritiedoston nimi; ilman tarkennetta siihen lisätään\n"
    "              .dat. Ilman nimeä ohjelma kysyy sen ja tarjoutuu luomaan\n"
    "              uuden rekisterin, jos tiedostoa ei ole. Miinuksella alkava\n"
    "              nimi annetaan muodossa ./-nimi tai -- -nimi.\n"
    "\n"
    "Komentorivitoiminnot (ne eivät kysy mitään; pitkästä työstä ne näyttävät\n"
    "edistymisrivin vakiovirhetulosteessa, kun se on pääte):\n"
    "  --export    kirjoittaa jäsenet CSV-tiedostoksi (tai vakiotulosteeseen):\n"
    "              otsikkorivillä kenttien nimet, sitten jäsen riviä kohti.\n"
    "              UTF-8; --separator=; taulukkolaskennalle, jossa pilkku on\n"
    "              desimaalimerkki (rahamäärät silloin 25,50; --decimal=point\n"
    "              tai --decimal=comma valitsee toisin), --bom\n"
    "              tavujärjestysmerkki alkuun, --encoding=latin1 Latin-1-tiedosto.\n"
    "              Esim. vorna --export jasenet jasenet.csv\n"
    "  --import    lisää CSV-tiedoston rivit uusiksi jäseniksi samoin\n"
    "              tarkistuksin kuin näppäiltäessä; arvo, jota kenttä ei voi\n"
    "              tallettaa sellaisenaan (väärä tarkistusmerkki, luvusta\n"
    "              pois jäävät merkit, liian pitkä teksti), on virhe, ja\n"
    "              virheen vuoksi ei lisätä mitään. Viestit alkavat sanalla\n"
    "              virhe tai huomautus. Sarakkeet tunnistetaan otsikoista,\n"
    "              erotin (, tai ;) otsikkorivistä. Puuttuva rekisteri\n"
    "              luodaan (--name=nimi). --dry-run vain tarkistaa.\n"
    "              --update korvaa jäsenen, jonka numero (Tunnus nro) rivillä\n"
    "              on, ja lisää rivit ilman numeroa; --keep-ids pitää\n"
    "              tiedoston numerot uudessa tai tyhjässä rekisterissä.\n"
    "              Vaurioituneeseen rekisteriin lisätään vain, kun annetaan\n"
    "              --repair.\n"
    "              Esim. vorna --import vanhat.csv jasenet\n"
    "  --list      tulostaa jäsenet kuten päävalikon tulosteet (3), halutessa\n"
    "              kentän mukaan järjestettyinä, tyhjät viimeisinä: --sort=KENTTÄ\n"
    "              tai --sort KENTTÄ, kenttä näppäimenä kuten etsittäessä\n"
    "              (1-9, A, B, C), numerona 1-12 tai nimen sanana (nimi).\n"
    "              Esim. vorna --list jasenet --sort=postinumero | less\n"
    "  --unpaid    luettelee jäsenet, joilla on jäsenmaksua maksamatta, nimen\n"
    "              mukaan (viite, maksu, maksettu, maksamatta); --csv CSV:nä.\n"
    "  --payments  kirjaa pankin maksutiedoston (camt.053/054, KTL tai CSV)\n"
    "              maksut viitteiden mukaan; sama tiedosto toiseen kertaan ei\n"
    "              kirjaa mitään. --dry-run vain näyttää, mitä kirjattaisiin.\n"
    "  --fees      jäsenmaksujen yhteenveto, myös aiemmilta vuosilta.\n"
    "  --letters   kirjoittaa jäsenmaksukirjeet PDF-tiedostoksi, sivun kullekin\n"
    "              jäsenelle, jolla on maksu; maksuasetukset tiedostosta\n"
    "              NIMI.maksut. --unpaid vain maksamattomille, --reminder\n"
    "              muistutus maksamatta olevasta summasta, --member=nro vain\n"
    "              annetuille jäsenille (valitsin kullekin).\n"
    "              Esim. vorna --letters jasenet muistutus.pdf --reminder\n"
    "  --labels    kirjoittaa osoitetarrat postinumeron mukaan PDF-tiedostoksi\n"
    "              (--sheet=3x8 tai 2x7). Kumpikin luettelee lopuksi jäsenet,\n"
    "              joilta puuttuu osoite.\n"
    "\n"
    "Tiedostot:\n"
    "  NIMI.dat    jäsenrekisteri\n"
    "  NIMI.bak    talletusta edeltänyt rekisteri (varmuuskopio)\n"
    "  NIMI.maksut jäsenmaksujen asetukset ja kirjatut maksut (UTF-8);\n"
    "              edellinen NIMI.maksut.bak\n"
    "  NIMI.dat.lock\n"
    "              lukko: rekisteriä muokkaa yksi ajo kerrallaan; tiedostossa\n"
    "              lukon pitäjän prosessi ja kone. Tiedosto jää paikalleen.\n"
    "  NIMI.dat.journal\n"
    "              muutospäiväkirja: vahvistetut muutokset talletukseen asti;\n"
    "              kesken päättyneen ajon muutokset tarjotaan seuraavalle\n"
    "              ajolle (K palauttaa, e siirtää päiväkirjan sivuun)\n"
    "  ~/vorna-hata-NIMI-PÄIVÄ-AIKA-PID.dat\n"
    "              hätäkopio, kun rekisteriä ei voitu tallettaa omaan\n"
    "              tiedostoonsa (kotikansioon, muuten työhakemistoon)\n"
    "  vorna.lyh   omat lyhenteet, työhakemistossa\n"
    "  vorna.hlp   ohjetiedosto: työhakemistossa, ohjelman vieressä tai\n"
    "              asennettuna ../share/vorna ohjelman kansiosta katsoen\n"
    "\n"
    "Paluuarvot:\n"
    "  0       ajo päättyi normaalisti\n"
    "  1       rekisteriä ei saatu avattua tai luotua, nimeä ei annettu,\n"
    "          tai rekisteri on jo toisen ajon käytössä\n"
    "  2       rekisteriä ei saatu talletettua omaan tiedostoonsa lopussa\n"
    "          (tiedot toisessa tiedostossa tai hätäkopiossa), tai\n"
    "          tuntematon valitsin\n"
    "  3       näppäimistösyöte loppui; talletamattomat muutokset\n"
    "          kirjoitettiin rekisteriin\n"
    "  128+n   signaali n (SIGHUP 129, SIGINT 130, SIGQUIT 131, SIGTERM 143)\n"
    "          lopetti ajon; talletamattomat muutokset kirjoitettiin\n"
    "          rekisteriin\n"
    "\n"
    "Komentorivitoimintojen paluuarvot:\n"
    "  0       valmis\n"
    "  1       virheellinen syöte tai valitsin, tai muisti loppui; mitään\n"
    "          ei kirjoitettu\n"
    "  2       rekisteriä (tai CSV-tiedostoa) ei voitu kirjoittaa\n"_l1;

// Status of a command line the program does not understand.
constexpr int TILA_KAYTTOVIRHE = 2;

// Writes the usage text to fd (standard output or error) in the terminal's
// character set.
void nayta_kaytto(int fd) { cPaatekirjoitin(fd).kirjoita(KAYTTO); }

// What the first argument asks for besides a register name.
enum class cPyynto { REKISTERI, KAYTTO, VERSIO, TILA, NIMI_SEURAA, TUNTEMATON };

// The request of each of the program's own options.
cPyynto valinnan_pyynto(cOhjelmanValinta valinta) {
  switch (valinta) {
    case cOhjelmanValinta::KAYTTO:
      return cPyynto::KAYTTO;
    case cOhjelmanValinta::VERSIO:
      return cPyynto::VERSIO;
    case cOhjelmanValinta::NIMI_SEURAA:
      return cPyynto::NIMI_SEURAA;
  }
  return cPyynto::TUNTEMATON;
}

cPyynto pyynto(const char* argumentti) {
  for (const cOhjelmanValitsin& v : ohjelman_valitsimet())
    if (std::strcmp(argumentti, v.nimi) == 0) return valinnan_pyynto(v.valinta);
  if (on_komentorivitila(argumentti)) return cPyynto::TILA;
  return argumentti[0] == '-' ? cPyynto::TUNTEMATON : cPyynto::REKISTERI;
}

// The name the help file is looked up from: the name the program was
// started under (argv[0], "vorna" when empty), so that a link kerho to the
// program looks for kerho.hlp. When that name has no folder (the program was
// found through PATH), the folder of the program's real path is put in
// front of it, so that the help file installed with the program is found.
std::string ohjelman_nimi(int argc, char* argv[]) {
  std::string nimi = argc > 0 && argv[0] && argv[0][0] ? argv[0] : "vorna";
  if (nimi.find('/') != std::string::npos) return nimi;
  char polku[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", polku, sizeof polku);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof polku)) return nimi;
  const std::string kansio(polku, static_cast<std::size_t>(n));
  return kansio.substr(0, kansio.rfind('/') + 1) + nimi;
}

// The club object of the run, while it exists.
cVorna* ajon_rekisteri = nullptr;

// The end of keyboard input or a terminating signal: the run ends as the
// end of the screens and the last save of aja end it, without the save
// question nobody can answer: the abbreviations are written, unsaved
// changes are saved with a backup of the file they replace (the file
// session refuses a partially loaded register), and the process exits with
// the status. When that save fails,
// an emergency copy keeps the changes and the status is 2.
void lopeta_kesken(int tila) {
  static bool lopetetaan = false;
  if (!lopetetaan) {
    lopetetaan = true;
    if (kaytossa() > 0) lopeta_syotto(LYHENNETIEDOSTO);
    int varmuuskopio = 0;
    if (ajon_rekisteri &&
        !ajon_rekisteri->tiedosto().talleta_varmuuskopioiden(varmuuskopio).empty()) {
      const std::string hatakopio = ajon_rekisteri->tiedosto().kirjoita_hatakopio();
      if (!hatakopio.empty()) {
        // Whole, past the screen's edge if need be.
        nayta_teksti("\n");
        nayta_rivit(hatakopio);
        tila = 2;
      }
    }
  }
  platform::console_device().flush();
  std::exit(tila);
}

// Makes the club object reachable from the end handler for its lifetime.
class cRekisterinKiinnitys {
 public:
  explicit cRekisterinKiinnitys(cVorna& rekisteri) { ajon_rekisteri = &rekisteri; }
  ~cRekisterinKiinnitys() { ajon_rekisteri = nullptr; }
  cRekisterinKiinnitys(const cRekisterinKiinnitys&) = delete;
  cRekisterinKiinnitys& operator=(const cRekisterinKiinnitys&) = delete;
};

// The screens of one run on the club rekisteri, the register named by
// annettu (may be empty): the status of the run. The screen object ends
// (the abbreviations are written) before this returns.
int aja_naytolla(cVorna& rekisteri, const std::string& ohjelma, const std::string& annettu) {
  cRekisterinKiinnitys kiinnitys(rekisteri);
  cNaytto naytto(rekisteri, ohjelma);
  naytto.alkuohje();
  if (naytto.avaa_rekisteri(annettu) != 0) return 1;
  // The register's own file: a save under another name is no full success.
  const std::string tiedosto = rekisteri.tiedosto().anna_tiedoston_nimi();
  naytto.paavalikko();
  // A failed save is offered once more; a no leaves everything unwritten.
  if (naytto.talleta_rekisteri() != 0 && naytto.kysy_talletus() != 0) return 2;
  if (rekisteri.tiedosto().anna_tiedoston_nimi() != tiedosto) return 2;
  naytto.kiitos();
  return 0;
}

// One run on the register named by argument (may be empty). Changes still
// unsaved when the screens end were declined or could not be saved; they
// are not written behind the user's back.
int aja(const std::string& ohjelma, const std::string& annettu) {
  cVorna rekisteri;
  return aja_naytolla(rekisteri, ohjelma, annettu);
}

}  // namespace

int main(int argc, char* argv[]) {
  // A closed standard output must not become the first file opened, or the
  // program's report would be written into the register.
  if (!platform::open_standard_descriptors()) return 1;
  // A write past the file size limit fails with EFBIG, which every save and
  // export reports, instead of killing the program half-way through it.
  std::signal(SIGXFSZ, SIG_IGN);
  // A large register is loaded on several threads at once.
  platform::grow_heap_in_large_steps();
  std::string annettu;
  if (argc > 1 && argv[1]) {
    switch (pyynto(argv[1])) {
      case cPyynto::KAYTTO:
        nayta_kaytto(STDOUT_FILENO);
        return 0;
      case cPyynto::VERSIO:
        cPaatekirjoitin(STDOUT_FILENO).kirjoita("vorna " VORNA_VERSION "\n");
        return 0;
      case cPyynto::TILA:
        return aja_komentorivitila(argc, argv);
      case cPyynto::TUNTEMATON:
        ilmoita("Tuntematon valitsin " + latin1_argumentti(argv[1]));
        nayta_kaytto(STDERR_FILENO);
        return TILA_KAYTTOVIRHE;
      case cPyynto::NIMI_SEURAA:
        if (argc > 2 && argv[2]) annettu = argv[2];
        break;
      case cPyynto::REKISTERI:
        annettu = argv[1];
        break;
    }
  }
  platform::set_end_handler(lopeta_kesken);
  int tila = aja(ohjelman_nimi(argc, argv), annettu);
  platform::console_device().flush();
  return tila;
}
