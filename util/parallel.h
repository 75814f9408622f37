#pragma once
// Shares a range of independent items out among threads in contiguous runs.
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace parallel {

// How many runs n items are best shared among: one per min_each items, but
// no more than max_runs or the number of CPUs, and at least one.
int run_count(std::size_t n, std::size_t min_each, int max_runs);

// Calls run(t, from, to) for each of the runs t = 0 .. runs - 1 of [0, n):
// contiguous, in order, their sizes differing by at most one (runs is cut
// to n, and to 1 at least). Run 0 is done on the calling thread, every
// other run on a thread of its own, or on the calling thread after run 0
// when a thread cannot be started. Returns when every run is done. run may
// throw std::bad_alloc and nothing else: when any run does, the others
// still run to their end, and then for_runs throws std::bad_alloc. The
// threads started here and by pipeline block the signals that come from
// outside, which so reach the calling thread.
void for_runs(std::size_t n, int runs, const std::function<void(int, std::size_t, std::size_t)>& run);

// Runs produce(r, b) and then consume(r, b) for the rounds r = 0 .. rounds
// - 1, b being r % 2 (the caller keeps two buffers that alternate), with
// produce(r + 1, ...) running on another thread while consume(r, ...) runs
// on the calling thread; where no thread can be started, produce runs on
// the calling thread. consume is called in order; when it returns false no
// later round is consumed, and pipeline returns false once any production
// still running has ended. produce must not throw; when consume throws,
// the exception leaves pipeline after production has ended.
bool pipeline(int rounds, const std::function<void(int, int)>& produce,
              const std::function<bool(int, int)>& consume);

// Makes texts of the items [0, n) a round of `round` items at a time and
// hands them on in order. Each round is shared out with run_count(items,
// min_each, max_runs) and for_runs, every run appending its items in order
// to a text of its own with append(i, text); consume gets a round's texts
// in order, on the calling thread, while the next round is made (through
// pipeline). False when consume returned false. std::bad_alloc, after the
// rounds before it were consumed, when memory for a round's texts ran out.
bool texts_in_rounds(std::size_t n, std::size_t round, std::size_t min_each, int max_runs,
                     const std::function<void(std::size_t, std::string&)>& append,
                     const std::function<bool(const std::vector<std::string>&)>& consume);

// Runs a task on a thread of its own from its construction, with the
// signals from outside blocked as in for_runs; where no thread can be
// started, the task runs in wait(). wait() (and the destructor) returns
// once the task has ended. The task must not throw.
class background {
 public:
  explicit background(std::function<void()> task);
  ~background();
  background(const background&) = delete;
  background& operator=(const background&) = delete;
  void wait();

 private:
  std::function<void()> task_;
  std::thread thread_;
  bool done_ = false;
};

}  // namespace parallel
