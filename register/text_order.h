#pragma once
// The stable order of a list of texts by their bytes.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The positions 0 .. n - 1 of tekstit (at most UINT32_MAX of them) in the
// order of their texts: byte by byte as unsigned char, a text before every
// longer text it is the start of, and equal texts in their given order (the
// order std::stable_sort gives with std::string_view's operator<).
// std::bad_alloc when memory for the ordering runs out.
std::vector<std::uint32_t> tekstien_jarjestys(std::span<const std::string_view> tekstit);
