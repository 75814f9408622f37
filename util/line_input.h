#pragma once
// Console line input and prompts: messages, key waits, yes/no questions,
// titles, prompts with a default, and line readers for files and keyboard.
#include <cstdio>
#include <string>

// Line-reader result codes.
constexpr int RIVI_VIRHE = -2;
constexpr int RIVI_LOPPU = -1;
constexpr int RIVI_TYHJA = 0;
constexpr int RIVI_LIIAN_PITKA = 1;
constexpr int RIVI_OK = 2;

// The keyboard input hook: fills puskuri (koko bytes) with one line, returns
// a result code.
using cSyottokoukku = int (*)(char* puskuri, int koko);

// --- Output ---
// At most 499 characters of teksti (Latin-1, converted to the DOS code
// page), then loppu unconverted; both written literally.
void nayta_teksti(const char* teksti, const char* loppu = "");
// Each line of teksti (lines end in '\n') as nayta_teksti shows it, each
// followed by a line end; nothing for an empty text.
void nayta_rivit(const std::string& teksti);
void toista_merkki(int n, char c);
void viiva(int n, char c);
// A numbered title: four line ends, "c. teksti", a row of '=' as long, two line ends.
void otsikko(char c, const char* teksti);

// --- Keys and short dialogues (keys are never echoed) ---
int lue_nappain();
// Waits for a key in sallitut (any key when null); oletus (when not NUL) is
// returned for Enter; isoksi upper-cases the key first.
char odota_nappain(const char* sallitut, char oletus, bool isoksi);
void paina_jotakin();
int kylla_vai_ei();
// kysymys + " (K/e):", waits, writes a line end; 1 yes, 0 no.
int kysy_kylla_ei(const char* kysymys);
// Null: nothing, 0. Otherwise a line end, teksti, a line end, paina_jotakin; 1.
int ilmoitus(const char* teksti);
void ei_toimi_viela();
// 1 when something stands at the name (found without opening it, so also a
// file that cannot be read or a link to nothing), or when that cannot be
// told (the folder cannot be searched); 0 when the name or its folder does
// not exist.
int tiedosto_olemassa(const char* nimi);

// --- Line input ---
int lue_rivi_tiedostosta(FILE* tiedosto, char* puskuri, int koko);
cSyottokoukku aseta_syottokoukku(cSyottokoukku koukku);
int lue_rivi_nappaimistolta(char* puskuri, int koko);
// Prompt padded to leveys, '>' and an answer that starts as oletus; 0 when
// the answer equals the default, 2 otherwise.
int kysy_oletuksella(const char* kehote, int leveys, const char* oletus, char* vastaus, int koko);
// The start-up hook, and the keyboard line reader when no hook is set: one
// line from standard input without editing.
int lue_rivi_virrasta(char* puskuri, int koko);
