// Fuzz target for reading a journal: the input is written to a scratch
// file and read through. Every record the reader gives must be a whole
// record line of the input, reading in batches (in chunks and windows as
// small as a line or a byte) must give the same records, drops and good
// length, the summary must count the same records, and
// a journal that names a register goes on after resume() with every record
// it had plus the new one. Any crash, sanitizer report or mismatch is a
// finding.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/journal.h"
#include "storage/journal_record.h"
#include "register/journal_text.h"

namespace {

// The scratch file, in a folder on tmpfs when there is one (resume()
// fdatasyncs), named with the process id so parallel fuzzers do not meet.
char path[128];

void make_scratch() {
  struct stat st;
  const char* dir = ::stat("/dev/shm", &st) == 0 ? "/dev/shm/vorna-journal-fuzz" : "/tmp/vorna-journal-fuzz";
  if (::mkdir(dir, 0700) != 0 && errno != EEXIST) std::abort();
  std::snprintf(path, sizeof path, "%s/in.%ld.journal", dir, static_cast<long>(::getpid()));
}

bool write_file(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

struct Read {
  std::vector<std::string> lines;  // the records' lines as written
  std::optional<journal::Identity> identity;
  journal::Drops drops;
  std::uint64_t good_length = 0;
};

// The input read record by record, or in batches read with options.
Read read_all(const journal::BatchOptions* options = nullptr) {
  journal::Reader reader(path);
  Read out;
  out.identity = reader.identity();
  journal::Record r;
  const auto take = [&] {
    if (r.kind == journal::Kind::kIdentity) std::abort();
    out.lines.push_back(journal::record::encode(r.kind, r.time, journal::record::payload(r)));
  };
  if (options) {
    journal::Batch b;
    while (reader.next_batch(b, *options)) {
      if (b.entries.empty()) std::abort();
      for (const journal::Batch::Entry& e : b.entries) {
        r.kind = e.kind;
        r.id = e.id;
        r.time = e.time;
        r.text.assign(b.text(e));
        take();
      }
    }
  } else {
    while (reader.next(r)) take();
  }
  out.drops = reader.drops();
  out.good_length = reader.good_length();
  if (reader.error() != 0 && (!out.lines.empty() || out.identity)) std::abort();
  return out;
}

bool same_drops(const journal::Drops& a, const journal::Drops& b) {
  return a.torn_tail == b.torn_tail && a.bad_checksum == b.bad_checksum && a.bad_kind == b.bad_kind &&
         a.too_large == b.too_large && a.bad_frame == b.bad_frame && a.other_register == b.other_register;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (path[0] == '\0') make_scratch();
  if (!write_file(data, size)) std::abort();
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const Read first = read_all();
  // Only whole records come back, each where it stands in the input.
  std::size_t from = 0;
  for (const std::string& line : first.lines) {
    const std::size_t at = input.find(line, from);
    if (at == std::string_view::npos) std::abort();
    from = at + line.size();
  }
  const journal::BatchOptions ways[] = {
      {nullptr, std::size_t{4} << 20, 1, 16},
      {nullptr, 64, 1, 3},
      {nullptr, 1, 1, 2},
  };
  for (const journal::BatchOptions& way : ways) {
    const Read batches = read_all(&way);
    if (batches.lines != first.lines || !same_drops(batches.drops, first.drops) ||
        batches.good_length != first.good_length) {
      std::abort();
    }
  }
  const journal::Summary s = journal::summarize(path);
  if (s.changes() != static_cast<int>(first.lines.size()) || s.drops.total() != first.drops.total()) {
    std::abort();
  }
  (void)journal::question_text(s);
  (void)journal::drops_text(s.drops);

  if (first.identity) {
    journal::Writer w;
    if (w.resume(path, *first.identity) != 0) std::abort();
    if (w.delete_member(42) != 0) std::abort();
    if (!w.kept_aside().empty()) ::unlink(w.kept_aside().c_str());
    w.close();
    const Read again = read_all();
    if (again.lines.size() != first.lines.size() + 1) std::abort();
    for (std::size_t i = 0; i < first.lines.size(); ++i) {
      if (again.lines[i] != first.lines[i]) std::abort();
    }
    // What was dropped stays behind: nothing goes on after damage.
    if (again.drops.total() != 0) std::abort();
  }
  ::unlink(path);
  return 0;
}
