#pragma once
// How the process's heap grows.

namespace platform {

// Lets the heap grow in large steps: each of the allocator's heaps is made
// larger 64 MiB at a time instead of a page or a few, so that the threads
// loading a large register do not wait on one another's growth of their
// heaps (each growth changes the process's memory map under one lock).
// Memory not touched is not used. Call once, before any thread is started.
void grow_heap_in_large_steps();

}  // namespace platform
