// Writes a generated register of N members to a file, or loads a register
// and reports the process's peak memory.
//
//   generate_register N PATH     write a register of N members to PATH
//   generate_register --peak PATH  load PATH, print "members peak_kib"
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/generator.h"
#include "register/club.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
    int members = 0;
    {
      cVorna table;
      std::string r = table.tiedosto().lue_tiedostosta(argv[2]);
      if (!r.empty()) {
        std::fprintf(stderr, "load failed: %s\n", r.c_str());
        return 1;
      }
      members = table.jasenet().anna_lkm();
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("%d %ld\n", members, usage.ru_maxrss);
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s N PATH | --peak PATH\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  unsigned long long n = std::strtoull(argv[1], &end, 10);
  if (*argv[1] == '\0' || *end != '\0') {
    std::fprintf(stderr, "not a count: %s\n", argv[1]);
    return 2;
  }
  if (!bench_register::write_register(argv[2], n)) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
