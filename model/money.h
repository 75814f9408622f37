#pragma once
// Money texts of the fee work: an amount is a whole number of cents.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The largest amount a text may give, in cents (one euro short of 10^13).
constexpr std::int64_t SUURIN_SUMMA = 999'999'999'999'99;

// Reads a money text: euros, then optionally a decimal comma or point and
// one or two digits of cents ("25,50", "25.50", "25", "25,5"); the euros may
// be grouped by three with single spaces or no-break spaces ("1 234,50").
// Blanks around the text are allowed; with etumerkki a leading '-' or '+' too.
// Nothing for anything else: an empty text, letters, three decimals, two
// separators, a wrongly grouped number, more than SUURIN_SUMMA.
std::optional<std::int64_t> lue_rahasumma(std::string_view teksti, bool etumerkki = false);
// The amount as euros, the separator and two digits of cents ("25.50",
// "-3,00" with ',').
std::string rahasumma_tekstiksi(std::int64_t senttia, char erotin = '.');
// The most characters rahasumma_merkeiksi writes.
constexpr std::size_t RAHASUMMAN_MERKIT = 24;
// The text of rahasumma_tekstiksi written at ulos; the end of it.
char* rahasumma_merkeiksi(char* ulos, std::int64_t senttia, char erotin = '.');
