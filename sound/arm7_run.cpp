// The run slice: one output sample's worth of instructions.
#include "sound/arm7.h"
#include "sound/arm7_ops.h"

namespace arm7 {

void Cpu::run_slice() {
    if (!running) return;
    budget -= SLICE_CYCLES;
    // A processor that overshot the last slice has already run this one.
    while (budget < 0 && running) {
        if (fiq_take) enter_fiq();
        r[15] = pc + 8;
        const uint32_t insn = bus->fetch_base ? get32(bus->fetch_base + (pc & bus->fetch_mask))
                                              : bus->fetch32(pc);
        pc += 4;
        budget += INSN_CYCLES;
        if (condition_passes(flags, insn)) dispatch_table[dispatch_index(insn)](*this, insn);
    }
}

}  // namespace arm7
