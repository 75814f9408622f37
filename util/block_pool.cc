#include "util/block_pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace block_pool {
namespace {

// Blocks a thread takes from or gives back to the shared part at a time.
constexpr int kBatch = 128;
// A thread's cache beyond this gives a batch back.
constexpr int kCacheLimit = 2 * kBatch;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSlab = 2 * kHugePage;

// Maps a slab of kSlab bytes aligned to a huge page, so that the kernel can
// back it with huge pages; nullptr when the system has no memory to give.
char* map_slab() {
  const std::size_t span = kSlab + kHugePage;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t start = (raw + kHugePage - 1) & ~(kHugePage - 1);
  if (start > raw) ::munmap(p, start - raw);
  const std::uintptr_t tail = raw + span - (start + kSlab);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(start + kSlab), tail);
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(start), kSlab, MADV_HUGEPAGE);  // a hint only
#endif
  return reinterpret_cast<char*>(start);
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
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < kBatch && shared_; ++i) {
    FreeBlock* b = shared_;
    shared_ = b->next;
    b->next = c.head;
    c.head = b;
    ++c.count;
  }
  for (int i = c.count; i < kBatch; ++i) {
    if (slab_end_ - slab_next_ < static_cast<std::ptrdiff_t>(size_)) {
      char* slab = map_slab();
      if (!slab) break;
      slab_next_ = slab;
      slab_end_ = slab + kSlab;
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
