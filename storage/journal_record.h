#pragma once
// One journal record as bytes: making a record's line and reading one back
// (the line format is described in storage/journal.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/journal.h"

namespace journal::record {

// The longest header before the payload: "CRC KIND TIME LENGTH ".
inline constexpr std::size_t kMaxHeader = 8 + 1 + 10 + 1 + 19 + 1 + 9 + 1;
// The longest record line, its line end included.
inline constexpr std::size_t kMaxLine = kMaxHeader + kMaxPayload + 1;

// The kind's word in the file.
std::string_view kind_word(Kind kind);
// The whole line of a record of kind with the payload, at time.
std::string encode(Kind kind, std::int64_t time, std::string_view payload);
// The payload of an identity record.
std::string identity_payload(const Identity& identity);
// The payload a change record r was written with (its line is then
// encode(r.kind, r.time, payload(r))).
std::string payload(const Record& r);

enum class Status {
  kOk,
  kIncomplete,  // the bytes end before any line end: a torn last record
  kBadFrame,    // no header, or no line end where the length says
  kTooLarge,
  kBadChecksum,
  kBadKind,
};
struct Parsed {
  Status status = Status::kBadFrame;
  // The offset just after the line end the header's length gives, when the
  // header could be read (0 otherwise).
  std::size_t end = 0;
  // For kOk: where the record's text (Record::text) starts in bytes, and
  // its length.
  std::size_t text = 0;
  std::size_t text_length = 0;
};
// Reads the record at the start of bytes into out. at_eof tells that bytes
// run to the end of the file (otherwise it holds at least kMaxLine bytes).
// Without copy_text, out.text is left empty (the Parsed tells where it is).
// A kOk result depends only on bytes[0, end): a longer view gives the same.
Parsed parse(std::string_view bytes, bool at_eof, Record& out, bool copy_text = true);

}  // namespace journal::record
