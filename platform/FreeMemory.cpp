#include "platform/FreeMemory.h"

#include <cstdlib>  // names the C library, so that __GLIBC__ below is known

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void GiveFreeMemoryBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ShareOneHeapAmongThreads() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}
