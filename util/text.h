#pragma once
// Text-string library: free functions over NUL-terminated character buffers.
//
// Texts are single-byte Latin-1 inside the program; the console shows the DOS
// code page 850. Writing functions take the buffer's size in bytes
// (terminator included) and never write more than size - 1 characters plus
// the terminator. A function that receives a null text where it expects a
// text to change or return gives back the shared empty text (never null),
// unless its comment says otherwise. Only the character 0x20 is a space.
#include <cstddef>

// An in-place text function (a normaliser or a per-line transform): changes
// the NUL-terminated buffer in place and returns it.
using cMuunnos = char* (*)(char*);

// A text comparison: 0 when the two texts match.
using cVertailu = int (*)(const char*, const char*);

// The shared, static empty text. Nobody writes into it.
char* tyhja_teksti();

// --- Copying and appending ---

// A newly malloc'ed copy of s (release with free); null for a null s or when
// no storage is available.
char* tee_kopio(const char* s);
// Copies lahde into kohde (at most koko - 1 characters, always terminated).
// 0 when the whole source fitted, otherwise the code (as unsigned char) of the
// first character left out. A null source leaves kohde empty and gives 0. A
// null kohde or a size below 1 writes nothing.
int kopioi(char* kohde, int koko, const char* lahde);
// Appends lahde after kohde's text while the total stays within koko - 1.
// 1 when part of the source was left out, else 0. A kohde with no terminator
// within koko bytes counts as full and is left unchanged.
int liita(char* kohde, int koko, const char* lahde);

// --- Spaces (each returns its argument) ---
char* poista_alkutyhjat(char* s);
char* poista_lopputyhjat(char* s);
char* poista_tuplatyhjat(char* s);
// Leading, trailing and runs: no outer spaces, single inner spaces.
char* poista_tyhjat(char* s);
// Leading spaces removed and runs reduced; a trailing run stays as one space.
char* poista_alku_ja_tuplatyhjat(char* s);

// --- Case (ASCII letters and the Finnish letters of both code pages) ---
char isoksi_merkki(char c);
char pieneksi_merkki(char c);
char* isoksi(char* s);
char* pieneksi(char* s);
// First letter of every word upper case, every other character lower case;
// words are separated by any of " .,-;:?!".
char* sanojen_alut_isoksi(char* s);
// Only the first character upper case; the rest untouched.
char* alkukirjain_isoksi(char* s);

// --- Code pages: only Å Ä Ö Ü å ä ö ü are converted ---
char latin1_dos(char c);
char* latin1_dos(char* s);
// Converts the n characters at lahde (a NUL among them too) into kohde,
// which may be lahde itself.
void latin1_dos(char* kohde, const char* lahde, std::size_t n);
char dos_latin1(char c);
char* dos_latin1(char* s);
// The character a byte of the program's text stands for, as the console
// shows it: a byte below 0x80 and the eight Finnish letters are themselves;
// any other byte from 0x80 up is the character of the DOS code page that
// typing it gave (a typed é is stored as the code page's 0x82).
char32_t tekstin_merkki(unsigned char tavu);
// The byte of the program's text for the character c, as typing it gives
// it; -1 when the DOS code page has no such character.
int merkin_tavu(char32_t c);

// --- Matching ---

// Wildcard comparison, case-sensitive: '*' any run, '?' one character.
// 0 when jono matches maski, non-zero otherwise: the code of the text's
// character where a mask without '*' so far ended before the text, else 1.
// Null texts count as empty.
int vertaa_maskiin(const char* jono, const char* maski);
// As vertaa_maskiin on copies of both (at most 79 characters each), spaces
// tidied with poista_tyhjat and upper-cased with isoksi first.
int vertaa_maskiin_siistien(const char* jono, const char* maski);
// Exact comparison, byte by byte as strcmp: 0 when the texts are equal.
int vertaa_tarkasti(const char* a, const char* b);
// 0 when vertailu(jono, item) is 0 for some item of lista (items separated by
// any character of erottimet); 1 otherwise or when any argument is null.
int vertaa_listaan(const char* jono, const char* lista, const char* erottimet, cVertailu vertailu);

// --- Searching and counting ---
// Index of the first c in s; -1 for a null s, a NUL c or no occurrence.
// Kept as part of the text library's interface; the program itself has no
// caller for it (nor for ensimmainen_vieras and korvaa_kaikki).
int merkin_paikka(const char* s, char c);
// Number of characters of s that occur in joukko; 0 when either is null.
int laske_merkit(const char* s, const char* joukko);
// Index of the first character of s not in joukko; -1 when none or s is null;
// 0 when joukko is null. Kept as part of the text library's interface.
int ensimmainen_vieras(const char* s, const char* joukko);

// --- Cutting ---
// Cuts a text into pieces at any separator character, one piece per call,
// writing a NUL over each separator reached. Pass the text on the first call
// and null on later calls. jaljella is set to the count of characters left
// after the piece, or -1 once the text is used up. Callers loop while
// jaljella > 0.
char* palastele(char* jono, const char* erottimet, int& jaljella);

// --- Editing in place ---
// Removes the first n characters (all of a text of n or fewer).
char* poista_alusta(char* s, int n);
// Inserts lisays in front of the buffer's text; 0 when nothing was cut off,
// -1 when the result was cut to koko - 1 characters or the buffer is null.
// lisays must not lie inside the buffer.
int lisaa_alkuun(char* puskuri, int koko, const char* lisays);
// Inserts c before position paikka (0 <= paikka <= length); nothing happens
// when paikka >= koko, or when paikka is negative or past the text's end.
char* lisaa_merkki(char* puskuri, int koko, char c, int paikka);
// Replaces every occurrence of mita by milla (null milla deletes); a leading
// '^' in mita anchors the match at position 0. Inserted text is not searched
// again. An empty mita changes nothing; "^" alone inserts milla in front of a
// non-empty text. Kept as part of the text library's interface.
char* korvaa_kaikki(char* puskuri, int koko, const char* mita, const char* milla);
// Removes every character that is not in sallitut; null s or null set:
// unchanged.
char* poista_vieraat(char* s, const char* sallitut);
