// Integer arithmetic, logic, shifts and compares, one instruction per case.
#include "tests/cpu/cpu_fixture.h"

namespace qv {
namespace {

// Rn = R1, Rm = R2 in every encoding below.
constexpr uint16_t nm(uint16_t base) { return static_cast<uint16_t>(base | 0x0100 | 0x0020); }

// One instruction with the state before and after it. Rows for compares and tests start T at the
// opposite of the expected value, so a handler that leaves T alone fails.
struct AluCase {
    const char* what;
    uint16_t op;
    uint32_t rn, rm, t;       // inputs
    uint32_t rn_out, t_out;   // outputs
};

class AluTest : public CpuTest {};

TEST_F(AluTest, TwoRegisterForms) {
    // Pairs of rows separate similar instructions. 0xFFFFFFFF + 1 carries out but is -1 + 1 to
    // addv, so T stays 0; the same operands are higher for cmp/hs and less for cmp/ge. In xtrct
    // the low half of Rm, 0x4444, goes above the high half of Rn, 0x1111. For shad and shld a
    // negative Rm shifts right by 32 minus its low five bits: -4 gives 4, while -32 has zero there
    // and means a full 32, a shift C++ leaves undefined on a 32-bit value and so needs its own
    // case.
    const AluCase cases[] = {
        {"add", nm(0x300C), 5, 7, 0, 12, 0},
        {"addc carry out", nm(0x300E), 0xFFFFFFFF, 1, 0, 0, 1},
        {"addc carry in", nm(0x300E), 1, 1, 1, 3, 0},
        {"addv overflow", nm(0x300F), 0x7FFFFFFF, 1, 0, 0x80000000, 1},
        {"addv none", nm(0x300F), 0xFFFFFFFF, 1, 0, 0, 0},
        {"sub", nm(0x3008), 5, 7, 0, 0xFFFFFFFE, 0},
        {"subc borrow", nm(0x300A), 0, 1, 0, 0xFFFFFFFF, 1},
        {"subc borrow in", nm(0x300A), 5, 2, 1, 2, 0},
        {"subv overflow", nm(0x300B), 0x80000000, 1, 0, 0x7FFFFFFF, 1},
        {"negc", nm(0x600A), 0, 1, 0, 0xFFFFFFFF, 1},
        {"negc zero", nm(0x600A), 0, 0, 0, 0, 0},
        {"negc with T", nm(0x600A), 0, 0, 1, 0xFFFFFFFF, 1},
        {"neg", nm(0x600B), 0, 5, 0, 0xFFFFFFFB, 0},
        {"and", nm(0x2009), 0xF0F0, 0xFF00, 0, 0xF000, 0},
        {"or", nm(0x200B), 0xF0F0, 0xFF00, 0, 0xFFF0, 0},
        {"xor", nm(0x200A), 0xF0F0, 0xFF00, 0, 0x0FF0, 0},
        {"not", nm(0x6007), 0, 0x0F0F0F0F, 0, 0xF0F0F0F0, 0},
        {"xtrct", nm(0x200D), 0x11112222, 0x33334444, 0, 0x44441111, 0},
        {"swap.b", nm(0x6008), 0, 0x11223344, 0, 0x11224433, 0},
        {"swap.w", nm(0x6009), 0, 0x11223344, 0, 0x33441122, 0},
        {"extu.b", nm(0x600C), 0, 0xFFFFFF80, 0, 0x80, 0},
        {"extu.w", nm(0x600D), 0, 0xFFFF8000, 0, 0x8000, 0},
        {"exts.b", nm(0x600E), 0, 0x80, 0, 0xFFFFFF80, 0},
        {"exts.w", nm(0x600F), 0, 0x8000, 0, 0xFFFF8000, 0},
        {"tst zero", nm(0x2008), 0xF0, 0x0F, 0, 0xF0, 1},
        {"tst nonzero", nm(0x2008), 0xF0, 0x10, 1, 0xF0, 0},
        {"cmp/eq", nm(0x3000), 3, 3, 0, 3, 1},
        {"cmp/hs unsigned", nm(0x3002), 0xFFFFFFFF, 1, 0, 0xFFFFFFFF, 1},
        {"cmp/ge signed", nm(0x3003), 0xFFFFFFFF, 1, 1, 0xFFFFFFFF, 0},
        {"cmp/hi equal", nm(0x3006), 1, 1, 1, 1, 0},
        {"cmp/gt signed", nm(0x3007), 1, 0xFFFFFFFF, 0, 1, 1},
        {"cmp/str one byte equal", nm(0x200C), 0x12345678, 0xFF34FFFF, 0, 0x12345678, 1},
        {"cmp/str none", nm(0x200C), 0x12345678, 0x21436587, 1, 0x12345678, 0},
        {"shad left", nm(0x400C), 1, 4, 0, 16, 0},
        {"shad right", nm(0x400C), 0x80000000, static_cast<uint32_t>(-4), 0, 0xF8000000, 0},
        {"shad -32 gives sign bits", nm(0x400C), 0x80000000, static_cast<uint32_t>(-32), 0,
         0xFFFFFFFF, 0},
        {"shad left by 33 is by 1", nm(0x400C), 1, 33, 0, 2, 0},
        {"shld right", nm(0x400D), 0x80000000, static_cast<uint32_t>(-4), 0, 0x08000000, 0},
        {"shld -32 gives 0", nm(0x400D), 0x80000000, static_cast<uint32_t>(-32), 0, 0, 0},
        {"mov", nm(0x6003), 0, 0xABCD, 0, 0xABCD, 0},
    };
    for (const AluCase& c : cases) {
        // All rows share one processor, so both registers and T are loaded afresh; any other state
        // carries over from the row before.
        cpu.r[1] = c.rn;
        cpu.r[2] = c.rm;
        cpu.t = c.t;
        run_ops({c.op});
        EXPECT_EQ(cpu.r[1], c.rn_out) << c.what;
        EXPECT_EQ(cpu.t, c.t_out) << c.what;
    }
}

TEST_F(AluTest, OneRegisterAndImmediateForms) {
    // These opcodes already name R1, and the rm column is unused. The rotates through T use it as
    // a 33rd bit: rotcr turns 2 with T = 1 into 0x80000001, and the 0 shifted out becomes T. Zero
    // is the value that tells cmp/pz (at least 0) from cmp/pl (above 0).
    const AluCase cases[] = {
        {"shll", 0x4100, 0x80000001, 0, 0, 2, 1},
        {"shal", 0x4120, 0x40000000, 0, 1, 0x80000000, 0},
        {"shlr", 0x4101, 3, 0, 0, 1, 1},
        {"shar", 0x4121, 0x80000001, 0, 0, 0xC0000000, 1},
        {"rotl", 0x4104, 0x80000000, 0, 0, 1, 1},
        {"rotr", 0x4105, 1, 0, 0, 0x80000000, 1},
        {"rotcl", 0x4124, 0x80000000, 0, 1, 1, 1},
        {"rotcr", 0x4125, 2, 0, 1, 0x80000001, 0},
        {"shll2", 0x4108, 1, 0, 0, 4, 0},
        {"shll8", 0x4118, 1, 0, 0, 0x100, 0},
        {"shll16", 0x4128, 1, 0, 0, 0x10000, 0},
        {"shlr2", 0x4109, 0x10, 0, 0, 4, 0},
        {"shlr8", 0x4119, 0x100, 0, 0, 1, 0},
        {"shlr16", 0x4129, 0x10000, 0, 0, 1, 0},
        {"dt to zero", 0x4110, 1, 0, 0, 0, 1},
        {"dt", 0x4110, 5, 0, 1, 4, 0},
        {"cmp/pz", 0x4111, 0, 0, 0, 0, 1},
        {"cmp/pl", 0x4115, 0, 0, 1, 0, 0},
        {"movt", 0x0129, 7, 0, 1, 1, 1},
        {"add #-1", 0x71FF, 5, 0, 0, 4, 0},
        {"mov #-128", 0xE180, 0, 0, 0, 0xFFFFFF80, 0},
    };
    for (const AluCase& c : cases) {
        cpu.r[1] = c.rn;
        cpu.t = c.t;
        run_ops({c.op});
        EXPECT_EQ(cpu.r[1], c.rn_out) << c.what;
        EXPECT_EQ(cpu.t, c.t_out) << c.what;
    }
}

TEST_F(AluTest, R0ImmediateForms) {
    struct Case {
        const char* what;
        uint16_t op;
        uint32_t r0, r0_out, t_out;
    };
    // R0 is implied by these encodings. The logical forms zero-extend the immediate: 0x0F xor 0xFF
    // gives 0xF0, where sign extension would give 0xFFFFFFF0. Only cmp/eq widens 0xFF to
    // 0xFFFFFFFF. The tst row also checks that R0 is left unchanged.
    const Case cases[] = {
        {"and #imm", 0xC90F, 0xFF, 0x0F, 0},
        {"or #imm", 0xCBF0, 0x0F, 0xFF, 0},
        {"xor #imm", 0xCAFF, 0x0F, 0xF0, 0},
        {"tst #imm", 0xC880, 0x7F, 0x7F, 1},
        {"cmp/eq #imm sign-extends", 0x88FF, 0xFFFFFFFF, 0xFFFFFFFF, 1},
    };
    for (const Case& c : cases) {
        cpu.r[0] = c.r0;
        cpu.t = 0;
        run_ops({c.op});
        EXPECT_EQ(cpu.r[0], c.r0_out) << c.what;
        EXPECT_EQ(cpu.t, c.t_out) << c.what;
    }
}

TEST_F(AluTest, Multiplies) {
    // No multiply below writes R1 or R2, so these operands serve the whole test.
    cpu.r[1] = 0xFFFFFFFE;  // -2
    cpu.r[2] = 3;
    // The low 32 bits of a product are the same for signed and unsigned operands, so this one form
    // covers both; -6 is 0xFFFFFFFA.
    run_ops({nm(0x0007)});  // mul.l
    EXPECT_EQ(cpu.macl, 0xFFFFFFFAu);
    run_ops({nm(0x200F)});  // muls.w: -2 * 3
    EXPECT_EQ(cpu.macl, 0xFFFFFFFAu);
    // The word forms read just the low halves: 65534 * 3 = 196602, which is 0x2FFFA.
    run_ops({nm(0x200E)});  // mulu.w: 0xFFFE * 3
    EXPECT_EQ(cpu.macl, 0x2FFFAu);
    run_ops({nm(0x300D)});  // dmuls.l
    EXPECT_EQ(cpu.mach, 0xFFFFFFFFu);
    EXPECT_EQ(cpu.macl, 0xFFFFFFFAu);
    // The unsigned product is 3 * 2^32 - 6, that is 2 * 2^32 + 0xFFFFFFFA. MACL matches the signed
    // result, so MACH alone tells the two forms apart.
    run_ops({nm(0x3005)});  // dmulu.l: 0xFFFFFFFE * 3
    EXPECT_EQ(cpu.mach, 2u);
    EXPECT_EQ(cpu.macl, 0xFFFFFFFAu);
    run_ops({0x0028});  // clrmac
    EXPECT_EQ(cpu.mach | cpu.macl, 0u);
}

// 32-by-16 unsigned division: DIV0U, 16 x DIV1, ROTCL, EXTU.W.
TEST_F(AluTest, DivisionSteps) {
    struct Case {
        uint32_t dividend, divisor;
    };
    // Each dividend is below divisor << 16, so the quotient fits in 16 bits. The expected
    // quotients are 142, 257, 12345 and 0.
    const Case cases[] = {{1000, 7}, {0xFFFF, 0xFF}, {12345, 1}, {5, 9}};
    for (const Case& c : cases) {
        cpu.r[1] = c.divisor << 16;  // R1 = divisor in the upper half
        cpu.r[2] = c.dividend;       // R2 = dividend (< divisor << 16)
        std::vector<uint16_t> prog = {0x0019};  // div0u
        // Each step shifts R2 left, taking in the previous quotient bit from T and leaving the new
        // one in T.
        for (int i = 0; i < 16; ++i) prog.push_back(0x3214);  // div1 r1,r2
        // The sixteenth quotient bit is still in T after the last step; this rotates it into bit
        // 0.
        prog.push_back(0x4224);  // rotcl r2
        // The upper half holds what is left of the partial remainder, so it is cleared to leave
        // the quotient alone.
        prog.push_back(0x622D);  // extu.w r2,r2
        // The program is built at run time, so it is placed one opcode at a time; the address
        // after the last one becomes the stop address.
        uint32_t a = CODE;
        for (uint16_t op : prog) {
            place(a, {op});
            a += 2;
        }
        cpu.pc = CODE;
        step_until(cpu, a);
        EXPECT_EQ(cpu.r[2], c.dividend / c.divisor) << c.dividend << "/" << c.divisor;
    }
}

TEST_F(AluTest, Div0sAndFlagInstructions) {
    cpu.r[1] = 0x80000000;
    cpu.r[2] = 1;
    // Q takes the sign of Rn, M the sign of Rm, and T is their exclusive or.
    run_ops({nm(0x2007)});  // div0s r2,r1: Q = 1, M = 0, T = 1
    EXPECT_EQ(cpu.sr & sh4::SR_Q, sh4::SR_Q);
    EXPECT_EQ(cpu.sr & sh4::SR_M, 0u);
    EXPECT_EQ(cpu.t, 1u);
    // Q and T are still set from div0s, so this shows that div0u really clears them.
    run_ops({0x0019});  // div0u
    EXPECT_EQ(cpu.sr & (sh4::SR_Q | sh4::SR_M), 0u);
    EXPECT_EQ(cpu.t, 0u);
    // T is kept in its own field, while S, Q and M are read from SR.
    run_ops({0x0018, 0x0058});  // sett, sets
    EXPECT_EQ(cpu.t, 1u);
    EXPECT_EQ(cpu.sr & sh4::SR_S, sh4::SR_S);
    run_ops({0x0008, 0x0048});  // clrt, clrs
    EXPECT_EQ(cpu.t, 0u);
    EXPECT_EQ(cpu.sr & sh4::SR_S, 0u);
}

}  // namespace
}  // namespace qv
