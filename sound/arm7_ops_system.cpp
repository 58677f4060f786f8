// Status-register transfers (MRS, MSR) and the undefined instruction.
#include "sound/arm7_step.h"

namespace arm7 {

namespace {

inline uint32_t msr_immediate(uint32_t insn) { return ror32(insn & 0xFFu, (insn >> 7) & 30u); }

// Byte lanes of the SPSR selected by bits 19-16; only modes with an SPSR.
inline void write_spsr(Cpu& c, uint32_t insn, uint32_t value) {
    if (c.mode < MODE_FIQ || c.mode > 0x1E) return;
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 4; ++i)
        if (insn & (1u << (16 + i))) mask |= 0xFFu << (8 * i);
    c.spsr = (c.spsr & ~mask) | (value & mask);
}

}  // namespace

// MRS Rd, CPSR
void op_mrs_cpsr(Cpu& c, uint32_t insn) {
    c.cpsr = c.compose_cpsr();
    c.r[(insn >> 12) & 15u] = c.cpsr;
}

// MRS Rd, SPSR: whatever spsr holds, in every mode.
void op_mrs_spsr(Cpu& c, uint32_t insn) { c.r[(insn >> 12) & 15u] = c.spsr; }

// MSR CPSR_fields, Rm
void op_msr_cpsr_reg(Cpu& c, uint32_t insn) { c.write_cpsr(insn, c.r[insn & 15u]); }

// MSR CPSR_fields, #imm
void op_msr_cpsr_imm(Cpu& c, uint32_t insn) { c.write_cpsr(insn, msr_immediate(insn)); }

// MSR SPSR_fields, Rm
void op_msr_spsr_reg(Cpu& c, uint32_t insn) { write_spsr(c, insn, c.r[insn & 15u]); }

// MSR SPSR_fields, #imm
void op_msr_spsr_imm(Cpu& c, uint32_t insn) { write_spsr(c, insn, msr_immediate(insn)); }

// Every pattern this processor does not implement, coprocessor space
// included. No extra cycles.
void op_undefined(Cpu& c, uint32_t) { c.enter_undefined(); }

ARM7_STEP_OF(&op_mrs_cpsr)
ARM7_STEP_OF(&op_mrs_spsr)
ARM7_STEP_OF(&op_msr_cpsr_reg)
ARM7_STEP_OF(&op_msr_spsr_reg)
ARM7_STEP_OF(&op_msr_cpsr_imm)
ARM7_STEP_OF(&op_msr_spsr_imm)
ARM7_STEP_OF(&op_undefined)

}  // namespace arm7
