// Reading a journal's records a window of the file at a time, the window
// shared out in chunks that are read independently, and summing a journal
// up that way.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "storage/journal.h"
#include "storage/journal_record.h"

namespace journal {
namespace {

// What one chunk of a window gave: its good change records from its start
// on, where they end, and whether they stopped before the chunk's end at
// something that is not simply a good change record.
struct ChunkRecords {
  std::vector<Batch::Entry> entries;
  std::size_t stop = 0;
  bool stopped = false;
};

// The good change records of bytes from `from` on, as long as they start
// before `to`.
void read_chunk(std::string_view bytes, bool at_eof, std::size_t from, std::size_t to, ChunkRecords& out) {
  Record r;
  std::size_t p = from;
  try {
    while (p < to) {
      const record::Parsed parsed = record::parse(bytes.substr(p), at_eof, r, false);
      // Anything else is left to the reader that goes record by record:
      // damage and identity records need what came before them.
      if (parsed.status != record::Status::kOk || r.kind == Kind::kIdentity) {
        out.stopped = true;
        break;
      }
      out.entries.push_back({r.kind, r.id, r.time, p + parsed.text, parsed.text_length});
      p += parsed.end;
    }
  } catch (const std::bad_alloc&) {
    out.stopped = true;
  }
  out.stop = p;
}

// Counts the change record of kind at time into s.
void count(Summary& s, Kind kind, std::int64_t time) {
  switch (kind) {
    case Kind::kAdded: ++s.added; break;
    case Kind::kChanged: ++s.changed; break;
    case Kind::kDeleted: ++s.deleted; break;
    case Kind::kFee: ++s.fees; break;
    case Kind::kIdentity: return;
  }
  s.last_time = time;
}

}  // namespace

bool Reader::take_window(Batch& batch, const BatchOptions& options) {
  // No more than the file holds from pos_ on (the file does not change
  // while its lock is held; a read that ends short ends it anyway).
  struct stat st;
  if (::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_size) <= pos_) return false;
  const std::uint64_t left = static_cast<std::uint64_t>(st.st_size) - pos_;
  const std::size_t window =
      static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::size_t>(options.window, 1), left));
  std::string& bytes = batch.bytes;
  bytes.resize(window);
  std::size_t got = 0;
  bool at_eof = window == left;
  while (got < window) {
    const ssize_t r = ::pread(fd_, bytes.data() + got, window - got, static_cast<off_t>(pos_ + got));
    if (r < 0 && errno == EINTR) continue;
    // A read error: the reader record by record meets it again.
    if (r <= 0) {
      at_eof = true;
      break;
    }
    got += static_cast<std::size_t>(r);
  }
  std::size_t size = got;
  if (!at_eof) {
    const std::size_t nl = std::string_view(bytes.data(), got).rfind('\n');
    size = nl == std::string_view::npos ? 0 : nl + 1;
  }
  bytes.resize(size);
  if (size == 0) return false;

  // The chunks start just after line ends (a record that runs over a
  // border shows as the next chunk not starting where this one stopped).
  const std::string_view view(bytes);
  const std::size_t min_chunk = std::max<std::size_t>(options.min_chunk, 1);
  const std::size_t n = std::clamp<std::size_t>(size / min_chunk, 1, std::max(options.max_chunks, 1));
  std::vector<std::size_t> border(n + 1, size);
  border[0] = 0;
  for (std::size_t t = 1; t < n; ++t) {
    const std::size_t nl = view.find('\n', size * t / n);
    border[t] = std::max(border[t - 1], nl == std::string_view::npos ? size : nl + 1);
  }
  std::vector<ChunkRecords> chunks(n);
  const auto job = [&](int t) {
    const std::size_t i = static_cast<std::size_t>(t);
    read_chunk(view, at_eof, border[i], border[i + 1], chunks[i]);
  };
  if (options.runner) {
    options.runner(static_cast<int>(n), job);
  } else {
    for (std::size_t t = 0; t < n; ++t) job(static_cast<int>(t));
  }

  // In order, as long as each chunk starts where the one before it stopped.
  std::size_t taken = 0;
  for (const ChunkRecords& c : chunks) taken += c.entries.size();
  batch.entries.reserve(taken);
  std::size_t at = 0;
  for (std::size_t t = 0; t < n && at == border[t]; ++t) {
    batch.entries.insert(batch.entries.end(), chunks[t].entries.begin(), chunks[t].entries.end());
    at = chunks[t].stop;
    if (chunks[t].stopped) break;
  }
  pos_ += at;
  if (at > 0) good_length_ = pos_;
  // Every text ends before at, its following byte included.
  bytes.resize(at);
  return at == size;
}

bool Reader::next_batch(Batch& batch, const BatchOptions& options) {
  batch.bytes.clear();
  batch.entries.clear();
  if (fd_ < 0) return false;
  if (!one_by_one_ && (pending_ || ended_ || !take_window(batch, options))) one_by_one_ = true;
  if (one_by_one_) {
    const std::size_t window = std::max<std::size_t>(options.window, 1);
    Record r;
    while (batch.bytes.size() < window && next(r)) {
      batch.entries.push_back({r.kind, r.id, r.time, batch.bytes.size(), r.text.size()});
      batch.bytes += r.text;
      batch.bytes += '\0';
    }
  }
  return !batch.entries.empty();
}

Summary summarize(const std::string& name, const BatchOptions& options, std::vector<Batch>* kept,
                  std::size_t keep_limit) {
  Reader reader(name);
  Summary s;
  s.error = reader.error();
  s.identity = reader.identity();
  if (kept) kept->clear();
  bool keeping = kept != nullptr;
  std::size_t kept_bytes = 0;
  Batch batch;
  while (reader.next_batch(batch, options)) {
    for (const Batch::Entry& e : batch.entries) count(s, e.kind, e.time);
    if (!keeping) continue;
    kept_bytes += batch.bytes.size();
    if (kept_bytes > keep_limit) {
      keeping = false;
      kept->clear();
      continue;
    }
    kept->push_back(std::move(batch));
    batch = Batch{};
  }
  s.drops = reader.drops();
  s.good_length = reader.good_length();
  return s;
}

Summary summarize(const std::string& name) { return summarize(name, BatchOptions{}); }

}  // namespace journal
