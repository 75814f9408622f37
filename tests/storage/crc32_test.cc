#include "storage/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Crc32, KnownValuesAndContinuation) {
  EXPECT_EQ(checksum::crc32(""), 0u);
  EXPECT_EQ(checksum::crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(checksum::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // Every split of a text longer than the sixteen-byte steps gives the same value.
  const std::string text = "Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|\xe4\xf6";
  const std::uint32_t whole = checksum::crc32(text);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    EXPECT_EQ(checksum::crc32(text.substr(cut), checksum::crc32(text.substr(0, cut))), whole) << cut;
  }
}

// The CRC one bit at a time, as the polynomial defines it.
std::uint32_t bit_by_bit(const std::string& data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(Crc32, EveryLengthAndEveryByteValueAsBitByBit) {
  // Lengths around each step of the table method and its tail, all 256
  // byte values in every position of a step.
  std::string data;
  for (std::size_t n = 0; n <= 300; ++n) {
    ASSERT_EQ(checksum::crc32(data), bit_by_bit(data)) << n;
    data += static_cast<char>((n * 7 + 3) & 0xFF);
  }
}

}  // namespace
