#pragma once
// The CRC-32 of zlib, PNG and Ethernet (polynomial 0xEDB88320, reflected,
// initial value and final xor 0xFFFFFFFF): crc32("123456789") is 0xCBF43926.
#include <cstdint>
#include <string_view>

namespace checksum {

// The CRC-32 of data continued from crc, the CRC of the bytes before it
// (0 for none): crc32(b, crc32(a)) == crc32(a + b).
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

}  // namespace checksum
