#pragma once
// Tests on eight bytes at a time, for the output encoder's loop, which
// copies plain bytes in strides and looks at the rest one by one. Each test
// gives a mask with the top bit of a flagged byte set; borrows and carries
// between bytes start only at a flagged byte, so the first flagged byte is
// a true one, while those after it may be false.
#include <bit>
#include <cstdint>
#include <cstring>

namespace bytes8 {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kTops = 0x8080808080808080ull;

// The eight bytes at p, the first in the lowest byte on a little-endian
// machine.
inline std::uint64_t load(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Flags the bytes below n (n at most 0x80).
constexpr std::uint64_t below(std::uint64_t v, unsigned n) { return (v - n * kOnes) & ~v & kTops; }

// Flags the bytes equal to c.
constexpr std::uint64_t equal(std::uint64_t v, unsigned char c) {
  const std::uint64_t x = v ^ (c * kOnes);
  return (x - kOnes) & ~x & kTops;
}

// Flags the bytes from 0x80 up.
constexpr std::uint64_t high(std::uint64_t v) { return v & kTops; }

// Flags the bytes that are not printable ASCII (0x20 ... 0x7E).
constexpr std::uint64_t not_printable_ascii(std::uint64_t v) {
  return below(v, 0x20) | (((v + kOnes) | v) & kTops);
}

// Flags the control bytes (below 0x20, and 0x7F).
constexpr std::uint64_t controls(std::uint64_t v) { return below(v, 0x20) | equal(v, 0x7F); }

// How many bytes come before the first flagged one of a non-zero mask. On
// a big-endian machine, where the first byte by address may be a false
// one, it is 0, so the caller looks at the bytes one by one.
inline int first(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countr_zero(mask) >> 3;
  } else {
    return 0;
  }
}

}  // namespace bytes8
