// The interpreter's run loop: fetch, checks, cycle accounting with dual
// issue, the 448-cycle slice with its tick, single step and delay slots.
#include <climits>

#include "cpu/interp.h"

namespace sh4 {

namespace {

// Charges one executed instruction: the first three memory-access
// instructions after reset cost 2 more; two instructions of different issue
// groups (or an MT pair) issue together for no base cost.
inline void charge(Cpu& c, InstrInfo info) {
    int32_t cost = 0;
    if ((info & 0x10000) != 0) {
        if (c.mem_count < 3) cost = 2;
        // Saturates instead of wrapping into the "first three" range again.
        if (c.mem_count != INT32_MAX) ++c.mem_count;
    }
    const int32_t g = c.last_group;
    const int32_t h = static_cast<int32_t>((info >> 8) & 0xFF);
    if (g != ISSUE_CO && h != ISSUE_CO && (g == ISSUE_MT || g != h)) {
        c.last_group = ISSUE_CO;
    } else {
        c.last_group = h;
        cost += static_cast<int32_t>(info & 0xFF);
    }
    c.budget -= cost;
    c.executed += 1;
}

inline void timed(Cpu& c, uint16_t op) {
    const InstrInfo info = decode_info[op];
    if ((info >> 24) != 0 && (c.sr & SR_FD) != 0) raise(c.pc - 2, EXC_FPU_DISABLED);
    handler_table[op](c, op);
    charge(c, info);
}

// End of a slice: one tick, the interrupt check, and whether to return.
inline bool slice_end(Cpu& c) {
    c.budget += SLICE_CYCLES;
    c.bus->tick();
    if (c.effective != 0) c.take_interrupt();
    return c.running == 0;
}

}  // namespace

void Cpu::execute_timed(uint16_t opcode) { timed(*this, opcode); }

void Cpu::execute(uint16_t opcode) { handler_table[opcode](*this, opcode); }

void Cpu::run() {
    running = 1;
    apply_host_fp_control();
    for (;;) {
        try {
            for (;;) {
                if (rec == nullptr || !rec->run(*this)) {
                    const uint32_t a = pc;
                    if ((a & 1) != 0) raise(a, EXC_ADDRESS_FETCH);
                    pc = a + 2;
                    timed(*this, fetch(*this, a));
                }
                if (budget < 1 && slice_end(*this)) return;
            }
        } catch (const Raise& e) {
            enter_exception(e.pc, e.code);
            if (budget < 1 && slice_end(*this)) return;
        }
    }
}

void Cpu::step_at(uint32_t at, uint16_t opcode) {
    if ((at & 1) != 0) {
        enter_exception(at, EXC_ADDRESS_FETCH);
        return;
    }
    pc = at + 2;
    try {
        timed(*this, opcode);
    } catch (const Raise& e) {
        enter_exception(e.pc, e.code);
    }
}

void Cpu::delay_slot() {
    const uint32_t a = pc;
    pc = a + 2;
    try {
        timed(*this, bus->fetch16(a));
    } catch (Raise& e) {
        // Reported against the branch, with the slot variants of the codes.
        e.pc -= 2;
        if (e.code == EXC_FPU_DISABLED) e.code = EXC_SLOT_FPU_DISABLED;
        if (e.code == EXC_ILLEGAL) e.code = EXC_SLOT_ILLEGAL;
        throw;
    }
}

void op_illegal(Cpu& c, uint32_t) { raise(cur_pc(c), EXC_ILLEGAL); }

}  // namespace sh4
