// The run slice: one output sample's worth of instructions.
#include "sound/arm7.h"
#include "sound/arm7_ops.h"

namespace arm7 {

namespace {

// The slice's loop for one fetch path, so the choice is made once per slice.
template <bool Direct>
inline void run_instructions(Cpu& c, const uint8_t* fetch_base, uint32_t fetch_mask) {
    // A processor that overshot the last slice has already run this one.
    while (c.budget < 0 && c.running) {
        if (c.fiq_take) c.enter_fiq();
        const uint32_t at = c.pc;
        c.r[15] = at + 8;
        const uint32_t insn = Direct ? naomi2::load_le32(fetch_base + (at & fetch_mask)) : c.bus->fetch32(at);
        c.pc = at + 4;
        c.budget += INSN_CYCLES;
        // Most instructions are AL: skip the mask lookup for them.
        if ((insn >> 28) == 0xE || condition_passes(c.flags, insn))
            dispatch_table[dispatch_index(insn)](c, insn);
    }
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
