// Reads a bank payment file with the program's readers and prints its
// format, the count of payments and their sum in cents; with --keep the
// payments are also kept in a vector, as an import's preview keeps them.
//
//   read_payments [--keep] PATH
#include <cstdio>
#include <cstring>
#include <vector>

#include "register/bank_file.h"

int main(int argc, char** argv) {
  const bool kept = argc == 3 && std::strcmp(argv[1], "--keep") == 0;
  if (argc != 2 && !kept) {
    std::fprintf(stderr, "usage: %s [--keep] PATH\n", argv[0]);
    return 2;
  }
  long long sum = 0;
  std::vector<cPankkimaksu> payments;
  cPankkimuoto format = cPankkimuoto::TUNTEMATON;
  const cLuentatulos t = lue_pankkitiedosto(argv[argc - 1], [&](const cPankkimaksu& m) {
    sum += m.senttia;
    if (kept) payments.push_back(m);
  }, &format);
  if (!t.ok) {
    std::fprintf(stderr, "%s\n", t.virhe.c_str());
    return 1;
  }
  std::printf("%s %ld %lld\n", pankkimuodon_nimi(format), t.maksuja, sum);
  return 0;
}
