#pragma once
// The editing line input: the input hook that reads every keyboard line with
// the line editor, keeping it tidy, expanding abbreviations and applying the
// per-line transform while the user types. Esc answers "q", the Up arrow "^".
#include "util/text.h"

// Command words left as typed: items separated by '|'. komentosanat are
// compared with vertaa_maskiin, tarkat_komentosanat exactly.
extern const char* const komentosanat;         // "q|.|,|$|^"
extern const char* const tarkat_komentosanat;  // "?"

// Module state.
extern int rivin_koko;          // size of the buffer being edited
extern bool siistitaan;         // live tidying on for this line
extern cMuunnos rivin_muunnos;  // per-line transform, cleared after a line
extern int kaytossa;            // aloita_syotto calls not yet ended

// Start of the line input services: the screen is cleared (on the first
// start only), the abbreviation file is read (a missing file means no
// abbreviations) and lue_rivi_muokaten becomes the input hook. 0.
int aloita_syotto(const char* tiedosto);
// End: the abbreviation file is written when it changed; the hook stays. 0.
int lopeta_syotto(const char* tiedosto);
// Sets the transform for the next line read (null: none). 0.
int aseta_rivin_muunnos(cMuunnos muunnos);
// The input hook: edits one line in puskuri (koko bytes), whose text is the
// starting text; writes the line end. RIVI_OK for every line, also an empty
// one or one ended with Esc or an arrow; RIVI_VIRHE only for a null buffer or
// a size below 1.
int lue_rivi_muokaten(char* puskuri, int koko);
// The editor's transform, run on the whole line after every key: stops the
// tidying once a special character appears, processes abbreviations, and
// unless the line is a command word, tidies spaces and applies
// rivin_muunnos. Returns rivi.
char* rivin_kasittely(char* rivi);
// The text a key ends the input with ("q" for Esc, "^" for Up), or null.
const char* nappaimen_teksti(int koodi);
