// Seed lists of the supported ROM sets.
//
// The full lists are addresses recorded from interpreted runs of each game
// (targets of computed jumps, calls, returns and exception or interrupt
// entries), which this source tree does not have. What is here is only what
// is known without the game: the two fixed entries every set starts with and
// the start of the boot range. Discovery follows static control flow from
// these seeds; code reached only through computed jumps stays interpreted.
// Every list is sorted ascending, even, inside 0x0C000000-0x0DFFFFFF, and a
// set's two lists share no address.
#include "cpu/rec/config_lists.h"

namespace sh4rec::lists {

const uint32_t vf4evoct_entries[] = {0x0C000600, 0x0C000620};
const uint32_t vf4evoct_boot[] = {0x0C0183A4};
const uint32_t vf4tuned_entries[] = {0x0C000600, 0x0C000620};
const uint32_t vf4tuned_boot[] = {0x0C020000};
const uint32_t vf4evo_entries[] = {0x0C000600, 0x0C000620};
const uint32_t vf4evo_boot[] = {0x0C020000};
const uint32_t vf4_entries[] = {0x0C000600, 0x0C000620};
const uint32_t vf4_boot[] = {0x0C020000};
const uint32_t vf4cart_entries[] = {0x0C000600, 0x0C000620};
const uint32_t vf4cart_boot[] = {0x0C01840A};

// Synthetic programs (tests, n2run --rec-config test): the interrupt entry
// at VBR 0x0C000000 + 0x600 and the main entry right after it; no boot list
// (the one element is a placeholder, the count is 0).
const uint32_t test_entries[] = {0x0C000600, 0x0C000620};
const uint32_t test_boot[] = {0};

const size_t vf4evoct_entries_count = sizeof vf4evoct_entries / sizeof(uint32_t);
const size_t vf4evoct_boot_count = sizeof vf4evoct_boot / sizeof(uint32_t);
const size_t vf4tuned_entries_count = sizeof vf4tuned_entries / sizeof(uint32_t);
const size_t vf4tuned_boot_count = sizeof vf4tuned_boot / sizeof(uint32_t);
const size_t vf4evo_entries_count = sizeof vf4evo_entries / sizeof(uint32_t);
const size_t vf4evo_boot_count = sizeof vf4evo_boot / sizeof(uint32_t);
const size_t vf4_entries_count = sizeof vf4_entries / sizeof(uint32_t);
const size_t vf4_boot_count = sizeof vf4_boot / sizeof(uint32_t);
const size_t vf4cart_entries_count = sizeof vf4cart_entries / sizeof(uint32_t);
const size_t vf4cart_boot_count = sizeof vf4cart_boot / sizeof(uint32_t);
const size_t test_entries_count = sizeof test_entries / sizeof(uint32_t);
const size_t test_boot_count = 0;

}  // namespace sh4rec::lists
