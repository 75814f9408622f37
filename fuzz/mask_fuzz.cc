// Differential fuzz target for the wildcard matcher: the input is split at
// its first NUL (or in the middle when there is none) into a text and a mask
// of at most 12 bytes each, and vertaa_maskiin's match / no-match answer is
// checked against the plain recursive search it must agree with.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/text.h"

namespace {

constexpr size_t kEnintaan = 12;

// The straightforward recursive wildcard comparison: exponential in the
// number of stars, which is why the inputs stay short. 0 means a match.
int vertaa_rekursiivisesti(const char* jono, const char* maski) {
  for (;;) {
    if (!*maski) return static_cast<unsigned char>(*jono);
    if (*maski == '?') {
      if (!*jono) return 1;
      ++jono;
      ++maski;
      continue;
    }
    if (*maski == '*') {
      ++maski;
      if (!*maski) return 0;
      // The rest of the mask against the text from here, then from each
      // following position while the text has characters left.
      for (;;) {
        if (vertaa_rekursiivisesti(jono, maski) == 0) return 0;
        if (!*jono) return 1;
        ++jono;
      }
    }
    if (*maski != *jono) return 1;
    ++jono;
    ++maski;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const void* nul = std::memchr(data, 0, size);
  const size_t jako = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size / 2;
  const size_t alku = nul ? jako + 1 : jako;
  char jono[kEnintaan + 1] = {};
  char maski[kEnintaan + 1] = {};
  // Bytes after a NUL inside either half are simply cut off by the copy's
  // length; a NUL can only end a text.
  std::memcpy(jono, data, jako < kEnintaan ? jako : kEnintaan);
  const size_t loput = size - alku;
  std::memcpy(maski, data + alku, loput < kEnintaan ? loput : kEnintaan);

  const bool nopea = vertaa_maskiin(jono, maski) == 0;
  const bool viite = vertaa_rekursiivisesti(jono, maski) == 0;
  if (nopea != viite) {
    std::fprintf(stderr, "vertaa_maskiin('%s', '%s') says %s, the recursive search %s\n", jono,
                 maski, nopea ? "match" : "no match", viite ? "match" : "no match");
    std::abort();
  }
  return 0;
}
