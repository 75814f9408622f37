#pragma once
// The abbreviation list: keys defined inline with marker syntax while typing
// a line, expanded in every later line, listed on request, and kept between
// runs in an abbreviation file.
//
// A definition with the initial markers reads \{text\}key\/ ; the start
// marker may be left out (the text then starts at the beginning of the line)
// and, once the line is finished, so may the end marker. A definition with
// an empty text deletes its key. \? anywhere in a line lists the table.

constexpr int LYHENTEITA = 20;          // entries in use at most
constexpr int LYHENTEEN_PITUUS = 9;     // characters of a key
constexpr int LYHENTEEN_TEKSTI = 79;    // characters of a text
constexpr int MERKIN_PITUUS = 9;        // characters of a marker
constexpr int LYHENNERIVIN_KOKO = 100;  // buffer of one file line
// Expansion steps of one line at most. Each step replaces one key, so no
// real line reaches this; it stops a key whose text holds the key itself
// and keys that expand into each other without growing.
constexpr int LAAJENNUKSIA_ENINTAAN = 100;

struct cLyhenne {
  char lyhenne[LYHENTEEN_PITUUS + 1];  // empty: a free entry
  char teksti[LYHENTEEN_TEKSTI + 1];
};

// The module's state, read through these.
// The table: LYHENTEITA + 1 entries, the used ones first, by decreasing key
// length; entry LYHENTEITA is always free and ends every scan.
const cLyhenne* lyhenteet();
const char* alkumerkki();   // "\{" at first: start of a text
const char* valimerkki();   // "\}" at first: between text and key
const char* loppumerkki();  // "\/" at first: end of a definition
const char* naytamerkki();  // "\?" at first: show the list
const char* erotin();       // "|" at first: field separator of the file's header
// Characters that stop the live tidying of a line being typed: "\" at
// first; after a file was read, the first characters of alkumerkki,
// valimerkki and naytamerkki.
const char* erikoismerkit();
// Set by every change of the table, cleared after reading the file.
bool lyhenteet_muutettu();

// Index of the entry whose key equals lyhenne; otherwise minus the number of
// used entries (0 for an empty table).
int etsi_lyhenne(const char* lyhenne);
// Defines, redefines or (empty teksti) deletes a key; key cut to 9, text to
// 79 characters. 0 when done, 1 when the table is full.
int aseta_lyhenne(const char* lyhenne, const char* teksti);
// Takes every definition out of a finished line (end marker optional),
// leaving its text in the line. The count of definitions, -1 when the table
// became full (the rest of that definition is then lost).
int poimi_maaritykset(char* rivi);
// As poimi_maaritykset for a line being typed: only definitions whose end
// marker has been typed are taken.
int poimi_valmiit_maaritykset(char* rivi);
// Replaces keys in rivi (koko bytes) by their texts, longest keys first,
// until none is left (at most LAAJENNUKSIA_ENINTAAN replacements). 0, or 1
// when a replacement had to be cut to the buffer (expansion stops there).
int laajenna(char* rivi, int koko);
// Writes the table to the console (nothing when it is empty).
void nayta_lyhenteet();
// The processing of one line: the show marker taken out, definitions taken
// (typing mode: only finished ones), keys expanded, the list shown when
// asked for. Returns the result of laajenna.
int kasittele_lyhenteet(char* rivi, int koko, bool kirjoitettaessa);
// Reads the abbreviation file: the header line of markers, then definition
// lines. 0 when read, 1 when the file cannot be opened (nothing changes).
int lue_lyhenteet(const char* tiedosto);
// Writes the file when the table has changed, replacing it in one step so
// a failed write leaves the old file whole. 0 when written or nothing to
// do, 1 when it could not be written.
int talleta_lyhenteet(const char* tiedosto);

// For tests and fuzzing: the table, the markers and the flags back to their
// initial values.
void palauta_lyhenteet_alkutilaan();
