// ARM7 core: record layout and reset, modes and banking, CPSR writes, the
// condition check, the dispatch table, the run slice and exception entries.
#include <random>
#include <set>

#include "sound/arm7_ops.h"
#include "tests/sound/arm7_harness.h"

namespace {

using namespace arm7;
using arm7_test::FlatBus;
using arm7_test::insn;
using arm7_test::snippet;
using arm7_test::start;
using arm7_test::step;

TEST(Arm7Core, ConstructionAndResetValues) {
    Cpu fresh;
    EXPECT_EQ(fresh.mode, MODE_SVC);
    EXPECT_EQ(fresh.irq_enabled, 1);
    EXPECT_EQ(fresh.running, 0);
    EXPECT_EQ(fresh.fiq_enabled, 0);
    EXPECT_EQ(fresh.r[13], 0u);
    EXPECT_EQ(fresh.budget, 0);

    // Every field set here differs from its reset value, so the checks after reset() cannot pass
    // on values left over from construction.
    Cpu c;
    c.budget = 77;
    c.running = 1;
    c.r[3] = 5;
    c.flags = FLAG_N;
    c.fiq_line = 1;
    c.reset();
    EXPECT_EQ(c.r[13], 0x03007F00u);
    // The record keeps r[15] apart from pc: after reset r[15] holds 4 while pc, the address of the
    // next fetch, is 0.
    EXPECT_EQ(c.r[15], 4u);
    EXPECT_EQ(c.r[3], 0u);
    EXPECT_EQ(c.irq_r13, 0x03007FA0u);
    EXPECT_EQ(c.svc_r13, 0x03007FE0u);
    EXPECT_EQ(c.cpsr, 0x53u);
    EXPECT_EQ(c.compose_cpsr(), 0x53u);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.pc, 0u);
    EXPECT_EQ(c.fiq_line, 0);
    EXPECT_EQ(c.budget, 0);
    EXPECT_EQ(c.running, 0);
}

TEST(Arm7Core, ResetRegisterHoldsReleasesAndKeepsBudget) {
    FlatBus bus;
    Cpu c;
    c.bus = &bus;
    c.reset();
    // Both values are set after reset(), which zeroes the budget when called directly. A release
    // must therefore bring r[0] back to 0 and still leave 10 in the budget.
    c.budget = 10;
    c.r[0] = 99;
    c.write_reset(false);  // release: reset values, budget kept
    EXPECT_EQ(c.running, 1);
    EXPECT_EQ(c.r[0], 0u);
    EXPECT_EQ(c.budget, 10);
    c.r[0] = 42;
    c.write_reset(false);  // already running: nothing happens
    EXPECT_EQ(c.r[0], 42u);
    c.write_reset(true);   // hold: registers kept
    EXPECT_EQ(c.running, 0);
    EXPECT_EQ(c.r[0], 42u);
    const int32_t before = c.budget;
    c.run_slice();         // held: nothing runs, budget unchanged
    EXPECT_EQ(c.budget, before);
    EXPECT_EQ(c.pc, 0u);
}

TEST(Arm7Core, FirstFetchAfterReleaseIsAddressZero) {
    FlatBus bus;
    // With a direct fetch pointer the core reads code without calling the bus, and the log stays
    // empty. A null pointer sends each fetch through fetch32, which records it.
    bus.fetch_base = nullptr;  // make fetches visible
    Cpu c;
    c.bus = &bus;
    c.reset();
    c.write_reset(false);
    step(c);
    ASSERT_FALSE(bus.log.empty());
    // The last field is 0 because fetch32 logs no value for a fetch, not because of the word it
    // read.
    EXPECT_EQ(bus.log[0], (FlatBus::Access{'f', 4, 0, 0}));
}

TEST(Arm7Core, UnalignedFetchReadsTheAlignedWord) {
    // Both fetch paths have to drop the low two address bits: the direct one through fetch_mask,
    // the virtual one through the mask in fetch32. 0x1002 reads the word at 0x1000, but pc keeps
    // its offset and moves on to 0x1006.
    for (bool direct : {true, false}) {
        FlatBus bus;
        if (!direct) bus.fetch_base = nullptr;
        Cpu c;
        start(c, bus, 0x1002);
        bus.load(0x1000, {insn("add_r1_1")});
        step(c);
        EXPECT_EQ(c.r[1], 1u) << "direct " << direct;
        EXPECT_EQ(c.pc, 0x1006u);
    }
}

// Reference condition check from the ARM condition codes.
bool reference_condition(uint32_t cond, uint32_t nzcv) {
    // The four bits arrive in CPSR order, N highest, so nzcv << 28 gives the flags word for the
    // same case.
    const bool n = nzcv & 8, z = nzcv & 4, c = nzcv & 2, v = nzcv & 1;
    switch (cond) {
    case 0: return z;
    case 1: return !z;
    case 2: return c;
    case 3: return !c;
    case 4: return n;
    case 5: return !n;
    case 6: return v;
    case 7: return !v;
    case 8: return c && !z;
    case 9: return !c || z;
    case 10: return n == v;
    case 11: return n != v;
    case 12: return !z && n == v;
    case 13: return z || n != v;
    case 14: return true;
    default: return false;
    }
}

TEST(Arm7Core, ConditionsFollowTheArmCodesAndFailuresCostSixCycles) {
    // The condition field is cleared so that the loop can put each of the 16 codes into bits 31-28
    // of the same instruction.
    const uint32_t add = insn("add_r1_1") & 0x0FFFFFFFu;
    for (uint32_t cond = 0; cond < 16; ++cond) {
        for (uint32_t nzcv = 0; nzcv < 16; ++nzcv) {
            FlatBus bus;
            Cpu c;
            start(c, bus, 0x100);
            bus.load(0x100, {add | (cond << 28)});
            c.flags = nzcv << 28;
            // step sets the budget to 511 and the slice takes off 512, which leaves -1, enough for
            // one instruction. Its 6 cycles bring the budget to 5, and step returns 5 + 1. The
            // cost must be 6 whether the condition passes or fails.
            EXPECT_EQ(step(c), 6);
            EXPECT_EQ(c.pc, 0x104u);
            // r[1] is 0 from reset, so 1 means the add ran and 0 means it was skipped. Code 15
            // must skip for all 16 flag values.
            EXPECT_EQ(c.r[1], reference_condition(cond, nzcv) ? 1u : 0u)
                << "cond " << cond << " flags " << nzcv;
            EXPECT_EQ(c.flags, nzcv << 28);
        }
    }
}

// A slice takes 512 from the budget and runs while the result is negative. From 0 it starts at
// -512: after 85 instructions of 6 cycles it is at -2, so one more runs and ends at 4. That
// overshoot is carried into the next slice, which therefore needs one instruction fewer.
TEST(Arm7Core, SliceFromBudgetZeroRuns86InstructionsAndLeaves4) {
    FlatBus bus;
    Cpu c;
    start(c, bus, 0x400);
    bus.load(0x400, snippet("slice_run"));
    c.budget = 0;
    c.run_slice();
    EXPECT_EQ(c.r[1], 86u);
    EXPECT_EQ(c.pc, 0x400u + 86 * 4);
    EXPECT_EQ(c.budget, 4);
    // The next slice starts from 4 - 512: 85 more instructions, budget 2.
    c.run_slice();
    EXPECT_EQ(c.r[1], 86u + 85);
    EXPECT_EQ(c.budget, 2);
}

// 600 - 512 leaves 88, which is not negative, so no instruction runs. The surplus stays in the
// budget and counts against later slices.
TEST(Arm7Core, SliceThatRanAheadEndsAtOnce) {
    FlatBus bus;
    Cpu c;
    start(c, bus, 0x400);
    bus.load(0x400, snippet("slice_run"));
    c.budget = 600;
    c.run_slice();
    EXPECT_EQ(c.budget, 88);
    EXPECT_EQ(c.r[1], 0u);
}

TEST(Arm7Core, FiqTakenInSvcMode) {
    FlatBus bus;
    Cpu c;
    start(c, bus, 0x300);
    // This instruction is the one interrupted. The FIQ is taken before it runs, so the add at the
    // vector 0x1C is what changes r[1], and pc ends at 0x20.
    bus.load(0x300, {insn("mov_r0_r0")});
    bus.load(0x1C, {insn("add_r1_1")});
    c.fiq_enabled = 1;
    c.flags = FLAG_Z | FLAG_V;
    // other_r8_r12 holds whichever R8-R12 set is not in use. Different tags in the two sets show
    // that entry exchanges them: r[8] goes from 0x108 to 0x208, and 0x108 moves to
    // other_r8_r12[0].
    for (int i = 8; i <= 12; ++i) {
        c.r[i] = 0x100 + i;                 // shared set
        c.other_r8_r12[i - 8] = 0x200 + i;  // FIQ set
    }
    // Composed before the step, because entry changes the mode and clears both enables. The SPSR
    // must hold the status from before that.
    const uint32_t svc_cpsr = c.compose_cpsr();
    c.set_fiq_line(true);
    EXPECT_EQ(c.fiq_take, 1u);
    EXPECT_EQ(step(c), 6);  // entry is free; the handler's first instruction ran
    EXPECT_EQ(c.mode, MODE_FIQ);
    EXPECT_EQ(c.spsr, svc_cpsr);
    for (int i = 8; i <= 12; ++i) {
        EXPECT_EQ(c.r[i], 0x200u + i);
        EXPECT_EQ(c.other_r8_r12[i - 8], 0x100u + i);
    }
    // The interrupted address 0x300 plus 4, so the usual FIQ return, SUBS PC, R14, #4, resumes at
    // the instruction that did not run.
    EXPECT_EQ(c.r[14], 0x304u);
    EXPECT_EQ(c.irq_enabled, 0);
    EXPECT_EQ(c.fiq_enabled, 0);
    // The line is still high here, but entry has cleared fiq_enabled, so the handler is not
    // interrupted again by the same line.
    EXPECT_EQ(c.fiq_take, 0u);
    EXPECT_EQ(c.pc, 0x20u);
    EXPECT_EQ(c.r[1], 1u);
    EXPECT_EQ(c.flags, FLAG_Z | FLAG_V);
    // 0xD1 is I (0x80) and F (0x40) with mode 0x11, FIQ.
    EXPECT_EQ(c.compose_cpsr() & 0xFFu, 0xD1u);
}

TEST(Arm7Core, FiqLineWhileDisabledIsNotTaken) {
    FlatBus bus;
    Cpu c;
    start(c, bus, 0x300);
    c.set_fiq_line(true);  // F set after reset
    EXPECT_EQ(c.fiq_take, 0u);
    step(c);
    EXPECT_EQ(c.mode, MODE_SVC);
}

// Every banked mode keeps its own R13, R14 and SPSR across round trips.
TEST(Arm7Core, BanksSurviveRoundTrips) {
    FlatBus bus;
    Cpu c;
    start(c, bus);
    // SYS comes last on purpose: it shares R13 and R14 with USR and overwrites what USR stored,
    // and the second loop expects the SYS values for both.
    const int32_t modes[] = {MODE_USR, MODE_FIQ, MODE_IRQ, MODE_SVC, MODE_ABT, MODE_UND, MODE_SYS};
    for (int32_t m : modes) {
        c.switch_mode(uint32_t(m), true);
        c.r[13] = 0x1300 + uint32_t(m);
        c.r[14] = 0x1400 + uint32_t(m);
        // R8-R12 exist in two sets, one for FIQ and one for all other modes. The other modes write
        // the same 0xA00 values, so the check needs only to tell the two sets apart.
        for (int i = 8; i <= 12; ++i) c.r[i] = (m == MODE_FIQ ? 0xF00 : 0xA00) + uint32_t(i);
        // USR and SYS have no SPSR of their own, so none is written or checked for them.
        if (m != MODE_USR && m != MODE_SYS) c.spsr = 0x5000 + uint32_t(m);
    }
    for (int32_t m : modes) {
        c.switch_mode(uint32_t(m), false);
        // USR and SYS share one bank; SYS wrote it last.
        const uint32_t tag = uint32_t((m == MODE_USR || m == MODE_SYS) ? MODE_SYS : m);
        EXPECT_EQ(c.mode, m);
        // For USR (0x10) the expected R13 is 0x1300 + 0x1F = 0x131F, the SYS value, and not
        // 0x1310.
        EXPECT_EQ(c.r[13], 0x1300u + tag) << m;
        EXPECT_EQ(c.r[14], 0x1400u + tag) << m;
        if (m != MODE_USR && m != MODE_SYS) {
            EXPECT_EQ(c.spsr, 0x5000u + uint32_t(m)) << m;
        }
        for (int i = 8; i <= 12; ++i)
            EXPECT_EQ(c.r[i], (m == MODE_FIQ ? 0xF00u : 0xA00u) + uint32_t(i)) << m << " r" << i;
    }
}

TEST(Arm7Core, SwitchToTheCurrentModeChangesNoRegister) {
    FlatBus bus;
    Cpu c;
    start(c, bus);
    // FIQ is the mode with its own R8-R12, so a switch that exchanged the two sets without
    // comparing modes would show up here.
    c.switch_mode(MODE_FIQ, true);
    for (int i = 0; i < 15; ++i) c.r[i] = 0x40 + uint32_t(i);
    c.switch_mode(MODE_FIQ, true);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(c.r[i], 0x40u + uint32_t(i));
}

TEST(Arm7Core, ReturnRestoresStatusFromSpsr) {
    FlatBus bus;
    Cpu c;
    start(c, bus);
    c.switch_mode(MODE_IRQ, true);
    // Set after entering IRQ, since each exception mode has its own SPSR and the return reads the
    // one of the mode being left.
    c.spsr = FLAG_C | 0x40 | MODE_USR;  // F set, I clear, USR
    c.switch_mode(MODE_USR, false);
    EXPECT_EQ(c.mode, MODE_USR);
    EXPECT_EQ(c.flags, FLAG_C);
    EXPECT_EQ(c.irq_enabled, 1);
    EXPECT_EQ(c.fiq_enabled, 0);
    EXPECT_EQ(c.cpsr, FLAG_C | 0x40 | uint32_t(MODE_USR));
}

// One CPSR write in a given mode and the state it must leave behind.
struct CpsrCase {
    const char* what;
    int32_t mode;          // mode the write happens in
    // An MSR field mask in its instruction position: bit 16 selects the control byte (mode, I, F)
    // and bit 19 the flags. 0x9 << 16 therefore writes both, and 0x8 << 16 the flags alone.
    uint32_t fields;       // bits 19-16
    uint32_t value;
    int32_t want_mode;
    uint32_t want_flags;
    uint8_t want_irq, want_fiq;
};

TEST(Arm7Core, WriteCpsrFields) {
    const CpsrCase cases[] = {
        {.what = "USR: control ignored, flags taken", .mode = MODE_USR, .fields = 0x9u << 16,
         .value = 0xA00000D3, .want_mode = MODE_USR, .want_flags = 0xA0000000, .want_irq = 1,
         .want_fiq = 1},
        {.what = "USR: control alone changes nothing", .mode = MODE_USR, .fields = 0x1u << 16,
         .value = 0x000000D3, .want_mode = MODE_USR, .want_flags = 0, .want_irq = 1, .want_fiq = 1},
        {.what = "mode bits 0 become USR", .mode = MODE_SVC, .fields = 0x1u << 16, .value = 0x00,
         .want_mode = MODE_USR, .want_flags = 0, .want_irq = 1, .want_fiq = 1},
        {.what = "SVC to IRQ with I and F", .mode = MODE_SVC, .fields = 0xFu << 16,
         .value = 0x500000D2, .want_mode = MODE_IRQ, .want_flags = 0x50000000, .want_irq = 0,
         .want_fiq = 0},
        {.what = "SYS counts as privileged", .mode = MODE_SYS, .fields = 0x1u << 16,
         .value = 0x13, .want_mode = MODE_SVC, .want_flags = 0, .want_irq = 1, .want_fiq = 1},
        {.what = "flags field alone keeps the mode", .mode = MODE_IRQ, .fields = 0x8u << 16,
         .value = 0xF00000FF, .want_mode = MODE_IRQ, .want_flags = 0xF0000000, .want_irq = 1,
         .want_fiq = 1},
    };
    for (const auto& k : cases) {
        FlatBus bus;
        Cpu c;
        start(c, bus);
        c.switch_mode(uint32_t(k.mode), true);
        // Set after the mode switch so that each case starts from the same status. With both
        // enables at 1, a control byte that is ignored leaves 1 and 1.
        c.irq_enabled = 1;
        c.fiq_enabled = 1;
        c.flags = 0;
        c.write_cpsr(k.fields, k.value);
        EXPECT_EQ(c.mode, k.want_mode) << k.what;
        EXPECT_EQ(c.flags, k.want_flags) << k.what;
        EXPECT_EQ(c.irq_enabled, k.want_irq) << k.what;
        EXPECT_EQ(c.fiq_enabled, k.want_fiq) << k.what;
        // The stored word must agree with the one rebuilt from the mode, flags and enables, which
        // are kept as separate fields.
        EXPECT_EQ(c.cpsr, c.compose_cpsr()) << k.what;
        EXPECT_EQ(c.running, 1) << k.what;
    }
}

TEST(Arm7Core, MsrWritesCpsrThroughTheBank) {
    FlatBus bus;
    Cpu c;
    start(c, bus, 0x100);
    bus.load(0x100, {insn("msr_cpsr_c_r0")});
    c.r[0] = 0xD2;  // IRQ, I and F set
    c.r[13] = 0xAAAA;
    EXPECT_EQ(step(c), 6);
    EXPECT_EQ(c.mode, MODE_IRQ);
    // The current mode's R13 lives in r[13]. The switch stores SVC's value in svc_r13 and loads
    // IRQ's, which is still its reset value.
    EXPECT_EQ(c.r[13], 0x03007FA0u);
    EXPECT_EQ(c.svc_r13, 0xAAAAu);
    EXPECT_EQ(c.spsr, 0u);  // IRQ's SPSR from reset, not the old CPSR
}

TEST(Arm7Core, InvalidModeStopsUntilReleased) {
    FlatBus bus;
    Cpu c;
    start(c, bus, 0x100);
    bus.load(0x100, {insn("msr_cpsr_c_0x15"), insn("add_r1_1"), insn("add_r1_1")});
    // A full slice rather than a single step: with this much budget both adds would run if the
    // core did not stop at the invalid mode.
    c.budget = 0;
    c.run_slice();  // stops inside the slice
    EXPECT_EQ(c.running, 0);
    EXPECT_EQ(c.mode, 0x15);
    EXPECT_EQ(c.r[1], 0u);
    c.run_slice();
    EXPECT_EQ(c.r[1], 0u);
    // Release resets only a core that is stopped, so this brings back SVC mode and pc 0 as well as
    // setting running.
    c.write_reset(false);
    EXPECT_EQ(c.running, 1);
    EXPECT_EQ(c.mode, MODE_SVC);
    EXPECT_EQ(c.pc, 0u);

    // The same stop without an MSR: it comes from switch_mode itself, for any caller that passes
    // an invalid mode.
    Cpu d;
    start(d, bus);
    d.switch_mode(0x15, false);
    EXPECT_EQ(d.running, 0);
}

TEST(Arm7Core, SwiAndUndefinedEntries) {
    struct Entry {
        const char* snippet;
        int32_t cycles;
        int32_t mode;
        uint32_t vector;
    };
    const Entry entries[] = {
        {"swi_0x12", 9, MODE_SVC, 0x08}, {"ldrh", 6, MODE_UND, 0x04}, {"strh", 6, MODE_UND, 0x04},
        {"mcr", 6, MODE_UND, 0x04},      {"bx_lr", 6, MODE_UND, 0x04},
    };
    for (const auto& e : entries) {
        FlatBus bus;
        Cpu c;
        start(c, bus, 0x200);
        // Starting in USR makes both SVC and UND a real change of mode, and gives the saved status
        // a mode that differs from the one entered.
        c.switch_mode(MODE_USR, true);
        // Reset leaves FIQ off. It is turned on so that the check below can show that these
        // entries mask IRQ only, unlike FIQ entry, which clears both enables.
        c.fiq_enabled = 1;
        c.flags = FLAG_N;
        bus.load(0x200, {insn(e.snippet)});
        const uint32_t user_cpsr = c.compose_cpsr();
        EXPECT_EQ(step(c), e.cycles) << e.snippet;
        EXPECT_EQ(c.mode, e.mode) << e.snippet;
        EXPECT_EQ(c.r[14], 0x204u) << e.snippet;
        EXPECT_EQ(c.pc, e.vector) << e.snippet;
        EXPECT_EQ(c.spsr, user_cpsr) << e.snippet;
        EXPECT_EQ(c.irq_enabled, 0) << e.snippet;
        EXPECT_EQ(c.fiq_enabled, 1) << e.snippet;
        EXPECT_EQ(c.flags, FLAG_N) << e.snippet;
    }
}

// ---- dispatch table ---------------------------------------------------------

// The undefined entries of the space 0x000-0x3FF, from the rules as stated
// for the instruction classes that share it.
bool expected_undefined(uint32_t index) {
    // The index is instruction bits 27-20 followed by bits 7-4, so row holds the operation bits
    // and low the shift or extension bits. Index 0x1DF is row 0x1D, low 0xF.
    const uint32_t row = index >> 4, low = index & 15;
    // The immediate rows 0x30, 0x32, 0x34 and 0x36 are compares without the S bit. MSR immediate
    // uses 0x32 and 0x36, which leaves the other two undefined.
    if (row >= 0x20) return row == 0x30 || row == 0x34;
    if (low == 0xB) return true;
    // Bit 0 of the row is the load bit. Signed transfers exist only as loads, so the even rows are
    // undefined.
    if ((low == 0xD || low == 0xF) && !(row & 1)) return true;
    // The rows left out are multiply (0x00-0x03), long multiply (0x08-0x0F), SWP (0x10) and SWPB
    // (0x14).
    if (low == 0x9) return (row >= 0x04 && row <= 0x07) || (row >= 0x11 && row != 0x14);
    // Compares without S again, now in register form. Low 0 holds MRS and MSR; 9, 0xB, 0xD and 0xF
    // are excluded because the rules above have already decided them.
    const bool test_row = row == 0x10 || row == 0x12 || row == 0x14 || row == 0x16;
    return test_row && low != 0 && low != 9 && low != 0xB && low != 0xD && low != 0xF;
}

TEST(Arm7Dispatch, Has158UndefinedEntriesBelow0x400) {
    int count = 0;
    for (uint32_t i = 0; i < 0x400; ++i) {
        const bool undefined = dispatch_table[i] == &op_undefined;
        count += undefined;
        EXPECT_EQ(undefined, expected_undefined(i)) << arm7_test::hex(i);
    }
    // The rules add up as 32 for the two immediate rows, 32 for low 0xB, 32 for signed stores, 18
    // for low 9 and 4 * 11 = 44 for the test rows.
    EXPECT_EQ(count, 158);
}

TEST(Arm7Dispatch, UpperSpaceLayout) {
    for (uint32_t i = 0x400; i < 0x1000; ++i) {
        const uint32_t row = i >> 4, low = i & 15;
        const Handler h = dispatch_table[i];
        Handler want = nullptr;  // null: any handler but the undefined one
        // A register-offset transfer has bit 4 clear, so the odd low values in these rows are
        // undefined.
        if (row >= 0x60 && row < 0x80 && (low & 1)) want = &op_undefined;
        else if (row >= 0x80 && row < 0xA0) want = &op_block;
        else if (row >= 0xA0 && row < 0xB0) want = &op_branch<false>;
        else if (row >= 0xB0 && row < 0xC0) want = &op_branch<true>;
        else if (row >= 0xC0 && row < 0xF0) want = &op_undefined;
        else if (row >= 0xF0) want = &op_swi;
        if (want) {
            EXPECT_EQ(h, want) << arm7_test::hex(i);
        } else {
            EXPECT_NE(h, &op_undefined) << arm7_test::hex(i);
        }
    }
    // One handler per variant: 32 immediate and 128 register-offset transfers.
    std::set<Handler> imm, reg;
    // The low four index bits belong to the immediate offset, so a row's 16 entries share a
    // handler and 32 rows give 32. Register offsets add four shift types per row: 32 * 4 = 128.
    for (uint32_t i = 0x400; i < 0x600; ++i) imm.insert(dispatch_table[i]);
    for (uint32_t i = 0x600; i < 0x800; ++i)
        if (dispatch_table[i] != &op_undefined) reg.insert(dispatch_table[i]);
    EXPECT_EQ(imm.size(), 32u);
    EXPECT_EQ(reg.size(), 128u);
}

TEST(Arm7Dispatch, DataProcessingHasOneHandlerPerVariant) {
    std::set<Handler> handlers;
    for (uint32_t i = 0; i < 0x400; ++i) {
        const Handler h = dispatch_table[i];
        // These handlers share the index space with data processing and would otherwise be counted
        // as variants of it.
        if (h == &op_undefined || h == &op_multiply || h == &op_load_signed || h == &op_swp ||
            h == &op_swpb || h == &op_mrs_cpsr || h == &op_mrs_spsr || h == &op_msr_cpsr_reg ||
            h == &op_msr_spsr_reg || h == &op_msr_cpsr_imm || h == &op_msr_spsr_imm)
            continue;
        handlers.insert(h);
    }
    // Of 32 rows in each half, the four compare rows without S are no data processing, which
    // leaves 28. The immediate half has one handler per row; the register half has eight, four
    // shift types by immediate or register amount: 28 + 28 * 8 = 252.
    EXPECT_EQ(handlers.size(), 252u);
}

TEST(Arm7Dispatch, ExamplesReachTheirHandlers) {
    struct Example {
        const char* snippet;
        uint32_t index;
        Handler handler;
    };
    // The register handlers' argument is the row, the shift type and a bit for a shift by
    // register. Index 0x017 is row 1 with low 0111: type 3 (ROR) by register, so (1 << 3) | (3 <<
    // 1) | 1.
    const Example examples[] = {
        {"add_r2_r1_r3", 0x080, &op_dp_reg<(0x08u << 3) | 0>},
        {"ands_ror_reg", 0x017, &op_dp_reg<(0x01u << 3) | (3 << 1) | 1>},
        {"mov_lsr_reg", 0x1A3, &op_dp_reg<(0x1Au << 3) | (1 << 1) | 1>},
        {"mvns_rrx", 0x1F6, &op_dp_reg<(0x1Fu << 3) | (3 << 1)>},
        {"movs_pc_lr", 0x1B0, &op_dp_reg<(0x1Bu << 3)>},
        {"subs_r3_1", 0x250, &op_dp_imm<0x05>},
        {"cmp_0x100", 0x350, &op_dp_imm<0x15>},
        {"mrs_cpsr", 0x100, &op_mrs_cpsr},
        {"mrs_spsr", 0x140, &op_mrs_spsr},
        {"msr_cpsr_c_r0", 0x120, &op_msr_cpsr_reg},
        {"msr_spsr_all_r0", 0x160, &op_msr_spsr_reg},
        {"msr_cpsr_f_imm", 0x320, &op_msr_cpsr_imm},
        {"msr_spsr_f_imm", 0x360, &op_msr_spsr_imm},
        {"swp", 0x109, &op_swp},
        {"swpb", 0x149, &op_swpb},
        {"umull", 0x089, &op_multiply},
        {"mla", 0x029, &op_multiply},
        {"ldrsh", 0x1DF, &op_load_signed},
        {"bx_lr", 0x121, &op_undefined},
        {"ldrh", 0x1DB, &op_undefined},
    };
    for (const auto& e : examples) {
        const uint32_t w = insn(e.snippet);
        // Index and table entry are checked apart, so a failure shows whether the decoding or the
        // table contents disagree.
        EXPECT_EQ(dispatch_index(w), e.index) << e.snippet;
        EXPECT_EQ(dispatch_table[dispatch_index(w)], e.handler) << e.snippet;
    }
}

}  // namespace

namespace {

// Random words as a program from a random record: every handler meets
// arbitrary operands and modes. Two runs from the same seed must agree
// byte for byte (rollback compares hashes of this state).
uint64_t run_random_program(uint32_t seed, std::vector<uint8_t>* record) {
    std::mt19937 rng(seed);
    FlatBus bus;
    for (uint32_t a = 0; a < FlatBus::SIZE; a += 4) bus.set_word(a, rng());
    Cpu c;
    auto* bytes = reinterpret_cast<uint8_t*>(&c);
    for (size_t i = 0; i < SNAPSHOT_BYTES; ++i) bytes[i] = uint8_t(rng());
    c.bus = &bus;
    // Set after the random fill, which covers the budget too: a large negative value would make
    // the first slice run very long, and a large positive one would run nothing.
    c.budget = 0;
    c.running = 1;
    for (int slice = 0; slice < 400; ++slice) {
        // Random code can select an invalid mode and stop the core. Releasing it lets the
        // remaining slices still execute instructions.
        if (!c.running) c.write_reset(false);
        // The line is high in slices 0, 37, 74 and so on up to 370, 11 of the 400, and is lowered
        // again in the slice after each.
        c.set_fiq_line(slice % 37 == 0);
        c.run_slice();
        // The log grows with each access to the register space and is not part of the comparison,
        // so it is emptied to keep memory use bounded.
        bus.log.clear();
    }
    record->assign(bytes, bytes + SNAPSHOT_BYTES);
    // The hash covers memory and page stamps in order; the processor record is returned separately
    // as raw bytes. Its value matters only when compared with another run of this function.
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bus.mem) h = (h ^ b) * 1099511628211ull;
    for (uint32_t s : bus.stamps) h = (h ^ s) * 1099511628211ull;
    return h;
}

TEST(Arm7Core, RandomProgramsRunDeterministically) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::vector<uint8_t> a, b;
        const uint64_t ha = run_random_program(seed, &a);
        const uint64_t hb = run_random_program(seed, &b);
        EXPECT_EQ(ha, hb) << seed;
        EXPECT_EQ(a, b) << seed;
    }
}

}  // namespace

namespace {

// The snapshot stores the record's bytes from r through budget; a copy of
// just those bytes (and memory) must carry on exactly as the original.
TEST(Arm7Core, SnapshotBytesCarryTheWholeState) {
    std::mt19937 rng(77);
    FlatBus bus;
    for (uint32_t a = 0; a < FlatBus::SIZE; a += 4) bus.set_word(a, rng());
    Cpu c;
    start(c, bus, 0x100);
    bus.load(0x100, snippet("slice_run"));
    c.fiq_enabled = 1;
    for (int slice = 0; slice < 50; ++slice) {
        if (!c.running) c.write_reset(false);
        c.set_fiq_line(slice == 3);
        c.run_slice();
    }

    FlatBus bus2;
    // The vectors are copied one by one because copying the whole bus would also copy its raw
    // pointers, and the second core would then work on the first bus's memory.
    bus2.mem = bus.mem;
    bus2.stamps = bus.stamps;
    Cpu d;
    std::memset(static_cast<void*>(&d), 0xEE, sizeof d);  // nothing outside the bytes may matter
    std::memcpy(static_cast<void*>(&d), &c, SNAPSHOT_BYTES);
    // Must follow the memset and memcpy: until then this pointer is not a usable one for the
    // second core.
    d.bus = &bus2;
    // The FIQ line is not driven in this loop, so whatever state it has must come from the copied
    // bytes.
    for (int slice = 0; slice < 50; ++slice) {
        // The cores take turns slice by slice, each on its own bus, and a stopped one is released
        // by the same rule for both.
        for (Cpu* p : {&c, &d}) {
            if (!p->running) p->write_reset(false);
            p->run_slice();
        }
    }
    EXPECT_EQ(std::memcmp(&c, &d, SNAPSHOT_BYTES), 0);
    EXPECT_EQ(bus.mem, bus2.mem);
}

}  // namespace
