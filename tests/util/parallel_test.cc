// Sharing work out among threads: every item once, in order, and rounds
// handed on in order.
#include "util/parallel.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ForRuns, EveryItemOnceInContiguousRunsInOrder) {
  for (std::size_t n : {0u, 1u, 5u, 1000u}) {
    for (int runs : {-1, 0, 1, 3, 8, 2000}) {
      SCOPED_TRACE(testing::Message() << n << " items, " << runs << " runs");
      std::vector<int> seen(n, 0);
      std::vector<std::pair<std::size_t, std::size_t>> ranges(std::max(runs, 1) + 1, {0, 0});
      std::atomic<int> calls{0};
      parallel::for_runs(n, runs, [&](int t, std::size_t from, std::size_t to) {
        ranges[static_cast<std::size_t>(t)] = {from, to};
        for (std::size_t i = from; i < to; ++i) ++seen[i];
        ++calls;
      });
      EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(n));
      ASSERT_GE(calls.load(), 1);
      for (int t = 0; t + 1 < calls.load(); ++t) EXPECT_EQ(ranges[t].second, ranges[t + 1].first);
      EXPECT_EQ(ranges[calls.load() - 1].second, n);
    }
  }
}

// A run that runs out of memory, on the calling thread or another, leaves
// for_runs as std::bad_alloc once every other run has done its part.
TEST(ForRuns, ARunOutOfMemoryIsThrownAfterEveryRunHasEnded) {
  for (int failing : {0, 2}) {
    SCOPED_TRACE(failing);
    std::atomic<int> done{0};
    EXPECT_THROW(parallel::for_runs(4, 4,
                                    [&](int t, std::size_t, std::size_t) {
                                      if (t == failing) throw std::bad_alloc();
                                      ++done;
                                    }),
                 std::bad_alloc);
    EXPECT_EQ(done.load(), 3);
  }
}

// Signals from outside reach the thread that shares the work out, never a
// thread that does a run or a round.
TEST(ForRuns, OtherThreadsBlockSignalsFromOutside) {
  auto blocked = [] {
    sigset_t now;
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    return sigismember(&now, SIGTERM) == 1 && sigismember(&now, SIGHUP) == 1 &&
           sigismember(&now, SIGWINCH) == 1;
  };
  ASSERT_FALSE(blocked());
  std::vector<int> seen(4, -1);
  parallel::for_runs(4, 4, [&](int t, std::size_t, std::size_t) { seen[t] = blocked(); });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1}));
  std::vector<int> rounds(3, -1);
  parallel::pipeline(
      3, [&](int r, int) { rounds[r] = blocked(); }, [](int, int) { return true; });
  EXPECT_EQ(rounds, (std::vector<int>{0, 1, 1}));
  EXPECT_FALSE(blocked());
}

TEST(Pipeline, RoundsAreConsumedInOrderFromAlternatingBuffers) {
  std::string buffers[2];
  std::string consumed;
  EXPECT_TRUE(parallel::pipeline(
      6, [&](int r, int b) { buffers[b] = std::to_string(r) + (b ? "b" : "a"); },
      [&](int r, int b) {
        EXPECT_EQ(b, r % 2);
        consumed += buffers[b] + " ";
        return true;
      }));
  EXPECT_EQ(consumed, "0a 1b 2a 3b 4a 5b ");

  // A consumer that stops: no later round is consumed.
  std::vector<int> rounds;
  EXPECT_FALSE(parallel::pipeline(
      6, [](int, int) {},
      [&](int r, int) {
        rounds.push_back(r);
        return r < 2;
      }));
  EXPECT_EQ(rounds, (std::vector<int>{0, 1, 2}));

  EXPECT_TRUE(parallel::pipeline(0, [](int, int) { ADD_FAILURE(); }, [](int, int) {
    ADD_FAILURE();
    return true;
  }));
}

TEST(TextsInRounds, GiveTheItemsTextsInOrderRoundByRound) {
  for (std::size_t n : {0u, 1u, 999u, 10000u}) {
    SCOPED_TRACE(n);
    std::string expected, got;
    for (std::size_t i = 0; i < n; ++i) expected += std::to_string(i) + ",";
    int rounds = 0;
    EXPECT_TRUE(parallel::texts_in_rounds(
        n, 1000, 100, 4, [](std::size_t i, std::string& t) { t += std::to_string(i) + ","; },
        [&](const std::vector<std::string>& texts) {
          ++rounds;
          for (const std::string& t : texts) got += t;
          return true;
        }));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(rounds, static_cast<int>((n + 999) / 1000));
  }
  int rounds = 0;
  EXPECT_FALSE(parallel::texts_in_rounds(
      5000, 1000, 100, 4, [](std::size_t, std::string& t) { t += "x"; },
      [&](const std::vector<std::string>&) { return ++rounds < 2; }));
  EXPECT_EQ(rounds, 2);
}

TEST(Background, TheTaskRunsOnAThreadOfItsOwnUntilWaitedFor) {
  // The task waits for this thread, so it cannot be running on it.
  std::atomic<bool> go = false;
  bool other_thread = false, signals_blocked = false;
  int runs = 0;
  const pthread_t self = pthread_self();
  {
    parallel::background task([&] {
      while (!go) std::this_thread::yield();
      other_thread = !pthread_equal(pthread_self(), self);
      sigset_t now;
      pthread_sigmask(SIG_BLOCK, nullptr, &now);
      signals_blocked = sigismember(&now, SIGTERM) == 1;
      ++runs;
    });
    go = true;
    task.wait();
    EXPECT_EQ(runs, 1);
    task.wait();  // once only
  }
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(other_thread);
  EXPECT_TRUE(signals_blocked);
  // Left to the destructor, the task has ended all the same.
  int later = 0;
  { parallel::background task([&] { later = 7; }); }
  EXPECT_EQ(later, 7);
}

}  // namespace
