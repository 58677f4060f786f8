// System block: register window decoding, masks and fixed bits, reset
// values, the interrupt status and mask words and the three IRL levels.
#include <gtest/gtest.h>

#include "board/system/holly.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"

namespace qv {
namespace {

using naomi2::Holly;

// Exercises one Holly on its own, wired to a CPU and a scheduler but to no board. The fixture
// connects the three and resets them, so a test starts from reset values. The interrupt tests
// share a path: a register write opens a mask, a source is raised or a status field is set, and
// the result is read back as the IRL sources pending on the CPU. Status words are checked both as
// stored fields and through the window, because the window adds summary bits that the fields need
// not hold.
constexpr uint32_t W = 0x005F6800;  // window base
constexpr uint32_t ISTNRM = W + 0x100, ISTEXT = W + 0x104, ISTERR = W + 0x108;
// Added to a window address this gives the mirror at 0x025F6800. Ordinary registers are the same
// through it, but ISTNRM + BIT25 is a separate second status word, and mask writes through it are
// dropped.
constexpr uint32_t BIT25 = 1u << 25;

// Address of a mask register: level index 0, 1, 2 for levels 2, 4, 6; kind
// 0 normal, 1 external, 2 error.
constexpr uint32_t iml(int level_index, int kind) {
    // Levels are 16 bytes apart and kinds 4 bytes apart: iml(2, 1) is W + 0x110 + 32 + 4 = W +
    // 0x134, the external mask of level 6.
    return W + 0x110 + 16 * level_index + 4 * kind;
}

class HollyTest : public ::testing::Test {
protected:
    // holly keeps pointers to cpu and sched, so both are declared before it and are destroyed
    // after it.
    sh4::Cpu cpu;
    naomi2::Scheduler sched;
    Holly holly;

    // The pointers are set before reset, since reset also drops the interrupt levels held on the
    // CPU.
    HollyTest() {
        cpu.reset();
        holly.cpu = &cpu;
        holly.scheduler = &sched;
        holly.init();
        holly.reset();
    }
    // Which of the levels 6, 4, 2 are asserted, as bits 2, 1, 0.
    int levels() const {
        // Asks the CPU, not holly, so a level that was computed but never passed on would show up
        // as missing. Levels 6 and 2 together give 4 | 1 = 5.
        return (cpu.is_pending(sh4::IntSource::IRL6) ? 4 : 0) |
               (cpu.is_pending(sh4::IntSource::IRL4) ? 2 : 0) |
               (cpu.is_pending(sh4::IntSource::IRL2) ? 1 : 0);
    }
    uint32_t rd(uint32_t a) { return holly.read_register(a); }
    void wr(uint32_t a, uint32_t v) { holly.write_register(a, v); }
};

// A row writes value when write is set, then reads the same address and compares with expect.
// Without write, value is ignored and the row checks what reset left.
struct WindowCase {
    const char* what;
    uint32_t address;
    bool write;
    uint32_t value;
    uint32_t expect;
};

TEST_F(HollyTest, WindowTable) {
    // Fixed bits go in when a word is written, not when it is read: SDSTAW written with 0 reads
    // 0x08000000, while C2DSTAT untouched since reset reads 0. Write-only words, absent registers
    // and misaligned addresses all read 0.
    const WindowCase cases[] = {
        {"C2DSTAT mask and fixed bits", W + 0x0000, true, 0xFFFFFFFF, 0x13FFFFE0},
        {"C2DSTAT fixed bits not applied at reset", W + 0x0000, false, 0, 0},
        {"SDSTAW fixed bit", W + 0x0010, true, 0, 0x08000000},
        {"BAVLWC mask", W + 0x0044, true, 0xFFFFFFFF, 0x1F},
        {"TFREM reset value", W + 0x0080, false, 0, 8},
        {"SBREV reset value", W + 0x009C, false, 0, 0x0B},
        {"SBREV read-only", W + 0x009C, true, 0x55, 0x0B},
        {"FFST reads 0", W + 0x008C, false, 0, 0},
        {"SFRES write-only, ignored", W + 0x0090, true, 0x7611, 0},
        {"RBSPLT mask", W + 0x00A0, true, 0xFFFFFFFF, 0x80000000},
        {"G1SYSM reset value", W + 0x0CB0, false, 0, 1},
        {"GDAPRO write-only", W + 0x0CB8, true, 0x1234, 0},
        {"G2ID reset value", W + 0x1080, false, 0, 0x12},
        {"G2 channel 3 length mask", W + 0x1068, true, 0xFFFFFFFF, 0x81FFFFE0},
        {"only channel 0 has addresses", W + 0x1020, true, 0x0C000000, 0},
        {"G2 start word has no register", W + 0x1018, true, 1, 0},
        {"C2DST has no register", W + 0x0008, true, 1, 0},
        {"PDST has no register", W + 0x1418, true, 1, 0},
        {"G2 read-back word", W + 0x10C4, true, 5, 0},
        {"PDLEN mask", W + 0x1408, true, 0xFFFFFFFF, 0x00FFFFE0},
        {"mirror with bit 25 reaches the same register", W + BIT25 + 0x0044, true, 3, 3},
        {"high address bits dropped", 0xA05F6844, true, 7, 7},
        {"MSYS reset value", W + 0x0480, false, 0, 0x3A980000},
        {"MMSEL reset value", W + 0x04E8, false, 0, 1},
        {"misaligned", W + 0x0046, false, 0, 0},
        {"beyond the table", W + 0x14FC, true, 1, 0},
    };
    for (const WindowCase& c : cases) {
        // Resetting for each row keeps the reset-value rows independent of the writes before them.
        holly.reset();
        if (c.write) wr(c.address, c.value);
        EXPECT_EQ(rd(c.address), c.expect) << c.what;
    }
}

TEST_F(HollyTest, MisalignedStatusReadLeavesStatus) {
    // The mask changes nothing for this value. It marks bits 30 and 31 as reserved for the
    // summary, which would otherwise alter the word read back.
    holly.istnrm = 0x12345678 & 0x3FFFFFFF;
    // An address inside the word is not decoded: the result is 0, not the upper half 0x1234.
    EXPECT_EQ(rd(ISTNRM + 2), 0u);
    // The board's 16-bit read of 0x005F6900 takes the low half.
    EXPECT_EQ(rd(ISTNRM) & 0xFFFF, 0x5678u);
    EXPECT_EQ(holly.istnrm, 0x12345678u & 0x3FFFFFFF);
}

TEST_F(HollyTest, SuspendTakesOnlyBitZero) {
    // Storing into the record bypasses the write rule, which puts bits in place that a register
    // write must then leave alone: 0xF0 becomes 0xF1 and returns to 0xF0.
    holly.reg(0x101C).value = 0xF0;
    wr(W + 0x101C, 0xFFFFFFFF);
    EXPECT_EQ(rd(W + 0x101C), 0xF1u);
    wr(W + 0x101C, 0);
    EXPECT_EQ(rd(W + 0x101C), 0xF0u);
}

TEST_F(HollyTest, WriteOneClearsTheSelectedNormalWord) {
    wr(iml(2, 0), 0x08);  // level 6 on VBlank-in
    holly.raise_interrupt(Holly::INT_VBLANK_IN, false);
    holly.raise_interrupt(Holly::INT_HBLANK, false);
    EXPECT_EQ(levels(), 4);
    // The word holds 0x08 | 0x20 = 0x28 here. Writing 0x08 leaves 0x20, which the level 6 mask
    // does not select, so the level drops.
    wr(ISTNRM, 0x08);
    EXPECT_EQ(holly.istnrm, 0x20u);
    EXPECT_EQ(levels(), 0);
}

TEST_F(HollyTest, SecondNormalWordThroughBit25) {
    wr(iml(1, 0), 0x04);  // level 4 on render done (TSP)
    // With true the source is recorded in both normal words, and each must be acknowledged at its
    // own address.
    holly.raise_interrupt(Holly::INT_RENDER_TSP, true);
    EXPECT_EQ(holly.istnrm, 0x04u);
    EXPECT_EQ(holly.istnrm2, 0x04u);
    EXPECT_EQ(rd(ISTNRM + BIT25), 0x04u);
    // Each address clears its own word; the level stays while either holds the bit.
    wr(ISTNRM, 0x04);
    EXPECT_EQ(holly.istnrm, 0u);
    EXPECT_EQ(rd(ISTNRM + BIT25), 0x04u);
    EXPECT_EQ(levels(), 2);
    wr(ISTNRM + BIT25, 0x04);
    EXPECT_EQ(levels(), 0);
}

TEST_F(HollyTest, ExternalLevelIsOwnedByItsSource) {
    wr(iml(1, 1), 0x2);  // level 4 on the sound chip
    holly.istext |= Holly::ISTEXT_SOUND;
    // The field was changed directly, so the CPU's levels have to be recomputed by hand.
    holly.update_interrupts();
    EXPECT_EQ(levels(), 2);
    // Writing ones does not acknowledge an external source. Its bit goes away when the source
    // clears it, as done below.
    wr(ISTEXT, 0xFFFFFFFF);
    EXPECT_EQ(holly.istext, Holly::ISTEXT_SOUND);
    EXPECT_EQ(levels(), 2);
    holly.istext &= ~Holly::ISTEXT_SOUND;
    holly.update_interrupts();
    EXPECT_EQ(levels(), 0);
}

TEST_F(HollyTest, SummaryBitsIgnoreMasks) {
    holly.raise_interrupt(Holly::INT_ERR_MAPLE, false);
    EXPECT_EQ(holly.isterr, 0x200u);
    // No mask is open, yet bit 31 reports a nonzero error word. Bit 30 does the same for the
    // external word.
    EXPECT_EQ(rd(ISTNRM), 0x80000000u);
    EXPECT_EQ(levels(), 0);
    holly.raise_interrupt(Holly::INT_EXT_MEDIA, false);
    EXPECT_EQ(rd(ISTNRM), 0xC0000000u);
    EXPECT_EQ(rd(ISTEXT), 0x8u);
    EXPECT_EQ(rd(ISTERR), 0x200u);
    // Bits 30 and 31 of the normal words are never their own.
    holly.istnrm = 0xC0000001;
    EXPECT_EQ(rd(ISTNRM), 0xC0000001u);
    // istnrm still stores bits 30 and 31, but the read derives them from the other two words, so
    // emptying those leaves 0x1.
    holly.isterr = 0;
    holly.istext = 0;
    EXPECT_EQ(rd(ISTNRM), 0x1u);
}

TEST_F(HollyTest, ErrorWordWriteOneClears) {
    wr(iml(0, 2), 0x200);  // level 2 on the Maple error
    holly.raise_interrupt(Holly::INT_ERR_MAPLE, false);
    EXPECT_EQ(levels(), 1);
    // Bit 8 is not the pending one, so 0x200 and its level must survive this write.
    wr(ISTERR, 0x100);
    EXPECT_EQ(levels(), 1);
    wr(ISTERR, 0x200);
    EXPECT_EQ(holly.isterr, 0u);
    EXPECT_EQ(levels(), 0);
}

TEST_F(HollyTest, MaskWritesThroughTheMirrorAreIgnored) {
    // This is W + BIT25 + 0x110. The mirror drops the write but still reads the mask, as the last
    // check shows.
    wr(0x025F6910, 0xFFFFFFFF);
    EXPECT_EQ(rd(W + 0x110), 0u);
    EXPECT_EQ(holly.iml[0][0], 0u);
    wr(W + 0x110, 0x1234);
    EXPECT_EQ(rd(0x025F6910), 0x1234u);
}

// Bits 8 and 9 of source pick the bank and the low bits pick the bit: 512 + 9 sets bit 9 of the
// error word, 0x200. Bank 3 sets nothing, and both matters for the normal bank alone.
struct RaiseCase {
    uint32_t source;
    bool both;
    uint32_t nrm, nrm2, ext, err;
};

TEST_F(HollyTest, RaiseInterruptBanks) {
    const RaiseCase cases[] = {
        {.source = 3, .both = false, .nrm = 0x8, .nrm2 = 0, .ext = 0, .err = 0},
        {.source = 21, .both = true, .nrm = 0x200000, .nrm2 = 0x200000, .ext = 0, .err = 0},
        {.source = 256 + 1, .both = true, .nrm = 0, .nrm2 = 0, .ext = 0x2, .err = 0},
        {.source = 512 + 9, .both = false, .nrm = 0, .nrm2 = 0, .ext = 0, .err = 0x200},
        {.source = 768 + 1, .both = true, .nrm = 0, .nrm2 = 0, .ext = 0, .err = 0},
    };
    for (const RaiseCase& c : cases) {
        // Raised bits accumulate, so without a reset a row would also see those of earlier rows.
        holly.reset();
        holly.raise_interrupt(c.source, c.both);
        EXPECT_EQ(holly.istnrm, c.nrm) << c.source;
        EXPECT_EQ(holly.istnrm2, c.nrm2) << c.source;
        EXPECT_EQ(holly.istext, c.ext) << c.source;
        EXPECT_EQ(holly.isterr, c.err) << c.source;
    }
}

TEST_F(HollyTest, LevelsMapToTheIrlSources) {
    // One bit per level, each through a different bank.
    wr(iml(0, 0), 0x1000);  // level 2: Maple DMA end
    wr(iml(1, 2), 0x200);   // level 4: Maple error
    wr(iml(2, 1), 0x8);     // level 6: media board
    holly.raise_interrupt(Holly::INT_MAPLE_DMA, false);
    EXPECT_EQ(levels(), 1);
    holly.raise_interrupt(Holly::INT_ERR_MAPLE, false);
    EXPECT_EQ(levels(), 3);
    holly.raise_interrupt(Holly::INT_EXT_MEDIA, false);
    EXPECT_EQ(levels(), 7);
    // Level 6 is the processor's priority-6 source: it alone passes IMASK 5,
    // and with everything open it is taken first.
    cpu.set_sr(0x40000050);
    // SR was just changed, so what the CPU may accept is refreshed before an interrupt is taken.
    cpu.update_accept();
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.intevt, 0x320u);
    // SR is loaded afresh before each take because an SH-4 sets its block bit on accepting an
    // interrupt, which would hold off the next one.
    cpu.set_sr(0x40000030);  // IMASK 3: level 4 and above
    cpu.update_accept();
    // Closing the mask withdraws level 6 although the media status bit is still set. Left open,
    // level 6 would be taken again instead of level 4.
    wr(iml(2, 1), 0);
    EXPECT_EQ(levels(), 3);
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.intevt, 0x360u);
    cpu.set_sr(0x40000000);
    cpu.update_accept();
    wr(iml(1, 2), 0);
    ASSERT_TRUE(cpu.take_interrupt());
    EXPECT_EQ(cpu.intevt, 0x3A0u);
}

TEST_F(HollyTest, ResetClearsStatusMasksAndRegisters) {
    wr(iml(2, 0), 0xFFFFFFFF);
    holly.raise_interrupt(Holly::INT_VBLANK_OUT, true);
    wr(W + 0x0044, 0x1F);
    wr(W + 0x0CB0, 0);
    EXPECT_EQ(levels(), 4);
    holly.reset();
    EXPECT_EQ(levels(), 0);
    // The OR is zero only if all four words are zero.
    EXPECT_EQ(holly.istnrm | holly.istnrm2 | holly.istext | holly.isterr, 0u);
    EXPECT_EQ(rd(iml(2, 0)), 0u);
    EXPECT_EQ(rd(W + 0x0044), 0u);
    // Reset restores 1 here, not 0, so it reloads defaults and does not merely clear.
    EXPECT_EQ(rd(W + 0x0CB0), 1u);
    EXPECT_EQ(rd(W + 0x1480), 0u);  // SB_PDAPRO: 0x7F00 stored, not readable
    EXPECT_EQ(holly.registers.at(0x1480).value, 0x7F00u);
}

TEST_F(HollyTest, MapleEntriesAddedFirstAreKept) {
    Holly h;
    h.cpu = &cpu;
    int starts = 0;
    Holly::Register mdst;
    mdst.readable = mdst.writable = true;
    // Counts writes with bit 0 set. If init replaced an entry already in the map, this hook would
    // be lost and starts would stay 0.
    mdst.on_write = [&](uint32_t, uint32_t v) { starts += static_cast<int>(v & 1); };
    h.registers[0x0418] = mdst;
    h.init();
    h.reset();
    h.write_register(W + 0x0418, 1);
    EXPECT_EQ(starts, 1);
    // Its value still resets with every other register.
    EXPECT_EQ(h.read_register(W + 0x0418), 0u);
}

TEST_F(HollyTest, HooksCanBeAddedAfterInit) {
    uint32_t seen = 0;
    // The hook receives the full address, not the window offset. Mixing it with the value checks
    // both arguments at once.
    holly.reg(0x0C18).on_write = [&](uint32_t a, uint32_t v) { seen = a ^ v; };
    wr(W + 0x0C18, 1);
    EXPECT_EQ(seen, (W + 0x0C18) ^ 1u);
}

TEST_F(HollyTest, RecordsAddedAfterAccessesAreReached) {
    // Accesses first, so that the lookup has been built.
    EXPECT_EQ(rd(W + 0x0200), 0u);
    // Nothing is registered at this offset yet, so the write is dropped.
    wr(W + 0x0200, 5);
    // The record appears after the lookup was built, so the next accesses fail unless the lookup
    // takes in new records.
    Holly::Register& r = holly.reg(0x0200);
    r.readable = r.writable = true;
    wr(W + 0x0200, 0x1234);
    EXPECT_EQ(rd(W + 0x0200), 0x1234u);
    EXPECT_EQ(r.value, 0x1234u);
    // A status word still reads the controller and a channel's suspend word
    // takes only bit 0.
    holly.raise_interrupt(Holly::INT_VBLANK_IN, false);
    EXPECT_EQ(rd(ISTNRM), 1u << Holly::INT_VBLANK_IN);
    wr(W + 0x101C, 0xFFFFFFFF);
    EXPECT_EQ(rd(W + 0x101C), 1u);
}

}  // namespace
}  // namespace qv
