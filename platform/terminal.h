#pragma once
// The console device over the process's standard input and output: a POSIX
// terminal in raw mode, or plain pipes and files.
#include "platform/console_device.h"

namespace platform {

// The process-wide terminal device, created on first use and never
// destroyed, so that writers running during static destruction still work.
ConsoleDevice& terminal_device();
// Flushes pending output and gives the terminal back its original mode (if
// the terminal device was ever created). Safe to call more than once; the
// device keeps working afterwards, re-entering raw mode on the next key read.
void terminal_shutdown();

}  // namespace platform
