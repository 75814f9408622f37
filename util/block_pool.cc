#include "util/block_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace block_pool {
namespace {

// Blocks a thread takes from or gives back to the shared part at a time.
constexpr int kBatch = 128;
// A thread's cache beyond this gives a batch back.
constexpr int kCacheLimit = 2 * kBatch;
// Slabs start small and grow with the memory the pool has taken, so that a
// few blocks cost little memory and many blocks few system calls.
constexpr std::size_t kSmallestSlab = std::size_t{64} << 10;
constexpr std::size_t kLargestSlab = std::size_t{4} << 20;

// Maps a slab of size bytes with its pages made at once (far cheaper than a
// page fault for each page as the blocks are first used); nullptr when the
// system has no memory to give.
char* map_slab(std::size_t size) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                   -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

}  // namespace

namespace {
// Trivially destructible, so that blocks can still be released while the
// program's static objects are destroyed.
thread_local constinit Pool::ThreadCache thread_cache = {nullptr, nullptr, 0};
}  // namespace

Pool::Pool(std::size_t block_size)
    : size_((block_size < sizeof(FreeBlock) ? sizeof(FreeBlock) : block_size + 15) & ~std::size_t{15}) {}

Pool::ThreadCache& Pool::cache() {
  ThreadCache& c = thread_cache;
  if (c.owner != this) {
    if (c.owner) c.owner->flush_thread_cache();
    c.owner = this;
  }
  return c;
}

void Pool::refill(ThreadCache& c) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (int i = 0; i < kBatch && shared_; ++i) {
    FreeBlock* b = shared_;
    shared_ = b->next;
    b->next = c.head;
    c.head = b;
    ++c.count;
  }
  const auto room = [this] { return slab_end_ - slab_next_ >= static_cast<std::ptrdiff_t>(size_); };
  while (c.count < kBatch) {
    if (!room()) {
      // The new slab is mapped without the lock, so that threads needing
      // one at the same time make their pages side by side.
      const std::size_t size = std::clamp(mapped_, kSmallestSlab, kLargestSlab);
      lock.unlock();
      char* slab = map_slab(size);
      lock.lock();
      if (!slab) break;
      // Another thread may have put in a slab meanwhile: what is left of
      // it goes to the shared list.
      while (room()) {
        FreeBlock* b = reinterpret_cast<FreeBlock*>(slab_next_);
        slab_next_ += size_;
        b->next = shared_;
        shared_ = b;
      }
      slab_next_ = slab;
      slab_end_ = slab + size;
      mapped_ += size;
    }
    FreeBlock* b = reinterpret_cast<FreeBlock*>(slab_next_);
    slab_next_ += size_;
    b->next = c.head;
    c.head = b;
    ++c.count;
  }
}

void Pool::give_back(ThreadCache& c, int n) {
  for (int i = 0; i < n && c.head; ++i) {
    FreeBlock* b = c.head;
    c.head = b->next;
    --c.count;
    b->next = shared_;
    shared_ = b;
  }
}

void* Pool::allocate() {
  ThreadCache& c = cache();
  if (!c.head) refill(c);
  if (!c.head) throw std::bad_alloc();
  FreeBlock* b = c.head;
  c.head = b->next;
  --c.count;
  return b;
}

void Pool::release(void* block) {
  if (!block) return;
  ThreadCache& c = cache();
  FreeBlock* b = static_cast<FreeBlock*>(block);
  b->next = c.head;
  c.head = b;
  if (++c.count > kCacheLimit) {
    std::lock_guard<std::mutex> lock(mutex_);
    give_back(c, kBatch);
  }
}

void Pool::flush_thread_cache() {
  ThreadCache& c = thread_cache;
  if (c.owner != this) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    give_back(c, c.count);
  }
  c.owner = nullptr;
}

}  // namespace block_pool
