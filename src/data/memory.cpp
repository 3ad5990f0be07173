#include "memory.h"

#include <cstdlib> // names the C library, so the test below can see which one it is

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace mx {

void keepFreedMemory() {
#ifdef __GLIBC__
    // blocks up to 32 MiB come from the heap, and up to 256 MiB freed at its top stays there
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace mx
