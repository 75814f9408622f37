// The progress line of long work.
#include "util/progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "util/terminal_writer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Work that ends sooner shows nothing; then the line is redrawn this often.
milliseconds delay() {
  static const milliseconds d = [] {
    const char* v = std::getenv("VORNA_PROGRESS_DELAY_MS");
    return v && *v ? milliseconds(std::atol(v)) : milliseconds(1000);
  }();
  return d;
}
constexpr milliseconds kRedraw{200};

// "1 234 567": a count with its thousands apart.
std::string grouped(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace

namespace progress {

Line::Line()
    : shown_(::isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      next_(std::chrono::duration_cast<nanoseconds>(delay()).count()) {}

Line::~Line() { clear(); }

void Line::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (drawn_) kirjoita_kaikki(STDERR_FILENO, "\r\x1B[K");
  drawn_ = false;
}

void Line::step(std::string what, std::size_t total) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = std::move(what);
    total_ = total;
    done_.store(0, std::memory_order_relaxed);
  }
  update(0);
}

void Line::update(std::size_t done) {
  if (!shown_) return;
  const long long now =
      std::chrono::duration_cast<nanoseconds>(std::chrono::steady_clock::now() - start_).count();
  long long next = next_.load(std::memory_order_relaxed);
  if (now < next) return;
  // One thread draws; the others go on with their work.
  if (!next_.compare_exchange_strong(next, now + nanoseconds(kRedraw).count())) return;
  draw(done);
}

void Line::draw(std::size_t done) {
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  std::string text = what_;
  if (total_ > 0) {
    if (done > total_) done = total_;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%3d %%",
                  static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total_)));
    text += ": " + grouped(done) + " / " + grouped(total_) + " (" + percent + ")";
  } else {
    text += "...";
  }
  // The text in the terminal's set; the control sequences as they are.
  std::string line = "\r";
  cPaatekirjoitin(STDERR_FILENO).muunna(text, line);
  line += "\x1B[K";
  kirjoita_kaikki(STDERR_FILENO, line);
  drawn_ = true;
}

}  // namespace progress
