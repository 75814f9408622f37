#pragma once
// A thread-safe pool of equal-sized memory blocks, for objects that a
// program makes by the million: no per-block header, memory taken from the
// system in large slabs whose pages are made at once, and each thread taking and
// returning blocks through a small cache of its own, so that threads making
// objects at the same time do not contend.
//
// Memory given back to the pool is kept for later blocks of the same pool;
// it is not returned to the system.
#include <cstddef>
#include <mutex>

namespace block_pool {

class Pool {
 public:
  // Blocks of block_size bytes (rounded up to a multiple of 16), aligned
  // to 16 bytes.
  explicit Pool(std::size_t block_size);
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // A block; std::bad_alloc when no memory can be had.
  void* allocate();
  // Returns a block of this pool (nullptr is ignored).
  void release(void* block);
  // Hands the calling thread's cached blocks back to the pool. A thread
  // that allocated from the pool calls this before it ends; what a thread
  // ends with in its cache is otherwise lost to the pool.
  void flush_thread_cache();

  std::size_t block_size() const { return size_; }

  // A block on a free list.
  struct FreeBlock {
    FreeBlock* next;
  };
  // One thread's cached blocks, of the pool it used last.
  struct ThreadCache {
    Pool* owner;
    FreeBlock* head;
    int count;
  };

 private:
  // The calling thread's cache, made this pool's (flushing another pool's).
  ThreadCache& cache();
  // Fills the calling thread's cache with a batch of blocks.
  void refill(ThreadCache& c);
  // Moves up to n blocks from the cache to the shared list (lock held).
  void give_back(ThreadCache& c, int n);

  const std::size_t size_;
  std::mutex mutex_;
  FreeBlock* shared_ = nullptr;  // blocks given back by threads
  char* slab_next_ = nullptr;    // the unused part of the newest slab
  char* slab_end_ = nullptr;
  std::size_t mapped_ = 0;       // bytes of all slabs so far
};

}  // namespace block_pool
