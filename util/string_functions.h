#pragma once
// Functions over standard strings and streams: file-name extensions, line
// reading into strings and integers, reading an integer off a text, and
// cutting fields off a line.
#include <istream>
#include <string>

// Index of the '.' that starts the extension of nimi, or -1 when there is
// none: the last of ':', '.', '\' and '/' in the name must be a '.'.
int tarkenteen_paikka(const std::string& nimi);
// Removes the extension (from its '.' on) when there is one.
std::string& poista_tarkenne(std::string& nimi);
// Appends tarkenne (with its dot, e.g. ".dat") when nimi has no extension.
std::string& lisaa_tarkenne(std::string& nimi, const std::string& tarkenne);
// Removes the extension, then appends tarkenne.
std::string& vaihda_tarkenne(std::string& nimi, const std::string& tarkenne);

// Reads one line into puskuri (koko bytes). From std::cin the line comes
// through the keyboard line input (the buffer's text is the starting text);
// from any other stream getline semantics apply: at most koko - 1 characters,
// '\n' consumed, a longer line sets the failed state.
std::istream& lue_rivi(std::istream& virta, char* puskuri, int koko);
// Reads one line (at most 399 characters) into jono; jono's current value is
// the starting text on the console.
std::istream& lue_jono(std::istream& virta, std::string& jono);
// Reads one line and takes its leading integer (lue_kokonaisluku) from it;
// oletus when there is none.
std::istream& lue_luku(std::istream& virta, int& luku, int oletus);

// Reads the decimal integer at the start of jono as "%d" does (white space
// before it, an optional sign, the digits; what follows is ignored), but
// holds a value beyond the int range at INT_MAX or INT_MIN instead of
// overflowing. False, with luku left alone, when no digit follows. jono is
// not null.
bool lue_kokonaisluku(const char* jono, int& luku);

// Cuts off and returns the text before the first character of erottimet
// (with lopusta: the last); jono loses that text and the separator. With no
// separator the whole text is returned and jono becomes empty. Kept as part
// of the string functions' interface; the record line parser cuts its
// fields in place instead (cJasen::aseta_rivista).
std::string erota(std::string& jono, const char* erottimet, bool lopusta = false);
