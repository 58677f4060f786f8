// Processor state: reset, SR and FPSCR writes with their bank exchanges,
// and the host floating-point control derived from FPSCR.
#include <xmmintrin.h>

#include "tests/cpu/cpu_fixture.h"

namespace qv {
namespace {

TEST(CpuState, PowerOnReset) {
    FakeBus bus;
    sh4::Cpu cpu;
    cpu.r[3] = 7;
    cpu.executed = 99;
    cpu.running = 1;
    bus.attach(cpu);
    EXPECT_EQ(cpu.pc, 0xA0000000u);
    EXPECT_EQ(cpu.get_sr(), 0x700000F0u);
    EXPECT_EQ(cpu.fpscr, 0x00040001u);
    EXPECT_EQ(cpu.bank_rb, 1);
    EXPECT_EQ(cpu.bank_fr, 0);
    EXPECT_EQ(cpu.budget, 448);
    EXPECT_EQ(cpu.last_group, 5);
    EXPECT_EQ(cpu.r[3], 0u);
    EXPECT_EQ(cpu.executed, 0u);
    EXPECT_EQ(cpu.enabled & 0x0FFFFFFF, 0x0FFFFFFFu);
    EXPECT_EQ(cpu.accept, 0u);  // BL set: nothing can be taken
    EXPECT_EQ(cpu.running, 1);  // survives a reset
    EXPECT_EQ(cpu.bus, &bus);
    // Toward zero, flush-to-zero, denormals-are-zero, all masked: for the
    // runs only, the thread's own mode stays (CpuFloatMode).
    EXPECT_EQ(cpu.fpscr, 0x00040001u);
}

TEST_F(CpuTest, BankIsSelectedByRbAndMdTogether) {
    cpu.set_sr(0x40000000);  // MD = 1, RB = 0: bank 0
    for (int i = 0; i < 8; ++i) cpu.r[i] = 0x100 + i;
    cpu.set_sr(0x20000000);  // MD = 0, RB = 1: still bank 0
    EXPECT_EQ(cpu.bank_rb, 0);
    EXPECT_EQ(cpu.r[0], 0x100u);
    cpu.set_sr(0x60000000);  // MD = 1, RB = 1: bank 1 swapped in
    EXPECT_EQ(cpu.bank_rb, 1);
    EXPECT_EQ(cpu.r_bank[0], 0x100u);
    EXPECT_EQ(cpu.r_bank[7], 0x107u);
    cpu.set_sr(0x40000001);
    EXPECT_EQ(cpu.r[7], 0x107u);
    EXPECT_EQ(cpu.t, 1u);
}

TEST_F(CpuTest, SrKeepsOnlyItsBits) {
    cpu.set_sr(0xFFFFFFFF);
    EXPECT_EQ(cpu.sr, 0x700083F2u);
    EXPECT_EQ(cpu.t, 1u);
    EXPECT_EQ(cpu.get_sr(), 0x700083F3u);
}

TEST_F(CpuTest, FpscrCauseBitsReadBackClear) {
    cpu.set_fpscr(0x0003F000 | 0x00040000);
    EXPECT_EQ(cpu.fpscr, 0x00040000u);
}

TEST_F(CpuTest, FrFlipExchangesBanksOnce) {
    for (int i = 0; i < 16; ++i) {
        cpu.fr[i] = i;
        cpu.xf[i] = 0x100 + i;
    }
    cpu.set_fpscr(sh4::FPSCR_FR);
    EXPECT_EQ(cpu.fr[0], 0x100u);
    EXPECT_EQ(cpu.xf[15], 15u);
    cpu.set_fpscr(sh4::FPSCR_FR | 1);  // same FR: nothing exchanged
    EXPECT_EQ(cpu.fr[0], 0x100u);
    run_ops({0xFBFD});  // FRCHG
    EXPECT_EQ(cpu.fr[0], 0u);
    EXPECT_EQ(cpu.bank_fr, 0);
    EXPECT_EQ(cpu.fpscr, 1u);
}

TEST_F(CpuTest, HostControlFollowsFpscr) {
    struct Case {
        uint32_t fpscr, mxcsr;
    };
    const Case cases[] = {
        {0x00000000, 0x1F80},
        {0x00000001, 0x7F80},
        {0x00000002, 0x1F80},
        {0x00000003, 0x1F80},
        {0x00040000, 0x9FC0},
        {0x00040001, 0xFFC0},
    };
    for (const Case& c : cases) {
        cpu.set_fpscr(c.fpscr);
        EXPECT_EQ(_mm_getcsr() & 0xFFC0, c.mxcsr) << std::hex << c.fpscr;
    }
    // run() loads it again on entry and gives the caller's back on the way out.
    cpu.set_fpscr(0);
    _mm_setcsr(0x1F80 | 0x6000);
    uint32_t inside = 0;
    bus->on_tick = [&] {
        inside = _mm_getcsr() & 0xFFC0;
        cpu.running = 0;
    };
    cpu.pc = CODE;  // NOPs
    cpu.run();
    EXPECT_EQ(inside, 0x1F80u);
    EXPECT_EQ(_mm_getcsr() & 0xFFC0, 0x7F80u);
    _mm_setcsr(0x1F80);
}

TEST(CpuFloatMode, OnlyARunSetsTheHostsFloatMode) {
    // Reset, FPSCR writes and snapshot loads outside a run leave the thread's
    // own mode alone: threads started later would inherit the guest's.
    _mm_setcsr(0x1F80);
    sh4::Cpu cpu;
    cpu.reset();
    EXPECT_EQ(_mm_getcsr() & 0xFFC0, 0x1F80u);
    cpu.set_fpscr(0x00040001);
    EXPECT_EQ(_mm_getcsr() & 0xFFC0, 0x1F80u);
    cpu.apply_host_fp_control();
    EXPECT_EQ(_mm_getcsr() & 0xFFC0, 0x1F80u);
    _mm_setcsr(0x1F80);
}

}  // namespace
}  // namespace qv
