// The block pool hands out distinct, aligned, writable blocks to several
// threads at once and reuses what is given back.
#include "util/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(BlockPool, BlocksAreDistinctAlignedAndWholeAcrossThreads) {
  block_pool::Pool pool(424);
  EXPECT_EQ(pool.block_size(), 432u);
  constexpr int kThreads = 4;
  constexpr int kEach = 20000;  // several slabs in all
  std::vector<std::vector<void*>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        void* p = pool.allocate();
        std::memset(p, t + 1, pool.block_size());
        got[t].push_back(p);
      }
      pool.flush_thread_cache();
    });
  }
  for (std::thread& th : threads) th.join();

  std::set<std::uintptr_t> starts;
  for (int t = 0; t < kThreads; ++t) {
    for (void* p : got[t]) {
      const auto* bytes = static_cast<const unsigned char*>(p);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
      // No other thread's block overlaps this one.
      EXPECT_TRUE(std::all_of(bytes, bytes + pool.block_size(),
                              [&](unsigned char b) { return b == t + 1; }));
      starts.insert(reinterpret_cast<std::uintptr_t>(p));
    }
  }
  EXPECT_EQ(starts.size(), static_cast<std::size_t>(kThreads * kEach));

  // Blocks given back, by another thread than the one that took them, are
  // handed out again before new memory is taken.
  for (auto& blocks : got) {
    for (void* p : blocks) pool.release(p);
  }
  pool.flush_thread_cache();
  std::thread([&] {
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(starts.count(reinterpret_cast<std::uintptr_t>(pool.allocate())), 1u);
    pool.flush_thread_cache();
  }).join();
}

}  // namespace
