// Reads a bank payment file with the program's readers and prints its
// format, the count of payments and their sum in cents; with --keep the
// payments are also kept in a vector; with --match N each is classified as
// it comes against members 1..N (fee 30.00, nothing paid) and an empty
// ledger, and the count to record is printed too.
//
//   read_payments [--keep | --match N] PATH
#include <cstdio>
#include <cstring>
#include <vector>

#include <cstdlib>
#include <memory>

#include "model/payment_matching.h"
#include "register/bank_file.h"

int main(int argc, char** argv) {
  const bool kept = argc == 3 && std::strcmp(argv[1], "--keep") == 0;
  const bool match = argc == 4 && std::strcmp(argv[1], "--match") == 0;
  if (argc != 2 && !kept && !match) {
    std::fprintf(stderr, "usage: %s [--keep | --match N] PATH\n", argv[0]);
    return 2;
  }
  std::unique_ptr<cMaksujenLuokittelija> matcher;
  const cMaksukirja ledger;
  if (match) {
    std::vector<cMaksajaJasen> members(std::strtoull(argv[2], nullptr, 10));
    for (std::size_t i = 0; i < members.size(); ++i) members[i] = {static_cast<std::int64_t>(i + 1), 3000, 0};
    matcher = std::make_unique<cMaksujenLuokittelija>(members, ledger);
    matcher->pidetaan_lista = false;
  }
  long long sum = 0;
  std::vector<cPankkimaksu> payments;
  cPankkimuoto format = cPankkimuoto::TUNTEMATON;
  const cLuentatulos t = lue_pankkitiedosto(argv[argc - 1], [&](const cPankkimaksu& m) {
    sum += m.senttia;
    if (kept) payments.push_back(m);
    if (matcher) matcher->luokittele(m);
  }, &format);
  if (!t.ok) {
    std::fprintf(stderr, "%s\n", t.virhe.c_str());
    return 1;
  }
  std::printf("%s %ld %lld", pankkimuodon_nimi(format), t.maksuja, sum);
  if (matcher) std::printf(" %ld", matcher->esikatselu().kirjattavia());
  std::printf("\n");
  return 0;
}
