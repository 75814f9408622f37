/*
 * Joins the pieces that kirjoita_jasenet hands to its callback and compares them with the same
 * numbers built in a plain loop, both for a full run and for one the callback ends.
 */
#include "register/member_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string numbers(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += std::to_string(i) + ",";
  return s;
}

void append_number(std::size_t i, std::string& text) { text += std::to_string(i) + ","; }

TEST(KirjoitaJasenet, WritesEveryMemberOnceInOrderOverManyRounds) {
  for (std::size_t n : {0u, 1u, 300000u}) {
    SCOPED_TRACE(n);
    std::string got;
    EXPECT_TRUE(kirjoita_jasenet(n, append_number, [&](const std::string& pala) {
      got += pala;
      return true;
    }));
    EXPECT_EQ(got, numbers(n));
  }
}

TEST(KirjoitaJasenet, StopsAtTheFirstRefusedPiece) {
  int pieces = 0;
  std::string got;
  EXPECT_FALSE(kirjoita_jasenet(300000, append_number, [&](const std::string& pala) {
    // The refused third piece is counted but not appended, so a call after the refusal would make
    // the count 4.
    if (++pieces == 3) return false;
    got += pala;
    return true;
  }));
  EXPECT_EQ(pieces, 3);
  // What was written is a whole prefix of the members' texts.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(numbers(300000).compare(0, got.size(), got), 0);
}

}  // namespace
