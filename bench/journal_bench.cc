// The cost of the journal: one append of a member's record line with its
// fdatasync (the wait after each confirmed change), and reading and
// checking a journal of 100 000 records beside loading a register of
// 100 000 members (what a run does at its start anyway). The files are kept
// in $VORNA_BENCH_DIR (made there when missing) or in /tmp; the append is
// measured on that folder's file system.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/generator.h"
#include "register/club.h"
#include "storage/journal.h"
#include "storage/journal_record.h"

namespace {

constexpr long kRecords = 100000;
const journal::Identity kIdentity{10500000, 1766671320000000000, 1};

using bench_register::bench_dir;
using bench_register::register_file;

// A journal of n added members, written at once (the records are those the
// writer makes, without a wait after each).
std::string journal_file(long n) {
  const std::string path = bench_dir() + "/journal_" + std::to_string(n) + ".dat.journal";
  std::string bytes = journal::record::encode(journal::Kind::kIdentity, 1766671320,
                                              journal::record::identity_payload(kIdentity));
  for (long i = 1; i <= n; ++i) {
    bytes += journal::record::encode(journal::Kind::kAdded, 1766671320 + i,
                                     bench_register::member_line(static_cast<std::uint64_t>(i)));
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

// Each iteration appends one member's record line and waits for the disk;
// the median and the 90th percentile of the single appends are reported
// beside the mean.
void AppendMember(benchmark::State& state) {
  const std::string path = bench_dir() + "/append.dat.journal";
  ::unlink(path.c_str());
  journal::Writer w;
  if (w.create(path, kIdentity, {}) != 0) {
    state.SkipWithError("cannot create the journal");
    return;
  }
  std::vector<double> us;
  std::uint64_t i = 0;
  for (auto _ : state) {
    const std::string line = bench_register::member_line(++i);
    const auto start = std::chrono::steady_clock::now();
    if (w.add_member(line) != 0) state.SkipWithError("append failed");
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p90_us"] = us[us.size() * 9 / 10];
  }
  w.close();
  ::unlink(path.c_str());
}

void ReadJournal(benchmark::State& state) {
  const std::string path = journal_file(state.range(0));
  for (auto _ : state) {
    journal::Reader reader(path);
    if (!reader.belongs_to(kIdentity)) state.SkipWithError("identity not read");
    journal::Record r;
    long n = 0;
    while (reader.next(r)) ++n;
    if (n != state.range(0) || reader.drops().total() != 0) state.SkipWithError("records lost");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ::unlink(path.c_str());
}

void LoadRegister(benchmark::State& state) {
  const std::string path = register_file(state.range(0));
  for (auto _ : state) {
    auto club = std::make_unique<cVorna>();
    if (!club->tiedosto().lue_tiedostosta(path).empty()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(club->jasenet().anna_lkm());
    state.PauseTiming();
    club.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(AppendMember)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadJournal)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadRegister)->Arg(kRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
