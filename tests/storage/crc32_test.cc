#include "storage/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Crc32, KnownValuesAndContinuation) {
  EXPECT_EQ(checksum::crc32(""), 0u);
  EXPECT_EQ(checksum::crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(checksum::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // Every split of a text longer than the eight-byte steps gives the same value.
  const std::string text = "Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|\xe4\xf6";
  const std::uint32_t whole = checksum::crc32(text);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    EXPECT_EQ(checksum::crc32(text.substr(cut), checksum::crc32(text.substr(0, cut))), whole) << cut;
  }
}

}  // namespace
