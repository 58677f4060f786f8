// ARM7 single and block data transfers, branches: addressing, write-back
// order, loads into R15, the S bit's banks, cycles and bus traffic.
#include "tests/sound/arm7_harness.h"

namespace {

using namespace arm7;
using arm7_test::Case;
using arm7_test::FlatBus;
using arm7_test::hex;
using arm7_test::insn;
using arm7_test::run_case;
using arm7_test::snippet;
using arm7_test::start;
using arm7_test::step;

// Four different bytes, so a rotation or a wrong byte lane shows in the result.
constexpr uint32_t W0 = 0x11223344;
constexpr uint32_t CODE = 0x4000;

// A word load from an unaligned address rotates the aligned word right by 8 bits per byte of
// misalignment: at 0x1001, 0x11223344 gives 0x44112233.
TEST(Arm7Transfer, SingleTransferAddressingAndWriteBack) {
    // The self cases fix the order of write-back. Pre-indexed STR stores the updated base, 0x2104;
    // post-indexed STR stores the old one, 0x2100; a load into its own base keeps the loaded word.
    // A shift amount of 0 with LSR means 32, so ldr_lsr0 has offset 0 despite Rm = 0xFFFF. With C
    // clear, RRX turns 0x201 into 0x100 and drops bit 0.
    const Case cases[] = {
        {.name = "ldr_post_neg", .at = CODE, .regs = {{2, 0x2100}}, .mem = {{0x2100, W0}},
         .want_regs = {{3, W0}, {2, 0x20FC}}, .want_cycles = 10},
        {.name = "ldr_unaligned", .at = CODE, .regs = {{1, 0x1000}}, .mem = {{0x1000, W0}},
         .want_regs = {{0, 0x44112233}, {1, 0x1000}}, .want_cycles = 10},
        {.name = "ldr_post_self", .at = CODE, .regs = {{2, 0x2100}}, .mem = {{0x2100, W0}},
         .want_regs = {{2, W0}}},
        {.name = "str_pre_wb_self", .at = CODE, .regs = {{2, 0x2100}},
         .want_regs = {{2, 0x2104}}, .want_mem = {{0x2104, 0x2104}, {0x2100, 0}},
         .want_cycles = 9},
        {.name = "str_post_self", .at = CODE, .regs = {{2, 0x2100}},
         .want_regs = {{2, 0x2104}}, .want_mem = {{0x2100, 0x2100}, {0x2104, 0}}},
        {.name = "ldr_lsr0", .at = CODE, .regs = {{1, 0x2100}, {2, 0xFFFF}},
         .mem = {{0x2100, W0}}, .want_regs = {{0, W0}}},
        // ASR #32 of a negative Rm: offset -1, an unaligned word at 0x20FF.
        {.name = "ldr_asr0", .at = CODE, .regs = {{1, 0x2100}, {2, 0x80000000}},
         .mem = {{0x20FC, W0}}, .want_regs = {{0, 0x22334411}}},
        // RRX with C set: offset 0x80000100; bits 31-24 of the address are masked off.
        {.name = "ldr_rrx", .at = CODE, .flags = FLAG_C, .regs = {{1, 0x2100}, {2, 0x200}},
         .mem = {{0x2200, W0}}, .want_regs = {{0, W0}}},
        {.name = "ldr_rrx", .at = CODE, .regs = {{1, 0x2100}, {2, 0x201}}, .mem = {{0x2200, W0}},
         .want_regs = {{0, W0}}},
        {.name = "ldr_lsl2_pre_wb", .at = CODE, .regs = {{1, 0x2000}, {2, 4}},
         .mem = {{0x2010, W0}}, .want_regs = {{0, W0}, {1, 0x2010}}},
        {.name = "ldrb_neg_reg", .at = CODE, .regs = {{1, 0x2104}, {2, 1}}, .mem = {{0x2100, W0}},
         .want_regs = {{0, 0x11}, {1, 0x2104}}},
        {.name = "str_pc", .at = CODE, .regs = {{1, 0x2100}}, .want_mem = {{0x2100, CODE + 8}}},
    };
    for (const auto& k : cases) run_case(k);
}

// A load that branches costs 12 cycles instead of 10 and leaves r15 at the new pc + 4. ldr_pc also
// aligns the target: 0x3007 gives pc 0x3004 and r15 0x3008. The forms that do not branch leave the
// raw value in r15.
TEST(Arm7Transfer, LoadsIntoR15) {
    const Case cases[] = {
        {.name = "ldr_pc", .at = CODE, .regs = {{0, 0x2100}}, .mem = {{0x2100, 0x3007}},
         .want_regs = {{15, 0x3008}}, .want_pc = 0x3004, .want_cycles = 12},
        // Byte loads only write R15.
        {.name = "ldrb_rd", .at = CODE, .regs = {{0, 0x2100}}, .mem = {{0x2100, 0x99}}, .rd = 15,
         .want_regs = {{15, 0x99}}, .want_cycles = 10},
        // Immediate post-indexed word load with W set: writes R15, no branch.
        {.name = "ldrt_rd_imm", .at = CODE, .regs = {{0, 0x2100}}, .mem = {{0x2100, 0x3000}},
         .rd = 15, .want_regs = {{15, 0x3000}, {0, 0x2104}}, .want_cycles = 10},
        // The register-offset form of it does branch.
        {.name = "ldrt_rd_reg", .at = CODE, .regs = {{0, 0x2100}, {1, 4}},
         .mem = {{0x2100, 0x3000}}, .rd = 15, .want_regs = {{15, 0x3004}, {0, 0x2104}},
         .want_pc = 0x3000, .want_cycles = 12},
    };
    for (const auto& k : cases) run_case(k);
}

TEST(Arm7Transfer, OutsideDataMemoryGoesThroughTheBus) {
    FlatBus bus;
    Cpu c;
    start(c, bus, CODE);
    bus.load(CODE, {insn("strb_far"), insn("str_far"), insn("ldrb_far"), insn("ldr_unaligned")});
    c.r[0] = 0xCAFEBABE;
    c.r[1] = 0x00F00001;  // masked: 0xF00001, past the 1 MB of plain memory
    step(c);
    step(c);
    step(c);
    // Kept now because the last load overwrites r0, which also served as the source of both
    // stores.
    const uint32_t byte = c.r[0];
    c.r[1] = 0x40F00000;  // bits 31-24 ignored by the mask, still outside
    step(c);
    const std::vector<FlatBus::Access> want = {
        {'w', 1, 0x00F00001, 0xBE},
        {'w', 4, 0x00F00004, 0xCAFEBABE},  // the unmasked address
        {'r', 1, 0x00F00001, 0},
        {'r', 4, 0x40F00001, 0},
    };
    // The mask decides whether an access is plain memory, but the bus is handed the full address:
    // 0x40F00000 plus the snippet's offset of 1 arrives as 0x40F00001.
    EXPECT_EQ(bus.log, want);
    EXPECT_EQ(byte, FlatBus::pattern(0x00F00001) & 0xFF);
    // The bus word lands in r0 as it is, without the rotation that the same snippet shows on flat
    // memory.
    EXPECT_EQ(c.r[0], FlatBus::pattern(0x40F00001));
}

TEST(Arm7Transfer, DirectStoresStampTheirPage) {
    FlatBus bus;
    Cpu c;
    start(c, bus, CODE);
    bus.load(CODE, {insn("str_pre_wb_self"), insn("stmia_r0_pc")});
    bus.stamp = 0x55;
    // Base and target lie on different pages, so stamps[7] staying 0 shows that the page comes
    // from the final address and not from the base.
    c.r[2] = 0x7FFC;  // stores at 0x8000: page 8
    c.r[0] = 0x9000;
    step(c);
    EXPECT_EQ(bus.stamps[8], 0x55u);
    // A new stamp value between the steps ties the mark on page 9 to the block store.
    bus.stamp = 0x66;
    step(c);
    EXPECT_EQ(bus.stamps[9], 0x66u);
    EXPECT_EQ(bus.stamps[7], 0u);
    EXPECT_EQ(bus.stamps[4], 0u);  // the code page was only read
}

// Cycles are 6 + 2 plus 2 per register, with a loaded PC counting 3 instead: five registers in the
// STMFD case give 6 + 2 + 10. An empty list costs the bare 8 and leaves the base alone.
TEST(Arm7Transfer, BlockTransfers) {
    // A base in a store list is saved with its old value if it is the lowest register (0x2100),
    // but with the written-back value if it comes later (0x2108). In a load list the loaded value
    // wins. Descending forms still put the lowest register at the lowest address: five words below
    // 0x2200 start at 0x21EC. STM stores R15 as CODE + 12, where a single STR stores CODE + 8.
    const Case cases[] = {
        {.name = "stmia_r0_wb_r0_r1", .regs = {{0, 0x2100}, {1, 0x11}},
         .want_regs = {{0, 0x2108}}, .want_mem = {{0x2100, 0x2100}, {0x2104, 0x11}},
         .want_cycles = 6 + 2 + 4},
        {.name = "stmia_r1_wb_r0_r1", .regs = {{0, 0x22}, {1, 0x2100}},
         .want_regs = {{1, 0x2108}}, .want_mem = {{0x2100, 0x22}, {0x2104, 0x2108}}},
        {.name = "ldmia_r0_wb_r0_r1", .regs = {{0, 0x2100}},
         .mem = {{0x2100, 0xAAA}, {0x2104, 0xBBB}}, .want_regs = {{0, 0xAAA}, {1, 0xBBB}}},
        {.name = "stmfd_sp_r0_r3_lr",
         .regs = {{0, 0xA0}, {1, 0xA1}, {2, 0xA2}, {3, 0xA3}, {13, 0x2200}, {14, 0xAE}},
         .want_regs = {{13, 0x21EC}},
         .want_mem = {{0x21EC, 0xA0}, {0x21F0, 0xA1}, {0x21F4, 0xA2}, {0x21F8, 0xA3},
                      {0x21FC, 0xAE}, {0x2200, 0}},
         .want_cycles = 6 + 2 + 10},
        {.name = "ldmdb_r0_wb", .regs = {{0, 0x2110}},
         .mem = {{0x2104, 1}, {0x2108, 2}, {0x210C, 3}, {0x2110, 4}},
         .want_regs = {{0, 0x2104}, {1, 1}, {2, 2}, {3, 3}}, .want_cycles = 6 + 2 + 6},
        {.name = "ldmib_r0", .regs = {{0, 0x2100}}, .mem = {{0x2104, 7}, {0x2108, 8}},
         .want_regs = {{0, 0x2100}, {1, 7}, {2, 8}}},
        {.name = "stmda_r0_wb", .regs = {{0, 0x2108}, {1, 0xD1}, {2, 0xD2}},
         .want_regs = {{0, 0x2100}}, .want_mem = {{0x2104, 0xD1}, {0x2108, 0xD2}}},
        // A base with bits 1-0 set starts at the aligned word.
        {.name = "stmia_r0_wb_r0_r1", .regs = {{0, 0x2102}, {1, 0x11}},
         .want_regs = {{0, 0x210A}}, .want_mem = {{0x2100, 0x2102}, {0x2104, 0x11}}},
        {.name = "stmia_r0_pc", .at = CODE, .regs = {{0, 0x2100}, {1, 0x5}},
         .want_mem = {{0x2100, 0x5}, {0x2104, CODE + 12}}},
        // PC loaded unchanged: the fetch mask drops bits 1-0.
        {.name = "ldmia_r0_pc", .regs = {{0, 0x2100}}, .mem = {{0x2100, 0x3002}},
         .want_regs = {{15, 0x3006}}, .want_pc = 0x3002, .want_cycles = 6 + 2 + 3},
        {.name = "block_empty", .regs = {{0, 0x2100}}, .want_regs = {{0, 0x2100}},
         .want_cycles = 8},
    };
    for (const auto& k : cases) run_case(k);
}

TEST(Arm7Transfer, LoadMultipleWithPcAndSReturnsFromIrq) {
    FlatBus bus;
    Cpu c;
    start(c, bus, CODE);
    // Passing through USR first leaves 0x5500 in that mode's r13, which has to reappear after the
    // return.
    c.switch_mode(MODE_USR, true);
    c.r[13] = 0x5500;
    c.switch_mode(MODE_IRQ, true);
    c.spsr = FLAG_C | MODE_USR;
    c.r[13] = 0x2200;
    c.flags = FLAG_Z;
    bus.load(CODE, {insn("ldmfd_sp_r0_pc_s")});
    bus.load(0x2200, {0x77, 0x3001});
    EXPECT_EQ(step(c), 6 + 2 + 2 + 3);
    EXPECT_EQ(c.mode, MODE_USR);
    // Write-back has to happen before the mode changes. Done later, 0x2208 would land in USR's r13
    // and destroy 0x5500.
    EXPECT_EQ(c.irq_r13, 0x2208u);  // written back in IRQ's bank
    EXPECT_EQ(c.r[13], 0x5500u);
    EXPECT_EQ(c.r[0], 0x77u);
    EXPECT_EQ(c.flags, FLAG_C);
    EXPECT_EQ(c.irq_enabled, 1);
    // This return aligns 0x3001 to 0x3000, whereas the plain LDM in BlockTransfers keeps 0x3002 as
    // loaded.
    EXPECT_EQ(c.pc, 0x3000u);
    EXPECT_EQ(c.r[15], 0x3004u);
}

TEST(Arm7Transfer, SBitMovesTheUserBank) {
    {
        FlatBus bus;
        Cpu c;
        start(c, bus, CODE);
        // In SVC the user r13 and r14 wait in these fields while r[13] and r[14] hold SVC's own.
        // Different values in each show which bank the store reads.
        c.usr_r13 = 0x1313;
        c.usr_r14 = 0x1414;
        c.r[13] = 0xAAAA;
        c.r[14] = 0xBBBB;
        c.r[0] = 0x2100;
        bus.load(CODE, {insn("stmia_r0_r13_r14_s")});
        step(c);
        EXPECT_EQ(bus.word(0x2100), 0x1313u);
        EXPECT_EQ(bus.word(0x2104), 0x1414u);
    }
    {
        FlatBus bus;
        Cpu c;
        start(c, bus, CODE);
        c.switch_mode(MODE_FIQ, true);
        c.r[0] = 0x2100;
        c.r[8] = 0x88;
        c.r[9] = 0x99;
        bus.load(CODE, {insn("ldmia_r0_r8_r9_s")});
        bus.load(0x2100, {0x1008, 0x1009});
        step(c);
        EXPECT_EQ(c.r[8], 0x88u);
        EXPECT_EQ(c.r[9], 0x99u);
        // In FIQ mode this array holds the r8-r12 of the other modes, so the S-bit load goes here
        // and FIQ's live r8 and r9 stay as they were.
        EXPECT_EQ(c.other_r8_r12[0], 0x1008u);
        EXPECT_EQ(c.other_r8_r12[1], 0x1009u);
        // Leaving FIQ swaps the banks, which brings the two loaded words into the live registers.
        c.switch_mode(MODE_USR, false);
        EXPECT_EQ(c.r[8], 0x1008u);
        EXPECT_EQ(c.r[9], 0x1009u);
    }
    {
        // In USR mode the user bank is the current one.
        FlatBus bus;
        Cpu c;
        start(c, bus, CODE);
        c.switch_mode(MODE_USR, true);
        c.r[13] = 0x1313;
        c.r[14] = 0x1414;
        // A stale value: in USR mode the live r13 is in r[13], so a store that blindly took the
        // saved field would write 0xDEAD.
        c.usr_r13 = 0xDEAD;
        c.r[0] = 0x2100;
        bus.load(CODE, {insn("stmia_r0_r13_r14_s")});
        step(c);
        EXPECT_EQ(bus.word(0x2100), 0x1313u);
    }
}

TEST(Arm7Transfer, BlockOutsideDataMemoryUsesRead32) {
    FlatBus bus;
    Cpu c;
    start(c, bus, CODE);
    bus.load(CODE, {insn("ldmib_r0")});
    c.r[0] = 0x00F00000;
    step(c);
    // LDMIB steps the address before each transfer, so the first read is at base + 4. Each
    // register takes its own 32-bit read, in ascending order.
    const std::vector<FlatBus::Access> want = {{'r', 4, 0x00F00004, 0}, {'r', 4, 0x00F00008, 0}};
    EXPECT_EQ(bus.log, want);
    EXPECT_EQ(c.r[1], FlatBus::pattern(0x00F00004));
}

TEST(Arm7Branch, BranchesAndLink) {
    // Targets count from the instruction's own address here: 0x100 + 12 is 0x10C, and r15 then
    // reads 4 further on. BL links to the following instruction, 0x104, while plain B must leave
    // r14 untouched. Either way the taken branch adds 3 cycles to the base 6.
    const Case cases[] = {
        {.name = "bl_plus_12", .at = 0x100, .want_regs = {{14, 0x104}, {15, 0x110}},
         .want_pc = 0x10C, .want_cycles = 9},
        {.name = "b_back", .at = 0x200, .regs = {{14, 0x5}}, .want_regs = {{14, 0x5}},
         .want_pc = 0x1F8, .want_cycles = 9},
    };
    for (const auto& k : cases) run_case(k);
}

}  // namespace
