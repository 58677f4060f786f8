// Interrupt priorities and tie-break, acceptance points, entry of
// interrupts and exceptions, SLEEP.
#include "tests/cpu/cpu_fixture.h"

QV_PROGRAM(interrupt_handler);

namespace qv {
namespace {

using sh4::IntSource;

class InterruptTest : public CpuTest {
protected:
    // Privileged, bank 0, BL clear, the given IMASK.
    void open(uint32_t imask) {
        cpu.set_sr(0x40000000 | (imask << 4));
        cpu.update_accept();
    }
    void priorities(uint32_t ipra, uint32_t iprb, uint32_t iprc) {
        cpu.ipra = ipra;
        cpu.iprb = iprb;
        cpu.iprc = iprc;
        cpu.update_interrupt_priorities();
    }
    void raise(IntSource s) { cpu.set_pending(s, true); }
};

TEST_F(InterruptTest, EqualLevelsPreferTheLaterSource) {
    priorities(0x5500, 0, 0);  // TMU0 and TMU1 both at level 5
    open(0);
    raise(IntSource::TUNI0);
    raise(IntSource::TUNI1);
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.intevt, 0x420u);
}

TEST_F(InterruptTest, HigherLevelWins) {
    priorities(0x7500, 0, 0x0090);  // TMU0 7, TMU1 5, SCIF 9
    open(0);
    raise(IntSource::TUNI1);
    raise(IntSource::TUNI0);
    raise(IntSource::IRL2);
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.intevt, 0x400u);
    raise(IntSource::SCIF_RXI);
    open(0);
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.intevt, 0x720u);
}

TEST_F(InterruptTest, ImaskBoundaries) {
    struct Case {
        const char* what;
        IntSource src;
        uint32_t ipra, imask;
        bool taken;
    };
    const Case cases[] = {
        {"level 0 never, even with IMASK 0", IntSource::TUNI0, 0x0000, 0, false},
        {"IMASK 15 blocks everything", IntSource::TUNI0, 0xF000, 15, false},
        {"level equal to IMASK is blocked", IntSource::IRL4, 0, 4, false},
        {"level above IMASK is taken", IntSource::IRL4, 0, 3, true},
        {"IRL level 6 above IMASK 5", IntSource::IRL6, 0, 5, true},
        {"IRL level 6 at IMASK 6", IntSource::IRL6, 0, 6, false},
        {"IRL level 2 above IMASK 1", IntSource::IRL2, 0, 1, true},
        {"IRL level 2 at IMASK 2", IntSource::IRL2, 0, 2, false},
        {"level 15 above IMASK 14", IntSource::TUNI0, 0xF000, 14, true},
    };
    for (const Case& c : cases) {
        cpu.pending = 0;
        priorities(c.ipra, 0, 0);
        open(c.imask);
        raise(c.src);
        EXPECT_EQ(cpu.effective != 0, c.taken) << c.what;
        EXPECT_EQ(cpu.take_interrupt(), c.taken) << c.what;
    }
}

TEST_F(InterruptTest, IrlLevelsRankSixFourTwo) {
    priorities(0, 0, 0);
    open(0);
    raise(IntSource::IRL2);
    raise(IntSource::IRL4);
    raise(IntSource::IRL6);
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.intevt, 0x320u);
    cpu.set_pending(IntSource::IRL6, false);
    open(0);
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.intevt, 0x360u);
}

TEST_F(InterruptTest, RebuildKeepsEachBitWithItsSource) {
    priorities(0x5500, 0, 0);
    raise(IntSource::TUNI0);
    cpu.set_enabled(IntSource::TUNI1, false);
    priorities(0x1A00, 0, 0);  // new levels reorder the bits
    EXPECT_TRUE(cpu.is_pending(IntSource::TUNI0));
    EXPECT_FALSE(cpu.is_pending(IntSource::TUNI1));
    EXPECT_EQ(cpu.enabled & cpu.source_bit[static_cast<int>(IntSource::TUNI1)], 0u);
    EXPECT_NE(cpu.enabled & cpu.source_bit[static_cast<int>(IntSource::TUNI0)], 0u);
    // Bits rise with level: TUNI1 (10) above TUNI0 (1) above level-0 sources.
    EXPECT_GT(cpu.source_bit[static_cast<int>(IntSource::TUNI1)],
              cpu.source_bit[static_cast<int>(IntSource::TUNI0)]);
    EXPECT_EQ(cpu.code_of_bit[31 - __builtin_clz(cpu.source_bit[11])], 0x420u);
}

TEST_F(InterruptTest, BlockedWhileBl) {
    priorities(0xF000, 0, 0);
    cpu.set_sr(0x500000F0 & ~0xF0u);  // BL set, IMASK 0
    cpu.update_accept();
    raise(IntSource::TUNI0);
    EXPECT_EQ(cpu.accept, 0u);
    EXPECT_FALSE(cpu.take_interrupt());
}

TEST_F(InterruptTest, EntryState) {
    priorities(0, 0, 0);
    open(0);
    cpu.vbr = 0x8C000000;
    cpu.t = 1;
    cpu.r[15] = 0x1234;
    cpu.r[0] = 0xB0;  // bank 0 value
    cpu.r_bank[0] = 0xB1;
    cpu.sr |= sh4::SR_FD | sh4::SR_S;
    const uint32_t before = cpu.get_sr();
    cpu.pc = CODE + 6;
    raise(IntSource::IRL6);
    const int32_t budget = cpu.budget;
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.ssr, before);
    EXPECT_EQ(cpu.spc, CODE + 6);
    EXPECT_EQ(cpu.sgr, 0x1234u);
    EXPECT_EQ(cpu.pc, 0x8C000600u);
    EXPECT_EQ(cpu.intevt, 0x320u);
    // MD, RB, BL set; FD, S and IMASK (0) kept; T kept.
    EXPECT_EQ(cpu.sr, 0x70000000u | sh4::SR_FD | sh4::SR_S);
    EXPECT_EQ(cpu.t, 1u);
    EXPECT_EQ(cpu.r[0], 0xB1u);  // bank 1 in
    EXPECT_EQ(cpu.bank_rb, 1);
    EXPECT_EQ(cpu.budget, budget);  // interrupts cost nothing
    EXPECT_TRUE(cpu.is_pending(IntSource::IRL6));  // the device clears it
    EXPECT_FALSE(cpu.take_interrupt());             // BL keeps it out
    // An exception costs 5 and goes to VBR + 0x100.
    cpu.enter_exception(0x8C001000, 0x180);
    EXPECT_EQ(cpu.budget, budget - 5);
    EXPECT_EQ(cpu.pc, 0x8C000100u);
    EXPECT_EQ(cpu.spc, 0x8C001000u);
    EXPECT_EQ(cpu.expevt, 0x180u);
}

TEST_F(InterruptTest, RequestWaitsForTheEndOfTheSlice) {
    priorities(0, 0, 0);
    open(0);
    cpu.vbr = 0x8C000000;
    raise(IntSource::IRL6);  // already acceptable, but no acceptance point yet
    cpu.pc = CODE;
    uint32_t pc_at_tick = 0;
    uint64_t executed_at_tick = 0;
    bus->on_tick = [&] {
        pc_at_tick = cpu.pc;
        executed_at_tick = cpu.executed;
        cpu.running = 0;
    };
    cpu.run();
    EXPECT_GT(executed_at_tick, 400u);
    EXPECT_EQ(cpu.spc, pc_at_tick);
    EXPECT_EQ(cpu.pc, 0x8C000600u);
}

TEST_F(InterruptTest, LdcSrTakesAPendingInterruptAtOnce) {
    priorities(0, 0, 0);
    cpu.vbr = 0x8C000000;
    raise(IntSource::IRL6);
    EXPECT_EQ(cpu.effective, 0u);  // IMASK 15
    cpu.r[1] = 0x40000000;         // IMASK 0
    place(CODE, {0x410E});         // ldc r1,sr
    step();
    EXPECT_EQ(cpu.pc, 0x8C000600u);
    EXPECT_EQ(cpu.spc, CODE + 2);
    EXPECT_EQ(cpu.intevt, 0x320u);
}

TEST_F(InterruptTest, RteIntoAnOpenContextEntersAtOnce) {
    priorities(0, 0, 0);
    cpu.vbr = 0x8C000000;
    cpu.set_sr(0x700000F0);  // handler context: bank 1, BL
    raise(IntSource::IRL4);
    cpu.ssr = 0x40000000;  // return to bank 0, BL clear, IMASK 0
    cpu.spc = 0x8C007000;
    place(CODE, {0x002B, 0x0009});  // rte; nop
    cpu.pc = CODE;
    step();
    EXPECT_EQ(cpu.pc, 0x8C000600u);
    EXPECT_EQ(cpu.spc, 0x8C007000u);
    EXPECT_EQ(cpu.intevt, 0x360u);
}

TEST_F(InterruptTest, RteSwitchesBanksAfterItsSlot) {
    cpu.set_sr(0x700000F0);  // bank 1
    for (int i = 0; i < 8; ++i) {
        cpu.r[i] = 0x10 + i;       // bank 1
        cpu.r_bank[i] = 0x20 + i;  // bank 0
    }
    cpu.ssr = 0x400000F1;  // bank 0, T = 1
    cpu.spc = 0x8C007000;
    place(CODE, {0x002B, 0x6303});  // rte; mov r0,r3 (runs in the old bank)
    cpu.pc = CODE;
    step();
    EXPECT_EQ(cpu.pc, 0x8C007000u);
    EXPECT_EQ(cpu.bank_rb, 0);
    EXPECT_EQ(cpu.t, 1u);
    EXPECT_EQ(cpu.r[0], 0x20u);
    EXPECT_EQ(cpu.r_bank[3], 0x10u);  // the slot wrote bank 1's R3
    EXPECT_EQ(cpu.executed, 2u);
}

TEST_F(InterruptTest, RteSlotExceptionsKeepTheirOwnCodes) {
    // RTE runs its slot directly: no slot relabelling, SPC names the slot.
    struct Case {
        const char* what;
        uint16_t slot;
        uint32_t ssr;
        uint32_t code;
    };
    const Case cases[] = {
        {"illegal instruction", 0xFFFF, 0x40000000, 0x180},
        {"FPU instruction with the restored FD set", 0xF00C, 0x40000000 | sh4::SR_FD, 0x800},
    };
    for (const Case& c : cases) {
        cpu.set_sr(0x700000F0);
        cpu.vbr = 0x8C000000;
        cpu.ssr = c.ssr;
        cpu.spc = 0x8C007000;
        place(CODE, {0x002B, c.slot});
        cpu.pc = CODE;
        step();
        EXPECT_EQ(cpu.expevt, c.code) << c.what;
        EXPECT_EQ(cpu.spc, CODE + 2) << c.what;
        EXPECT_EQ(cpu.pc, 0x8C000100u) << c.what;
        EXPECT_EQ(cpu.ssr, c.ssr) << c.what;  // the SR the slot ran under
    }
}

TEST_F(InterruptTest, SleepWithoutInterruptRunsAgain) {
    cpu.set_sr(0x500000F0 & ~0xF0u);  // BL set: never taken, even in SLEEP
    raise(IntSource::IRL6);
    place(CODE, {0x001B});
    cpu.pc = CODE;
    const int32_t budget = cpu.budget;
    step();
    EXPECT_EQ(bus->ticks, 1002u);
    EXPECT_EQ(cpu.pc, CODE);
    EXPECT_EQ(cpu.budget, budget - 4);  // only SLEEP's own cycles
}

TEST_F(InterruptTest, SleepWakesOnAnInterruptAndTheHandlerRunsInBankOne) {
    FakeBus& b = *bus;
    b.attach(cpu);
    b.load(qv_prog_interrupt_handler);
    cpu.pc = 0x0C000000;
    cpu.ipra = cpu.iprb = cpu.iprc = 0;
    b.on_tick = [&] {
        if (b.ticks == 3) cpu.set_pending(IntSource::IRL6, true);
        if (b.ticks == 10) cpu.running = 0;
    };
    cpu.run();
    EXPECT_EQ(cpu.intevt, 0x320u);
    EXPECT_EQ(cpu.spc, 0x0C00000Eu);  // woken:
    EXPECT_EQ(cpu.r[8], 1u);          // handler ran once (IMASK 15 after it)
    EXPECT_EQ(cpu.r[9], 0x55u);       // bank 0's R0 survived the handler
    EXPECT_EQ(cpu.bank_rb, 0);
    EXPECT_EQ(cpu.r_bank[0], 0x66u);  // the handler's R0 in bank 1
    EXPECT_EQ(cpu.get_sr() & 0xF0, 0xF0u);
}

TEST_F(InterruptTest, TrapaEntry) {
    cpu.vbr = 0x8C000000;
    cpu.mem_count = 3;
    place(CODE, {0xC320});  // trapa #0x20
    cpu.pc = CODE;
    step();
    EXPECT_EQ(cpu.tra, 0x80u);
    EXPECT_EQ(cpu.expevt, 0x160u);
    EXPECT_EQ(cpu.spc, CODE + 2);
    EXPECT_EQ(cpu.pc, 0x8C000100u);
    EXPECT_EQ(448 - cpu.budget, 7);
}

}  // namespace
}  // namespace qv
