#pragma once

namespace seedtools {

// Asks the C library's allocator to keep the memory a process frees and hand
// it out again, instead of returning it to the system and asking anew. A
// seeddesc run makes and drops hundreds of arrays of some hundred kilobytes
// (atom tables, per-seed cubes, search lists); by default each of them is a
// fresh mapping, and on a virtual machine every first touch of a fresh 4 KiB
// page costs microseconds. Memory stays with the process until it ends, so
// only a short-lived program should call this, before it allocates much.
// Allocators that ignore the request are left as they are.
void keepFreedHeapForReuse();

}  // namespace seedtools
