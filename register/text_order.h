#pragma once
// The stable order of a list of texts by their bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// The positions 0 .. n - 1 of tekstit (at most UINT32_MAX of them) in the
// order of their texts: byte by byte as unsigned char, a text before every
// longer text it is the start of, and equal texts in their given order (the
// order std::stable_sort gives with std::string_view's operator<).
// std::bad_alloc when memory for the ordering runs out.
std::vector<std::uint32_t> tekstien_jarjestys(std::span<const std::string_view> tekstit);
// The same for the n texts teksti(0) .. teksti(n - 1), where teksti is
// called on several threads at once and gives the same text for the same
// position each time.
std::vector<std::uint32_t> tekstien_jarjestys(std::size_t n,
                                             const std::function<std::string_view(std::size_t)>& teksti);
