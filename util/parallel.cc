#include "util/parallel.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace parallel {
namespace {

// Blocks the signals that come from outside (hang-up, termination, window
// changes, job control...) in the calling thread while it lives, so that the
// threads it starts meanwhile inherit them blocked: such signals then always
// reach the program's own thread, which waits for them and acts on them.
class OutsideSignalsBlocked {
 public:
  OutsideSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGCHLD,
                    SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH}) {
      sigaddset(&set, sig);
    }
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~OutsideSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  OutsideSignalsBlocked(const OutsideSignalsBlocked&) = delete;
  OutsideSignalsBlocked& operator=(const OutsideSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

int run_count(std::size_t n, std::size_t min_each, int max_runs) {
  const std::size_t by_size = std::max<std::size_t>(n / std::max<std::size_t>(min_each, 1), 1);
  const std::size_t cpus = std::max(std::thread::hardware_concurrency(), 1u);
  const std::size_t most = static_cast<std::size_t>(std::max(max_runs, 1));
  return static_cast<int>(std::min({by_size, cpus, most}));
}

void for_runs(std::size_t n, int runs, const std::function<void(int, std::size_t, std::size_t)>& run) {
  const std::size_t count =
      std::max<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max(runs, 1)), n), 1);
  auto from = [&](std::size_t t) { return n * t / count; };
  std::vector<std::thread> threads;
  std::vector<std::size_t> left_over;  // runs whose thread could not be started
  try {
    threads.reserve(count - 1);
    left_over.reserve(count - 1);
  } catch (...) {
    for (std::size_t t = 0; t < count; ++t) run(static_cast<int>(t), from(t), from(t + 1));
    return;
  }
  {
    const OutsideSignalsBlocked blocked;
    for (std::size_t t = 1; t < count; ++t) {
      try {
        threads.emplace_back([&run, &from, t] { run(static_cast<int>(t), from(t), from(t + 1)); });
      } catch (...) {  // no thread (std::system_error) or no memory for one
        left_over.push_back(t);
      }
    }
  }
  run(0, from(0), from(1));
  for (std::size_t t : left_over) run(static_cast<int>(t), from(t), from(t + 1));
  for (std::thread& th : threads) th.join();
}

bool pipeline(int rounds, const std::function<void(int, int)>& produce,
              const std::function<bool(int, int)>& consume) {
  if (rounds <= 0) return true;
  produce(0, 0);
  for (int r = 0; r < rounds; ++r) {
    std::jthread next;  // joined on every way out of this round
    if (r + 1 < rounds) {
      try {
        const OutsideSignalsBlocked blocked;
        next = std::jthread(produce, r + 1, (r + 1) % 2);
      } catch (...) {  // no thread: the next round is made after this one
      }
    }
    if (!consume(r, r % 2)) return false;
    if (r + 1 < rounds) {
      if (next.joinable()) {
        next.join();
      } else {
        produce(r + 1, (r + 1) % 2);
      }
    }
  }
  return true;
}

}  // namespace parallel
