// Adding the members of many record lines to the member table at once, made
// on several threads straight into their places.
#include <algorithm>
#include <climits>
#include <new>

#include "register/member_parser.h"
#include "register/member_table.h"
#include "util/parallel.h"

std::string cJasenet::lisaa_riveilta(const std::vector<std::pair<char*, char*>>& rivit, int& suurin,
                                     int saikeita) {
  suurin = INT_MIN;
  const std::size_t alku = alkiot.size();
  // The capacity grows as it would one member at a time; the members that
  // find no room are left out, with kasvata's message.
  std::string viesti;
  while (alku + rivit.size() > static_cast<std::size_t>(std::max(max_lkm, 0))) {
    viesti = kasvata();
    if (!viesti.empty()) break;
  }
  const std::size_t tilaa = static_cast<std::size_t>(std::max(max_lkm, 0));
  const std::size_t mahtuu = std::min(rivit.size(), tilaa > alku ? tilaa - alku : 0);
  if (mahtuu == 0) return viesti;
  if (alkiot.capacity() < alku + mahtuu && !varaa_tila(static_cast<long long>(alku + mahtuu)))
    return kMuistiLoppuiViesti;
  // Within the reserved room: no allocation.
  alkiot.resize(alku + mahtuu);

  const int ajoja = saikeita > 0 ? saikeita
                                 : parallel::run_count(mahtuu, register_io::kLinesPerThread,
                                                       register_io::kParseThreads);
  std::vector<std::size_t> loput(static_cast<std::size_t>(ajoja), 0);
  std::vector<std::size_t> pysahtyi(static_cast<std::size_t>(ajoja), 0);
  std::vector<int> suurimmat(static_cast<std::size_t>(ajoja), INT_MIN);
  const cJasen tyhja;
  parallel::for_runs(mahtuu, ajoja, [&](int t, std::size_t mista, std::size_t mihin) {
    const std::size_t a = static_cast<std::size_t>(t);
    loput[a] = mihin;
    std::size_t i = mista;
    for (; i < mihin; ++i) {
      cJasen* jasen = nullptr;
      try {
        // A copy of an empty member is cheaper than building one.
        jasen = new cJasen(tyhja);
        *rivit[i].second = '\0';
        jasen->aseta_rivista(rivit[i].first, rivit[i].second);
      } catch (const std::bad_alloc&) {
        delete jasen;
        break;
      }
      alkiot[alku + i].reset(jasen);
      suurimmat[a] = std::max(suurimmat[a], jasen->tunnus_nro.arvo());
    }
    pysahtyi[a] = i;
  });

  // The members end where the first run that stopped short stopped.
  std::size_t lisatty = mahtuu;
  for (std::size_t a = 0; a < loput.size(); ++a) {
    suurin = std::max(suurin, suurimmat[a]);
    if (pysahtyi[a] < loput[a]) {
      lisatty = pysahtyi[a];
      viesti = kMuistiLoppuiViesti;
      break;
    }
  }
  alkiot.resize(alku + lisatty);
  if (lisatty > 0) muutettu = 1;
  if (suurin > suurin_tunnus) suurin_tunnus = suurin;
  return viesti;
}
