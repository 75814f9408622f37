// Loads the input as an abbreviation file, then processes its first lines as
// typed lines in both modes, checking the table and the lines stay sound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/memory_console.h"
#include "util/abbreviations.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_table() {
  size_t previous = LYHENTEEN_PITUUS + 1;
  int used = 0;
  for (; used < LYHENTEITA && lyhenteet()[used].lyhenne[0] != 0; ++used) {
    size_t n = std::strlen(lyhenteet()[used].lyhenne);
    check(n <= LYHENTEEN_PITUUS && n <= previous);
    check(std::strlen(lyhenteet()[used].teksti) <= LYHENTEEN_TEKSTI);
    previous = n;
  }
  check(lyhenteet()[LYHENTEITA].lyhenne[0] == 0);
  for (const char* m : {alkumerkki(), valimerkki(), loppumerkki(), naytamerkki()}) {
    check(m[0] != 0 && std::strlen(m) <= MERKIN_PITUUS);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::MemoryConsole console(80, 25);
  static const std::string path = "/tmp/vorna-abbreviations-fuzz-" + std::to_string(getpid());
  platform::set_console_device(&console);
  console.clear_output();
  palauta_lyhenteet_alkutilaan();

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  check(lue_lyhenteet(path.c_str()) == 0);
  check_table();

  // The first few lines of the input, as lines typed into an 80-byte buffer.
  const char* text = reinterpret_cast<const char*>(data);
  size_t pos = 0;
  for (int n = 0; n < 6 && pos < size; ++n) {
    size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    for (bool typing : {true, false}) {
      char line[80] = {};
      std::memcpy(line, text + pos, std::min<size_t>(end - pos, sizeof(line) - 1));
      kasittele_lyhenteet(line, sizeof(line), typing);
      check(std::strlen(line) < sizeof(line));
      check_table();
    }
    pos = end + 1;
  }
  ::unlink(path.c_str());
  return 0;
}
