// ARM7 multiplies with their cycle rule, MRS and MSR, SWP/SWPB and the
// signed loads.
#include "tests/sound/arm7_harness.h"

namespace {

using namespace arm7;
using arm7_test::Case;
using arm7_test::FlatBus;
using arm7_test::insn;
using arm7_test::run_case;
using arm7_test::start;
using arm7_test::step;

constexpr uint32_t N = FLAG_N, Z = FLAG_Z, C = FLAG_C, V = FLAG_V;
// Code sits in page 4, away from the data words at 0x1234 and 0x2100, so a store under test cannot
// overwrite the instruction, and a stamp on a data page comes from the data access.
constexpr uint32_t CODE = 0x4000;

// The extra cycles are 1 plus the significant bytes of Rs, plus 1 more when the form accumulates.
// With Rs = 0xFFFFFF80, MUL inverts it to 0x7F, one byte, so 6 + 2; UMULL keeps all four bytes, so
// 6 + 5; SMLAL has one byte and the accumulate, so 6 + 3.
TEST(Arm7Multiply, ResultsFlagsAndCycles) {
    // Operands are picked so that a wrong width or sign shows. UMULLS of 0x80000000 by 2 gives a
    // zero low word and a high word of 1, so Z must clear. The UMLAL case carries out of the low
    // word: 0x1FFFFFFFF + 1 leaves r0 = 0 and r1 = 2. In umull_same r0 ends as 3, the high half of
    // 0x300000000, so the high word is the one that stays.
    const Case cases[] = {
        // Early termination on Rs: signed forms look at NOT Rs when it is negative.
        {.name = "mul", .regs = {{1, 3}, {2, 0xFFFFFF80}}, .want_regs = {{0, 0xFFFFFE80}},
         .want_cycles = 6 + 2},
        {.name = "umull", .regs = {{2, 3}, {3, 0xFFFFFF80}},
         .want_regs = {{0, 0xFFFFFE80}, {1, 2}}, .want_cycles = 6 + 5},
        {.name = "smlal", .regs = {{0, 0}, {1, 0}, {2, 3}, {3, 0xFFFFFF80}},
         .want_regs = {{0, 0xFFFFFE80}, {1, 0xFFFFFFFF}}, .want_cycles = 6 + 3},
        {.name = "mul", .regs = {{1, 1}, {2, 0x100}}, .want_regs = {{0, 0x100}},
         .want_cycles = 6 + 3},
        {.name = "mul", .regs = {{1, 1}, {2, 0x10000}}, .want_cycles = 6 + 4},
        {.name = "mul", .regs = {{1, 1}, {2, 0x1000000}}, .want_cycles = 6 + 5},
        {.name = "mla", .regs = {{1, 5}, {2, 7}, {3, 100}}, .want_regs = {{0, 135}},
         .want_cycles = 6 + 3},
        {.name = "umlal", .regs = {{0, 0xFFFFFFFF}, {1, 1}, {2, 1}, {3, 1}},
         .want_regs = {{0, 0}, {1, 2}}, .want_cycles = 6 + 3},
        // MULS: Z set, N clear, C and V kept.
        {.name = "muls", .flags = N | C | V, .regs = {{1, 0x10000}, {2, 0x10000}},
         .want_regs = {{0, 0}}, .want_flags = Z | C | V},
        // UMULLS: Z looks at all 64 bits.
        {.name = "umulls", .flags = Z, .regs = {{2, 0x80000000}, {3, 2}},
         .want_regs = {{0, 0}, {1, 1}}, .want_flags = 0},
        {.name = "umulls", .regs = {{2, 0xFFFFFFFF}, {3, 0xFFFFFFFF}},
         .want_regs = {{0, 1}, {1, 0xFFFFFFFE}}, .want_flags = N},
        {.name = "smull", .regs = {{2, 0xFFFFFFFF}, {3, 0xFFFFFFFF}},
         .want_regs = {{0, 1}, {1, 0}}},
        {.name = "umull", .regs = {{2, 0xFFFFFFFF}, {3, 0xFFFFFFFF}},
         .want_regs = {{0, 1}, {1, 0xFFFFFFFE}}},
        {.name = "umull_same", .regs = {{2, 0x80000000}, {3, 6}}, .want_regs = {{0, 3}}},
        // MUL into R15 writes R15 and does not branch.
        {.name = "mul_pc", .at = CODE, .regs = {{1, 6}, {2, 7}}, .want_regs = {{15, 42}}},
    };
    for (const auto& k : cases) run_case(k);
}

TEST(Arm7Psr, MrsAndMsrToTheSpsr) {
    // 0x40 is the F bit, which is set after reset. The 0x53 read in IRQ is F plus SVC's 0x13,
    // without the case's C flag, so the saved status dates from before that flag was set.
    const Case cases[] = {
        {.name = "mrs_cpsr", .flags = N | V, .want_regs = {{0, N | V | 0x40 | MODE_SVC}},
         .want_cycles = 6},
        // Entering USR banks nothing into spsr: it still holds SVC's, 0 after reset.
        {.name = "mrs_spsr", .mode = MODE_USR, .want_regs = {{0, 0}}},
        // IRQ was entered with the save flag from SVC after reset.
        {.name = "mrs_spsr", .mode = MODE_IRQ, .flags = C, .want_regs = {{0, 0x53}}},
    };
    for (const auto& k : cases) run_case(k);

    // In USR mode MRS gives whatever spsr holds.
    FlatBus bus;
    Cpu c;
    start(c, bus, CODE);
    c.switch_mode(MODE_USR, true);
    c.spsr = 0x12345678;
    bus.load(CODE, {insn("mrs_spsr")});
    step(c);
    EXPECT_EQ(c.r[0], 0x12345678u);
}

TEST(Arm7Psr, MsrSpsrByteLanesAndModes) {
    // before and after are values of spsr. The operand goes into r0, so the immediate rows leave
    // it at 0.
    struct Lane {
        const char* snippet;
        int32_t mode;
        uint32_t operand;
        uint32_t before, after;
    };
    // The flags form may change bits 31-24 and nothing below: 0x0012345F becomes 0xF012345F. USR
    // and SYS have no SPSR of their own, so there the write is dropped and 0x13 stays.
    const Lane lanes[] = {
        {"msr_spsr_f_imm", MODE_IRQ, 0, 0x0012345F, 0xF012345F},
        {"msr_spsr_all_r0", MODE_UND, 0xCAFEF00D, 0x13, 0xCAFEF00D},
        {"msr_spsr_all_r0", MODE_FIQ, 0xCAFEF00D, 0x13, 0xCAFEF00D},
        {"msr_spsr_all_r0", MODE_USR, 0xCAFEF00D, 0x13, 0x13},
        {"msr_spsr_all_r0", MODE_SYS, 0xCAFEF00D, 0x13, 0x13},
        {"msr_spsr_f_imm", MODE_SYS, 0, 0x13, 0x13},
    };
    for (const auto& k : lanes) {
        FlatBus bus;
        Cpu c;
        start(c, bus, CODE);
        c.switch_mode(uint32_t(k.mode), true);
        // Must follow switch_mode: entering an exception mode with the save flag puts the old CPSR
        // into spsr and would overwrite this value.
        c.spsr = k.before;
        c.r[0] = k.operand;
        // Taken after the mode change and before the step, so the last check shows that a write to
        // the SPSR leaves the live status alone.
        const uint32_t cpsr = c.compose_cpsr();
        bus.load(CODE, {insn(k.snippet)});
        EXPECT_EQ(step(c), 6);
        EXPECT_EQ(c.spsr, k.after) << k.snippet << " mode " << k.mode;
        EXPECT_EQ(c.compose_cpsr(), cpsr);
    }
}

TEST(Arm7Psr, MsrCpsrImmediateInUserModeSetsOnlyFlags) {
    FlatBus bus;
    Cpu c;
    start(c, bus, CODE);
    c.switch_mode(MODE_USR, true);
    c.irq_enabled = 1;
    c.fiq_enabled = 1;
    bus.load(CODE, {insn("msr_cpsr_f_imm"), insn("msr_cpsr_c_r0")});
    c.r[0] = 0xD3;
    step(c);
    EXPECT_EQ(c.flags, Z | C);
    step(c);  // control field ignored in USR
    EXPECT_EQ(c.mode, MODE_USR);
    EXPECT_EQ(c.irq_enabled, 1);
    EXPECT_EQ(c.flags, Z | C);
}

TEST(Arm7Swap, SwapsThroughBothPaths) {
    {
        FlatBus bus;
        Cpu c;
        start(c, bus, CODE);
        bus.load(CODE, {insn("swp")});
        bus.set_word(0x1234, 0x11223344);
        bus.stamp = 9;
        // One byte past the word: the load is rotated right by 8, turning 0x11223344 into
        // 0x44112233, while the store goes unrotated to the aligned 0x1234.
        c.r[1] = 0x1235;
        c.r[3] = 0xA1B2C3D4;
        EXPECT_EQ(step(c), 6);
        EXPECT_EQ(c.r[2], 0x44112233u);
        EXPECT_EQ(bus.word(0x1234), 0xA1B2C3D4u);
        EXPECT_EQ(bus.stamps[1], 9u);
    }
    // In swp_same r0 is both source and destination, so the value to store must be read before the
    // loaded word replaces it. SWPB at 0x2101 takes byte 1, 0x33, and replaces that byte alone
    // with the low byte of r3.
    const Case cases[] = {
        {.name = "swp_same", .at = CODE, .regs = {{0, 0x55}, {1, 0x2100}},
         .mem = {{0x2100, 0x66}}, .want_regs = {{0, 0x66}}, .want_mem = {{0x2100, 0x55}}},
        {.name = "swpb", .at = CODE, .regs = {{1, 0x2101}, {3, 0xFFFFFFAB}},
         .mem = {{0x2100, 0x11223344}}, .want_regs = {{2, 0x33}},
         .want_mem = {{0x2100, 0x1122AB44}}, .want_cycles = 6},
    };
    for (const auto& k : cases) run_case(k);

    FlatBus bus;
    Cpu c;
    start(c, bus, CODE);
    bus.load(CODE, {insn("swp"), insn("swpb")});
    c.r[1] = 0x00F00002;
    c.r[3] = 0x12345678;
    step(c);
    step(c);
    // Each swap reads before it writes. The bus sees the address with its low bits intact, and the
    // byte write carries 0x78, not the whole register.
    const std::vector<FlatBus::Access> want = {{'r', 4, 0x00F00002, 0},
                                               {'w', 4, 0x00F00002, 0x12345678},
                                               {'r', 1, 0x00F00002, 0},
                                               {'w', 1, 0x00F00002, 0x78}};
    EXPECT_EQ(bus.log, want);
    // Both snippets load r2, so after two steps it holds the zero-extended byte from SWPB.
    EXPECT_EQ(c.r[2], FlatBus::pattern(0x00F00002) & 0xFF);
}

TEST(Arm7SignedLoad, AddressingAndExtension) {
    // ldrsh at 0x2101 ignores bit 0 and extends the halfword at 0x2100. When base and destination
    // are the same register, the loaded value wins over write-back. Post-indexing moves the base
    // by 2 with or without the W bit. The ldrsh_pre_imm result comes from the upper half of the
    // word at 0x2110, as its lower half is 0.
    const Case cases[] = {
        {.name = "ldrsh", .at = CODE, .regs = {{1, 0x2101}}, .mem = {{0x2100, 0x00008001}},
         .want_regs = {{0, 0xFFFF8001}}, .want_cycles = 10},
        {.name = "ldrsb_post_self", .at = CODE, .regs = {{0, 0x2102}},
         .mem = {{0x2100, 0x00800000}}, .want_regs = {{0, 0xFFFFFF80}}, .want_cycles = 10},
        {.name = "ldrsh_post_wb", .at = CODE, .regs = {{1, 0x2100}}, .mem = {{0x2100, 0x7FFF}},
         .want_regs = {{0, 0x7FFF}, {1, 0x2102}}},
        {.name = "ldrsh_post", .at = CODE, .regs = {{1, 0x2100}}, .mem = {{0x2100, 0x7FFF}},
         .want_regs = {{0, 0x7FFF}, {1, 0x2102}}},
        {.name = "ldrsb_pre_wb_reg", .at = CODE, .regs = {{1, 0x2104}, {2, 4}},
         .mem = {{0x2100, 0x7F}}, .want_regs = {{0, 0x7F}, {1, 0x2100}}},
        {.name = "ldrsh_pre_imm", .at = CODE, .regs = {{1, 0x2100}}, .mem = {{0x2110, 0xFFFF0000}},
         .want_regs = {{0, 0xFFFFFFFF}, {1, 0x2100}}},
    };
    for (const auto& k : cases) run_case(k);

    FlatBus bus;
    Cpu c;
    start(c, bus, CODE);
    bus.load(CODE, {insn("ldrsh")});
    // An odd address outside flat memory reaches the bus as it stands, in contrast to the 0x2101
    // case above.
    c.r[1] = 0x00F00003;
    step(c);
    const std::vector<FlatBus::Access> want = {{'r', 2, 0x00F00003, 0}};
    EXPECT_EQ(bus.log, want);
    // The cast to int16_t must come first: it makes bit 15 the sign, which the widening to int32_t
    // then copies into the upper half.
    EXPECT_EQ(c.r[0], uint32_t(int32_t(int16_t(FlatBus::pattern(0x00F00003) & 0xFFFF))));
}

}  // namespace
