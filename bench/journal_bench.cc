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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/generator.h"
#include "register/club.h"
#include "storage/journal.h"
#include "storage/journal_record.h"
#include "util/parallel.h"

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

// The same in batches, the chunks of each window checked on threads as the
// question's reading does it.
void ReadJournalInBatches(benchmark::State& state) {
  const std::string path = journal_file(state.range(0));
  journal::BatchOptions options;
  options.runner = [](int n, const std::function<void(int)>& job) {
    parallel::for_runs(static_cast<std::size_t>(n), n, [&](int t, std::size_t, std::size_t) { job(t); });
  };
  for (auto _ : state) {
    journal::Reader reader(path);
    if (!reader.belongs_to(kIdentity)) state.SkipWithError("identity not read");
    journal::Batch batch;
    long n = 0;
    while (reader.next_batch(batch, options)) n += static_cast<long>(batch.entries.size());
    if (n != state.range(0) || reader.drops().total() != 0) state.SkipWithError("records lost");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ::unlink(path.c_str());
}

// The run's start after a kill: an empty register opened to edit, its
// journal of n added members replayed onto the table (K), as the session
// does it; with the second argument 1 the reading that sums the journal up
// for the question is timed too (the whole recovery: that reading keeps
// the records the replay then applies, so without it the journal's reading
// is left out).
void ReplayJournal(benchmark::State& state) {
  const long n = state.range(0);
  const std::string reg = bench_dir() + "/replay_" + std::to_string(n) + ".dat";
  std::FILE* f = std::fopen(reg.c_str(), "wb");
  if (!f || std::fputs(("Kerho\n" + std::to_string(n) + "\n").c_str(), f) < 0 || std::fclose(f) != 0) {
    state.SkipWithError("cannot write the register");
    return;
  }
  struct stat st;
  ::stat(reg.c_str(), &st);
  const std::string journal_path = reg + ".journal";
  std::string bytes = journal::record::encode(
      journal::Kind::kIdentity, 1766671320, journal::record::identity_payload(journal::identity_of(st)));
  for (long i = 1; i <= n; ++i) {
    bytes += journal::record::encode(journal::Kind::kAdded, 1766671320 + i,
                                     bench_register::member_line(static_cast<std::uint64_t>(i)));
  }
  f = std::fopen(journal_path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    state.SkipWithError("cannot write the journal");
    return;
  }
  for (auto _ : state) {
    auto club = std::make_unique<cVorna>();
    if (club->tiedosto().avaa(reg, true).tila != cAvaus::kLadattu) state.SkipWithError("open failed");
    // The question's reading is timed only when the range's second value is 1.
    if (!state.range(1)) state.PauseTiming();
    if (club->tiedosto().tutki_paivakirja().tila != cRekisteritiedosto::cLoydetty::kKysy)
      state.SkipWithError("journal not found");
    if (!state.range(1)) state.ResumeTiming();
    if (!club->tiedosto().palauta_paivakirja().empty()) state.SkipWithError("replay failed");
    if (club->jasenet().anna_lkm() != n) state.SkipWithError("members lost");
    state.PauseTiming();
    club.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  ::unlink(journal_path.c_str());
  ::unlink(reg.c_str());
  ::unlink((reg + ".lock").c_str());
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
BENCHMARK(ReadJournalInBatches)->Arg(kRecords)->Unit(benchmark::kMillisecond);
// Opening a register of n members to edit, as a run does at its start
// (the folder's check and the lock included): what the replay is set
// against.
void OpenRegisterToEdit(benchmark::State& state) {
  const std::string path = register_file(state.range(0));
  for (auto _ : state) {
    auto club = std::make_unique<cVorna>();
    if (club->tiedosto().avaa(path, true).tila != cAvaus::kLadattu) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(club->jasenet().anna_lkm());
    state.PauseTiming();
    club.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(OpenRegisterToEdit)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplayJournal)->Args({kRecords, 0})->Args({kRecords, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(LoadRegister)->Arg(kRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
