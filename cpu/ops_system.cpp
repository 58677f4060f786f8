// Control and system registers, cache and TLB no-ops, SLEEP, TRAPA, RTE.
// Privileged instructions run in user mode as well: nothing checks SR.MD.
#include "cpu/interp.h"
#include "cpu/ops_alu.h"

namespace sh4 {

namespace {

#define OP(name) void name([[maybe_unused]] Cpu& c, [[maybe_unused]] uint32_t op)
#define RN c.r[fn(op)]

inline uint32_t bank_index(uint32_t op) { return (op >> 4) & 7; }

// Pops a word from @Rn+.
inline uint32_t pop(Cpu& c, uint32_t op) {
    uint32_t& rn = RN;
    uint32_t v = read32(c, rn);
    rn += 4;
    return v;
}
// Pushes a word to @-Rn.
inline void push(Cpu& c, uint32_t op, uint32_t v) {
    uint32_t& rn = RN;
    uint32_t a = rn - 4;
    write32(c, a, v);
    rn = a;
}

OP(op_clrs) { c.sr &= ~SR_S; }
OP(op_sets) { c.sr |= SR_S; }

OP(op_sts_l_mach) { push(c, op, c.mach); }
OP(op_sts_l_macl) { push(c, op, c.macl); }
OP(op_sts_l_pr) { push(c, op, c.pr); }
OP(op_lds_l_mach) { c.mach = pop(c, op); }
OP(op_lds_l_macl) { c.macl = pop(c, op); }
OP(op_lds_l_pr) { c.pr = pop(c, op); }

OP(op_stc_sr) { RN = c.get_sr(); }
OP(op_stc_gbr) { RN = c.gbr; }
OP(op_stc_vbr) { RN = c.vbr; }
OP(op_stc_ssr) { RN = c.ssr; }
OP(op_stc_spc) { RN = c.spc; }
OP(op_stc_sgr) { RN = c.sgr; }
OP(op_stc_dbr) { RN = c.dbr; }
OP(op_stc_bank) { RN = c.r_bank[bank_index(op)]; }
OP(op_stc_l_sr) { push(c, op, c.get_sr()); }
OP(op_stc_l_gbr) { push(c, op, c.gbr); }
OP(op_stc_l_vbr) { push(c, op, c.vbr); }
OP(op_stc_l_ssr) { push(c, op, c.ssr); }
OP(op_stc_l_spc) { push(c, op, c.spc); }
OP(op_stc_l_sgr) { push(c, op, c.sgr); }
OP(op_stc_l_dbr) { push(c, op, c.dbr); }
OP(op_stc_l_bank) { push(c, op, c.r_bank[bank_index(op)]); }

// LDC Rm,SR 0100mmmm00001110: bank exchange, then interrupts at once.
OP(op_ldc_sr) {
    c.set_sr(RN);
    c.reevaluate_interrupts();
}
OP(op_ldc_gbr) { c.gbr = RN; }
OP(op_ldc_vbr) { c.vbr = RN; }
OP(op_ldc_ssr) { c.ssr = RN; }
OP(op_ldc_spc) { c.spc = RN; }
OP(op_ldc_sgr) { c.sgr = RN; }
OP(op_ldc_dbr) { c.dbr = RN; }
OP(op_ldc_bank) { c.r_bank[bank_index(op)] = RN; }
// LDC.L @Rm+,SR: the address register is stepped in the bank that was
// current when the instruction began.
OP(op_ldc_l_sr) {
    uint32_t v = pop(c, op);
    c.set_sr(v);
    c.reevaluate_interrupts();
}
OP(op_ldc_l_gbr) { c.gbr = pop(c, op); }
OP(op_ldc_l_vbr) { c.vbr = pop(c, op); }
OP(op_ldc_l_ssr) { c.ssr = pop(c, op); }
OP(op_ldc_l_spc) { c.spc = pop(c, op); }
OP(op_ldc_l_sgr) { c.sgr = pop(c, op); }
OP(op_ldc_l_dbr) { c.dbr = pop(c, op); }
OP(op_ldc_l_bank) { c.r_bank[bank_index(op)] = pop(c, op); }

// OCBI, OCBP, OCBWB, LDTLB: no caches or TLB are modelled.
OP(op_nothing) {}

// SLEEP 0000000000011011: let the board run until an interrupt is taken,
// at most 1002 slices; then execute SLEEP again. The budget is untouched.
OP(op_sleep) {
    for (int i = 0; i < 1002; ++i) {
        c.bus->tick();
        if (c.effective != 0 && c.take_interrupt()) return;
    }
    c.pc -= 2;
}

// TRAPA #imm 11000011iiiiiiii: SPC = the next instruction; the 5-cycle
// entry charge is given back (the table's 7 cycles remain).
OP(op_trapa) {
    c.tra = uimm8(op) << 2;
    c.enter_exception(c.pc, EXC_TRAPA);
    c.budget += 5;
}

// RTE 0000000000101011: SR from SSR without the bank exchange while the
// slot runs (its exceptions keep their own codes); banks then follow.
OP(op_rte) {
    const uint32_t target = c.spc;
    const uint32_t a = c.pc;
    c.pc = a + 2;
    const uint16_t slot = fetch(c, a);
    c.sr = c.ssr & SR_MASK;
    c.t = c.ssr & 1;
    c.execute_timed(slot);
    c.pc = target;
    c.transfer = TRANSFER_COMPUTED;
    c.set_sr(c.sr | c.t);
    c.reevaluate_interrupts();
}

#undef OP
#undef RN

}  // namespace

const OpBinding system_ops[] = {
    {"clrmac", ops::op_clrmac},
    {"clrs", op_clrs},
    {"sets", op_sets},
    {"sts mach,rn", ops::op_sts_mach},
    {"sts macl,rn", ops::op_sts_macl},
    {"sts pr,rn", ops::op_sts_pr},
    {"lds rn,mach", ops::op_lds_mach},
    {"lds rn,macl", ops::op_lds_macl},
    {"lds rn,pr", ops::op_lds_pr},
    {"sts.l mach,@-rn", op_sts_l_mach},
    {"sts.l macl,@-rn", op_sts_l_macl},
    {"sts.l pr,@-rn", op_sts_l_pr},
    {"lds.l @rn+,mach", op_lds_l_mach},
    {"lds.l @rn+,macl", op_lds_l_macl},
    {"lds.l @rn+,pr", op_lds_l_pr},
    {"stc sr,rn", op_stc_sr},
    {"stc gbr,rn", op_stc_gbr},
    {"stc vbr,rn", op_stc_vbr},
    {"stc ssr,rn", op_stc_ssr},
    {"stc spc,rn", op_stc_spc},
    {"stc sgr,rn", op_stc_sgr},
    {"stc dbr,rn", op_stc_dbr},
    {"stc rm_bank,rn", op_stc_bank},
    {"stc.l sr,@-rn", op_stc_l_sr},
    {"stc.l gbr,@-rn", op_stc_l_gbr},
    {"stc.l vbr,@-rn", op_stc_l_vbr},
    {"stc.l ssr,@-rn", op_stc_l_ssr},
    {"stc.l spc,@-rn", op_stc_l_spc},
    {"stc.l sgr,@-rn", op_stc_l_sgr},
    {"stc.l dbr,@-rn", op_stc_l_dbr},
    {"stc.l rm_bank,@-rn", op_stc_l_bank},
    {"ldc rn,sr", op_ldc_sr},
    {"ldc rn,gbr", op_ldc_gbr},
    {"ldc rn,vbr", op_ldc_vbr},
    {"ldc rn,ssr", op_ldc_ssr},
    {"ldc rn,spc", op_ldc_spc},
    {"ldc rn,sgr", op_ldc_sgr},
    {"ldc rn,dbr", op_ldc_dbr},
    {"ldc rn,rm_bank", op_ldc_bank},
    {"ldc.l @rn+,sr", op_ldc_l_sr},
    {"ldc.l @rn+,gbr", op_ldc_l_gbr},
    {"ldc.l @rn+,vbr", op_ldc_l_vbr},
    {"ldc.l @rn+,ssr", op_ldc_l_ssr},
    {"ldc.l @rn+,spc", op_ldc_l_spc},
    {"ldc.l @rn+,sgr", op_ldc_l_sgr},
    {"ldc.l @rn+,dbr", op_ldc_l_dbr},
    {"ldc.l @rn+,rm_bank", op_ldc_l_bank},
    {"ocbi @rn", op_nothing},
    {"ocbp @rn", op_nothing},
    {"ocbwb @rn", op_nothing},
    {"ldtlb", op_nothing},
    {"sleep", op_sleep},
    {"trapa #imm", op_trapa},
    {"rte", op_rte},
};
const size_t system_ops_count = sizeof(system_ops) / sizeof(system_ops[0]);

}  // namespace sh4
