#pragma once
// The screen object: one run of the program on one register. Its operations
// are split over ui/ by command group: opening and saving (open_save.cc),
// the main menu (main_menu.cc), field entry and adding (entry.cc), browsing,
// editing and deleting (browse.cc), printouts and minor commands
// (printouts.cc), and the help and line-input services (screen_services.cc).
#include <string>

#include "register/club.h"
#include "ui/help.h"

class cJasen;

// Field i is chosen with the character at index i; only the keys of the
// typed fields (1 ... 12) are ever offered.
inline constexpr char KENTTAMERKIT[] = "0123456789ABCDEFGHIJKLMNOPQRS";

// The abbreviation file, always in the working directory.
inline constexpr const char* LYHENNETIEDOSTO = "vorna.lyh";

// Entry codes: the result of asking one field.
constexpr int SYOTTO_SEURAAVA = 1;   // next field
constexpr int SYOTTO_EDELLINEN = 2;  // previous field
constexpr int SYOTTO_UUDELLEEN = 3;  // the same field again
constexpr int SYOTTO_VALMIS = 4;     // accept the rest and finish
constexpr int SYOTTO_PERU = 5;       // cancel the entry

class cNaytto {
 public:
  cNaytto(cVorna& rekisteri, const std::string& ohjelman_nimi);
  ~cNaytto();
  cNaytto(const cNaytto&) = delete;
  cNaytto& operator=(const cNaytto&) = delete;

  // Opening and saving.
  void logo();
  void alkuohje();
  void kiitos();
  int avaa_rekisteri(const std::string& annettu);
  // Saves the register with a backup (asking for another name or leaving
  // an emergency copy when that fails): 0 when saved in its own file.
  int talleta_rekisteri();
  // With unsaved changes, asks "Talletetaanko tiedot": yes saves as
  // talleta_rekisteri, no writes nothing. 0 when nothing is left unsaved.
  int kysy_talletus();
  // The fee ledger beside the register, read once the register is open (a
  // damaged one is named and left read-only); the register's save writes it.
  void lataa_maksut();
  // The journal: the question about an earlier run's changes after the
  // open, and what follows a change that could not be recorded.
  void palauta_muutokset();
  void kirjattu(const std::string& virhe);
  // The save of talleta_rekisteri, tried again under another name while
  // the user gives one: true when saved, false when declined.
  bool talleta_kysyen();

  // Main menu.
  void nayta_valikko();
  int paavalikko();

  // Commands of the menu keys.
  void lisaa_jasenia(char nappain);
  void etsi_tietoja(char nappain);
  void tulosteet(char nappain);
  void korjaile_tietoja(char nappain);
  void paivita_maksuja(char nappain);
  void avustus(char nappain);

  // Field-by-field entry.
  int syota_kentat(cJasen& jasen);
  int kysy_kentta(cJasen& jasen, int kentta);
  int kysy_jono(const std::string& kehote, std::string& arvo);
  int erikoisvastaus(const std::string& vastaus);

  // Browsing.
  void selaa(int tila);
  void selausrivi(const cPermutaatio& osumat, int tila, int paikka, std::string& selausnappaimet);
  bool yhteiset_nappaimet(char nappain, const cPermutaatio& osumat, int& paikka);
  void kenttalista(const cJasen& m);
  int kysy_haku(std::string& maski);
  void korjaa_jasen(int indeksi);
  bool poista_jasen(int indeksi);

  // The fee command's screens (fee_screens.cc).
  bool kysy_maksuasetukset();
  void uusi_maksukausi();
  void kirjaa_maksu();
  void nayta_maksamattomat();
  void tuo_pankin_maksut();
  void nayta_maksuyhteenveto();
  void tee_maksukirjeet();

  int anna_nykyinen() const { return nykyinen; }

 private:
  cVorna& rekisteri;
  cHelp ohje;
  int nykyinen;
  std::string ohjelman_nimi;
};
