/*
 * Asks glibc to return free heap pages; elsewhere does nothing.
 */
#include "plat/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

void give_back_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace plat
