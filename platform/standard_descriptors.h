#pragma once
// The three standard descriptors of the process.

namespace platform {

// Opens /dev/null at each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later gets one of them and then receives
// what is written to standard output or error (or is read as keyboard
// input). Call before anything else is opened. False when a closed one
// could not be opened.
bool open_standard_descriptors();

// The lowest descriptor a duplicate the program makes may get: above the
// standard ones.
constexpr int kFirstOwnDescriptor = 3;

}  // namespace platform
