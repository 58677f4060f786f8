#pragma once
// Memory the allocator keeps after large blocks were freed.

namespace plat {

// Hands the free pages the allocator holds back to the system (after a
// burst of large blocks has gone), where the C library can; a few
// milliseconds. Any thread.
void give_back_free_memory();

}  // namespace plat
