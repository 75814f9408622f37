#pragma once
// Tables whose memory is had straight from the system's pages and given
// back to it when freed. For large tables of a short life that are made on
// one thread and freed on another: memory from the heap would stay with
// the heap of the thread that made it, and be the process's to its end.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

template <class T>
struct page_allocator {
  using value_type = T;
  // Under AddressSanitizer the tables are had from the heap, so that its
  // checks reach them.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool from_heap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool from_heap = true;
#else
  static constexpr bool from_heap = false;
#endif
#else
  static constexpr bool from_heap = false;
#endif

  page_allocator() = default;
  template <class U>
  page_allocator(const page_allocator<U>&) noexcept {}

  // Throws std::bad_alloc when the pages cannot be had.
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    if constexpr (from_heap) return std::allocator<T>().allocate(n);
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  // The pages are given back first, which holds the process's memory map
  // locked at most for reading, so that other threads can meanwhile grow
  // their memory; the mapping, now empty, is then soon gone.
  void deallocate(T* p, std::size_t n) noexcept {
    if constexpr (from_heap) return std::allocator<T>().deallocate(p, n);
    ::madvise(p, n * sizeof(T), MADV_DONTNEED);
    ::munmap(p, n * sizeof(T));
  }

  template <class U>
  bool operator==(const page_allocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using page_vector = std::vector<T, page_allocator<T>>;
