#include "platform/memory/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ostrane::FreedMemory {

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnLargeBlocksWhenFreed()
{
#if defined(__GLIBC__)
    // Setting it fixes the bound (no more raising) and the heap's own trim bound with it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace ostrane::FreedMemory
