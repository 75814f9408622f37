#pragma once
// The editing line input: the input hook that reads every keyboard line with
// the line editor, keeping it tidy, expanding abbreviations and applying the
// per-line transform while the user types. Esc answers "q", the Up arrow "^".
#include "util/text.h"

// Command words left as typed: items separated by '|'. komentosanat are
// compared with vertaa_maskiin, tarkat_komentosanat exactly.
extern const char* const komentosanat;         // "q|.|,|$|^"
extern const char* const tarkat_komentosanat;  // "?"

// Start of the line input services: the screen is cleared (on the first
// start only), the abbreviation file is read (a missing file means no
// abbreviations) and lue_rivi_muokaten becomes the input hook. 0.
int aloita_syotto(const char* tiedosto);
// End: the abbreviation file is written when it changed; the hook stays. 0.
int lopeta_syotto(const char* tiedosto);
// Sets the transform for the next line read (null: none). 0.
int aseta_rivin_muunnos(cMuunnos muunnos);
// The transform set for the next line (null: none); cleared after a line.
cMuunnos rivin_muunnos();
// aloita_syotto calls not yet ended by lopeta_syotto.
int kaytossa();
// Starts the processing of one line of koko bytes for rivin_kasittely: the
// size is remembered and live tidying is on. lue_rivi_muokaten does this
// for every line it reads.
void aloita_rivi(int koko);
// The input hook: edits one line in puskuri (koko bytes), whose text is the
// starting text; writes the line end. RIVI_OK for every line, also an empty
// one or one ended with Esc or an arrow; RIVI_VIRHE only for a null buffer or
// a size below 1.
int lue_rivi_muokaten(char* puskuri, int koko);
// How many characters of its starting text the last line read through
// lue_rivi_muokaten kept on the screen: all of them, as many as the room
// after the cursor takes, or 0 with no room (see muokkaa_rivia).
int alkutekstista_naytetty();
// The editor's transform, run on the whole line after every key: stops the
// tidying once a special character appears, processes abbreviations, and
// unless the line is a command word, tidies spaces and applies
// rivin_muunnos. Returns rivi.
char* rivin_kasittely(char* rivi);
// The text a key ends the input with ("q" for Esc, "^" for Up), or null.
const char* nappaimen_teksti(int koodi);

// For tests: the module's state back to its initial values (no transform,
// aloita_syotto not in force). The installed input hook belongs to the line
// input and stays as it is.
void palauta_syotto_alkutilaan();
