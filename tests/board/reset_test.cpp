// Power-on reset: what it clears, what it arms and what survives.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/board/board_rig.h"

namespace {

using board_test::make_board;
using board_test::pattern_bios;
using naomi2::Board;

// After reset only three slots are armed, and the line event is due after exactly one line.
TEST(BoardReset, ArmsOnlyTheFreeRunningEvents) {
    auto b = make_board(pattern_bios(16));
    EXPECT_EQ(b->scheduler.slots[Board::kSampleSlot].due, 4535);
    EXPECT_EQ(b->scheduler.slots[Board::kClockSlot].due, 200000000);
    EXPECT_EQ(b->scheduler.slots[Board::kLineSlot].due, 12711);
    for (int slot : {0, 1, 3, 6, 7, 8, 9, 10, 16, 17}) EXPECT_FALSE(b->scheduler.armed(slot)) << slot;
    EXPECT_EQ(b->holly.cycles_per_line, 12711u);
    EXPECT_EQ(b->holly.lines_per_field, 263u);
    // The product of the two values above: 12711 * 263 = 3342993.
    EXPECT_EQ(b->holly.cycles_per_field, 3342993u);
    EXPECT_EQ(b->holly.line, 0u);
    EXPECT_EQ(b->cpu.pc, 0xA0000000u);
    EXPECT_EQ(b->cpu.get_sr(), 0x700000F0u);
    EXPECT_EQ(b->cpu.budget, 448);
    // A board from make_board has already been reset once, so tests that reset it again start from
    // this count.
    EXPECT_EQ(b->reset_count, 1u);
}

TEST(BoardReset, ClearsMemoriesAndKeepsWhatSurvives) {
    auto b = make_board(pattern_bios(64));
    int hook_calls = 0;
    // The hook, the ROM, the EEPROM image, the clock seed and the two stamp counters are set here
    // because they must outlive the reset. The writes that follow leave marks that it must remove.
    b->field_hook = [&] { ++hook_calls; };
    b->media.rom = {1, 2, 3};
    b->main_eeprom[0] = 0x42;
    b->aica.clock_seed = 1000;
    b->vram_stamp = 11;
    b->snapshot_stamp = 12;
    b->write32(0x8C000000, 1);
    b->write32(0x00800000, 1);
    b->write32(0x04000000, 1);
    b->write32(0x0A000000, 1);
    b->write32(0x00200000, 1);
    b->write32(0xE5000000, 1);
    // Moves the latch away from its reset value, so the 0x0F below can come only from the reset.
    b->write32(0x01018000, 0);
    b->write32(0x08800010, 5);
    b->dropped_yuv_bursts = 3;
    b->reset();
    EXPECT_EQ(b->read32(0x8C000000), 0u);
    EXPECT_EQ(b->read32(0x00800000), 0u);
    EXPECT_EQ(b->read32(0x04000000), 0u);
    EXPECT_EQ(b->read32(0x0A000000), 0u);
    EXPECT_EQ(b->read32(0x00200000), 0u);
    EXPECT_TRUE(b->unbacked.empty());
    EXPECT_EQ(b->system_latch, 0x0Fu);
    EXPECT_EQ(b->geometry_word_a, 0u);
    EXPECT_EQ(b->dropped_yuv_bursts, 0u);
    // Each entry takes the current counter instead of zero. ASSERT stops at the first mismatch, so
    // a failure does not print one message per entry.
    for (uint32_t s : b->vram_stamps) ASSERT_EQ(s, 11u);
    for (uint32_t s : b->texture_ram_stamps) ASSERT_EQ(s, 12u);
    EXPECT_EQ(b->vram_stamp, 11u) << "reset stamps but does not advance the counters";
    EXPECT_EQ(b->snapshot_stamp, 12u);
    EXPECT_EQ(b->maple.eeprom[0], 0x42) << "the I/O board's EEPROM takes the main image";
    // The running clock restarts from the seed, which itself is kept.
    EXPECT_EQ(b->aica.clock, 1000u);
    EXPECT_EQ(b->media.rom.size(), 3u);
    EXPECT_EQ(b->bios.size(), 64u);
    ASSERT_TRUE(b->field_hook);
    // The processor must still point at this board after being reset, or its next access would
    // have no bus.
    EXPECT_EQ(b->cpu.bus, b.get());
}

TEST(BoardReset, TwiceIsOnceExceptTheCount) {
    auto once = make_board(pattern_bios(64));
    auto twice = make_board(pattern_bios(64));
    // Dirties the second board, so that equal hashes also prove that the extra reset removed the
    // write.
    twice->write32(0x8C000010, 7);
    twice->reset();
    EXPECT_EQ(twice->reset_count, once->reset_count + 1);
    // The hashes agree although the reset counts differ, so the hash does not include the count.
    EXPECT_EQ(naomi2::state_hash(*once), naomi2::state_hash(*twice));
    EXPECT_EQ(std::memcmp(once->holly.pvr_regs, twice->holly.pvr_regs, sizeof once->holly.pvr_regs), 0);
    for (int s = 0; s < naomi2::Scheduler::SLOT_COUNT; ++s) {
        EXPECT_EQ(once->scheduler.slots[s].due, twice->scheduler.slots[s].due) << s;
        EXPECT_EQ(once->scheduler.slots[s].last, twice->scheduler.slots[s].last) << s;
    }
    EXPECT_EQ(once->scheduler.now(), twice->scheduler.now());
}

TEST(BoardReset, SoundProcessorHeldUntilReleased) {
    auto b = make_board({});
    EXPECT_EQ(b->read32(0x00702C00), 0u);
    EXPECT_EQ(b->aica.arm.running, 0);
    // The register already read 0 while the processor was held. It is the write of 0 that starts
    // it, not a change of the value read back.
    b->write32(0x00702C00, 0);
    EXPECT_EQ(b->aica.arm.running, 1);
}

}  // namespace
