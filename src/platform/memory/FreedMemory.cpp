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

} // namespace ostrane::FreedMemory
