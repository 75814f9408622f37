#pragma once
// Deterministic generator of realistic member registers for benchmarks:
// Finnish names with ä and ö, valid identity codes, street addresses,
// postal codes, phones, years and fees, some fields empty. Texts are
// Latin-1 and already in the form the field kinds store, so a register
// loaded and saved again is byte for byte the same.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/latin1.h"

namespace bench_register {

// splitmix64: a small, fast, well-mixed sequence; one stream per member.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in 0 .. n-1.
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
  template <std::size_t N>
  const char* pick(const char* const (&list)[N]) {
    return list[below(N)];
  }

 private:
  std::uint64_t state_;
};

inline constexpr const char* kSukunimet[] = {
    "Virtanen",    "Korhonen",  "Mäkinen"_l1, "Nieminen",    "Mäkelä"_l1,   "Hämäläinen"_l1,
    "Laine",       "Heikkinen", "Koskinen",   "Järvinen"_l1, "Lehtonen",    "Lehtinen",
    "Saarinen",    "Salminen",  "Heinonen",   "Niemi",       "Heikkilä"_l1, "Kinnunen",
    "Salonen",     "Turunen",   "Salo",       "Laitinen",    "Tuominen",    "Rantanen",
    "Karjalainen", "Jokinen",   "Mattila",    "Savolainen",  "Lahtinen",    "Ahonen",
    "Väisänen"_l1, "Björk"_l1,  "Öhman"_l1,   "Ylönen"_l1,   "Pöllänen"_l1, "Aho",
    "Oja",         "Kettu",     "Bäck"_l1,    "Sjöberg"_l1};
inline constexpr const char* kEtunimet[] = {
    "Matti",   "Timo",  "Juha",  "Kari",  "Mikko",    "Antti",    "Jari",  "Jukka",
    "Markku",  "Pekka", "Hannu", "Ari",   "Sari",     "Päivi"_l1, "Anne",  "Tiina",
    "Pirjo",   "Sirpa", "Minna", "Leena", "Anna",     "Maija",    "Jyrki", "Väinö"_l1,
    "Yrjö"_l1, "Tyyne", "Kaisa", "Eeva",  "Sööti"_l1, "Hilkka"};
inline constexpr const char* kKadut[] = {
    "Kettukuja", "Mäntytie"_l1,           "Koivukatu", "Rantakatu",  "Hämeenkatu"_l1, "Kirkkotie",
    "Koulukatu", "Pähkinätie"_l1,         "Myllytie",  "Satamakatu", "Länsiväylä"_l1, "Tehtaankatu",
    "Ylätie"_l1, "Sörnäisten rantatie"_l1};
inline constexpr const char* kToimipaikat[] = {
    "HELSINKI",       "ESPOO",  "TAMPERE",      "VANTAA",    "OULU",    "TURKU",
    "JYVÄSKYLÄ"_l1,   "LAHTI",  "KUOPIO",       "PORI",      "JOENSUU", "LAPPEENRANTA",
    "HÄMEENLINNA"_l1, "VAASA",  "SEINÄJOKI"_l1, "ROVANIEMI", "MIKKELI", "KOTKA",
    "SALO",           "PORVOO", "KÄRSÄMÄKI"_l1, "PÖYTYÄ"_l1};
inline constexpr const char* kLisatiedot[] = {"",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "Hallituksen jäsen"_l1,
                                              "Velkaa Villelle",
                                              "Kunniajäsen"_l1,
                                              "Uusi jäsen, tervetuloa!"_l1,
                                              "Ei postia kesällä"_l1,
                                              "Talkoisiin 2x"};

// A valid Finnish personal identity code born between 1930 and 2009.
inline std::string identity_code(Rng& rng) {
  static const char kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  unsigned year = 1930 + rng.below(80);
  unsigned month = 1 + rng.below(12);
  unsigned day = 1 + rng.below(static_cast<unsigned>(kMonthDays[month - 1]));
  unsigned individual = 2 + rng.below(898);
  unsigned yy = year % 100;
  unsigned long number = ((day * 100ul + month) * 100ul + yy) * 1000ul + individual;
  char out[40];
  std::snprintf(out, sizeof out, "%02u%02u%02u%c%03u%c", day, month, yy, year >= 2000 ? 'A' : '-',
                individual, "0123456789ABCDEFHJKLMNPRSTUVWXY"[number % 31]);
  return out;
}

// A phone number in one of the shapes people type, or "" for some members.
inline std::string phone(Rng& rng, unsigned empty_in_ten) {
  if (rng.below(10) < empty_in_ten) return "";
  char out[24];
  static const char* const kAreas[] = {"09", "040", "050", "044", "013", "014", "017", "03"};
  std::snprintf(out, sizeof out, "%s-%u", rng.pick(kAreas), 100000u + rng.below(9000000));
  return out;
}

// The record line of member number i (1-based): thirteen fields, each
// followed by '|', no line end.
inline std::string member_line(std::uint64_t i) {
  Rng rng(i * 0x2545F4914F6CDD1Dull + 12345);
  std::string s;
  s.reserve(192);
  s += std::to_string(i);
  s += '|';
  s += rng.pick(kSukunimet);
  s += ' ';
  s += rng.pick(kEtunimet);
  if (rng.below(4) == 0) {
    s += ' ';
    s += rng.pick(kEtunimet);
  }
  s += '|';
  if (rng.below(20) != 0) s += identity_code(rng);
  s += '|';
  s += rng.pick(kKadut);
  s += ' ';
  s += std::to_string(1 + rng.below(120));
  if (rng.below(3) == 0) {
    s += ' ';
    s += static_cast<char>('A' + rng.below(8));
    s += ' ';
    s += std::to_string(1 + rng.below(60));
  }
  s += '|';
  char buf[32];
  std::snprintf(buf, sizeof buf, "%05u|", rng.below(100000));
  s += buf;
  s += rng.pick(kToimipaikat);
  s += '|';
  s += phone(rng, 3) + '|';
  s += phone(rng, 6) + '|';
  s += phone(rng, 8) + '|';
  s += std::to_string(1950 + rng.below(77));
  s += '|';
  static const char* const kFees[] = {"50.00", "30.00", "25.00", "75.50", "100.00", "0.00"};
  const char* fee = rng.pick(kFees);
  s += fee;
  s += '|';
  unsigned paid = rng.below(4);
  s += paid == 0 ? "" : paid == 1 ? "0.00" : fee;
  s += '|';
  s += rng.pick(kLisatiedot);
  s += '|';
  return s;
}

// Writes a register of n members to path (header: club name, capacity n).
// false when the file cannot be written.
inline bool write_register(const std::string& path, std::uint64_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string block = "Vornan Testikerho ry\n" + std::to_string(n) + "\n";
  for (std::uint64_t i = 1; i <= n; ++i) {
    block += member_line(i);
    block += '\n';
    if (block.size() > (1u << 20) || i == n) {
      if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
        std::fclose(f);
        return false;
      }
      block.clear();
    }
  }
  if (n == 0 && std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
    std::fclose(f);
    return false;
  }
  return std::fclose(f) == 0;
}

// The folder the benchmarks keep their files in: $VORNA_BENCH_DIR, or /tmp
// when it is unset or empty.
inline std::string bench_dir() {
  const char* d = std::getenv("VORNA_BENCH_DIR");
  return d && *d ? d : "/tmp";
}

// The path of the register file of n members in bench_dir(), written on
// first use; ends the program when the file cannot be written.
inline std::string register_file(long n) {
  std::string path = bench_dir() + "/register_" + std::to_string(n) + ".dat";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && !write_register(path, static_cast<std::uint64_t>(n))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

}  // namespace bench_register
