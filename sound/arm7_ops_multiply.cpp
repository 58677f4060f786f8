// Multiplies: MUL, MLA and the long forms UMULL, UMLAL, SMULL, SMLAL.
#include "sound/arm7_step.h"

namespace arm7 {

namespace {

// Cycles of the multiplier's early termination on the multiplier operand.
inline int32_t multiply_steps(uint32_t x) {
    if (x < 0x100u) return 1;
    if (x < 0x10000u) return 2;
    if (x < 0x1000000u) return 3;
    return 4;
}

}  // namespace

// MUL, MLA, UMULL, UMLAL, SMULL, SMLAL (with or without S). Flags: N and Z
// only; C and V stay.
void op_multiply(Cpu& c, uint32_t insn) {
    const bool S = insn & (1u << 20);
    const bool A = insn & (1u << 21);
    const uint32_t rm = c.r[insn & 15u];
    const uint32_t rs = c.r[(insn >> 8) & 15u];
    const uint32_t signed_x = (rs & 0x80000000u) ? ~rs : rs;
    uint32_t x;
    if (!(insn & (1u << 23))) {
        const uint32_t result = rm * rs + (A ? c.r[(insn >> 12) & 15u] : 0u);
        c.r[(insn >> 16) & 15u] = result;
        if (S)
            c.flags = (c.flags & (FLAG_C | FLAG_V)) | (result & FLAG_N) | (result ? 0u : FLAG_Z);
        x = signed_x;
    } else {
        const bool is_signed = insn & (1u << 22);
        const uint32_t lo = (insn >> 12) & 15u;
        const uint32_t hi = (insn >> 16) & 15u;
        uint64_t result = is_signed ? uint64_t(int64_t(int32_t(rm)) * int64_t(int32_t(rs)))
                                    : uint64_t(rm) * rs;
        if (A) result += (uint64_t(c.r[hi]) << 32) | c.r[lo];
        // Low word first: with RdHi = RdLo the register keeps the high word.
        c.r[lo] = uint32_t(result);
        c.r[hi] = uint32_t(result >> 32);
        if (S)
            c.flags = (c.flags & (FLAG_C | FLAG_V)) | (uint32_t(result >> 32) & FLAG_N) |
                      (result ? 0u : FLAG_Z);
        x = is_signed ? signed_x : rs;
    }
    c.budget += multiply_steps(x) + (A ? 2 : 1);
}

ARM7_STEP_EFFECTS_OF(&op_multiply, Effects::none)

}  // namespace arm7
