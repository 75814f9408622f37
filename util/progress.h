#pragma once
// One progress line on standard error for long work of the command-line
// modes: what is being done, the count done and its percentage, redrawn a
// few times a second and erased at the end. Nothing is shown when standard
// error is not a terminal, nor for work that ends within about a second
// (for the tests, VORNA_PROGRESS_DELAY_MS in the environment sets that
// delay in milliseconds).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace progress {

class Line {
 public:
  // Nothing drawn yet; step names the work.
  Line();
  // Erases the line when one was drawn.
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // Starts a step: the Latin-1 text of what is done ("Tuodaan jäseniä") and
  // its count when done (0 when not known); its count starts at 0.
  void step(std::string what, std::size_t total);
  // Tells that done items of the step are done; may be called on several
  // threads at once and costs next to nothing between redraws.
  void update(std::size_t done);
  // Erases the line (when one was drawn), so that other text can be written
  // on standard error; the next redraw draws it again.
  void clear();
  // Adds n to the count done.
  void add(std::size_t n) { update(done_.fetch_add(n, std::memory_order_relaxed) + n); }

 private:
  void draw(std::size_t done);

  const bool shown_;  // standard error is a terminal
  const std::chrono::steady_clock::time_point start_;
  std::atomic<std::size_t> done_{0};
  std::atomic<long long> next_{0};  // the earliest redraw, in ns since start_
  std::mutex mutex_;
  std::string what_;
  std::size_t total_ = 0;
  bool drawn_ = false;
};

}  // namespace progress
