// Fee letters for 1 000 and 10 000 members into one PDF each: wall and
// CPU time, time per letter and the growth between the two. Fails (status
// 1) when 10 000 letters take more than 11 times as long as 1 000.
//   letter_timing [FOLDER [N]]   (the PDF files are written in FOLDER, /tmp by
//                                 default; with N only N letters are timed)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/sample_letter.h"
#include "ui/fee_letters.h"
#include "util/latin1.h"

namespace {
// A letter for member i: its own name, address, reference and sum.
cMaksukirje kirje(int i) {
  cMaksukirje k = kettulan_kirje("FI2112345600000785");
  // The base 2026000 + i with its 7-3-1 check digit.
  const std::string perusosa = std::to_string(2026000 + i);
  int summa = 0;
  const int painot[] = {7, 3, 1};
  for (std::size_t j = 0; j < perusosa.size(); ++j)
    summa += (perusosa[perusosa.size() - 1 - j] - '0') * painot[j % 3];
  k.viite = perusosa + std::to_string((10 - summa % 10) % 10);
  k.summa_sentit = 2500 + i % 1000;
  k.nimi = "Jäsen Äijä "_l1 + std::to_string(i);
  k.katuosoite = "Kettukuja " + std::to_string(i % 200 + 1);
  k.postinumero = std::to_string(10000 + i % 90000);
  return k;
}

struct cAika {
  double seinakello, suoritin;  // wall and CPU seconds
};

// The time to write n letters into folder/letters-n.pdf; negative when
// they could not be written.
cAika ajo(int n, const std::string& kansio) {
  std::vector<cMaksukirje> kirjeet;
  for (int i = 0; i < n; ++i) kirjeet.push_back(kirje(i));
  const std::string polku = kansio + "/letters-" + std::to_string(n) + ".pdf";
  const auto alku = std::chrono::steady_clock::now();
  const std::clock_t cpu_alku = std::clock();
  const cPdfTulos tulos = tee_maksukirjeet(polku, kirjeet);
  const cAika aika{std::chrono::duration<double>(std::chrono::steady_clock::now() - alku).count(),
                   static_cast<double>(std::clock() - cpu_alku) / CLOCKS_PER_SEC};
  if (!tulos.virhe.empty() || tulos.sivuja != n || !tulos.huomautukset.empty()) {
    std::fprintf(stderr, "letters: %s, %d pages, %zu notes\n", tulos.virhe.c_str(), tulos.sivuja,
                 tulos.huomautukset.size());
    return {-1, -1};
  }
  ::unlink(polku.c_str());
  return aika;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string kansio = argc > 1 ? argv[1] : "/tmp";
  if (argc > 2) {
    const int n = std::atoi(argv[2]);
    const cAika a = ajo(n, kansio);
    std::printf("%d letters: %.2f s, CPU %.2f s, %.3f ms per letter\n", n, a.seinakello, a.suoritin,
                a.seinakello * 1000 / n);
    return a.seinakello < 0 ? 2 : 0;
  }
  const cAika pieni = ajo(1000, kansio);
  const cAika suuri = ajo(10000, kansio);
  if (pieni.seinakello < 0 || suuri.seinakello < 0) return 2;
  std::printf("| letters | s | CPU s | ms per letter |\n|---:|---:|---:|---:|\n");
  std::printf("| 1000 | %.2f | %.2f | %.3f |\n", pieni.seinakello, pieni.suoritin,
              pieni.seinakello);
  std::printf("| 10000 | %.2f | %.2f | %.3f |\n", suuri.seinakello, suuri.suoritin,
              suuri.seinakello / 10);
  const double kasvu = suuri.seinakello / pieni.seinakello;
  std::printf("10 000 / 1 000: %.2f x wall time, %.2f x CPU time (target <= 11): %s\n", kasvu,
              suuri.suoritin / pieni.suoritin, kasvu <= 11 ? "met" : "NOT met");
  return kasvu <= 11 ? 0 : 1;
}
