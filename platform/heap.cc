// How the process's heap grows.
#include "platform/heap.h"

#include <malloc.h>

namespace platform {

void grow_heap_in_large_steps() {
#ifdef M_TOP_PAD
  mallopt(M_TOP_PAD, 64 << 20);
#endif
}

}  // namespace platform
