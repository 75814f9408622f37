#include "util/parallel.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <new>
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

void for_runs(std::size_t n, int runs,
              const std::function<void(int, std::size_t, std::size_t)>& run) {
  const std::size_t count = std::max<std::size_t>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(runs, 1)), n), 1);
  auto from = [&](std::size_t t) { return n * t / count; };
  // A run that runs out of memory is told of after every run has ended.
  std::atomic<bool> out_of_memory = false;
  auto one = [&](std::size_t t) {
    try {
      run(static_cast<int>(t), from(t), from(t + 1));
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> left_over;  // runs whose thread could not be started
  try {
    threads.reserve(count - 1);
    left_over.reserve(count - 1);
  } catch (...) {
    for (std::size_t t = 0; t < count; ++t) one(t);
    if (out_of_memory) throw std::bad_alloc();
    return;
  }
  {
    const OutsideSignalsBlocked blocked;
    for (std::size_t t = 1; t < count; ++t) {
      try {
        threads.emplace_back([&one, t] { one(t); });
      } catch (...) {  // no thread (std::system_error) or no memory for one
        left_over.push_back(t);
      }
    }
  }
  one(0);
  for (std::size_t t : left_over) one(t);
  for (std::thread& th : threads) th.join();
  if (out_of_memory) throw std::bad_alloc();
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

bool texts_in_rounds(std::size_t n, std::size_t round, std::size_t min_each, int max_runs,
                     const std::function<void(std::size_t, std::string&)>& append,
                     const std::function<bool(const std::vector<std::string>&)>& consume) {
  if (round == 0) round = 1;
  struct Round {
    std::vector<std::string> texts;
    bool lost = false;  // memory for the round's texts ran out
  };
  Round rounds[2];
  auto make = [&](int r, int b) {
    Round& k = rounds[b];
    const std::size_t first = static_cast<std::size_t>(r) * round;
    const std::size_t items = std::min(round, n - first);
    const int runs = run_count(items, min_each, max_runs);
    try {
      k.texts.resize(static_cast<std::size_t>(runs));
      for_runs(items, runs, [&](int t, std::size_t from, std::size_t to) {
        std::string& text = k.texts[static_cast<std::size_t>(t)];
        text.clear();
        for (std::size_t i = from; i < to; ++i) append(first + i, text);
      });
    } catch (const std::bad_alloc&) {
      k.lost = true;  // set without allocating: this may run on another thread
    }
  };
  auto hand_on = [&](int, int b) {
    const Round& k = rounds[b];
    if (k.lost) throw std::bad_alloc();
    return consume(k.texts);
  };
  return pipeline(static_cast<int>((n + round - 1) / round), make, hand_on);
}

background::background(std::function<void()> task) : task_(std::move(task)) {
  try {
    const OutsideSignalsBlocked blocked;
    thread_ = std::thread([this] { task_(); });
  } catch (...) {  // no thread: the task runs in wait()
  }
}

background::~background() { wait(); }

void background::wait() {
  if (done_) return;
  done_ = true;
  if (thread_.joinable()) {
    thread_.join();
  } else {
    task_();
  }
}

}  // namespace parallel
