// Any byte stream through the key decoder: no crash, and the keys are well
// formed (a 0 is always followed by a non-zero scan code). The same bytes as
// typed text and as written text go through the other conversions too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/key_decoder.h"

namespace {

void check_keys(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\0') {
      if (i + 1 >= keys.size() || keys[i + 1] == '\0') std::abort();
      ++i;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the set, the erase character and where input goes
  // silent (every n-th byte; 0: only at the end).
  using platform::Charset;
  const Charset sets[] = {Charset::kUtf8, Charset::kAscii, Charset::kLatin1, Charset::kLatin9};
  Charset charset = sets[data[0] & 3];
  unsigned char erase = (data[0] & 4) ? 0x08 : 0x7F;
  unsigned silence = data[0] >> 3;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  platform::KeyDecoder decoder(charset, erase);
  std::string keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    decoder.feed(static_cast<unsigned char>(bytes[i]), keys);
    if (silence && i % silence == 0) decoder.finish(keys);
  }
  decoder.finish(keys);
  check_keys(keys);
  if (decoder.in_sequence() || decoder.escape_pending()) std::abort();

  std::string text = platform::text_to_cp850(bytes, charset);
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) std::abort();
  }

  // Written text never sends a control character: no C0 byte but the line
  // ends, no C1 byte in a single-byte set, nothing above ASCII in kAscii.
  std::string shown;
  platform::OutputEncoder(charset).encode(bytes, shown);
  for (char c : shown) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != '\r' && u != '\n') || u == 0x7F) std::abort();
    if (charset != Charset::kUtf8 && u >= 0x80 && u < 0xA0) std::abort();
    if (charset == Charset::kAscii && u >= 0x80) std::abort();
  }
  return 0;
}
