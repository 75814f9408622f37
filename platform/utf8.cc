/*
 * Applies the UTF-8 rules in two ways: over a whole text in one pass, or byte by byte with the
 * state kept between calls. Both collect six payload bits from each continuation byte and judge
 * the character only once it is complete.
 */
#include "platform/utf8.h"

#include "platform/bytes8.h"

namespace platform {

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    // Eight ASCII bytes at once.
    if (end - p >= 8 && !bytes8::high(bytes8::load(reinterpret_cast<const char*>(p)))) {
      p += 8;
      continue;
    }
    const Utf8Lead lead = utf8_lead(*p);
    // The lead byte counts in end - p, so a character cut off by the end is refused before p[i] is
    // read.
    if (lead.more < 0 || end - p <= lead.more) return false;
    char32_t c = lead.bits;
    for (int i = 1; i <= lead.more; ++i) {
      if (!utf8_continuation(p[i])) return false;
      c = (c << 6) | (p[i] & 0x3Fu);
    }
    if (!utf8_acceptable(c, lead.least)) return false;
    p += lead.more + 1;
  }
  return true;
}

char32_t Utf8Decoder::feed(unsigned char b) {
  if (need_ > 0) {
    if (!utf8_continuation(b)) {
      need_ = 0;
      // need_ is 0 now, so this goes one call deep at most.
      return feed(b);
    }
    code_ = (code_ << 6) | (b & 0x3Fu);
    if (--need_ > 0) return kMore;
    return utf8_acceptable(code_, least_) ? code_ : kInvalid;
  }
  const Utf8Lead lead = utf8_lead(b);
  if (lead.more == 0) return b;
  if (lead.more < 0) return kInvalid;
  code_ = lead.bits, need_ = lead.more, least_ = lead.least;
  return kMore;
}

}  // namespace platform
