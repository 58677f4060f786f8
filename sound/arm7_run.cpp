// The run slice: one output sample's worth of instructions.
#include "sound/arm7.h"
#include "sound/arm7_ops.h"

namespace arm7 {

void Cpu::run_slice() {
    if (!running) return;
    budget -= SLICE_CYCLES;
    // The bus's fetch path does not change while the processor runs.
    const uint8_t* const fetch_base = bus->fetch_base;
    const uint32_t fetch_mask = bus->fetch_mask;
    // A processor that overshot the last slice has already run this one.
    while (budget < 0 && running) {
        if (fiq_take) enter_fiq();
        r[15] = pc + 8;
        const uint32_t insn =
            fetch_base ? get32(fetch_base + (pc & fetch_mask)) : bus->fetch32(pc);
        pc += 4;
        budget += INSN_CYCLES;
        // Most instructions are AL: skip the mask lookup for them.
        if ((insn >> 28) == 0xE || condition_passes(flags, insn))
            dispatch_table[dispatch_index(insn)](*this, insn);
    }
}

}  // namespace arm7
