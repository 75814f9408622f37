// Reading and writing a typical record line, as loading and saving a large
// register does once per member.
#include <benchmark/benchmark.h>

#include <string>

#include "model/member.h"

namespace {

const char* const RIVI =
    "1234|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|12-1234|09-555 1234|040-123 4567|1996|"
    "50.00|30.00|Velkaa Villelle|";

// A line as a user might have typed it: every field needs normalising.
const char* const RAAKA_RIVI =
    "1234|kettu  ari|131052-308t| kettukuja 6|12345|kettula|12-1234|09-555 1234|040-123 4567|1996|"
    "50|30|Velkaa Villelle|";

void BM_AsetaRivista(benchmark::State& state, const char* lahde) {
  cJasen j;
  std::string rivi;
  for (auto _ : state) {
    rivi = lahde;
    j.aseta_rivista(rivi);
    benchmark::DoNotOptimize(j);
  }
  state.SetItemsProcessed(state.iterations() * cJasen::KENTTIA);
}
BENCHMARK_CAPTURE(BM_AsetaRivista, stored, RIVI);
BENCHMARK_CAPTURE(BM_AsetaRivista, typed, RAAKA_RIVI);

void BM_Jonoksi(benchmark::State& state) {
  cJasen j;
  std::string rivi = RIVI;
  j.aseta_rivista(rivi);
  for (auto _ : state) {
    std::string s = j.jonoksi();
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * cJasen::KENTTIA);
}
BENCHMARK(BM_Jonoksi);

void BM_Kopio(benchmark::State& state) {
  cJasen j;
  std::string rivi = RIVI;
  j.aseta_rivista(rivi);
  for (auto _ : state) {
    cJasen k(j);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_Kopio);

}  // namespace

BENCHMARK_MAIN();
