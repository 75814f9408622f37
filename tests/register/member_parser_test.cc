// Members made of a block of lines on several threads are the members one
// thread makes of the same lines, in the same order.
#include "register/member_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/register/fixture.h"

namespace {

std::vector<std::string> SampleLines(int n) {
  const std::vector<std::string> shapes = {
      "|Kettu Ari|131052-308T|kettukuja 6|12345|kettula|12-1234|||1996|50|30.00|Velkaa|",
      "|  aho   matti |010101-0101|  |1234|x|abc|||19x6|1,5|||",
      "|Oja|",
      "",
      "|a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|",
      "|Ääliö Öljy|290200A308T|Åsgatan 1|00100|HELSINKI|||||||l\xE4hes",
  };
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back(std::to_string(i + 1) + shapes[i % shapes.size()]);
  return lines;
}

TEST(ParseMembers, SeveralThreadsGiveTheMembersOfOne) {
  const std::vector<std::string> lines = SampleLines(1000);
  std::vector<std::string> expected;
  for (const std::string& line : lines) expected.push_back(Member(line).jonoksi());

  for (int threads : {1, 2, 3, 7, 16}) {
    SCOPED_TRACE(threads);
    std::vector<std::string> texts = lines;  // cut in place, so a fresh copy each time
    std::vector<register_io::LineReader::Span> spans;
    for (std::string& t : texts) spans.push_back({t.data(), t.data() + t.size()});
    register_io::ParsedMembers parsed = register_io::parse_members(spans, threads);
    EXPECT_FALSE(parsed.out_of_memory);
    ASSERT_EQ(parsed.members.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(parsed.members[i]->jonoksi(), expected[i]) << "line " << i;
      delete parsed.members[i];
    }
  }
}

TEST(ParseMembers, NoLinesNoMembers) {
  register_io::ParsedMembers parsed = register_io::parse_members({});
  EXPECT_TRUE(parsed.members.empty());
  EXPECT_FALSE(parsed.out_of_memory);
}

}  // namespace
