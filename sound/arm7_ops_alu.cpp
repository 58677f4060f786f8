// Data processing: AND EOR SUB RSB ADD ADC SBC RSC TST TEQ CMP CMN ORR MOV
// BIC MVN with an immediate, a register shifted by an immediate, or a
// register shifted by a register. One handler per opcode, S bit, operand form
// and shift type.
#include "sound/arm7_step.h"

namespace arm7 {

namespace {

enum Shift : uint32_t { LSL = 0, LSR = 1, ASR = 2, ROR = 3 };

constexpr bool is_test(uint32_t op) { return op >= 8 && op <= 11; }
constexpr bool is_logical(uint32_t op) {
    return op <= 1 || op == 8 || op == 9 || op >= 12;
}

struct Operand {
    uint32_t value;
    uint32_t carry;  // FLAG_C or 0
};

// Register shifted by the 5-bit amount n; amount 0 encodes LSR/ASR #32 and RRX.
template <uint32_t T>
[[gnu::always_inline]] inline Operand shift_by_immediate(uint32_t rm, uint32_t n, uint32_t c_flag) {
    if constexpr (T == LSL) {
        if (n == 0) return {rm, c_flag};
        return {rm << n, ((rm >> (32 - n)) & 1u) << 29};
    } else if constexpr (T == LSR) {
        if (n == 0) return {0, (rm >> 31) << 29};
        return {rm >> n, ((rm >> (n - 1)) & 1u) << 29};
    } else if constexpr (T == ASR) {
        if (n == 0) return {uint32_t(int32_t(rm) >> 31), (rm >> 31) << 29};
        return {uint32_t(int32_t(rm) >> n), ((rm >> (n - 1)) & 1u) << 29};
    } else {
        if (n == 0) return {(c_flag << 2) | (rm >> 1), (rm & 1u) << 29};
        return {ror32(rm, n), ((rm >> (n - 1)) & 1u) << 29};
    }
}

// Register shifted by the low byte of Rs.
template <uint32_t T>
[[gnu::always_inline]] inline Operand shift_by_register(uint32_t rm, uint32_t n, uint32_t c_flag) {
    if (n == 0) return {rm, c_flag};
    if constexpr (T == LSL) {
        if (n < 32) return {rm << n, ((rm >> (32 - n)) & 1u) << 29};
        if (n == 32) return {0, (rm & 1u) << 29};
        return {0, 0};
    } else if constexpr (T == LSR) {
        if (n < 32) return {rm >> n, ((rm >> (n - 1)) & 1u) << 29};
        if (n == 32) return {0, (rm >> 31) << 29};
        return {0, 0};
    } else if constexpr (T == ASR) {
        if (n < 32) return {uint32_t(int32_t(rm) >> n), ((rm >> (n - 1)) & 1u) << 29};
        return {uint32_t(int32_t(rm) >> 31), (rm >> 31) << 29};
    } else {
        const uint32_t k = n & 31;
        if (k == 0) return {rm, (rm >> 31) << 29};
        return {ror32(rm, k), ((rm >> (k - 1)) & 1u) << 29};
    }
}

// Return from an exception: the status comes back from the SPSR, then jump.
[[gnu::noinline]] void restore_and_branch(Cpu& c, uint32_t target) {
    c.budget += 1;
    c.switch_mode(c.spsr & 0x1Fu, false);
    c.pc = target & ~3u;
    c.r[15] = c.pc + 4;
}

template <uint32_t OP, bool S>
[[gnu::always_inline]] inline void alu(Cpu& c, uint32_t insn, uint32_t rn, Operand op2) {
    const uint32_t y = op2.value;
    const uint32_t c_in = (c.flags >> 29) & 1u;
    uint32_t res = 0;
    uint32_t cv = 0;  // C and V of arithmetic results
    if constexpr (OP == 0 || OP == 8) {
        res = rn & y;
    } else if constexpr (OP == 1 || OP == 9) {
        res = rn ^ y;
    } else if constexpr (OP == 12) {
        res = rn | y;
    } else if constexpr (OP == 13) {
        res = y;
    } else if constexpr (OP == 14) {
        res = rn & ~y;
    } else if constexpr (OP == 15) {
        res = ~y;
    } else if constexpr (OP == 4 || OP == 11) {
        // Without a carry in, the host's own carry and overflow serve.
        int32_t sum;
        const bool v = __builtin_add_overflow(int32_t(rn), int32_t(y), &sum);
        res = uint32_t(sum);
        cv = (res < rn ? FLAG_C : 0u) | (v ? FLAG_V : 0u);
    } else if constexpr (OP == 5) {
        const uint32_t ci = c_in;
        const uint64_t sum = uint64_t(rn) + y + ci;
        res = uint32_t(sum);
        cv = (uint32_t(sum >> 32) << 29) | (((~(rn ^ y) & (rn ^ res)) >> 31) << 28);
    } else if constexpr (OP == 2 || OP == 3 || OP == 10) {
        // SUB, RSB, CMP: no borrow in, the host's flags serve.
        constexpr bool reverse = OP == 3;
        const uint32_t x = reverse ? y : rn;
        const uint32_t z = reverse ? rn : y;
        int32_t diff;
        const bool v = __builtin_sub_overflow(int32_t(x), int32_t(z), &diff);
        res = uint32_t(diff);
        cv = (x >= z ? FLAG_C : 0u) | (v ? FLAG_V : 0u);
    } else {
        // Subtractions x - y - borrow; RSC swaps the operands.
        constexpr bool reverse = (OP == 3 || OP == 7);
        const uint32_t x = reverse ? y : rn;
        const uint32_t z = reverse ? rn : y;
        const uint32_t b = (OP == 6 || OP == 7) ? 1u - c_in : 0u;
        res = x - z - b;
        const uint32_t no_borrow = uint64_t(x) >= uint64_t(z) + b ? 1u : 0u;
        cv = (no_borrow << 29) | ((((x ^ z) & (x ^ res)) >> 31) << 28);
    }

    const uint32_t rd = (insn >> 12) & 15u;
    auto set_flags = [&] {
        uint32_t f = (res & FLAG_N) | (res == 0 ? FLAG_Z : 0u);
        if constexpr (is_logical(OP))
            f |= op2.carry | (c.flags & FLAG_V);
        else
            f |= cv;
        c.flags = f;
    };

    if constexpr (is_test(OP)) {
        set_flags();
        // A test with Rd field 15 also restores the status and jumps to
        // what R15 reads, skipping one or two instructions.
        if (rd == 15) restore_and_branch(c, c.r[15]);
    } else if (rd != 15) {
        c.r[rd] = res;
        if constexpr (S) set_flags();
    } else if constexpr (S) {
        c.r[15] = res;
        restore_and_branch(c, res);
    } else {
        c.pc = res & ~3u;
        c.r[15] = c.pc + 4;
    }
}

}  // namespace

// Register operand. V = bits 24-20 << 3 | shift type << 1 | by register.
template <uint32_t V>
void op_dp_reg(Cpu& c, uint32_t insn) {
    constexpr uint32_t OP = (V >> 4) & 15u;
    constexpr bool S = (V >> 3) & 1u;
    constexpr uint32_t T = (V >> 1) & 3u;
    constexpr bool BY_REGISTER = V & 1u;
    const uint32_t c_flag = c.flags & FLAG_C;
    Operand op2;
    if constexpr (BY_REGISTER) {
        // Rs is read before the pipeline moves on, Rm and Rn after it.
        const uint32_t n = c.r[(insn >> 8) & 15u] & 0xFFu;
        c.r[15] += 4;
        c.budget += 1;
        op2 = shift_by_register<T>(c.r[insn & 15u], n, c_flag);
    } else {
        op2 = shift_by_immediate<T>(c.r[insn & 15u], (insn >> 7) & 31u, c_flag);
    }
    alu<OP, S>(c, insn, c.r[(insn >> 16) & 15u], op2);
}

// Immediate operand: the 8-bit constant rotated right by twice bits 11-8.
template <uint32_t V>
void op_dp_imm(Cpu& c, uint32_t insn) {
    constexpr uint32_t OP = (V >> 1) & 15u;
    constexpr bool S = V & 1u;
    const uint32_t rot = (insn >> 7) & 30u;
    const uint32_t value = ror32(insn & 0xFFu, rot);
    const Operand op2{value, rot ? (value >> 31) << 29 : (c.flags & FLAG_C)};
    alu<OP, S>(c, insn, c.r[(insn >> 16) & 15u], op2);
}

#define ARM7_DP_REG(v) template void op_dp_reg<v>(Cpu&, uint32_t);
#define ARM7_DP_IMM(v) template void op_dp_imm<v>(Cpu&, uint32_t);
ARM7_EACH256(ARM7_DP_REG, 0)
ARM7_EACH32(ARM7_DP_IMM, 0)

#define ARM7_STEP_DP_REG(v) ARM7_STEP_DP_OF(&op_dp_reg<v>)
#define ARM7_STEP_DP_IMM(v) ARM7_STEP_DP_OF(&op_dp_imm<v>)
ARM7_EACH256(ARM7_STEP_DP_REG, 0)
ARM7_EACH32(ARM7_STEP_DP_IMM, 0)

}  // namespace arm7
