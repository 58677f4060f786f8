#pragma once
// Internal to the ARM7 interpreter: the threaded run of the direct fetch
// path. Each step runs one handler inlined and then fetches and dispatches
// the next instruction itself, with the budget and the addresses passed
// along in registers; the instruction boundary is the same as in the plain
// loop (FIQ, budget and running tested at every one). Include only where the
// handlers named in `step` instantiations are defined, so they are inlined.
#include "sound/arm7_ops.h"

namespace arm7 {

// Enters FIQ before the instruction at `at`, then goes on as run_on. Out of
// line, so the steps themselves call nothing and save no registers.
[[gnu::noinline, gnu::cold]] void run_on_after_fiq(Cpu& c, int32_t budget, uint32_t at, const uint8_t* fetch_base,
                                                   uint32_t fetch_mask);

// Runs instructions from `at` while `budget` is negative, then stores the
// budget and pc. The caller biases the budget so a chain never gets long.
[[gnu::always_inline]] inline void run_on(Cpu& c, int32_t budget, uint32_t at, const uint8_t* fetch_base,
                                          uint32_t fetch_mask) {
    while (budget < 0) {
        if (c.fiq_take) [[unlikely]]
            return run_on_after_fiq(c, budget, at, fetch_base, fetch_mask);
        const uint32_t next = at + 4;
        c.r[15] = at + 8;
        const uint32_t insn = naomi2::load_le32(fetch_base + (at & fetch_mask));
        c.pc = next;
        budget += INSN_CYCLES;
        // Most instructions are AL: skip the mask lookup for them.
        if ((insn >> 28) == 0xE || condition_passes(c.flags, insn))
            return step_table[dispatch_index(insn)](c, insn, budget, fetch_base, fetch_mask);
        at = next;
    }
    c.budget = budget;
    c.pc = at;
}


// The next instruction after a handler that changed no status: as run_on,
// without testing the FIQ request again.
[[gnu::always_inline]] inline void run_on_quiet(Cpu& c, int32_t budget, uint32_t at, const uint8_t* fetch_base,
                                                uint32_t fetch_mask) {
    if (budget < 0) {
        const uint32_t next = at + 4;
        c.r[15] = at + 8;
        const uint32_t insn = naomi2::load_le32(fetch_base + (at & fetch_mask));
        c.pc = next;
        budget += INSN_CYCLES;
        if ((insn >> 28) == 0xE || condition_passes(c.flags, insn))
            return step_table[dispatch_index(insn)](c, insn, budget, fetch_base, fetch_mask);
        return run_on(c, budget, next, fetch_base, fetch_mask);
    }
    c.budget = budget;
    c.pc = at;
}

// One instruction: the handler adds its extra cycles to a zeroed c.budget
// and sets c.pc only when it changes the flow.
template <Handler H, Effects E>
[[gnu::flatten]] void step(Cpu& c, uint32_t insn, int32_t budget, const uint8_t* fetch_base, uint32_t fetch_mask) {
    if constexpr (E == Effects::any) {
        c.budget = 0;
        H(c, insn);
        budget += c.budget;
        const uint32_t at = c.pc;
        if (!c.running) [[unlikely]] {
            c.budget = budget;
            return;
        }
        return run_on(c, budget, at, fetch_base, fetch_mask);
    } else {
        // Read before the handler: its register stores could alias pc.
        const uint32_t next = c.pc;
        c.budget = 0;
        H(c, insn);
        budget += c.budget;
        return run_on_quiet(c, budget, E == Effects::flow ? c.pc : next, fetch_base, fetch_mask);
    }
}

// The run_table handler of `insn`, called out of line, then the run goes
// on: the rare paths of the inlined steps end here.
[[gnu::noinline]] void step_out_of_line(Cpu& c, uint32_t insn, int32_t budget, const uint8_t* fetch_base,
                                        uint32_t fetch_mask);

// Data processing: a result or test that writes R15 changes mode or flow,
// which needs calls; those go out of line so that the usual step calls
// nothing and saves no registers.
template <Handler H>
[[gnu::flatten]] void step_dp(Cpu& c, uint32_t insn, int32_t budget, const uint8_t* fetch_base,
                              uint32_t fetch_mask) {
    if (((insn >> 12) & 15u) == 15u) [[unlikely]]
        return step_out_of_line(c, insn, budget, fetch_base, fetch_mask);
    // Rd is not R15: the operation changes no flow and no status.
    return step<H, Effects::none>(c, insn, budget, fetch_base, fetch_mask);
}

#define ARM7_STEP_OF(h) template void step<h>(Cpu&, uint32_t, int32_t, const uint8_t*, uint32_t);
#define ARM7_STEP_EFFECTS_OF(h, e) template void step<h, e>(Cpu&, uint32_t, int32_t, const uint8_t*, uint32_t);
#define ARM7_STEP_DP_OF(h) template void step_dp<h>(Cpu&, uint32_t, int32_t, const uint8_t*, uint32_t);

}  // namespace arm7
