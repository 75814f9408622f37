#include "register/member_parser.h"

#include <algorithm>
#include <climits>
#include <new>

#include "util/parallel.h"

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

}  // namespace

ParsedMembers parse_members(const std::vector<LineReader::Span>& lines, int threads) {
  ParsedMembers result;
  const std::size_t n = lines.size();
  result.members.assign(n, nullptr);
  if (n == 0) return result;
  const cJasen empty;
  const int runs = threads > 0 ? threads : parallel::run_count(n, kLinesPerThread, kParseThreads);
  // Each run's end, where it stopped and the largest id it read (runs that
  // for_runs leaves out stay empty).
  std::vector<std::size_t> ends(static_cast<std::size_t>(runs), 0);
  std::vector<std::size_t> stops(static_cast<std::size_t>(runs), 0);
  std::vector<int> largest(static_cast<std::size_t>(runs), INT_MIN);
  cJasen** out = result.members.data();
  parallel::for_runs(n, runs, [&](int t, std::size_t from, std::size_t to) {
    ends[t] = to;
    stops[t] = parse_run(lines, from, to, empty, out);
    for (std::size_t i = from; i < stops[t]; ++i) {
      largest[t] = std::max(largest[t], out[i]->tunnus_nro.arvo());
    }
  });

  // The members end where the first run that stopped short stopped; the
  // runs up to it hold every member kept.
  for (std::size_t t = 0; t < ends.size(); ++t) {
    result.largest_id = std::max(result.largest_id, largest[t]);
    if (stops[t] < ends[t]) {
      for (std::size_t i = stops[t]; i < n; ++i) delete out[i];  // nullptr where none was made
      result.members.resize(stops[t]);
      result.out_of_memory = true;
      break;
    }
  }
  return result;
}

}  // namespace register_io
