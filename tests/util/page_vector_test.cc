// A page table gives its memory back to the system when freed, on
// whichever thread frees it, where the heap of the thread that made it
// would keep it.
#include "util/page_vector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "platform/heap.h"

namespace {

// The process's resident memory in bytes.
long resident() {
  long koko = 0, muisti = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  if (std::fscanf(f, "%ld %ld", &koko, &muisti) != 2) muisti = -1;
  std::fclose(f);
  return muisti * ::sysconf(_SC_PAGESIZE);
}

// The resident memory given back when a table of n bytes, made and
// filled on a thread of its own, is freed on another.
template <class Taulu>
long annettu_takaisin(std::size_t n) {
  Taulu taulu;
  std::thread([&] {
    const std::vector<char> pieni(64);  // the thread's heap, as the program's threads have one
    taulu.assign(n, 'x');
  }).join();
  const long kaytossa = resident();
  EXPECT_EQ(taulu[n - 1], 'x');
  std::thread([&] { Taulu().swap(taulu); }).join();
  return kaytossa - resident();
}

TEST(PageVector, FreedOnAnotherThreadItsMemoryIsTheSystemsAgain) {
  if (page_allocator<int>::from_heap) GTEST_SKIP() << "tables come from the heap under AddressSanitizer";
  // The program's heaps grow in large steps, and so keep what is freed.
  platform::grow_heap_in_large_steps();
  constexpr std::size_t n = std::size_t{16} << 20;
  EXPECT_GT(annettu_takaisin<page_vector<char>>(n), static_cast<long>(n) - (1 << 20));
}

}  // namespace
