// What happens when keyboard input ends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/console_device.h"
#include "tests/support/memory_console.h"

namespace {

using platform::MemoryConsole;

// Reads on and on from an empty console: the end comes again while ending.
void reads_again(int) {
  platform::console_device().read_key_byte();
  std::_Exit(99);  // not reached
}

TEST(EndOfInput, WithoutAHandlerTheProcessExitsWithTheStatus) {
  EXPECT_EXIT(
      {
        MemoryConsole con;
        platform::set_console_device(&con);
        platform::set_end_handler(nullptr);
        con.read_key_byte();
      },
      testing::ExitedWithCode(3), "");
}

TEST(EndOfInput, TheHandlerGetsTheStatusAndASecondEndLeavesAtOnce) {
  EXPECT_EXIT(
      {
        MemoryConsole con;
        platform::set_console_device(&con);
        platform::set_end_handler(reads_again);
        con.read_key_byte();
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EXIT(
      {
        platform::set_end_handler([](int status) { std::_Exit(status + 1); });
        platform::end_of_input(128 + 15);
      },
      testing::ExitedWithCode(144), "");
}

}  // namespace
