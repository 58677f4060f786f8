// The run slice: one output sample's worth of instructions.
#include "sound/arm7.h"
#include "sound/arm7_ops.h"

namespace arm7 {

namespace {

// The slice's loop for one fetch path, so the choice is made once per slice.
// The budget and the fetch address live in locals: handlers add their extra
// cycles to a zeroed c.budget and set c.pc only when they change the flow,
// so neither makes a chain through memory from one instruction to the next.
template <bool Direct>
inline void run_instructions(Cpu& c, const uint8_t* fetch_base, uint32_t fetch_mask) {
    int32_t budget = c.budget;
    uint32_t at = c.pc;
    // A processor that overshot the last slice has already run this one.
    while (budget < 0) {
        if (c.fiq_take) [[unlikely]] {
            c.pc = at;
            c.enter_fiq();
            at = c.pc;
        }
        const uint32_t next = at + 4;
        c.r[15] = at + 8;
        const uint32_t insn = Direct ? naomi2::load_le32(fetch_base + (at & fetch_mask)) : c.bus->fetch32(at);
        c.pc = next;
        budget += INSN_CYCLES;
        at = next;
        // Most instructions are AL: skip the mask lookup for them.
        if ((insn >> 28) == 0xE || condition_passes(c.flags, insn)) {
            c.budget = 0;
            run_table[dispatch_index(insn)](c, insn);
            budget += c.budget;
            if (c.pc != next) [[unlikely]] at = c.pc;
            if (!c.running) [[unlikely]] break;
        }
    }
    c.budget = budget;
    c.pc = at;
}

}  // namespace

void Cpu::run_slice() {
    if (!running) return;
    budget -= SLICE_CYCLES;
    // The bus's fetch path does not change while the processor runs.
    const uint8_t* const fetch_base = bus->fetch_base;
    if (fetch_base)
        run_instructions<true>(*this, fetch_base, bus->fetch_mask);
    else
        run_instructions<false>(*this, nullptr, 0);
}

}  // namespace arm7
