// Maple DMA: command lists in a RAM image, started through the registers,
// completed by the scheduler, with the completion cost and interrupt bits.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "board/system/holly.h"
#include "board/maple/maple.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"

namespace {

using naomi2::Maple;

// The tests build their own Rigs, each joining a Holly, a scheduler and a Maple through callbacks
// onto a private 32 MB RAM. A test lays descriptors and frames into memory, points SB_MDSTAR at
// them and sets SB_MDEN before SB_MDST, because a start without the enable is dropped; the vblank
// test starts through vblank_out instead. Answers wait in the Maple's queue and reach RAM only
// when the event slot fires, so memory and interrupt bits are checked after run_to_completion,
// while the slot and the queue are checked before it.
constexpr uint32_t SB_MDSTAR = 0x0404, SB_MDTSEL = 0x0410, SB_MDEN = 0x0414, SB_MDST = 0x0418,
                   SB_MSYS = 0x0480, SB_MSHTCL = 0x0488, SB_MMSEL = 0x04E8;
constexpr uint32_t kRam = 0x0C000000;

// The callbacks capture this, so a Rig must stay where it was built: a copy's callbacks would
// still use the first one's RAM.
struct Rig {
    sh4::Cpu cpu{};
    naomi2::Holly holly;
    naomi2::Scheduler scheduler;
    Maple maple;
    std::vector<uint8_t> ram = std::vector<uint8_t>(32u << 20);
    std::vector<std::pair<uint32_t, uint32_t>> written;
    std::map<uint32_t, uint32_t> rom_words;  // words outside RAM that read_word serves

    Rig() {
        // rom_words is searched first, then RAM; an address found in neither reads as 0.
        maple.read_word = [this](uint32_t a) {
            if (auto it = rom_words.find(a); it != rom_words.end()) return it->second;
            uint32_t v = 0;
            if (uint8_t* p = maple.host_pointer(a, 4)) std::memcpy(&v, p, 4);
            return v;
        };
        // Bits 26 to 28 select the RAM area, so 0x0C001000 and 0x8C001000 give the same byte, and
        // 0x0E000000 wraps to offset 0. The sum is widened to 64 bits so that a huge length cannot
        // wrap past the size check.
        maple.host_pointer = [this](uint32_t a, uint32_t len) -> uint8_t* {
            if (a >= 0xE0000000 || (a & 0x1C000000) != 0x0C000000) return nullptr;
            uint32_t off = a & 0x1FFFFFF;
            if (uint64_t(off) + len > ram.size()) return nullptr;
            return ram.data() + off;
        };
        maple.dma_written = [this](uint32_t a, uint32_t len) { written.emplace_back(a, len); };
        maple.init(&holly, &scheduler);
        holly.cpu = &cpu;
        holly.scheduler = &scheduler;
        holly.init();
        holly.reset();
        maple.reset(nullptr);
        scheduler.reset();
    }
    // Direct access to the stored value, without the handling that write_reg goes through. Setup
    // values are poked here, while SB_MDEN and SB_MDST go through write_reg because the tests
    // depend on what those writes do.
    uint32_t& reg(uint32_t off) { return holly.registers[off].value; }
    void write_reg(uint32_t off, uint32_t v) { holly.write_register(0x005F6800 + off, v); }
    void put32(uint32_t a, uint32_t v) { std::memcpy(&ram[a & 0x1FFFFFF], &v, 4); }
    uint32_t get32(uint32_t a) {
        uint32_t v;
        std::memcpy(&v, &ram[a & 0x1FFFFFF], 4);
        return v;
    }
    // Runs ticks until the completion slot has fired; returns the cycles.
    uint64_t run_to_completion() {
        uint64_t start = scheduler.now();
        // The tick limit keeps a completion that never fires from hanging the test; the checks
        // after the call then fail instead.
        for (int i = 0; i < 1000000 && scheduler.armed(Maple::kEventSlot); ++i) scheduler.tick();
        return scheduler.now() - start;
    }
};

// The code sits in the lowest byte and the word count in the highest: frame_header(0x80, 1) is
// 0x01002080.
uint32_t frame_header(uint8_t code, uint8_t words) {
    return code | 0x20u << 8 | 0x00u << 16 | uint32_t(words) << 24;
}

TEST(MapleDma, StartNeedsEnable) {
    Rig r;
    r.write_reg(SB_MDST, 1);
    EXPECT_EQ(r.reg(SB_MDST), 0u);
    EXPECT_FALSE(r.scheduler.armed(Maple::kEventSlot));
}

TEST(MapleDma, PortDAnswersNoDeviceAtOnce) {
    Rig r;
    r.put32(kRam + 0x1000, 0x80030000);  // last, port D, length 0
    r.put32(kRam + 0x1004, kRam + 0x2000);
    r.put32(kRam + 0x1008, frame_header(0x01, 0));
    r.reg(SB_MDSTAR) = kRam + 0x1000;
    r.write_reg(SB_MDEN, 1);
    r.write_reg(SB_MDST, 1);
    EXPECT_EQ(r.reg(SB_MDST), 1u);
    ASSERT_TRUE(r.scheduler.armed(Maple::kEventSlot));
    // Zero cycles of delay still means a separate event: SB_MDST reads 1 and the slot stays armed
    // until the scheduler ticks.
    EXPECT_EQ(r.scheduler.slots[Maple::kEventSlot].due - r.scheduler.slots[Maple::kEventSlot].last, 0);
    r.run_to_completion();
    // All ones reads the same in either byte order, so this check does not depend on SB_MMSEL.
    EXPECT_EQ(r.get32(kRam + 0x2000), 0xFFFFFFFFu);
    EXPECT_EQ(r.reg(SB_MDST), 0u);
    EXPECT_TRUE(r.holly.istnrm & (1u << 12));
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0], std::make_pair(kRam + 0x2000, 4u));
}

TEST(MapleDma, CompletionCostAndByteReversal) {
    Rig r;
    // One request of 1 data word (0x80) answered with 12 bytes: the cost is
    // (8 + 3) x 800 + (12 + 3) x 200,000,000 / 92,500 cycles.
    r.put32(kRam + 0x1000, 0x80000001);
    r.put32(kRam + 0x1004, kRam + 0x2000);
    uint32_t header = frame_header(0x80, 1);
    uint32_t data = 0x00000201;
    // Byte-reversed per word with SB_MMSEL = 0.
    r.put32(kRam + 0x1008, __builtin_bswap32(header));
    r.put32(kRam + 0x100C, __builtin_bswap32(data));
    r.reg(SB_MMSEL) = 0;
    r.reg(SB_MDSTAR) = kRam + 0x1000;
    r.write_reg(SB_MDEN, 1);
    r.write_reg(SB_MDST, 1);
    auto& slot = r.scheduler.slots[Maple::kEventSlot];
    // The 8 request bytes are the frame header and its data word; the two descriptor words cost
    // nothing. The second term, 32432.4, is cut to a whole number.
    EXPECT_EQ(slot.due - slot.last, 8800 + 32432);
    r.run_to_completion();
    // Bytes 0x20 and 0x00 of the request header come back exchanged, as 0x00 and 0x20. The answer
    // is reversed per word just like the request.
    EXPECT_EQ(r.get32(kRam + 0x2000), __builtin_bswap32(0x01200080u));
    EXPECT_EQ(r.get32(kRam + 0x2004), __builtin_bswap32(0x03u));
    EXPECT_EQ(r.get32(kRam + 0x2008), __builtin_bswap32(0x00200007u));
}

TEST(MapleDma, BadAddressesAndDisable) {
    {
        Rig r;  // receive address outside RAM: error bit, nothing written
        r.put32(kRam + 0x1000, 0x80030000);
        r.put32(kRam + 0x1004, 0x00001000);
        r.reg(SB_MDSTAR) = kRam + 0x1000;
        r.write_reg(SB_MDEN, 1);
        r.write_reg(SB_MDST, 1);
        r.run_to_completion();
        // The bad receive address does not stop the completion: the error bit and the normal end
        // bit are both set.
        EXPECT_TRUE(r.holly.isterr & (1u << 9));
        EXPECT_TRUE(r.holly.istnrm & (1u << 12));
        EXPECT_TRUE(r.written.empty());
    }
    {
        Rig r;  // a frame outside system RAM: the DMA stops silently
        // Only the two descriptor words are served here. They can be read, but host_pointer
        // refuses the frame behind them at 0x1008, and that is what ends the DMA.
        r.rom_words[0x00001000] = 0x80000001;
        r.rom_words[0x00001004] = kRam + 0x2000;
        r.reg(SB_MDSTAR) = 0x00001000;
        r.write_reg(SB_MDEN, 1);
        r.write_reg(SB_MDST, 1);
        EXPECT_EQ(r.reg(SB_MDST), 0u);
        EXPECT_FALSE(r.scheduler.armed(Maple::kEventSlot));
    }
    {
        // The same after a DMA still waiting: its answers are thrown away,
        // but its completion stays armed and its end interrupt comes.
        Rig r;
        r.put32(kRam + 0x1000, 0x80030000);
        r.put32(kRam + 0x1004, kRam + 0x2000);
        r.rom_words[0x00001000] = 0x80000001;
        r.rom_words[0x00001004] = kRam + 0x2000;
        r.reg(SB_MDSTAR) = kRam + 0x1000;
        r.write_reg(SB_MDEN, 1);
        r.write_reg(SB_MDST, 1);
        ASSERT_TRUE(r.scheduler.armed(Maple::kEventSlot));
        r.reg(SB_MDSTAR) = 0x00001000;
        r.write_reg(SB_MDST, 1);
        // SB_MDST already reads 0 although the first DMA's completion is still armed, so the
        // register alone does not tell whether an interrupt is yet to come.
        EXPECT_EQ(r.reg(SB_MDST), 0u);
        EXPECT_TRUE(r.scheduler.armed(Maple::kEventSlot));
        r.run_to_completion();
        EXPECT_EQ(r.get32(kRam + 0x2000), 0u);
        EXPECT_TRUE(r.written.empty());
        EXPECT_TRUE(r.holly.istnrm & (1u << 12));
    }
    {
        Rig r;  // SB_MDEN cleared before completion: nothing delivered
        r.put32(kRam + 0x1000, 0x80030000);
        r.put32(kRam + 0x1004, kRam + 0x2000);
        r.reg(SB_MDSTAR) = kRam + 0x1000;
        r.write_reg(SB_MDEN, 1);
        r.write_reg(SB_MDST, 1);
        // The enable is dropped after the answer was queued but before the slot fires, so neither
        // the answer nor the end interrupt may arrive.
        r.write_reg(SB_MDEN, 0);
        r.run_to_completion();
        EXPECT_EQ(r.reg(SB_MDST), 0u);
        EXPECT_EQ(r.get32(kRam + 0x2000), 0u);
        EXPECT_FALSE(r.holly.istnrm & (1u << 12));
    }
}

TEST(MapleDma, LongListsStopAtTheAnswerQueueLimit) {
    Rig r;
    // 70 port-D descriptors, each answering into its own buffer word, and a
    // second start before the first completes: the queue never passes 64.
    for (uint32_t i = 0; i < 70; ++i) {
        uint32_t at = kRam + 0x1000 + 12 * i;
        // Only descriptor 69 carries the end flag, so it is the queue limit and not the list that
        // stops the run.
        r.put32(at, (i == 69 ? 0x80000000u : 0) | 0x00030000);
        r.put32(at + 4, kRam + 0x4000 + 32 * i);
        r.put32(at + 8, frame_header(0x01, 0));
    }
    r.reg(SB_MDSTAR) = kRam + 0x1000;
    r.write_reg(SB_MDEN, 1);
    r.write_reg(SB_MDST, 1);
    EXPECT_EQ(r.maple.responses.size(), Maple::kMaxResponses);
    r.write_reg(SB_MDST, 1);
    EXPECT_EQ(r.maple.responses.size(), Maple::kMaxResponses);
    r.run_to_completion();
    // Answers 0 to 63 fill the queue. Number 63 is the last one delivered, and the buffer word of
    // number 64 keeps its initial zero.
    EXPECT_EQ(r.get32(kRam + 0x4000 + 32 * 63), 0xFFFFFFFFu);
    EXPECT_EQ(r.get32(kRam + 0x4000 + 32 * 64), 0u);
    EXPECT_TRUE(r.holly.istnrm & (1u << 12));
}

TEST(MapleDma, VblankStartsWithOneShotLatch) {
    Rig r;
    r.put32(kRam + 0x1000, 0x80030000);
    r.put32(kRam + 0x1004, kRam + 0x2000);
    r.reg(SB_MDSTAR) = kRam + 0x1000;
    r.write_reg(SB_MDEN, 1);
    // SB_MDST is never written in this test; the starts come from vblank_out.
    r.reg(SB_MDTSEL) = 1;
    r.reg(SB_MSYS) |= 1u << 12;
    int starts = 0;
    for (int field = 0; field < 3; ++field) {
        r.maple.vblank_out();
        if (r.scheduler.armed(Maple::kEventSlot)) ++starts;
        // Draining the slot on each pass means that an armed slot after the next vblank_out is a
        // new start, not the old one left over.
        r.run_to_completion();
    }
    EXPECT_EQ(starts, 1);
    // With bit 12 of SB_MSYS set, one start uses up the latch, and writing SB_MSHTCL permits one
    // more.
    r.write_reg(SB_MSHTCL, 1);
    r.maple.vblank_out();
    EXPECT_TRUE(r.scheduler.armed(Maple::kEventSlot));
    r.run_to_completion();

    r.reg(SB_MSYS) &= ~(1u << 12);
    // The last start used the latch up again, so it is released before counting with bit 12 clear,
    // where all three vblanks start a DMA.
    r.write_reg(SB_MSHTCL, 1);
    starts = 0;
    for (int field = 0; field < 3; ++field) {
        r.maple.vblank_out();
        if (r.scheduler.armed(Maple::kEventSlot)) ++starts;
        r.run_to_completion();
    }
    EXPECT_EQ(starts, 3);
}

}  // namespace
