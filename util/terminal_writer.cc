// Latin-1 text to a file descriptor in the terminal's character set.
#include "util/terminal_writer.h"

#include <unistd.h>

#include <cerrno>

#include "util/text.h"

namespace {

// Write out once this much has gathered.
constexpr std::size_t kPuskurinKoko = 1 << 16;

}  // namespace

cPaatekirjoitin::cPaatekirjoitin(int fd) : fd_(fd), encoder_(platform::detect_charset()) {}

cPaatekirjoitin::~cPaatekirjoitin() { laheta_puskuri(); }

void cPaatekirjoitin::muunna(std::string_view latin1, std::string& ulos) const {
  thread_local std::string cp850;
  cp850.resize(latin1.size());
  latin1_dos(cp850.data(), latin1.data(), latin1.size());
  encoder_.encode(cp850, ulos);
}

bool cPaatekirjoitin::kirjoita(std::string_view latin1) {
  muunna(latin1, puskuri_);
  return puskuri_.size() < kPuskurinKoko ? !virhe_ : laheta_puskuri();
}

bool cPaatekirjoitin::kirjoita_muunnettu(std::string_view teksti) {
  if (puskuri_.size() + teksti.size() < kPuskurinKoko) {
    puskuri_ += teksti;
    return !virhe_;
  }
  // A large text goes out as it stands, after what was buffered before it.
  if (laheta_puskuri() && !kirjoita_kaikki(fd_, teksti)) virhe_ = true;
  return !virhe_;
}

bool cPaatekirjoitin::laheta_puskuri() {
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
