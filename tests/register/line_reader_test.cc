// Reading member lines a block at a time gives the same lines as reading
// them one at a time, whatever the block size.
#include "register/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/register/fixture.h"

namespace {

using namespace std::string_literals;
using LineReaderTest = ScratchDir;

// Reads from the descriptor's current offset and moves it, so a caller that wants the same lines
// again must rewind first.
std::vector<std::string> OneAtATime(int fd) {
  register_io::LineReader reader(fd);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line) == register_io::LineReader::kLine) lines.push_back(line);
  return lines;
}

std::vector<std::string> ByBlocks(int fd, std::size_t block) {
  register_io::LineReader reader(fd, block);
  std::vector<std::string> lines;
  std::vector<register_io::LineReader::Span> spans;
  while (reader.next_block(spans)) {
    // A true return must bring at least one line; an empty block may not stand for the end.
    EXPECT_FALSE(spans.empty());
    for (const auto& s : spans) {
      EXPECT_EQ(*s.end, '\0');
      // Built from both pointers, not from a C string, so a line such as "nul\0inside" keeps its
      // NUL and what follows.
      lines.emplace_back(s.begin, s.end);
    }
  }
  // The call that returns false must also clear the spans of the block before it.
  EXPECT_TRUE(spans.empty());
  return lines;
}

TEST_F(LineReaderTest, BlocksGiveTheLinesOfOneAtATime) {
  const std::string long_line(1000, 'x');
  const std::vector<std::string> contents = {
      "",
      "\n",
      "a",
      "a\nb",
      "a\nb\n",
      "\n\n;c\n\n",
      "a\r\nb\r\n\r\n",
      "lone\rcr\n\r",
      "a\r\r\nb\r",
      "nul\0inside\n"s,
      "short\n" + long_line + "\n" + long_line + "\r\nend",
      long_line,
  };
  for (const std::string& content : contents) {
    Write("f", content);
    const int fd = ::open(Path("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::vector<std::string> expected = OneAtATime(fd);
    // The small sizes cut lines and "\r\n" pairs across blocks, while 4096 holds even the longest
    // content, 2012 bytes, whole.
    for (std::size_t block : {1, 2, 3, 7, 64, 4096}) {
      SCOPED_TRACE(testing::Message() << "content " << testing::PrintToString(content).substr(0, 40)
                                      << " block " << block);
      // The earlier reads left the shared offset further on; without this rewind ByBlocks would
      // miss lines.
      ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
      EXPECT_EQ(ByBlocks(fd, block), expected);
    }
    ::close(fd);
  }
}

// After the header lines are read one at a time, the blocks carry on from
// the next line.
TEST_F(LineReaderTest, BlocksFollowLinesReadOneAtATime) {
  Write("f", "Kerho\n10\nm1\r\nm2\nm3");
  const int fd = ::open(Path("f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Cut in fours the text is "Kerh", "o\n10", "\nm1\r", "\nm2\n", "m3", so the piece that ends the
  // header also holds the start of m1.
  register_io::LineReader reader(fd, 4);
  std::string line;
  ASSERT_EQ(reader.next(line, 399), register_io::LineReader::kLine);
  ASSERT_EQ(reader.next(line, 399), register_io::LineReader::kLine);
  EXPECT_EQ(line, "10");
  std::vector<std::string> rest;
  std::vector<register_io::LineReader::Span> spans;
  while (reader.next_block(spans)) {
    for (const auto& s : spans) rest.emplace_back(s.begin, s.end);
  }
  // m1 comes without its "\r", and m3 counts as a line though no line end follows it.
  EXPECT_EQ(rest, (std::vector<std::string>{"m1", "m2", "m3"}));
  ::close(fd);
}

}  // namespace
