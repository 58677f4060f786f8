// Timers A-C, both interrupt controllers (the ARM's FIQ with its level and
// acknowledge, the SH-4's sound line) and the four DMA modes.
#include "tests/sound/aica_harness.h"

namespace {

using aica_test::Chip;
using naomi2::Aica;

constexpr uint32_t TIMER_A = 0x2890, TIMER_B = 0x2894;
constexpr uint32_t SCIEB = 0x289C, SCIPD = 0x28A0, SCIRE = 0x28A4;
constexpr uint32_t SCILV0 = 0x28A8, SCILV1 = 0x28AC, SCILV2 = 0x28B0;
constexpr uint32_t MCIEB = 0x28B4, MCIPD = 0x28B8, MCIRE = 0x28BC;

TEST(AicaTimers, TimerAOverflowsAtTheNextSample) {
    Chip c;
    c.w16(TIMER_A, 0xFF);
    c.samples(1);
    EXPECT_EQ(c.r16(TIMER_A) & 0xFFu, 0u);
    EXPECT_EQ(c.r16(SCIPD) & 0x40u, 0x40u);
    EXPECT_EQ(c.r16(MCIPD) & 0x40u, 0x40u);
    EXPECT_EQ(c.r16(MCIPD) & 0x180u, 0u);
}

TEST(AicaTimers, PrescaleCountsEveryEightSamplesAndReloadsOnlyOnChange) {
    Chip c;
    c.w16(TIMER_B, 0x0300);
    c.samples(7);
    EXPECT_EQ(c.r8(TIMER_B), 0u);
    c.samples(1);
    EXPECT_EQ(c.r8(TIMER_B), 1u);
    c.samples(4);
    c.w16(TIMER_B, 0x0310);            // same prescale, new count: countdown goes on
    c.samples(4);
    EXPECT_EQ(c.r8(TIMER_B), 0x11u);
    c.samples(4);
    c.w16(TIMER_B, 0x0220);            // new prescale: counts 4 samples from now
    c.samples(3);
    EXPECT_EQ(c.r8(TIMER_B), 0x20u);
    c.samples(1);
    EXPECT_EQ(c.r8(TIMER_B), 0x21u);
    c.w8(TIMER_B + 1, 0x07);           // the odd byte alone is only stored
    c.samples(4);
    EXPECT_EQ(c.r8(TIMER_B), 0x22u);
    EXPECT_EQ(c->timers[1].period, 4);
}

TEST(AicaTimers, TimerCRaisesItsOwnBit) {
    Chip c;
    c.w16(0x2898, 0xFE);
    c.samples(2);
    EXPECT_EQ(c.r16(SCIPD) & 0x1C0u, 0x100u);
}

TEST(AicaInterrupts, SampleBitKeepsTheSh4LineUntilReset) {
    Chip c;
    c.w16(MCIEB, 0x400);
    EXPECT_FALSE(c.line);
    c.samples(1);
    EXPECT_TRUE(c.line);
    c.samples(3);
    EXPECT_TRUE(c.line);
    EXPECT_EQ(c.line_changes, 1);
    c.w16(MCIRE, 0x400);
    EXPECT_FALSE(c.line);
    c.samples(1);
    EXPECT_TRUE(c.line);
    c.w16(MCIEB, 0);
    EXPECT_FALSE(c.line);
}

TEST(AicaInterrupts, SoftwareRequestOnly) {
    Chip c;
    c.w16(MCIEB, 0x60);
    c.w16(MCIPD, 0x40);
    EXPECT_FALSE(c.line);
    c.w16(MCIPD, 0x20);
    EXPECT_TRUE(c.line);
    EXPECT_EQ(c.r16(MCIPD), 0x20u);
}

TEST(AicaInterrupts, FiqLevelFromTheLowestPendingSource) {
    Chip c;
    c->arm.fiq_enabled = 1;
    c.w16(SCILV0, 0x40);   // interrupt 6: level 1 | 4 = 5
    c.w16(SCILV2, 0x40);
    c.w16(SCILV1, 0x80);   // interrupts 7-10: level 2
    c.w16(SCIEB, 0x440);
    c.w16(TIMER_A, 0xFF);
    c.samples(1);
    ASSERT_EQ(c.r16(SCIPD), 0x440u);
    EXPECT_EQ(c->arm.fiq_line, 1);
    EXPECT_EQ(c->arm.fiq_take, 1u);
    EXPECT_EQ(c->read32(0x802D00), 5u);
    EXPECT_EQ(c->irq_requested_level, 5u);

    // Only the sample bit left: level of interrupt 7, taken at the acknowledge.
    c.w16(SCIRE, 0x40);
    EXPECT_EQ(c->irq_requested_level, 2u);
    EXPECT_EQ(c->read32(0x802D00), 5u);  // latched until the acknowledge
    c->write32(0x802D04, 1);
    EXPECT_EQ(c->arm.fiq_line, 1);        // still pending: raised again at once
    EXPECT_EQ(c->read32(0x802D00), 2u);

    // Nothing pending: the acknowledge drops the line, the level stays.
    c.w16(SCIRE, 0x7FF);
    EXPECT_EQ(c->arm.fiq_line, 1);        // clearing the source does not lower it
    c->write32(0x802D04, 0);              // bit 0 clear: no acknowledge
    EXPECT_EQ(c->arm.fiq_line, 1);
    c->write32(0x802D04, 1);
    EXPECT_EQ(c->arm.fiq_line, 0);
    EXPECT_EQ(c->arm.fiq_take, 0u);
    EXPECT_EQ(c->read32(0x802D00), 2u);
}

TEST(AicaInterrupts, MaskedFiqIsNotTaken) {
    Chip c;
    c->arm.fiq_enabled = 0;
    c.w16(SCIEB, 0x20);
    c.w16(SCIPD, 0x20);
    EXPECT_EQ(c->arm.fiq_line, 1);
    EXPECT_EQ(c->arm.fiq_take, 0u);
}

// DMA registers: wave address, register offset (with DGATE), then length,
// direction and start.
void dma(Chip& c, uint32_t wave, uint32_t reg, uint32_t words, bool to_wave, bool gate) {
    c.w16(0x2880, (wave >> 7) & 0xFE00);
    c.w16(0x2884, wave & 0xFFFC);
    c.w16(0x2888, (gate ? 0x8000 : 0) | (reg & 0x7FFC));
    c.w16(0x288C, (to_wave ? 0x8000 : 0) | (words << 2) | 1);
}

void put32(Chip& c, uint32_t a, uint32_t v) {
    for (int i = 0; i < 4; ++i) c.wave[a + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(Chip& c, uint32_t a) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(c.wave[a + i]) << (8 * i);
    return v;
}

TEST(AicaDma, WaveToRegisters) {
    Chip c;
    c.w16(MCIEB, 0x10);
    put32(c, 0x1000, 0xAAAA1111);
    put32(c, 0x1004, 0xBBBB2222);
    put32(c, 0x1008, 0xCCCC3333);
    put32(c, 0x100C, 0xDDDD4444);
    dma(c, 0x1000, 0x2000, 3, false, false);
    EXPECT_EQ(c.r16(0x2000), 0x1111u);
    EXPECT_EQ(c.r16(0x2004), 0x2222u);
    EXPECT_EQ(c.r16(0x2008), 0x3333u);
    EXPECT_EQ(c.r16(0x200C), 0u);
    EXPECT_EQ(c.r16(0x288C) & 1u, 0u);
    EXPECT_EQ(c.r16(MCIPD), 0x10u);
    EXPECT_EQ(c.r16(SCIPD), 0x10u);
    EXPECT_TRUE(c.line);
}

TEST(AicaDma, ZeroFillOfWaveMemory) {
    Chip c;
    for (uint32_t a = 0x4000; a < 0x4800; ++a) c.wave[a] = 0xEE;
    c.stamp = 42;
    dma(c, 0x4000, 0, 0x100, true, true);
    for (uint32_t a = 0x4000; a < 0x4400; ++a) ASSERT_EQ(c.wave[a], 0) << a;
    EXPECT_EQ(c.wave[0x4400], 0xEE);
    EXPECT_EQ(c.stamps[4], 42u);
    // At the end of wave memory the fill stops at the last byte.
    c.wave[Aica::WAVE_BYTES - 1] = 0xEE;
    dma(c, Aica::WAVE_BYTES - 8, 0, 0x100, true, true);
    EXPECT_EQ(c.wave[Aica::WAVE_BYTES - 1], 0);
}

TEST(AicaDma, RegistersToWaveAsTheSh4ReadsThem) {
    Chip c;
    c.w16(0x2000, 0x1234);
    c->set_arm_reset(0x03, 1);
    c->dsp.temp[0] = 0x123456;
    dma(c, 0x2000, 0x2000, 2, true, false);
    EXPECT_EQ(get32(c, 0x2000), 0x1234u);
    dma(c, 0x2100, 0x2C00, 1, true, false);
    EXPECT_EQ(get32(c, 0x2100), 0x0301u);
    dma(c, 0x2200, 0x4000, 2, true, false);
    EXPECT_EQ(get32(c, 0x2200), 0x56u);
    EXPECT_EQ(get32(c, 0x2204), 0x1234u);
    dma(c, 0x2300, 0x2808, 1, true, false);
    EXPECT_EQ(get32(c, 0x2300) & 0x1F00u, 0x0900u);
}

TEST(AicaDma, ZeroFillOfRegistersReleasesTheArm) {
    Chip c;
    c.w16(0x2BF8, 0x5555);
    c.w16(0x2BFC, 0x6666);
    c->set_arm_reset(0x07, 1);
    ASSERT_EQ(c->arm.running, 0);
    dma(c, 0, 0x2BF8, 3, false, true);
    EXPECT_EQ(c.r16(0x2BF8), 0u);
    EXPECT_EQ(c.r16(0x2BFC), 0u);
    EXPECT_EQ(c->video_mode, 0);
    EXPECT_EQ(c->arm.running, 1);
}

TEST(AicaDma, WordForTheResetRegisterStartsOrStopsTheArm) {
    Chip c;
    put32(c, 0x1000, 0x0000);
    dma(c, 0x1000, 0x2C00, 1, false, false);
    EXPECT_EQ(c->arm.running, 1);
    put32(c, 0x1000, 0x0201);
    dma(c, 0x1000, 0x2C00, 1, false, false);
    EXPECT_EQ(c->arm.running, 0);
    EXPECT_EQ(c->video_mode, 2);
}

TEST(AicaDma, OwnControlRegisterInRangeStartsNoNestedTransfer) {
    Chip c;
    // The words re-create the same transfer: wave 0x1000 -> 0x2880, 4 words, start.
    put32(c, 0x1000, 0);
    put32(c, 0x1004, 0x1000);
    put32(c, 0x1008, 0x2880);
    put32(c, 0x100C, (4 << 2) | 1);
    dma(c, 0x1000, 0x2880, 4, false, false);
    EXPECT_EQ(c.r16(0x288C), 4u << 2);   // stored, DEXE cleared at the end
    EXPECT_EQ(c.r16(0x2888), 0x2880u);
    EXPECT_EQ(c.r16(MCIPD), 0x10u);
    // The next start is a fresh transfer.
    c.w16(0x288C, (4 << 2) | 1);
    EXPECT_EQ(c.r16(0x288C), 4u << 2);
}

TEST(AicaDma, NoLengthTransfersNothingButStillEnds) {
    Chip c;
    put32(c, 0x1000, 0x9999);
    dma(c, 0x1000, 0x2000, 0, false, false);
    EXPECT_EQ(c.r16(0x2000), 0u);
    EXPECT_EQ(c.r16(SCIPD), 0x10u);
}

}  // namespace
