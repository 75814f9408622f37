#pragma once
// The output encoder's promise that a text encoded in one call gives the
// bytes and the cursor of its pieces encoded one by one (each byte alone, a
// CR LF as one piece): long texts take the encoder's strides, short pieces
// never do. Shared by the charset tests and the console output fuzz target.
#include <string>
#include <string_view>

#include "platform/charset.h"

namespace platform {

// Encodes text whole and by pieces on a screen of columns x rows; returns ""
// when the two agree, else what differs (for a test's message).
std::string whole_and_pieces_differ(const OutputEncoder& encoder, std::string_view text,
                                    int columns, int rows);

}  // namespace platform
