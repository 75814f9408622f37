// Latin-1 text to a file descriptor in the terminal's character set.
#include "util/terminal_writer.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

// Write out once this much has gathered.
constexpr std::size_t kPuskurinKoko = 1 << 16;

// The code page 850 byte of each Latin-1 character ('?' where it has none);
// the characters below 0x80 are their own.
const std::array<char, 256>& cp850_taulu() {
  static const std::array<char, 256> taulu = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const int d = platform::cp850_from_unicode(static_cast<char32_t>(b));
      t[b] = static_cast<char>(d >= 0 ? d : '?');
    }
    return t;
  }();
  return taulu;
}

}  // namespace

cPaatekirjoitin::cPaatekirjoitin(int fd) : fd_(fd), encoder_(platform::detect_charset()) {}

cPaatekirjoitin::~cPaatekirjoitin() { tyhjenna(); }

void cPaatekirjoitin::muunna(std::string_view latin1, std::string& ulos) const {
  const std::array<char, 256>& taulu = cp850_taulu();
  thread_local std::string cp850;
  cp850.assign(latin1);
  for (char& c : cp850) c = taulu[static_cast<unsigned char>(c)];
  encoder_.encode(cp850, ulos);
}

bool cPaatekirjoitin::kirjoita(std::string_view latin1) {
  muunna(latin1, puskuri_);
  return puskuri_.size() < kPuskurinKoko ? !virhe_ : tyhjenna();
}

bool cPaatekirjoitin::kirjoita_muunnettu(std::string_view teksti) {
  if (puskuri_.size() + teksti.size() < kPuskurinKoko) {
    puskuri_ += teksti;
    return !virhe_;
  }
  // A large text goes out as it stands, after what was buffered before it.
  if (tyhjenna() && !kirjoita_kaikki(fd_, teksti)) virhe_ = true;
  return !virhe_;
}

bool cPaatekirjoitin::tyhjenna() {
  if (!virhe_ && !kirjoita_kaikki(fd_, puskuri_)) virhe_ = true;
  puskuri_.clear();
  return !virhe_;
}

bool kirjoita_kaikki(int fd, std::string_view teksti) {
  std::size_t tehty = 0;
  while (tehty < teksti.size()) {
    const ssize_t w = ::write(fd, teksti.data() + tehty, teksti.size() - tehty);
    if (w > 0) {
      tehty += static_cast<std::size_t>(w);
    } else if (!(w < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}
