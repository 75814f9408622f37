// Timings of the wildcard matcher: the mask built to defeat backtracking,
// a typical member search, and the tidying comparison the register's search
// runs once per member.
#include <benchmark/benchmark.h>

#include <string>

#include "util/text.h"

namespace {

// 79 'a' against "a*a*a...*a*b" of 79 characters: no match, and every split
// of the text between the stars is a candidate for a naive search.
void BM_VertaaMaskiin_Pahin(benchmark::State& state) {
  const std::string jono(79, 'a');
  std::string maski = "a";  // "a*a*a...*a*b", 79 characters
  while (maski.size() < 77) maski += "*a";
  maski += "*b";
  for (auto _ : state) {
    benchmark::DoNotOptimize(vertaa_maskiin(jono.c_str(), maski.c_str()));
  }
}
BENCHMARK(BM_VertaaMaskiin_Pahin);

void BM_VertaaMaskiin_Tyypillinen(benchmark::State& state) {
  const char* jono = "Kettula Ari Juhani";
  const char* maski = "K*t*la A*";
  for (auto _ : state) benchmark::DoNotOptimize(vertaa_maskiin(jono, maski));
}
BENCHMARK(BM_VertaaMaskiin_Tyypillinen);

void BM_VertaaMaskiinSiistien(benchmark::State& state) {
  const char* jono = "  kettula   ari juhani ";
  const char* maski = "KETTULA A*";
  for (auto _ : state) benchmark::DoNotOptimize(vertaa_maskiin_siistien(jono, maski));
}
BENCHMARK(BM_VertaaMaskiinSiistien);

}  // namespace

BENCHMARK_MAIN();
