// Serial port with FIFO: transmit timing through slot 11, the FIFO count,
// the read-then-write-0 status flags, FIFO reset and the break timer.
#include <gtest/gtest.h>

#include "tests/cpu/onchip_rig.h"

namespace qv {
namespace {

constexpr uint32_t SCSMR2 = 0xFFE80000, SCBRR2 = 0xFFE80004, SCSCR2 = 0xFFE80008,
                   SCFTDR2 = 0xFFE8000C, SCFSR2 = 0xFFE80010, SCFRDR2 = 0xFFE80014,
                   SCFCR2 = 0xFFE80018, SCFDR2 = 0xFFE8001C, SCSPTR2 = 0xFFE80020,
                   SCLSR2 = 0xFFE80024;
constexpr uint32_t TIE = 0x80, TE = 0x20;
constexpr uint32_t TEND = 0x40, TDFE = 0x20;
constexpr uint32_t TFRST = 0x04;
constexpr int TX = 11, BREAK = 12;
constexpr int32_t CHAR_8N1 = 327700;

class ScifTest : public ::testing::Test {
protected:
    OnChipRig rig;
    uint32_t due(int slot) const { return static_cast<uint32_t>(rig.sched.slots[slot].due); }
    void send(int n) {
        for (int i = 0; i < n; ++i) rig.w8(SCFTDR2, 0x41 + i);
    }
    // Runs slices until slot 11 has fired once more.
    void run_to_tx_event() {
        const uint32_t d = due(TX);
        while (rig.sched.armed(TX) && due(TX) == d) rig.tick();
    }
    // Clears status bits the way software does: read, then write 0 there.
    void clear_status(uint32_t bits) {
        const uint32_t v = rig.r16(SCFSR2);
        rig.w16(SCFSR2, v & ~bits);
    }
};

TEST_F(ScifTest, ResetState) {
    EXPECT_EQ(rig.r16(SCFSR2), 0x0060u);
    EXPECT_EQ(rig.r8(SCBRR2), 0xFFu);
    EXPECT_EQ(rig.r16(SCFDR2), 0u);
    EXPECT_EQ(rig.r8(SCFRDR2), 0u);
    EXPECT_EQ(rig.oc.scif_frame_bits, 10);
    EXPECT_EQ(rig.oc.scif_bit_cycles, 32770);
    EXPECT_EQ(due(TX), static_cast<uint32_t>(CHAR_8N1));
    EXPECT_FALSE(rig.sched.armed(BREAK));
    // The reset event finds the transmitter idle and does not re-arm.
    rig.ticks(CHAR_8N1 / 448 + 1);
    EXPECT_FALSE(rig.sched.armed(TX));
    EXPECT_EQ(rig.r16(SCFSR2), 0x0060u);
}

TEST_F(ScifTest, TransmitInterruptRequestedWhileTheFifoIsEmpty) {
    rig.w16(SCSCR2, TE | TIE);
    EXPECT_TRUE(rig.cpu.is_pending(sh4::IntSource::SCIF_TXI));
    const uint32_t bit = rig.cpu.source_bit[static_cast<int>(sh4::IntSource::SCIF_TXI)];
    EXPECT_NE(rig.cpu.enabled & bit, 0u);
    EXPECT_FALSE(rig.cpu.is_pending(sh4::IntSource::SCIF_RXI));
    rig.w16(SCSCR2, TE);
    EXPECT_EQ(rig.cpu.enabled & bit, 0u);
}

TEST_F(ScifTest, BurstOfTwentyBytes) {
    rig.w16(SCSCR2, TE);
    send(20);
    EXPECT_EQ(rig.oc.scif_tx_busy, 1);
    EXPECT_EQ(rig.oc.scif_tx_count, 16);
    EXPECT_EQ(rig.r16(SCFDR2), 0x1000u);
}

TEST_F(ScifTest, OneCharacterTimeApartAndTendAfterTheLast) {
    rig.w16(SCSCR2, TE);
    clear_status(TEND);
    EXPECT_EQ(rig.r16(SCFSR2) & TEND, 0u);
    rig.tick();  // start on a slice boundary
    const uint32_t start = static_cast<uint32_t>(rig.now());
    send(3);  // one in the shifter, two queued
    EXPECT_EQ(due(TX), start + CHAR_8N1);
    run_to_tx_event();
    EXPECT_EQ(rig.r16(SCFDR2), 0x100u);
    EXPECT_EQ(due(TX), start + 2 * CHAR_8N1);
    run_to_tx_event();
    EXPECT_EQ(rig.r16(SCFDR2), 0u);
    EXPECT_EQ(rig.r16(SCFSR2) & TEND, 0u);  // the last byte is still leaving
    run_to_tx_event();
    EXPECT_NE(rig.r16(SCFSR2) & TEND, 0u);
    EXPECT_EQ(rig.oc.scif_tx_busy, 0);
    EXPECT_FALSE(rig.sched.armed(TX));
}

TEST_F(ScifTest, StartingToSendKeepsTend) {
    rig.w16(SCSCR2, TE);
    send(1);
    EXPECT_NE(rig.r16(SCFSR2) & TEND, 0u);
}

TEST_F(ScifTest, TdfeReturnsAtTheTriggerLevel) {
    rig.w16(SCFCR2, 0x00);  // TTRG 0: trigger at 8 bytes
    rig.w16(SCSCR2, TE);
    send(13);  // one in the shifter, 12 queued
    clear_status(TDFE);
    EXPECT_EQ(rig.r16(SCFSR2) & TDFE, 0u);
    for (int left = 11; left >= 9; --left) {
        run_to_tx_event();
        EXPECT_EQ(rig.oc.scif_tx_count, left);
        EXPECT_EQ(rig.r16(SCFSR2) & TDFE, 0u) << left;
    }
    run_to_tx_event();
    EXPECT_EQ(rig.oc.scif_tx_count, 8);
    EXPECT_NE(rig.r16(SCFSR2) & TDFE, 0u);
    // At or below the trigger level software cannot clear it.
    clear_status(TDFE);
    EXPECT_NE(rig.r16(SCFSR2) & TDFE, 0u);
}

struct TriggerCase {
    uint32_t ttrg;
    int32_t level;
};

TEST_F(ScifTest, TriggerLevels) {
    const TriggerCase cases[] = {{0, 8}, {1, 4}, {2, 2}, {3, 1}};
    for (const TriggerCase& c : cases) {
        OnChipRig r;
        r.w16(SCFCR2, c.ttrg << 4);
        r.w16(SCSCR2, TE);
        for (int i = 0; i < c.level + 2; ++i) r.w8(SCFTDR2, 0);  // level + 1 queued
        const uint32_t v = r.r16(SCFSR2);
        r.w16(SCFSR2, v & ~TDFE);
        EXPECT_EQ(r.r16(SCFSR2) & TDFE, 0u) << "TTRG " << c.ttrg;
        // Draining one byte reaches the level.
        const uint32_t d = static_cast<uint32_t>(r.sched.slots[TX].due);
        while (static_cast<uint32_t>(r.sched.slots[TX].due) == d) r.tick();
        EXPECT_NE(r.r16(SCFSR2) & TDFE, 0u) << "TTRG " << c.ttrg;
    }
}

TEST_F(ScifTest, StatusClearsOnlyAfterBeingRead) {
    rig.w16(SCSCR2, TE);
    send(12);
    // Written 0 without a read first: nothing clears.
    rig.w16(SCFSR2, 0);
    EXPECT_EQ(rig.r16(SCFSR2), 0x0060u);
    // Read, then 0: both clear (the FIFO holds more than the trigger level).
    rig.w16(SCFSR2, 0);
    EXPECT_EQ(rig.r16(SCFSR2), 0u);
    // No write sets a bit.
    rig.w16(SCFSR2, 0xFFFF);
    EXPECT_EQ(rig.r16(SCFSR2), 0u);
}

TEST_F(ScifTest, FifoReset) {
    rig.w16(SCSCR2, TE);
    send(6);
    clear_status(TDFE | TEND);
    rig.w16(SCFCR2, TFRST);
    EXPECT_EQ(rig.r16(SCFDR2), 0u);
    EXPECT_EQ(rig.oc.scif_tx_busy, 0);
    EXPECT_FALSE(rig.sched.armed(TX));
    send(2);  // ignored while TFRST is set
    EXPECT_EQ(rig.r16(SCFDR2), 0u);
    rig.w16(SCFCR2, 0);
    EXPECT_EQ(rig.r16(SCFSR2) & (TDFE | TEND), TDFE | TEND);
}

TEST_F(ScifTest, BytesWrittenWithTransmitterOffWaitInTheFifo) {
    send(2);
    EXPECT_EQ(rig.oc.scif_tx_busy, 0);
    EXPECT_EQ(rig.r16(SCFDR2), 0x200u);
}

struct FrameCase {
    uint32_t smr;
    uint32_t brr;
    int32_t frame_bits;
    int32_t bit_cycles;
};

TEST_F(ScifTest, CharacterTimeFromModeAndBitRate) {
    const FrameCase cases[] = {
        {.smr = 0x00, .brr = 0xFF, .frame_bits = 10, .bit_cycles = 32770},
        {.smr = 0x40, .brr = 0xFF, .frame_bits = 9, .bit_cycles = 32770},   // 7-bit data
        {.smr = 0x28, .brr = 0xFF, .frame_bits = 12, .bit_cycles = 32770},  // parity, 2 stop
        {.smr = 0x01, .brr = 0xFF, .frame_bits = 10, .bit_cycles = 131147},  // CKS 1
        {.smr = 0x00, .brr = 0x00, .frame_bits = 10, .bit_cycles = 128},
        {.smr = 0x03, .brr = 0xFF, .frame_bits = 10, .bit_cycles = 2105263},  // CKS 3
    };
    for (const FrameCase& c : cases) {
        rig.w8(SCBRR2, c.brr);
        rig.w16(SCSMR2, c.smr);
        EXPECT_EQ(rig.oc.scif_frame_bits, c.frame_bits) << c.smr << "/" << c.brr;
        EXPECT_EQ(rig.oc.scif_bit_cycles, c.bit_cycles) << c.smr << "/" << c.brr;
        EXPECT_EQ(due(TX), static_cast<uint32_t>(rig.now()) + c.frame_bits * c.bit_cycles);
    }
    rig.w16(SCSMR2, 0xFF);
    EXPECT_EQ(rig.r16(SCSMR2), 0x7Bu);
}

TEST_F(ScifTest, BreakTimer) {
    // Transmitter off, pin driven low: the break timer runs.
    rig.w16(SCSPTR2, 0x02);
    EXPECT_TRUE(rig.sched.armed(BREAK));
    rig.w16(SCSPTR2, 0x03);
    EXPECT_FALSE(rig.sched.armed(BREAK));
    rig.w16(SCSPTR2, 0x02);
    rig.w16(SCSCR2, TE);  // enabling the transmitter ends it
    EXPECT_FALSE(rig.sched.armed(BREAK));
    rig.w16(SCSCR2, 0);   // and disabling it with the pin low starts it again
    EXPECT_TRUE(rig.sched.armed(BREAK));
    rig.w16(SCSPTR2, 0x00);
    EXPECT_FALSE(rig.sched.armed(BREAK));
    // The event itself does nothing.
    rig.w16(SCSPTR2, 0x02);
    rig.ticks(CHAR_8N1 / 448 + 2);
    EXPECT_FALSE(rig.sched.armed(BREAK));
}

TEST_F(ScifTest, PlainRegisters) {
    rig.w16(SCSPTR2, 0xFF);
    EXPECT_EQ(rig.r16(SCSPTR2), 0xE3u);  // stored & 0xF3, read without bit 4
    rig.w16(SCLSR2, 0xFFFF);
    EXPECT_EQ(rig.r16(SCLSR2), 1u);
    rig.w16(SCSCR2, 0xFF & ~TE);
    EXPECT_EQ(rig.r16(SCSCR2), 0xDAu);
}

}  // namespace
}  // namespace qv
