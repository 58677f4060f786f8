// G1 DMA from the media board: steps, timing, the end interrupt, stopping,
// the sources past the image and the two destination paths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/system/holly.h"

namespace {

using naomi2::Board;
using naomi2::Holly;
using naomi2::MediaBoard;

// Runs G1 transfers on a whole Board and checks when each step falls, how far the registers have
// moved and which bytes arrive. Rig wraps the DMA slot's callback, so each step the scheduler
// fires is logged in step_times and step_moved before the event is rescheduled as usual. A test
// calls start, lets run tick the board and then reads the logs, the registers and RAM.
// RecordingRec stands in for the recompiler and only notes the writes reported to it.
struct RecordingRec : sh4::Recompiler {
    uint8_t flags[8192] = {};
    std::vector<std::pair<uint32_t, uint32_t>> notes;
    // page_flags points into this same object, so a copy would keep using the first one's array.
    RecordingRec() { page_flags = flags; }
    void watch_all_pages() override { std::memset(flags, 1, sizeof flags); }
    bool run(sh4::Cpu&) override { return false; }
    void note_write(uint32_t offset, uint32_t length) override { notes.emplace_back(offset, length); }
};

struct Rig {
    std::unique_ptr<Board> b = std::make_unique<Board>(std::vector<uint8_t>{}, std::vector<uint8_t>{},
                                                       std::vector<uint8_t>{});
    std::vector<uint64_t> step_times;  // due time of each step
    std::vector<uint32_t> step_moved;  // SB_GDLEND after each step

    explicit Rig(size_t rom_size, bool m2 = false, bool gdrom = false) {
        b->media.rom.resize(rom_size);
        // Byte i is i * 13 + 7 modulo 256, so the image begins 7, 20, 33, and neighbouring offsets
        // hold different values.
        for (size_t i = 0; i < rom_size; ++i) b->media.rom[i] = uint8_t(i * 13 + 7);
        b->media.m2 = m2;
        b->media.gdrom = gdrom;
        b->reset();
        auto& slot = b->scheduler.slots[MediaBoard::kDmaSlot];
        // The copy must be taken before the slot is overwritten, or the wrapper would call itself.
        // It captures this as well, so the Rig must not be moved.
        auto inner = slot.callback;
        slot.callback = [this, inner](int interval, int late) {
            // Subtracting the lateness gives the time the step was due, so the expected times are
            // exact although the board advances in whole ticks.
            step_times.push_back(b->scheduler.now() - uint64_t(late));
            int r = inner(interval, late);
            step_moved.push_back(reg(MediaBoard::SB_GDLEND));
            // The inner result is passed on unchanged, because it decides when and whether the
            // next step comes.
            return r;
        };
    }
    uint32_t reg(uint32_t offset) { return b->holly.reg(offset).value; }
    void w(uint32_t offset, uint32_t v) { b->write32(0xA05F6800 + offset, v); }
    // The enable has to be written before the start bit, since a start while disabled is ignored.
    // The source offset is set directly in the media board, not through a register.
    void start(uint32_t dest, uint32_t length, uint32_t source = 0) {
        b->media.dma_offset = source;
        w(MediaBoard::SB_GDSTAR, dest);
        w(MediaBoard::SB_GDLEN, length);
        w(MediaBoard::SB_GDEN, 1);
        w(MediaBoard::SB_GDST, 1);
    }
    bool ended() { return (b->holly.istnrm >> Holly::INT_G1_DMA) & 1; }
    // At 30 ticks to about 13,000 cycles, the default covers some 87,000, well over the 30,000
    // that a 3000-byte transfer takes.
    void run(uint64_t ticks = 200) {
        for (uint64_t i = 0; i < ticks; ++i) b->tick();
    }
    const uint8_t* ram(uint32_t offset) { return b->system_ram.data() + offset; }
};

TEST(G1Dma, HundredBytesMoveAs128InOneStep) {
    Rig r(0x10000);
    std::memset(r.b->system_ram.data(), 0xAA, 0x20000);
    uint64_t t0 = r.b->scheduler.now();
    r.start(0x0C010000, 100, 0x40);
    EXPECT_EQ(r.reg(MediaBoard::SB_GDST), 1u);
    EXPECT_EQ(r.reg(MediaBoard::SB_GDSTARD), 0x0C010000u);
    r.run();
    ASSERT_EQ(r.step_times.size(), 1u);
    // The time is 10 cycles per byte of the requested 100, while the amount moved is rounded up to
    // 128.
    EXPECT_EQ(r.step_times[0], t0 + 1000);
    EXPECT_TRUE(r.ended());
    EXPECT_EQ(r.reg(MediaBoard::SB_GDST), 0u);
    EXPECT_EQ(r.reg(MediaBoard::SB_GDLEND), 128u);
    EXPECT_EQ(r.reg(MediaBoard::SB_GDSTARD), 0x0C010080u);
    EXPECT_EQ(0, std::memcmp(r.ram(0x10000), r.b->media.rom.data() + 0x40, 128));
    EXPECT_EQ(*r.ram(0x10080), 0xAA) << "up to the multiple of 32 only";
    EXPECT_EQ(r.b->media.dma_offset, 0x40u + 128);
}

TEST(G1Dma, ThreeThousandBytesTakeThreeSteps) {
    Rig r(0x10000);
    uint64_t t0 = r.b->scheduler.now();
    r.start(0x0C000000, 3000);
    r.run(200);
    ASSERT_EQ(r.step_times.size(), 3u);
    EXPECT_EQ(r.step_times[0], t0 + 10240);
    EXPECT_EQ(r.step_times[1], t0 + 20480);
    // The steps cover 1024, 1024 and 952 bytes. The last one is timed by the 952 bytes left, 9520
    // cycles, but moves 960, which brings the total to 3008.
    EXPECT_EQ(r.step_times[2], t0 + 20480 + 9520);
    EXPECT_EQ(r.step_moved, (std::vector<uint32_t>{1024, 2048, 3008}));
    EXPECT_TRUE(r.ended());
    EXPECT_EQ(0, std::memcmp(r.ram(0), r.b->media.rom.data(), 3008));
}

TEST(G1Dma, ClearingTheEnableStopsWithoutInterrupt) {
    Rig r(0x10000);
    r.start(0x0C000000, 4096);
    // The second step is due only at 20,480 cycles, so the transfer is stopped between two steps.
    r.run(30);  // about 13,000 cycles: one step done
    ASSERT_EQ(r.step_times.size(), 1u);
    r.w(MediaBoard::SB_GDEN, 0);
    EXPECT_EQ(r.reg(MediaBoard::SB_GDST), 0u);
    r.run(200);
    EXPECT_EQ(r.step_times.size(), 1u);
    EXPECT_FALSE(r.ended());
    r.w(MediaBoard::SB_GDST, 1);  // disabled: ignored
    EXPECT_EQ(r.reg(MediaBoard::SB_GDST), 0u);
    r.w(MediaBoard::SB_GDEN, 1);
    r.w(MediaBoard::SB_GDST, 1);
    EXPECT_EQ(r.reg(MediaBoard::SB_GDSTARD), 0x0C000000u) << "a new transfer starts from SB_GDSTAR";
    EXPECT_EQ(r.reg(MediaBoard::SB_GDLEND), 0u);
    r.run(400);
    EXPECT_TRUE(r.ended());
}

TEST(G1Dma, StartBitWhileRunningChangesNothing) {
    Rig r(0x10000);
    uint64_t t0 = r.b->scheduler.now();
    r.start(0x0C000000, 2048);
    r.run(5);
    // SB_GDSTAR is read only at a start. The running transfer keeps its own position in SB_GDSTARD
    // and ends at 0x0C000000 + 2048.
    r.w(MediaBoard::SB_GDSTAR, 0x0C100000);
    r.w(MediaBoard::SB_GDST, 1);
    r.w(MediaBoard::SB_GDST, 0);  // bit 0 clear: not stored
    EXPECT_EQ(r.reg(MediaBoard::SB_GDST), 1u);
    r.run(200);
    ASSERT_EQ(r.step_times.size(), 2u);
    // A second start that was accepted would have pushed this first step past t0 + 10240.
    EXPECT_EQ(r.step_times[0], t0 + 10240);
    EXPECT_EQ(r.reg(MediaBoard::SB_GDSTARD), 0x0C000800u);
}

TEST(G1Dma, SourcesPastTheImage) {
    struct Case {
        const char* what;
        bool m2, gdrom;
        size_t rom;
        uint32_t source;
        uint8_t fill;  // what lands in RAM
    };
    // The second case starts exactly at the image size, the first offset with no data behind it.
    // The two empty images check that a size of 0 still lets the transfer run to its end.
    const Case cases[] = {
        {"cartridge: zeros", false, false, 0x1000, 0x7FFF0000, 0x00},
        {"cartridge: from the end on", false, false, 0x1000, 0x1000, 0x00},
        {"m2: 0xFF", true, false, 0x1000, 0x01000000, 0xFF},
        {"empty DIMM memory: zeros", false, true, 0, 0x00000000, 0x00},
        {"empty cartridge: zeros", false, false, 0, 0x00000000, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r(c.rom, c.m2, c.gdrom);
        std::memset(r.b->system_ram.data(), 0xAA, 0x4000);
        r.start(0x0C000000, 3000, c.source);
        r.run(400);
        ASSERT_TRUE(r.ended());
        EXPECT_EQ(r.step_times.size(), 3u);
        for (uint32_t i = 0; i < 3008; ++i) ASSERT_EQ(*r.ram(i), c.fill) << i;
        // The byte just past the rounded length keeps the 0xAA fill, so nothing was written too
        // far.
        EXPECT_EQ(*r.ram(3008), 0xAA);
        EXPECT_EQ(r.reg(MediaBoard::SB_GDSTARD), 0x0C000000u + 3008);
    }
}

TEST(G1Dma, CrossingTheImageEndSwitchesToZerosInTheStep) {
    Rig r(0x1000);
    std::memset(r.b->system_ram.data(), 0xAA, 0x1000);
    // Only 20 of the 64 bytes lie inside the image; the other 44 must be zeros, delivered within
    // the same step.
    r.start(0x0C000000, 64, 0x1000 - 20);
    r.run(50);
    ASSERT_TRUE(r.ended());
    EXPECT_EQ(0, std::memcmp(r.ram(0), r.b->media.rom.data() + 0x1000 - 20, 20));
    for (uint32_t i = 20; i < 64; ++i) EXPECT_EQ(*r.ram(i), 0) << i;
    EXPECT_EQ(r.b->media.dma_offset, 0x1000u) << "the source stops at the end";
}

TEST(G1Dma, M2SourceFollowsTheChipMappingOrTheLinearMode) {
    for (bool linear : {false, true}) {
        Rig r(0x1400000, true);
        if (linear) r.b->media.pio_offset = 0x20000000;
        r.start(0x0C000000, 32, 0x00400000);
        r.run(20);
        ASSERT_TRUE(r.ended());
        const uint8_t* want = r.b->media.rom.data() + (linear ? 0x400000 : 0x800000);
        EXPECT_EQ(0, std::memcmp(r.ram(0), want, 32)) << linear;
    }
}

TEST(G1Dma, DestinationsInRamAndElsewhere) {
    Rig r(0x10000);
    RecordingRec rec;
    // Every page is marked as watched, so it does not matter which page the copy lands in.
    rec.watch_all_pages();
    r.b->cpu.rec = &rec;
    r.start(0x0C010000, 64);
    r.run(20);
    ASSERT_TRUE(r.ended());
    EXPECT_EQ(0, std::memcmp(r.ram(0x10000), r.b->media.rom.data(), 64));
    // One note covers the whole step, given as an offset into RAM and not as a bus address.
    EXPECT_EQ(rec.notes, (std::vector<std::pair<uint32_t, uint32_t>>{{0x10000, 64}}));

    // Texture memory: through 32-bit bus writes.
    r.b->holly.istnrm = 0;
    r.start(0xA5000000, 64, 0x100);
    r.run(20);
    ASSERT_TRUE(r.ended());
    for (uint32_t k = 0; k < 64; k += 4) {
        const uint8_t* s = r.b->media.rom.data() + 0x100 + k;
        // The expected word is put together low byte first, the order in which the bus writes must
        // have stored the image bytes.
        EXPECT_EQ(r.b->read32(0xA5000000 + k), uint32_t(s[0] | s[1] << 8 | s[2] << 16 | uint32_t(s[3]) << 24)) << k;
    }
    // rec is declared after r and so is destroyed first; detaching it keeps the board from holding
    // a pointer to a dead object.
    r.b->cpu.rec = nullptr;
}

}  // namespace
