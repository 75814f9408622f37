#pragma once
// The journal of a register being edited: every change the user confirms is
// appended to a file beside the register (NAME.dat.journal) and made durable
// before the program goes on, so that a run killed before its save loses
// nothing. The next run finds the journal and offers its changes back.
//
// The file is a sequence of records, one line each:
//
//   CRC KIND TIME LENGTH PAYLOAD\n
//
// CRC is the CRC-32 (eight lowercase hexadecimal digits) of everything after
// it on the line up to the line end ("KIND TIME LENGTH PAYLOAD"); KIND one of
// the words below; TIME the record's time in seconds since the epoch; LENGTH
// the byte count of PAYLOAD, which holds no line end. The first record names
// the register the journal belongs to:
//
//   rekisteri  "1 SIZE MTIME_NS GENERATION" (format 1; the register file as saved)
//   lisays     the added member's record line
//   korjaus    "ID LINE": the member with the id ID now has the record line LINE
//   poisto     "ID": the member with the id ID was deleted
//   maksu      a fee change, as the fee code writes it
//
// A record is written with one write and one fdatasync, so a power cut can
// only leave the last record torn; the reader recognises it and drops it,
// and drops any record whose checksum does not hold, never replaying a part
// of one.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/safe_file.h"

namespace journal {

// The longest payload a record may have. A member's record line is far
// shorter; a record claiming more is damage.
inline constexpr std::size_t kMaxPayload = 16 * 1024;

// The version of the register file a journal was written against: a journal
// is replayed only onto the very file it was started on.
struct Identity {
  std::uint64_t size = 0;      // the saved file's size in bytes
  std::int64_t mtime_ns = 0;   // its modification time, ns since the epoch
  std::uint64_t generation = 0;  // what else the caller knows of it (0 when nothing)
  bool operator==(const Identity&) const = default;
};
// The identity of the register file st describes, with the given generation.
Identity identity_of(const struct stat& st, std::uint64_t generation = 0);

enum class Kind { kIdentity, kAdded, kChanged, kDeleted, kFee };

struct Record {
  Kind kind = Kind::kAdded;
  std::int64_t time = 0;  // seconds since the epoch
  int id = 0;             // kChanged, kDeleted
  std::string text;       // kAdded, kChanged: the record line; kFee: the payload
  Identity identity;      // kIdentity
};

// Appends the records of one run. A failure never leaves a half record in
// the file that a later record would follow.
class Writer {
 public:
  Writer() = default;
  // Closes the file (it stays; see remove()).
  ~Writer();
  Writer(Writer&& other) noexcept;
  Writer& operator=(Writer&& other) noexcept;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Creates the journal name (exclusively, never through a symbolic link)
  // with the protection's group and permission bits (less the execute and
  // set-id bits), writes the identity record and makes the file and its
  // name durable. 0 when done; otherwise the errno (EEXIST when anything
  // stands at the name, RYHMAA_EI_VOI_SAILYTTAA of util/error_texts.h when
  // the group cannot be given) and nothing is left at the name.
  int create(const std::string& name, const Identity& identity,
             const safe_file::Protection& protection);
  // Goes on with the existing journal name of the register identity: the
  // records after its last whole one (a torn tail) are cut off. 0 when done;
  // the errno, EI_TAVALLINEN_TIEDOSTO for anything but a regular file, or
  // ESTALE when the journal belongs to another register.
  int resume(const std::string& name, const Identity& identity);
  // resume for a journal the caller has just read through with a Reader
  // that found it to belong to the register: good is that reader's
  // good_length() at its end. The file is not read again.
  int resume_read(const std::string& name, std::uint64_t good);
  // resume for a journal with damaged or foreign records among its whole
  // ones: cutting the file at its last whole record would leave them in
  // the middle, where they could hide records appended after them. The
  // journal is written anew with just the records a Reader gives (the
  // new file replaces the old in one rename, so a crash leaves one or the
  // other whole) and the old one stays under a dated name, mode 0600,
  // told by kept_aside(). The errors are resume's.
  int rewrite(const std::string& name, const Identity& identity);
  // Where rewrite() kept the damaged journal; empty otherwise.
  const std::string& kept_aside() const { return kept_aside_; }

  // Each appends one record and waits until it is on the disk. 0 when done;
  // otherwise the errno (ENOSPC, EFBIG, EIO, ...; EBADF when no journal is
  // open, EINVAL for a payload with a line end or a negative id, EMSGSIZE for
  // one longer than kMaxPayload) and the file is as before the call.
  int add_member(std::string_view line);
  int change_member(int id, std::string_view line);
  int delete_member(int id);
  int fee(std::string_view payload);

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  // The bytes of whole records in the file.
  std::uint64_t length() const { return length_; }
  void close();

 private:
  int append(Kind kind, std::string_view payload);
  // Writes the whole records line after the others and waits until they
  // are on the disk; on a failure the file is as before.
  int write_line(std::string_view line);

  std::string name_;
  std::string kept_aside_;
  int fd_ = -1;
  std::uint64_t length_ = 0;
  // A failed append whose bytes could not be cut off yet.
  bool cut_pending_ = false;
};

// Why records were dropped, as counts.
struct Drops {
  int torn_tail = 0;       // the last record ends before its line end (0 or 1)
  int bad_checksum = 0;    // its bytes are not those written
  int bad_kind = 0;        // an unknown kind, or a payload that does not fit its kind
  int too_large = 0;       // it claims a payload longer than kMaxPayload
  int bad_frame = 0;       // no record can be read at all (damaged header or line end)
  int other_register = 0;  // after the identity record of another register
  int total() const {
    return torn_tail + bad_checksum + bad_kind + too_large + bad_frame + other_register;
  }
  // Those that may lie among the whole records (a torn tail is always
  // after them, and cutting the file at the last one removes it).
  int among_records() const { return total() - torn_tail; }
};

// Change records read together (Reader::next_batch), their texts kept in
// one buffer.
struct Batch {
  struct Entry {
    Kind kind = Kind::kAdded;
    int id = 0;             // kChanged, kDeleted
    std::int64_t time = 0;  // seconds since the epoch
    std::size_t text = 0;   // Record::text is bytes[text, text + length)
    std::size_t length = 0;
  };
  // Holds every entry's text, each followed by one byte (a line end or a
  // NUL) that the batch's user may overwrite, for example with a NUL.
  std::string bytes;
  std::vector<Entry> entries;
  std::string_view text(const Entry& e) const { return std::string_view(bytes).substr(e.text, e.length); }
};

// How a reader reads its batches. The records are found in parallel chunks
// when runner is given: runner(n, job) calls job(0) .. job(n - 1), in any
// order and on any threads, and returns once all of them have returned
// (the jobs are independent; none throws). Without runner, one after the
// other on the calling thread.
struct BatchOptions {
  std::function<void(int, const std::function<void(int)>&)> runner;
  std::size_t window = std::size_t{4} << 20;  // bytes of the file read at a time
  std::size_t min_chunk = std::size_t{64} << 10;  // the fewest bytes a chunk gets
  int max_chunks = 8;
};

// Reads a journal's whole records whose checksums hold, in order, with
// memory bounded by the longest record whatever the file's size (by the
// window, for next_batch).
class Reader {
 public:
  // Opens name, a regular file (never through a symbolic link, never a FIFO
  // or device) and reads its identity record.
  explicit Reader(const std::string& name);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // 0 when the file was opened; otherwise the errno (ENOENT when there is
  // none, ELOOP for a symbolic link, EI_TAVALLINEN_TIEDOSTO of
  // util/error_texts.h for anything but a regular file). The reader then
  // has no records.
  int error() const { return error_; }
  // The register the journal names in its first record; none when the
  // first whole record is not an identity record.
  const std::optional<Identity>& identity() const { return identity_; }
  // Whether the journal names the register identity (only then may its
  // records be replayed onto it).
  bool belongs_to(const Identity& identity) const { return identity_ && *identity_ == identity; }
  // The next change record (never an identity record); false at the end.
  bool next(Record& record);
  // The next change records into batch (its old contents replaced): those
  // next() would give, as many as about a window of the file holds, and at
  // least one; false, with batch empty, at the end. Drops and good_length()
  // are those next() would have at the same record. next() and next_batch
  // may be mixed.
  bool next_batch(Batch& batch, const BatchOptions& options = {});
  // The records dropped so far.
  const Drops& drops() const { return drops_; }
  // The offset just after the last record next() gave (or the identity
  // record).
  std::uint64_t good_length() const { return good_length_; }

 private:
  // The next whole record from pos_ on, dropped ones counted; false at the
  // end of the file.
  bool read_record(Record& record);
  // read_record once the end has not been met.
  bool find_record(Record& record);
  // Makes the bytes [pos, pos + n) available from buf_ as far as the file
  // has them; the bytes before pos are let go.
  std::string_view window(std::uint64_t pos, std::size_t n);
  // The offset just after the next line end at or after pos; none at the
  // end of the file.
  std::optional<std::uint64_t> after_line_end(std::uint64_t pos);
  // Reads the file's bytes from pos_ on into batch.bytes, up to the last
  // line end within a window, and takes the whole records from the start
  // of them, in chunks; stops at the first place where a record is not
  // simply a good change record, leaving pos_ there. False when it could
  // not be done at all (nothing was taken).
  bool take_window(Batch& batch, const BatchOptions& options);

  int fd_ = -1;
  int error_ = 0;
  std::string buf_;            // file bytes from buf_start_ on
  std::uint64_t buf_start_ = 0;
  bool at_eof_ = false;
  std::uint64_t pos_ = 0;
  std::uint64_t good_length_ = 0;
  std::optional<Identity> identity_;
  std::optional<Record> pending_;  // a first record that was no identity record
  bool foreign_ = false;           // another register's identity record was met
  bool ended_ = false;             // the end of the records was met
  bool started_ = false;           // the first record was read
  bool one_by_one_ = false;        // next_batch reads with next() from here on
  Drops drops_;
};

// What a journal holds, for the question at the start.
struct Summary {
  int error = 0;  // Reader::error()
  std::optional<Identity> identity;
  int added = 0, changed = 0, deleted = 0, fees = 0;
  std::int64_t last_time = 0;  // the time of the last change record (0 when none)
  Drops drops;
  std::uint64_t good_length = 0;  // Reader::good_length() at the end
  int changes() const { return added + changed + deleted + fees; }
};
// Reads the journal name through.
Summary summarize(const std::string& name);
// summarize with next_batch and options; when kept is given, the batches
// read are moved to it as long as their bytes stay within keep_limit in
// all (kept is cleared, and left empty, when they do not).
Summary summarize(const std::string& name, const BatchOptions& options,
                  std::vector<Batch>* kept = nullptr, std::size_t keep_limit = 0);


// Renames the journal name to name + ".YYYYMMDD-HHMMSS" (the local time now;
// "-2", "-3", ... added while that name is taken, never replacing anything)
// and makes it readable by its owner only (when a regular file). kept is the
// new name. 0 when done, otherwise the errno and nothing was renamed.
int keep_aside(const std::string& name, std::string& kept);
// keep_aside that leaves name where it is: the dated name is a second link
// to the same file (whose mode becomes 0600).
int keep_link_aside(const std::string& name, std::string& kept);
// Removes the journal name and makes that durable; a name where nothing
// stands counts as removed. 0 when done; the errno, or
// EI_TAVALLINEN_TIEDOSTO when name is not a regular file (left as it is).
int remove(const std::string& name);

}  // namespace journal
