// Timer unit: lazy counts, underflow through the slot event and through a
// TCNT read, prescaler changes, stop and start, reload rules, interrupts.
#include <gtest/gtest.h>

#include "tests/cpu/onchip_rig.h"

namespace qv {
namespace {

constexpr uint32_t TSTR = 0xFFD80004;
constexpr uint32_t TCOR0 = 0xFFD80008, TCNT0 = 0xFFD8000C, TCR0 = 0xFFD80010;
constexpr uint32_t TCNT1 = 0xFFD80018, TCR1 = 0xFFD8001C;
constexpr uint32_t TCNT2 = 0xFFD80024, TCR2 = 0xFFD80028;
constexpr uint32_t IPRA = 0xFFD00004;
constexpr uint32_t UNF = 0x100, UNIE = 0x20;

class TmuTest : public ::testing::Test {
protected:
    OnChipRig rig;
    bool unf(uint32_t tcr = TCR0) { return (rig.r16(tcr) & UNF) != 0; }
};

TEST_F(TmuTest, ResetState) {
    for (uint32_t a : {TCNT0, TCNT1, TCNT2}) EXPECT_EQ(rig.r32(a), 0xFFFFFFFFu);
    for (int slot = 13; slot <= 15; ++slot) EXPECT_FALSE(rig.sched.armed(slot));
    EXPECT_EQ(rig.r8(TSTR), 0u);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(rig.oc.tmu_shift[c], 4);
    // A stopped channel does not count.
    rig.ticks(10);
    EXPECT_EQ(rig.r32(TCNT0), 0xFFFFFFFFu);
}

TEST_F(TmuTest, UnderflowAtTheFirstSliceBoundaryAfterTheCountRunsOut) {
    rig.w16(IPRA, 0x8000);  // TMU0 at level 8
    rig.open_interrupts();
    rig.w32(TCNT0, 100);
    rig.w16(TCR0, UNIE);  // TPSC 0: 16 cycles per count
    rig.w8(TSTR, 1);      // started at time 0
    // The count goes below 0 at 101 x 16 = 1616 cycles: the first boundary
    // at or after that is 4 x 448 = 1792.
    rig.ticks(3);
    EXPECT_FALSE(unf());
    EXPECT_EQ(rig.cpu.effective, 0u);
    rig.tick();
    EXPECT_TRUE(unf());
    // Reloaded from TCOR0 less the counts overshot (1792 / 16 - 100 = 12).
    EXPECT_EQ(rig.r32(TCNT0), 0xFFFFFFFFu - 12);
    ASSERT_NE(rig.cpu.effective, 0u);
    EXPECT_TRUE(rig.cpu.take_interrupt());
    EXPECT_EQ(rig.cpu.intevt, 0x400u);
}

TEST_F(TmuTest, TcntReadPerformsAnOverdueUnderflow) {
    rig.w32(TCOR0, 1000);
    rig.w32(TCNT0, 10);
    rig.w16(TCR0, 0);
    rig.w8(TSTR, 1);
    rig.at(16 * 12);  // count 10 - 12 = -2, before any slot fires
    EXPECT_FALSE(unf());
    EXPECT_EQ(rig.r32(TCNT0), 998u);
    EXPECT_TRUE(unf());
    EXPECT_TRUE(rig.cpu.is_pending(sh4::IntSource::TUNI0));
    // The read re-based the channel: it goes on from the reload.
    rig.at(16 * 15);
    EXPECT_EQ(rig.r32(TCNT0), 995u);
}

TEST_F(TmuTest, PrescalerChangeKeepsTheCount) {
    rig.w32(TCNT0, 1000);
    rig.w8(TSTR, 1);
    rig.at(1600);
    EXPECT_EQ(rig.r32(TCNT0), 900u);
    rig.w16(TCR0, 1);  // TPSC 1: 64 cycles per count
    EXPECT_EQ(rig.r32(TCNT0), 900u);
    rig.at(1600 + 64 * 10);
    EXPECT_EQ(rig.r32(TCNT0), 890u);
    EXPECT_EQ(rig.oc.tmu_shift[0], 6);
}

struct ShiftCase {
    uint32_t tpsc;
    int32_t shift;
};

TEST_F(TmuTest, PrescalerShifts) {
    const ShiftCase cases[] = {{0, 4}, {1, 6}, {2, 8}, {3, 10}, {4, 12}};
    for (const ShiftCase& c : cases) {
        rig.w16(TCR1, c.tpsc);
        EXPECT_EQ(rig.oc.tmu_shift[1], c.shift) << "TPSC " << c.tpsc;
    }
    // The clocks TPSC 5-7 would need do not exist: each such change slows
    // the channel four times more, and the channel keeps counting.
    rig.w16(TCR1, 5);
    EXPECT_EQ(rig.oc.tmu_shift[1], 14);
    rig.w16(TCR1, 5);  // same TPSC: no change
    EXPECT_EQ(rig.oc.tmu_shift[1], 14);
    rig.w16(TCR1, 7);
    EXPECT_EQ(rig.oc.tmu_shift[1], 16);
    rig.w32(TCNT1, 10);
    rig.w8(TSTR, 2);
    rig.ticks(147);  // 147 x 448 = 65856 cycles, just over one count
    EXPECT_EQ(rig.r32(TCNT1), 9u);
}

TEST_F(TmuTest, StopAndStartResume) {
    rig.w32(TCNT0, 1000);
    rig.w8(TSTR, 1);
    rig.at(160);
    rig.w8(TSTR, 0);
    EXPECT_EQ(rig.r32(TCNT0), 990u);
    EXPECT_FALSE(rig.sched.armed(13));
    rig.ticks(20);
    EXPECT_EQ(rig.r32(TCNT0), 990u);
    rig.at(100);
    rig.w8(TSTR, 1);
    rig.at(100 + 16 * 5);
    EXPECT_EQ(rig.r32(TCNT0), 985u);
    EXPECT_TRUE(rig.sched.armed(13));
}

TEST_F(TmuTest, ControlWriteDrivesRequestAndEnable) {
    rig.w16(TCR2, UNF | UNIE);
    EXPECT_TRUE(rig.cpu.is_pending(sh4::IntSource::TUNI2));
    const uint32_t bit = rig.cpu.source_bit[static_cast<int>(sh4::IntSource::TUNI2)];
    EXPECT_NE(rig.cpu.enabled & bit, 0u);
    rig.w16(TCR2, UNIE);
    EXPECT_FALSE(rig.cpu.is_pending(sh4::IntSource::TUNI2));
    rig.w16(TCR2, UNF);
    EXPECT_EQ(rig.cpu.enabled & bit, 0u);
    // Channel 2 keeps bits 9-6, channels 0 and 1 do not.
    rig.w16(TCR2, 0xFFFF);
    EXPECT_EQ(rig.r16(TCR2), 0x3FFu);
    rig.w16(TCR0, 0xFFFF);
    EXPECT_EQ(rig.r16(TCR0), 0x13Fu);
}

TEST_F(TmuTest, ZeroReloadUnderflowsEveryCount) {
    rig.w32(TCOR0, 0);
    rig.w32(TCNT0, 0);
    rig.w8(TSTR, 1);
    for (int i = 0; i < 3; ++i) {
        rig.w16(TCR0, 0);  // clear UNF
        rig.tick();
        EXPECT_TRUE(unf()) << i;
        EXPECT_EQ(rig.r32(TCNT0), 0u) << i;
    }
}

TEST_F(TmuTest, CountFarBelowZeroReloadsToZeroAndFiresAgainAtOnce) {
    rig.w32(TCOR0, 2);  // a period far shorter than a slice
    rig.w32(TCNT0, 0);
    rig.w8(TSTR, 1);
    rig.tick();  // 28 counts overdue
    EXPECT_TRUE(unf());
    EXPECT_EQ(rig.r32(TCNT0), 0u);
    EXPECT_TRUE(rig.sched.armed(13));
    EXPECT_EQ(static_cast<uint32_t>(rig.sched.slots[13].due), static_cast<uint32_t>(rig.now()));
}

TEST_F(TmuTest, LongDelaysAreCutAndRearmed) {
    rig.w16(TCR0, 4);  // 4096 cycles per count
    rig.w8(TSTR, 1);   // count 0xFFFFFFFF
    EXPECT_EQ(static_cast<uint32_t>(rig.sched.slots[13].due), 200000000u);
    // Firing early finds the count still positive and re-arms for the rest.
    rig.ticks(446429);  // past 200,000,000 cycles
    EXPECT_FALSE(unf());
    EXPECT_TRUE(rig.sched.armed(13));
    EXPECT_GT(static_cast<uint32_t>(rig.sched.slots[13].due), 200000000u);
}

TEST_F(TmuTest, ResetStopsRunningChannels) {
    rig.w32(TCNT1, 50);
    rig.w16(TCR1, UNF | UNIE);
    rig.w8(TSTR, 7);
    rig.reset();
    EXPECT_FALSE(rig.cpu.is_pending(sh4::IntSource::TUNI1));
    for (int slot = 13; slot <= 15; ++slot) EXPECT_FALSE(rig.sched.armed(slot));
    EXPECT_EQ(rig.r32(TCNT1), 0xFFFFFFFFu);
    EXPECT_EQ(rig.r16(TCR1), 0u);
}

}  // namespace
}  // namespace qv
