// File-name extensions, line reading into strings and integers, reading an
// integer off a text, and cutting fields off a line.
#include "util/string_functions.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "util/line_input.h"
#include "util/text.h"

namespace {

// Room of the line readers' buffer: at most 399 characters of a line.
constexpr int RIVIN_KOKO = 400;

// The characters that end a name's extension search: drive and directory
// separators (both '\' and this platform's '/') and the dot itself.
constexpr char TARKENTEEN_RAJAT[] = ":.\\/";

}  // namespace

int tarkenteen_paikka(const std::string& nimi) {
  const auto p = nimi.find_last_of(TARKENTEEN_RAJAT);
  if (p == std::string::npos || nimi[p] != '.') return -1;
  return static_cast<int>(p);
}

std::string& poista_tarkenne(std::string& nimi) {
  const int p = tarkenteen_paikka(nimi);
  if (p >= 0) nimi.erase(static_cast<std::size_t>(p));
  return nimi;
}

std::string& lisaa_tarkenne(std::string& nimi, const std::string& tarkenne) {
  if (tarkenteen_paikka(nimi) < 0) nimi += tarkenne;
  return nimi;
}

std::string& vaihda_tarkenne(std::string& nimi, const std::string& tarkenne) {
  return poista_tarkenne(nimi) += tarkenne;
}

std::istream& lue_rivi(std::istream& virta, char* puskuri, int koko) {
  if (!puskuri || koko <= 0) return virta;
  if (&virta == &std::cin) {
    // The keyboard line input (editor, abbreviations) serves standard input;
    // its result code is not passed on.
    lue_rivi_nappaimistolta(puskuri, koko);
    return virta;
  }
  return virta.getline(puskuri, koko);
}

std::istream& lue_jono(std::istream& virta, std::string& jono) {
  char rivi[RIVIN_KOKO];
  kopioi(rivi, sizeof rivi, jono.c_str());
  lue_rivi(virta, rivi, sizeof rivi);
  jono = rivi;
  return virta;
}

std::istream& lue_luku(std::istream& virta, int& luku, int oletus) {
  char rivi[RIVIN_KOKO];
  std::snprintf(rivi, sizeof rivi, "%d", oletus);
  lue_rivi(virta, rivi, sizeof rivi);
  luku = oletus;
  lue_kokonaisluku(rivi, luku);
  return virta;
}

bool lue_kokonaisluku(const char* jono, int& luku) {
  // strtoll skips the same white space as "%d" in the C locale the program
  // runs in, and holds a value beyond its range at its own limits, which
  // are beyond the int range.
  char* loppu = nullptr;
  const long long n = std::strtoll(jono, &loppu, 10);
  if (loppu == jono) return false;
  luku = static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
  return true;
}

std::string erota(std::string& jono, const char* erottimet, bool lopusta) {
  const auto p = !erottimet ? std::string::npos
                 : lopusta  ? jono.find_last_of(erottimet)
                            : jono.find_first_of(erottimet);
  std::string pala;
  if (p == std::string::npos) {
    pala.swap(jono);
  } else {
    pala.assign(jono, 0, p);
    jono.erase(0, p + 1);
  }
  return pala;
}
