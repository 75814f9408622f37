// The work done after every key of the line editor for a full-width line:
// the line processing (abbreviations with a full table, tidying and a
// transform) and the redraw into an in-memory console.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "tests/support/memory_console.h"
#include "util/abbreviations.h"
#include "util/console.h"
#include "util/input_hook.h"
#include "util/line_editor.h"
#include "util/text.h"

namespace {

// A 78-character line of words.
const std::string kLine =
    "kettu ari matti meikalainen ja teppo testaaja, mannerheimintie 12 b 34 helsin";

// Twenty keys of different lengths, none of them in the line, so every key
// press scans the whole table.
void full_table() {
  palauta_lyhenteet_alkutilaan();
  for (int i = 0; i < LYHENTEITA; ++i) {
    std::string key = std::to_string(i);
    key.insert(key.begin(), 'z');
    key.append(i % 7, 'q');
    aseta_lyhenne(key.c_str(), "Pitkahko teksti lyhenteelle");
  }
}

void start_line() {
  aloita_rivi(80);
  aseta_rivin_muunnos(sanojen_alut_isoksi);
}

void BM_RivinKasittely(benchmark::State& state) {
  full_table();
  start_line();
  char buf[80];
  for (auto _ : state) {
    std::memcpy(buf, kLine.c_str(), kLine.size() + 1);
    benchmark::DoNotOptimize(rivin_kasittely(buf));
  }
  palauta_lyhenteet_alkutilaan();
}
BENCHMARK(BM_RivinKasittely);

void BM_KasitteleLyhenteet(benchmark::State& state) {
  full_table();
  char buf[80];
  for (auto _ : state) {
    std::memcpy(buf, kLine.c_str(), kLine.size() + 1);
    benchmark::DoNotOptimize(kasittele_lyhenteet(buf, sizeof(buf), true));
  }
  palauta_lyhenteet_alkutilaan();
}
BENCHMARK(BM_KasitteleLyhenteet);

// The worst case: a key that expands to itself, so every key press runs
// expansion up to its bound.
void BM_KasitteleLyhenteetRajalle(benchmark::State& state) {
  full_table();
  aseta_lyhenne("z0", "");  // room for it in the full table
  if (aseta_lyhenne("helsin", "helsin") != 0) state.SkipWithError("table full");
  char buf[80];
  for (auto _ : state) {
    std::memcpy(buf, kLine.c_str(), kLine.size() + 1);
    benchmark::DoNotOptimize(kasittele_lyhenteet(buf, sizeof(buf), true));
  }
  palauta_lyhenteet_alkutilaan();
}
BENCHMARK(BM_KasitteleLyhenteetRajalle);

// Whole editor keys: moves, typing inside the full line (which pushes its
// last character out), deletions; each with the processing and the redraw.
void BM_EditorKey(benchmark::State& state) {
  full_table();
  platform::MemoryConsole con(80, 25);
  platform::ConsoleDevice* previous = platform::set_console_device(&con);
  std::string keys;
  keys += std::string("\0\x47", 2);  // Home first: the start text stays
  for (int i = 0; i < 20; ++i) keys += std::string("\0\x4d", 2);  // Right
  keys += "abcdefghij";
  for (int i = 0; i < 10; ++i) keys += "\x08";                    // Backspace
  for (int i = 0; i < 10; ++i) keys += std::string("\0\x53", 2);  // Delete
  keys += std::string("\0\x4f", 2);                               // End
  keys += "\r";
  const int keys_per_line = 1 + 20 + 10 + 10 + 10 + 1 + 1;
  const std::string start = kLine.substr(0, 77);  // all that fits from column 0
  char buf[80];
  for (auto _ : state) {
    state.PauseTiming();
    con.clear_output();
    con.add_keys(keys);
    std::memcpy(buf, start.c_str(), start.size() + 1);
    siirry(0, 0);
    start_line();
    state.ResumeTiming();
    benchmark::DoNotOptimize(muokkaa_rivia(buf, sizeof(buf), rivin_kasittely, {0, 0, max_x()}));
  }
  state.SetItemsProcessed(state.iterations() * keys_per_line);
  state.counters["us_per_key"] = benchmark::Counter(
      static_cast<double>(state.iterations() * keys_per_line),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  platform::set_console_device(previous);
  palauta_lyhenteet_alkutilaan();
}
BENCHMARK(BM_EditorKey);

}  // namespace

BENCHMARK_MAIN();
