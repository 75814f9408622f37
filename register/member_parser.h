#pragma once
// Makes members of a block of record lines, on several threads when the
// block is large.
#include <climits>
#include <vector>

#include "model/member.h"
#include "register/line_reader.h"

namespace register_io {

// The members made of a block of lines, in the order of the lines; the
// caller owns them.
struct ParsedMembers {
  std::vector<cJasen*> members;
  // Memory ran out: members holds those of the lines before the first line
  // that could not be made into a member, and no others.
  bool out_of_memory = false;
  // The largest id among the members (INT_MIN when there are none).
  int largest_id = INT_MIN;
};

// Most threads parse_members uses, and the fewest lines each one gets.
constexpr int kParseThreads = 8;
constexpr std::size_t kLinesPerThread = 4096;

// Makes a member of each line with cJasen::aseta_rivista (the lines are cut
// in place; the id counter is left alone). The lines are shared out in
// contiguous runs among at most `threads` threads, the calling thread one of
// them, each getting at least kLinesPerThread lines unless `threads` is
// given; where a thread cannot be started the calling thread does its part.
// The result is the same as one thread making the members in order.
// std::bad_alloc only when the result list itself cannot be allocated.
ParsedMembers parse_members(const std::vector<LineReader::Span>& lines, int threads = 0);

}  // namespace register_io
