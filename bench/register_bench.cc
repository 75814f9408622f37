// Loading, saving and searching generated registers of 1 000, 100 000 and
// 1 000 000 members. The register files are kept in $VORNA_BENCH_DIR (made
// there when missing) or in /tmp.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/generator.h"
#include "register/club.h"

namespace {

using bench_register::bench_dir;
using bench_register::register_file;

// Each iteration loads into a fresh cVorna, so its construction is timed along with the read,
// while finding or making the file happens once before the loop.
void Load(benchmark::State& state) {
  const std::string path = register_file(state.range(0));
  for (auto _ : state) {
    auto table = std::make_unique<cVorna>();
    std::string r = table->tiedosto().lue_tiedostosta(path);
    if (!r.empty()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(table->jasenet().anna_lkm());
    // The clock stops while the loaded table is destroyed, so freeing up to a million members
    // doesn't count as loading time.
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  // Items are members: 10 iterations over 1000 members count as 10 000, which makes the rates of
  // the three sizes comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Save(benchmark::State& state) {
  const std::string path = register_file(state.range(0));
  const std::string out = bench_dir() + "/saved_" + std::to_string(state.range(0)) + ".dat";
  cVorna table;
  // An error set before the loop keeps it from being entered, so the index count - 1 below is not
  // used on a table that failed to load.
  if (!table.tiedosto().lue_tiedostosta(path).empty()) state.SkipWithError("load failed");
  for (auto _ : state) {
    // Mark the table changed without changing what it holds.
    state.PauseTiming();
    // The copy has to be taken before poista removes the member; all this runs with the clock
    // stopped, leaving talleta as the timed work.
    cJasen last = table.jasenet().anna(table.jasenet().anna_lkm() - 1);
    table.jasenet().poista(table.jasenet().anna_lkm() - 1);
    table.jasenet().lisaa(last);
    state.ResumeTiming();
    if (!table.tiedosto().talleta(out).empty()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ::unlink(out.c_str());
}

// The table is loaded once, outside the timing, and every iteration searches it into a new
// cPermutaatio whose construction and destruction are timed too.
void SearchAllByName(benchmark::State& state) {
  const std::string path = register_file(state.range(0));
  cVorna table;
  if (!table.tiedosto().lue_tiedostosta(path).empty()) state.SkipWithError("load failed");
  for (auto _ : state) {
    cPermutaatio p;
    table.jasenet().etsi(p, 1, "*");
    benchmark::DoNotOptimize(p.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each Arg value is a separate run and reaches the function as state.range(0).
BENCHMARK(Load)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchAllByName)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
