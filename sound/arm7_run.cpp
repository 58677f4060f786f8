// The run slice: one output sample's worth of instructions.
#include "sound/arm7.h"
#include "sound/arm7_step.h"

namespace arm7 {

namespace {

// The longest chain of threaded steps in cycles: a budget owed from far back
// (a loaded snapshot may leave up to 65,536) runs in several chains, so the
// stack stays shallow where calls are not turned into jumps.
constexpr int32_t CHAIN_CYCLES = 4096;

// The bus's fetch path, one instruction at a time. The budget and the fetch
// address live in locals: handlers add their extra cycles to a zeroed
// c.budget and set c.pc only when they change the flow.
void run_through_bus(Cpu& c) {
    int32_t budget = c.budget;
    uint32_t at = c.pc;
    while (budget < 0) {
        if (c.fiq_take) [[unlikely]] {
            c.pc = at;
            c.enter_fiq();
            at = c.pc;
        }
        const uint32_t next = at + 4;
        c.r[15] = at + 8;
        const uint32_t insn = c.bus->fetch32(at);
        c.pc = next;
        budget += INSN_CYCLES;
        at = next;
        if ((insn >> 28) == 0xE || condition_passes(c.flags, insn)) {
            c.budget = 0;
            run_table[dispatch_index(insn)](c, insn);
            budget += c.budget;
            at = c.pc;
            if (!c.running) [[unlikely]] break;
        }
    }
    c.budget = budget;
    c.pc = at;
}

}  // namespace

void run_on_after_fiq(Cpu& c, int32_t budget, uint32_t at, const uint8_t* fetch_base, uint32_t fetch_mask) {
    c.pc = at;
    c.enter_fiq();
    run_on(c, budget, c.pc, fetch_base, fetch_mask);
}

void step_out_of_line(Cpu& c, uint32_t insn, int32_t budget, const uint8_t* fetch_base, uint32_t fetch_mask) {
    c.budget = 0;
    run_table[dispatch_index(insn)](c, insn);
    budget += c.budget;
    if (!c.running) [[unlikely]] {
        c.budget = budget;
        return;
    }
    run_on(c, budget, c.pc, fetch_base, fetch_mask);
}

void Cpu::run_slice() {
    if (!running) return;
    budget -= SLICE_CYCLES;
    // The bus's fetch path does not change while the processor runs.
    const uint8_t* const fetch_base = bus->fetch_base;
    if (!fetch_base) {
        run_through_bus(*this);
        return;
    }
    const uint32_t fetch_mask = bus->fetch_mask;
    // A processor that overshot the last slice has already run this one.
    while (budget < 0 && running) {
        // The chain stops at the first boundary where the budget reaches
        // `floor`, exactly where the plain loop would test it.
        const int32_t floor = budget < -CHAIN_CYCLES ? budget + CHAIN_CYCLES : 0;
        run_on(*this, budget - floor, pc, fetch_base, fetch_mask);
        budget += floor;
    }
}

}  // namespace arm7
