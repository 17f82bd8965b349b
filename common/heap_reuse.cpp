#include "heap_reuse.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>

namespace seedtools {

#endif

void keepFreedHeapForReuse() {
#if defined(__GLIBC__)
    // Blocks up to the largest size the allocator accepts here (32 MiB) come
    // from its heaps, not from mappings of their own that go back at free.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Freed memory at the top of a heap is never handed back.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Heaps grow 16 MiB at a time, so a thread's new heap does not grow page
    // by page. Untouched pages take no memory.
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

}  // namespace seedtools
