// Console output written in one piece shows what writing it one character
// at a time shows, with the same cursor state after; the terminal encoder
// gives a long text the bytes and cursor of its pieces encoded one by one;
// and a pipe's transcript of text written without cursor moves is the
// encoder's bytes for it. Input: one byte for the screen width, then the
// text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/cursor_tracker.h"
#include "platform/transcript.h"
#include "tests/support/encoding_check.h"
#include "tests/support/memory_console.h"
#include "util/console.h"

namespace {

std::string shown(platform::MemoryConsole& con) {
  return con.output() + "|" + std::to_string(kursori_x()) + "," + std::to_string(kursori_y()) + "," +
         std::to_string(max_x()) + "," + std::to_string(max_y());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const int columns = 20 + data[0] % 120;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string whole, by_character;
  {
    platform::ScopedMemoryConsole con(columns, 25);
    konsoli.write(text.data(), static_cast<std::streamsize>(text.size()));
    konsoli.flush();
    whole = shown(*con);
  }
  {
    platform::ScopedMemoryConsole con(columns, 25);
    for (char c : text) {
      const char t[2] = {c, '\0'};
      kirjoita(t);
    }
    by_character = shown(*con);
  }
  if (whole != by_character) std::abort();

  for (platform::Charset cs : {platform::Charset::kUtf8, platform::Charset::kAscii,
                               platform::Charset::kLatin1, platform::Charset::kLatin9}) {
    const platform::OutputEncoder encoder(cs);
    if (!platform::whole_and_pieces_differ(encoder, text, columns, 25).empty()) std::abort();

    platform::CursorTracker c(columns, 0), d(columns, 0);
    platform::Transcript transcript(encoder);
    std::string direct, transcribed;
    for (std::size_t i = 0; i < text.size(); i += 7) {
      const std::string_view piece = std::string_view(text).substr(i, 7);
      encoder.encode(piece, direct, c);
      transcript.write(piece, transcribed, d);
      if (i % 3 == 0) transcript.settle(transcribed);
    }
    transcript.end_line(transcribed, d);
    if (direct != transcribed || c.column() != d.column() || c.row() != d.row()) std::abort();
  }
  return 0;
}
