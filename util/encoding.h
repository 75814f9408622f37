#pragma once
// The program's texts (Latin-1 bytes, util/text.h) from the texts that come
// from outside: files and command-line arguments in UTF-8 or Latin-1. UTF-8
// itself is read by platform/utf8.h's rules.
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace encoding {

// True when text is valid UTF-8 (shortest forms, no surrogates).
using platform::valid_utf8;

// Appends the characters of text (valid UTF-8 when utf8, otherwise
// Latin-1) to out as the program's text, each as typing it would give it
// (util/text.h merkin_tavu); in Latin-1 the byte 0x80 is the euro sign, as
// the Windows code page has it. Returns 0, or the first character that has
// no such form (the other C1 control characters among them), which is then
// appended as '?' like every later one.
char32_t append_program_text(std::string_view text, bool utf8, std::string& out);
// The program's text of a text taken as UTF-8 when it is valid UTF-8 and
// as Latin-1 otherwise (a command-line argument); characters without a
// form become '?', and missing (when not null) gets the first of them (0
// when none).
std::string program_text(std::string_view text, char32_t* missing = nullptr);

}  // namespace encoding
