/* The guest side of the kernels: runs them over and over, leaving each
 * pass's results at RESULTS (read by the tests and the benchmark). */
#include "kernels.h"

#define RESULTS ((volatile struct kernel_results*)0x0C100000)
#define DONE ((volatile uint32_t*)0x0C0FFFFC)

static struct kernel_memory memory;

void guest_main(void) {
    for (uint32_t iteration = 0;; ++iteration) {
        struct kernel_results r;
        run_kernels(&memory, &r, iteration);
        *RESULTS = r;
        *DONE = iteration + 1;
    }
}
