// ARM7 data processing: the shifter's carry rules, flags, R15 as operand and
// destination, the test opcodes with Rd field 15, and a randomized
// comparison against a plain model of the carry and overflow rules.
#include <random>

#include "tests/sound/arm7_harness.h"

namespace {

using namespace arm7;
using arm7_test::Case;
using arm7_test::FlatBus;
using arm7_test::hex;
using arm7_test::insn;
using arm7_test::run_case;
using arm7_test::start;
using arm7_test::step;

// These masks cover bits 31 to 28, which is why the randomized test can fill them with a four-bit
// number shifted left by 28.
constexpr uint32_t N = FLAG_N, Z = FLAG_Z, C = FLAG_C, V = FLAG_V;

// Register shift amounts count by their low byte: 0x100 acts as 0 and keeps both value and carry,
// 32 gives 0 with bit 0 as the carry, and 33 gives 0 with the carry clear. ROR by 32 leaves the
// value alone but still copies bit 31 into C. A rotated immediate also sets C, from its own bit
// 31, so ands_imm_bit31 expects C even when the AND result is zero.
TEST(Arm7Alu, ShifterAndFlagEdgeCases) {
    const Case cases[] = {
        {.name = "movs_lsr32", .regs = {{1, 0x80000000}}, .want_regs = {{0, 0}},
         .want_flags = Z | C, .want_cycles = 6},
        {.name = "movs_lsr32", .flags = V, .regs = {{1, 0x7FFFFFFF}}, .want_regs = {{0, 0}},
         .want_flags = Z | V},
        {.name = "movs_asr32", .regs = {{1, 0x80000001}}, .want_regs = {{0, 0xFFFFFFFF}},
         .want_flags = N | C},
        {.name = "movs_asr32", .flags = C, .regs = {{1, 0x40000000}}, .want_regs = {{0, 0}},
         .want_flags = Z},
        {.name = "movs_rrx", .flags = C, .regs = {{1, 1}}, .want_regs = {{0, 0x80000000}},
         .want_flags = N | C},
        {.name = "movs_rrx", .regs = {{1, 2}}, .want_regs = {{0, 1}}, .want_flags = 0},
        {.name = "movs_lsl_reg", .flags = C | V, .regs = {{1, 0x1234}, {2, 0x100}},
         .want_regs = {{0, 0x1234}}, .want_flags = C | V, .want_cycles = 7},
        {.name = "movs_lsl_reg", .regs = {{1, 1}, {2, 32}}, .want_regs = {{0, 0}},
         .want_flags = Z | C, .want_cycles = 7},
        {.name = "movs_lsl_reg", .flags = C, .regs = {{1, 1}, {2, 33}}, .want_regs = {{0, 0}},
         .want_flags = Z},
        {.name = "movs_lsl_reg", .regs = {{1, 3}, {2, 31}}, .want_regs = {{0, 0x80000000}},
         .want_flags = N | C},
        {.name = "movs_ror_reg", .regs = {{1, 0x80000001}, {2, 32}},
         .want_regs = {{0, 0x80000001}}, .want_flags = N | C},
        {.name = "movs_ror_reg", .flags = C, .regs = {{1, 0x00000001}, {2, 0}},
         .want_regs = {{0, 1}}, .want_flags = C},
        {.name = "movs_ror_reg", .regs = {{1, 0x00000001}, {2, 0}}, .want_regs = {{0, 1}},
         .want_flags = 0},
        {.name = "movs_ror_reg", .regs = {{1, 0x00000003}, {2, 0x21}},  // 33: rotate by 1
         .want_regs = {{0, 0x80000001}}, .want_flags = N | C},
        {.name = "adds", .regs = {{1, 0x7FFFFFFF}, {2, 1}}, .want_regs = {{0, 0x80000000}},
         .want_flags = N | V},
        {.name = "adds", .regs = {{1, 0xFFFFFFFF}, {2, 1}}, .want_regs = {{0, 0}},
         .want_flags = Z | C},
        {.name = "adcs", .flags = C, .regs = {{1, 0xFFFFFFFF}, {2, 0}}, .want_regs = {{0, 0}},
         .want_flags = Z | C},
        {.name = "subs_same", .flags = N | V, .regs = {{1, 0x1234}}, .want_regs = {{0, 0}},
         .want_flags = Z | C},
        {.name = "sbcs_same", .regs = {{1, 0x1234}}, .want_regs = {{0, 0xFFFFFFFF}},
         .want_flags = N},
        {.name = "sbcs_same", .flags = C, .regs = {{1, 0x1234}}, .want_regs = {{0, 0}},
         .want_flags = Z | C},
        {.name = "ands_lsl0", .flags = C | V, .regs = {{1, 0xF0}, {2, 0x0F}},
         .want_regs = {{0, 0}}, .want_flags = Z | C | V},
        {.name = "ands_imm_rot0", .flags = C, .regs = {{1, 0x1FF}}, .want_regs = {{0, 0xFF}},
         .want_flags = C},
        {.name = "ands_imm_bit31", .regs = {{1, 0x80000000}}, .want_regs = {{0, 0x80000000}},
         .want_flags = N | C},
        {.name = "ands_imm_bit31", .flags = V, .regs = {{1, 0}}, .want_regs = {{0, 0}},
         .want_flags = Z | C | V},
    };
    for (const auto& k : cases) run_case(k);
}

// Reading R15 gives the instruction's address plus 8, or plus 12 when a register supplies the
// shift amount. Writing it drops the low two bits: 0x2002 continues at 0x2000, and R15 then holds
// 0x2004, one word past the next fetch.
TEST(Arm7Alu, ProgramCounterAsOperandAndDestination) {
    const Case cases[] = {
        {.name = "add_pc_imm", .at = 0x1000, .want_regs = {{0, 0x1008}}, .want_cycles = 6},
        {.name = "add_pc_pc_lsl_reg", .at = 0x1000, .regs = {{1, 0}},
         .want_regs = {{0, 2 * 0x100C}}, .want_cycles = 7},
        // R15 as Rs reads A + 8: shift amount 0x08 from 0x1000 + 8.
        {.name = "mov_r0_r1_lsl_pc", .at = 0x1000, .regs = {{1, 1}}, .want_regs = {{0, 0x100}}},
        {.name = "mov_pc_r0", .at = 0x1000, .regs = {{0, 0x2002}},
         .want_regs = {{15, 0x2004}}, .want_pc = 0x2000, .want_cycles = 6},
        // Rn is ignored by MOV; CMP writes no register whatever its Rd field.
        {.name = "mov_rn_field", .regs = {{1, 0x55}, {7, 0x99}}, .want_regs = {{0, 0x55}, {7, 0x99}}},
        {.name = "cmp_rd_field", .regs = {{0, 9}, {1, 9}, {3, 0x77}},
         .want_regs = {{0, 9}, {1, 9}, {3, 0x77}}, .want_flags = Z | C},
    };
    for (const auto& k : cases) run_case(k);
}

// MOVS PC, LR and SUBS PC, LR, #4 return from IRQ mode: mode, bank, flags,
// I and F come back from SPSR_irq.
TEST(Arm7Alu, ExceptionReturnRestoresTheStatus) {
    // Both rows must reach 0x3000: MOVS by dropping the low bits of 0x3002, SUBS by taking 4 from
    // 0x3004.
    struct Return {
        const char* snippet;
        uint32_t lr;
        uint32_t target;
    };
    for (const Return& k : {Return{"movs_pc_lr", 0x3002, 0x3000}, Return{"subs_pc_lr_4", 0x3004, 0x3000}}) {
        FlatBus bus;
        Cpu c;
        start(c, bus, 0x1000);
        // User mode comes first so that the next two writes land in its bank; the switch to IRQ
        // mode then puts them away, and the instruction has to bring them back.
        c.switch_mode(MODE_USR, true);
        c.r[13] = 0x5500;
        c.r[14] = 0x5504;
        c.switch_mode(MODE_IRQ, true);
        // Must follow the switch to IRQ mode, since the status restored is that of the mode being
        // left.
        c.spsr = N | C | 0x40 | MODE_USR;  // F set, I clear
        c.r[14] = k.lr;
        // Differs from the saved N and C. Neither instruction's own result would give N and C
        // together, so finding them afterwards shows that they came from the SPSR.
        c.flags = Z;
        bus.load(0x1000, {insn(k.snippet)});
        EXPECT_EQ(step(c), 7) << k.snippet;
        EXPECT_EQ(c.mode, MODE_USR);
        EXPECT_EQ(c.flags, N | C);
        EXPECT_EQ(c.irq_enabled, 1);
        EXPECT_EQ(c.fiq_enabled, 0);
        EXPECT_EQ(c.r[13], 0x5500u);
        EXPECT_EQ(c.r[14], 0x5504u);
        // Leaving IRQ mode has to store its link register back in the IRQ bank, unchanged by the
        // return.
        EXPECT_EQ(c.irq_r14, k.lr);
        EXPECT_EQ(c.pc, k.target);
        EXPECT_EQ(c.r[15], k.target + 4);
    }
}

// A test opcode with Rd field 15 sets the flags, then restores the status
// and continues at what R15 read: A + 8, or A + 12 with a register shift.
TEST(Arm7Alu, TestOpcodeWithRd15RestoresAndSkips) {
    struct Skip {
        const char* snippet;
        int32_t cycles;
        uint32_t target;
    };
    // Each form costs one cycle more than the 6 or 7 the randomized test expects without Rd 15.
    // From 0x1000 the plain form passes over one word and the register-shift form over two.
    for (const Skip& k : {Skip{"cmp_rd15", 7, 0x1008}, Skip{"cmp_rd15_reg_shift", 8, 0x100C}}) {
        FlatBus bus;
        Cpu c;
        start(c, bus, 0x1000);
        c.switch_mode(MODE_IRQ, true);
        c.spsr = V | 0xC0 | MODE_SVC;
        c.r[0] = 1;
        c.r[1] = 1;
        c.r[2] = 0;
        bus.load(0x1000, {insn(k.snippet)});
        EXPECT_EQ(step(c), k.cycles) << k.snippet;
        EXPECT_EQ(c.mode, MODE_SVC);
        EXPECT_EQ(c.flags, V);  // the restored status, not CMP's Z and C
        EXPECT_EQ(c.irq_enabled, 0);
        EXPECT_EQ(c.pc, k.target) << k.snippet;
    }
}

// ---- randomized comparison with a plain model ------------------------------

struct Model {
    uint32_t value;
    // The last bit shifted out, or the incoming C when nothing is shifted.
    bool carry;
};

// Shifts written from the carry rules with wide arithmetic.
Model model_shift(uint32_t type, uint32_t rm, uint32_t n, bool c) {
    // An amount of 0 here means no shift at all, so the caller must turn the immediate encodings
    // that stand for 32 or RRX into their real meaning first.
    if (n == 0) return {rm, c};
    // Amounts run up to 255, and shifting a 64-bit value by 64 or more is undefined. From 33 on
    // the results of LSL, LSR and ASR no longer change, so 40 stands for everything above it.
    const uint32_t k = n > 40 ? 40 : n;
    switch (type) {
    case 0: {
        // The last bit shifted out lands in bit 32: 3 shifted by 31 is 0x180000000, giving
        // 0x80000000 with carry set.
        const uint64_t v = uint64_t(rm) << k;
        return {uint32_t(v), bool((v >> 32) & 1)};
    }
    case 1: {
        // A spare bit below bit 0 catches the last bit shifted out: 0x80000000 by 32 leaves 1, so
        // the value is 0 and the carry is set.
        const uint64_t v = (uint64_t(rm) << 1) >> k;
        return {uint32_t(v >> 1), bool(v & 1)};
    }
    case 2: {
        // Same spare bit, with the sign kept: 0x80000001 by 32 leaves -1, giving 0xFFFFFFFF with
        // carry set.
        const int64_t v = (int64_t(int32_t(rm)) * 2) >> k;
        return {uint32_t(uint64_t(v) >> 1), bool(v & 1)};
    }
    default: {
        // Uses n and not the capped k, because a rotation repeats every 32: 64 must rotate by 0,
        // while 40 would rotate by 8. A remainder of 0 is kept apart since a shift by 32 is
        // undefined.
        const uint32_t r = n % 32;
        const uint32_t v = r ? (rm >> r) | (rm << (32 - r)) : rm;
        return {v, bool(v >> 31)};
    }
    }
}

struct Expected {
    uint32_t result;
    uint32_t flags;
    // False for the four test opcodes, whose result must not reach Rd.
    bool writes;
};

// Here op is the four-bit opcode field. Carry starts as the shifter's carry, which logical opcodes
// keep and the two arithmetic helpers replace.
Expected model_alu(uint32_t op, bool s, uint32_t rn, Model op2, uint32_t flags) {
    const bool c = flags & C;
    const uint32_t y = op2.value;
    uint32_t res = 0;
    bool carry = op2.carry, overflow = flags & V, logical = true;
    auto add = [&](uint32_t a, uint32_t b, uint32_t cin) {
        logical = false;
        const uint64_t u = uint64_t(a) + b + cin;
        res = uint32_t(u);
        carry = u > 0xFFFFFFFFull;
        // Overflow means the exact signed sum differs from the truncated one: 0x7FFFFFFF + 1 is
        // 2147483648 but reads back as -2147483648.
        overflow = int64_t(int32_t(a)) + int32_t(b) + cin != int64_t(int32_t(res));
    };
    auto sub = [&](uint32_t a, uint32_t b, uint32_t borrow) {
        logical = false;
        res = a - b - borrow;
        // C set means no borrow. Adding in 64 bits keeps b = 0xFFFFFFFF with a borrow from
        // wrapping to 0.
        carry = uint64_t(a) >= uint64_t(b) + borrow;
        overflow = int64_t(int32_t(a)) - int32_t(b) - borrow != int64_t(int32_t(res));
    };
    switch (op) {
    case 0: case 8: res = rn & y; break;
    case 1: case 9: res = rn ^ y; break;
    case 2: case 10: sub(rn, y, 0); break;
    case 3: sub(y, rn, 0); break;
    case 4: case 11: add(rn, y, 0); break;
    case 5: add(rn, y, c); break;
    case 6: sub(rn, y, !c); break;
    case 7: sub(y, rn, !c); break;
    case 12: res = rn | y; break;
    case 13: res = y; break;
    case 14: res = rn & ~y; break;
    default: res = ~y; break;
    }
    uint32_t f = flags;
    if (s) {
        f = (res >> 31 ? N : 0) | (res == 0 ? Z : 0) | (carry ? C : 0) | (overflow ? V : 0);
        // Logical opcodes leave V as it was.
        if (logical) f = (f & ~V) | (flags & V);
    }
    return {res, f, op < 8 || op > 11};
}

uint32_t pick_value(std::mt19937& rng) {
    static const uint32_t edges[] = {0, 1, 2, 31, 32, 33, 0x7F, 0x80, 0xFF, 0x100,
                                     0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF};
    switch (rng() % 4) {
    case 0: return edges[rng() % std::size(edges)];
    // Values above 0xFF also check that only the low byte of a shift register counts.
    case 1: return rng() & 0x1FF;  // shift amounts around the interesting range
    default: return rng();
    }
}

TEST(Arm7Alu, RandomizedAgainstPlainModel) {
    std::mt19937 rng(0xA7A7);
    FlatBus bus;
    Cpu c;
    start(c, bus);
    for (int iteration = 0; iteration < 200000; ++iteration) {
        const bool imm = rng() & 1;
        const uint32_t op = rng() % 16;
        // Opcodes 8 to 11 with S clear encode other instructions, such as MRS and MSR, so S is
        // forced on for them.
        const bool s = (op >= 8 && op <= 11) || (rng() & 1);
        // Rd stops at 14 so that no instruction branches and the next address is always at + 4;
        // the source fields may be R15.
        const uint32_t rd = rng() % 15, rn = rng() % 16, rm = rng() % 16, rs = rng() % 16;
        const uint32_t at = 0x2000 + 4 * (rng() % 64);
        uint32_t w = 0xE0000000u | (imm ? 1u << 25 : 0) | (op << 21) | (s ? 1u << 20 : 0) |
                     (rn << 16) | (rd << 12);
        const uint32_t type = rng() % 4;
        const bool by_reg = !imm && (rng() & 1);
        const uint32_t amount = rng() % 32, rot = rng() % 16, imm8 = rng() & 0xFF;
        // The register form sets bit 4 and leaves bit 7 clear; with both set the word would be no
        // data-processing instruction.
        if (imm)
            w |= (rot << 8) | imm8;
        else if (by_reg)
            w |= (rs << 8) | (type << 5) | (1u << 4) | rm;
        else
            w |= (amount << 7) | (type << 5) | rm;

        // Entry 15 is never filled; the read lambda supplies R15 instead. The array also serves as
        // the reference for untouched registers.
        uint32_t regs[16];
        for (int i = 0; i < 15; ++i) regs[i] = pick_value(rng);
        const uint32_t flags = (rng() & 0xF) << 28;
        for (int i = 0; i < 15; ++i) c.r[i] = regs[i];
        c.flags = flags;
        c.pc = at;
        bus.set_word(at, w);

        // Operands as the pipeline shows them.
        auto read = [&](uint32_t r, uint32_t pc_value) { return r == 15 ? pc_value : regs[r]; };
        Model op2;
        const bool cin = flags & C;
        if (imm) {
            // With no rotation the carry passes through, and a left shift by 32 is avoided.
            // Otherwise C is bit 31 of the result: 0xFF with rot 4 turns by 8 into 0xFF000000 and
            // sets it.
            const uint32_t v = rot ? (imm8 >> (2 * rot)) | (imm8 << (32 - 2 * rot)) : imm8;
            op2 = {v, rot ? bool(v >> 31) : cin};
        } else if (by_reg) {
            // Rs is read earlier than Rm and Rn, so as R15 it shows at + 8 where they show at +
            // 12.
            const uint32_t n = read(rs, at + 8) & 0xFF;
            op2 = model_shift(type, read(rm, at + 12), n, cin);
        } else {
            const uint32_t v = read(rm, at + 8);
            // An immediate ROR of 0 encodes RRX, which moves the old C into bit 31 and bit 0 into
            // C. LSR and ASR of 0 mean 32, while LSL of 0 shifts nothing.
            if (amount == 0 && type == 3)
                op2 = {(uint32_t(cin) << 31) | (v >> 1), bool(v & 1)};
            else
                op2 = model_shift(type, v, (amount == 0 && type != 0) ? 32 : amount, cin);
        }
        const Expected e = model_alu(op, s, read(rn, at + (by_reg ? 12 : 8)), op2, flags);

        const int32_t cycles = step(c);
        ASSERT_EQ(hex(c.flags), hex(e.flags)) << "insn " << hex(w) << " iteration " << iteration;
        if (e.writes) {
            ASSERT_EQ(hex(c.r[rd]), hex(e.result)) << "insn " << hex(w);
        }
        // Nothing but a written Rd may change, which for test opcodes includes the register their
        // Rd field names.
        for (uint32_t i = 0; i < 15; ++i) {
            if (i != rd || !e.writes) {
                ASSERT_EQ(c.r[i], regs[i]) << "insn " << hex(w) << " r" << i;
            }
        }
        ASSERT_EQ(cycles, by_reg ? 7 : 6) << "insn " << hex(w);
        ASSERT_EQ(c.pc, at + 4);
    }
}

}  // namespace
