#include "register/member_parser.h"

#include <algorithm>
#include <new>
#include <thread>

namespace register_io {
namespace {

// Makes members of lines[from, to) into out[from, to); returns the index of
// the first line memory ran out at, or to.
std::size_t parse_run(const std::vector<LineReader::Span>& lines, std::size_t from,
                      std::size_t to, const cJasen& empty, cJasen** out) {
  for (std::size_t i = from; i < to; ++i) {
    cJasen* member = nullptr;
    try {
      // A copy of an empty member is cheaper than building one.
      member = new cJasen(empty);
      member->aseta_rivista(lines[i].begin, lines[i].end);
    } catch (const std::bad_alloc&) {
      delete member;
      return i;
    }
    out[i] = member;
  }
  return to;
}

int thread_count(std::size_t lines, int threads) {
  if (threads > 0) return static_cast<int>(std::min<std::size_t>(threads, std::max<std::size_t>(lines, 1)));
  const std::size_t by_size = std::max<std::size_t>(lines / kLinesPerThread, 1);
  const unsigned cpus = std::max(std::thread::hardware_concurrency(), 1u);
  return static_cast<int>(std::min<std::size_t>({by_size, cpus, kParseThreads}));
}

}  // namespace

ParsedMembers parse_members(const std::vector<LineReader::Span>& lines, int threads) {
  ParsedMembers result;
  const std::size_t n = lines.size();
  result.members.assign(n, nullptr);
  if (n == 0) return result;
  const cJasen empty;
  const int count = thread_count(n, threads);
  std::vector<std::size_t> bounds(count + 1);
  std::vector<std::size_t> stops(count);
  for (int t = 0; t <= count; ++t) bounds[t] = n * t / count;

  cJasen** out = result.members.data();
  std::vector<std::thread> workers;
  std::vector<int> inline_runs;
  workers.reserve(count - 1);
  inline_runs.reserve(count - 1);
  for (int t = 1; t < count; ++t) {
    try {
      workers.emplace_back([&, t] {
        stops[t] = parse_run(lines, bounds[t], bounds[t + 1], empty, out);
        cJasen::palauta_saikeen_varasto();
      });
    } catch (...) {  // no thread (std::system_error) or no memory for one
      inline_runs.push_back(t);
    }
  }
  stops[0] = parse_run(lines, bounds[0], bounds[1], empty, out);
  for (int t : inline_runs) stops[t] = parse_run(lines, bounds[t], bounds[t + 1], empty, out);
  for (std::thread& w : workers) w.join();

  // The first run that stopped short decides where the members end.
  std::size_t keep = n;
  for (int t = 0; t < count; ++t) {
    if (stops[t] < bounds[t + 1]) {
      keep = stops[t];
      break;
    }
  }
  if (keep < n) {
    for (std::size_t i = keep; i < n; ++i) delete out[i];  // nullptr where none was made
    result.members.resize(keep);
    result.out_of_memory = true;
  }
  return result;
}

}  // namespace register_io
