// Board construction, power-on reset and the wiring callbacks.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/board/board_rig.h"

namespace {

using board_test::make_board;
using board_test::pattern_bios;
using naomi2::Board;

std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i + 1);
    return v;
}

TEST(BoardConstruct, EepromImagesOfTheRightSizeOnly) {
    struct Case {
        size_t main_size;
        size_t serial_size;
        bool main_taken;
        bool serial_taken;
    };
    const Case cases[] = {
        {128, 132, true, true}, {127, 131, false, false}, {129, 133, false, false}, {0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main_size);
        auto b = make_board({}, false, counting(c.serial_size), counting(c.main_size));
        if (c.main_taken) {
            // Bytes of every 16-bit word exchanged.
            EXPECT_EQ(b->main_eeprom[0], 2);
            EXPECT_EQ(b->main_eeprom[1], 1);
            EXPECT_EQ(b->main_eeprom[127], 127);
        } else {
            for (uint8_t x : b->main_eeprom) ASSERT_EQ(x, 0);
        }
        for (const naomi2::SerialEeprom* e : {&b->serial_eeprom_a, &b->serial_eeprom_b}) {
            if (c.serial_taken) {
                EXPECT_EQ(e->image[0], 1);
                EXPECT_EQ(e->image[131], 132);
            } else {
                uint32_t first;
                std::memcpy(&first, e->image, 4);
                EXPECT_EQ(first, 0x55AA0019u);
                for (size_t i = 4; i < naomi2::SerialEeprom::kImageBytes; ++i) ASSERT_EQ(e->image[i], 0);
            }
        }
        EXPECT_EQ(b->media.eeprom, &b->serial_eeprom_b);
    }
}

TEST(BoardConstruct, InitialStateBeforeReset) {
    auto b = make_board(pattern_bios(16), false);
    EXPECT_EQ(b->cpu.bus, b.get());
    EXPECT_EQ(b->cpu.ram, b->system_ram.data());
    EXPECT_EQ(b->cpu.area10, b->area10_ram.data());
    EXPECT_EQ(b->cpu.area10_stamps, b->area10_ram_stamps.data());
    EXPECT_EQ(b->cpu.area10_stamp, &b->snapshot_stamp);
    EXPECT_EQ(b->cpu.rec, nullptr);
    EXPECT_EQ(b->cpu.running, 0);
    EXPECT_EQ(b->bios.size(), 16u);
    EXPECT_EQ(b->system_ram.size(), Board::kSystemRamBytes);
    EXPECT_EQ(b->wave_ram.size(), Board::kWaveRamBytes);
    EXPECT_EQ(b->texture_ram.size(), Board::kTextureRamBytes);
    EXPECT_EQ(b->area10_ram.size(), Board::kArea10RamBytes);
    EXPECT_EQ(b->vram_stamp, 1u);
    EXPECT_EQ(b->snapshot_stamp, 1u);
    ASSERT_EQ(b->vram_stamps.size(), 4096u);
    for (uint32_t s : b->vram_stamps) ASSERT_EQ(s, 1u);
    EXPECT_EQ(b->system_ram_stamps.size(), 8192u);
    EXPECT_EQ(b->wave_ram_stamps.size(), 2048u);
    EXPECT_EQ(b->texture_ram_stamps.size(), 4096u);
    EXPECT_EQ(b->area10_ram_stamps.size(), 8192u);
    EXPECT_EQ(b->system_latch, 0x0Fu);
    EXPECT_EQ(b->geometry_word_b, 0x31u);
    EXPECT_EQ(b->snapshot_rec_base, -1);
    EXPECT_EQ(b->aica.clock_seed, 631152000u);
    EXPECT_EQ(b->aica.music_volume, 256);
    EXPECT_EQ(b->aica.sample_output, nullptr);
    // Nothing runs the video line, sound or clock before the first reset.
    for (int slot : {Board::kLineSlot, Board::kClockSlot, Board::kSampleSlot})
        EXPECT_FALSE(b->scheduler.armed(slot)) << slot;
}

TEST(BoardConstruct, UnresetBoardProducesNoFieldEnd) {
    auto b = make_board(pattern_bios(16), false);
    int fields = 0;
    b->field_hook = [&] { ++fields; };
    board_test::tick_until(*b, [] { return false; }, 20000);  // ~9 million cycles
    EXPECT_EQ(fields, 0);
}

TEST(BoardConstruct, TwoLiveBoardsHaveDifferentIdentities) {
    auto a = make_board({}, false);
    auto b = make_board({}, false);
    EXPECT_NE(a->identity, b->identity);
}

TEST(BoardReset, ArmsOnlyTheFreeRunningEvents) {
    auto b = make_board(pattern_bios(16));
    EXPECT_EQ(b->scheduler.slots[Board::kSampleSlot].due, 4535);
    EXPECT_EQ(b->scheduler.slots[Board::kClockSlot].due, 200000000);
    EXPECT_EQ(b->scheduler.slots[Board::kLineSlot].due, 12711);
    for (int slot : {0, 1, 3, 6, 7, 8, 9, 10, 16, 17}) EXPECT_FALSE(b->scheduler.armed(slot)) << slot;
    EXPECT_EQ(b->holly.cycles_per_line, 12711u);
    EXPECT_EQ(b->holly.lines_per_field, 263u);
    EXPECT_EQ(b->holly.cycles_per_field, 3342993u);
    EXPECT_EQ(b->holly.line, 0u);
    EXPECT_EQ(b->cpu.pc, 0xA0000000u);
    EXPECT_EQ(b->cpu.get_sr(), 0x700000F0u);
    EXPECT_EQ(b->cpu.budget, 448);
    EXPECT_EQ(b->reset_count, 1u);
}

TEST(BoardReset, ClearsMemoriesAndKeepsWhatSurvives) {
    auto b = make_board(pattern_bios(64));
    int hook_calls = 0;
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
    for (uint32_t s : b->vram_stamps) ASSERT_EQ(s, 11u);
    for (uint32_t s : b->texture_ram_stamps) ASSERT_EQ(s, 12u);
    EXPECT_EQ(b->vram_stamp, 11u) << "reset stamps but does not advance the counters";
    EXPECT_EQ(b->snapshot_stamp, 12u);
    EXPECT_EQ(b->maple.eeprom[0], 0x42) << "the I/O board's EEPROM takes the main image";
    EXPECT_EQ(b->aica.clock, 1000u);
    EXPECT_EQ(b->media.rom.size(), 3u);
    EXPECT_EQ(b->bios.size(), 64u);
    ASSERT_TRUE(b->field_hook);
    EXPECT_EQ(b->cpu.bus, b.get());
}

TEST(BoardReset, TwiceIsOnceExceptTheCount) {
    auto once = make_board(pattern_bios(64));
    auto twice = make_board(pattern_bios(64));
    twice->write32(0x8C000010, 7);
    twice->reset();
    EXPECT_EQ(twice->reset_count, once->reset_count + 1);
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
    b->write32(0x00702C00, 0);
    EXPECT_EQ(b->aica.arm.running, 1);
}

TEST(BoardWiring, RamSpan) {
    auto b = make_board({}, false);
    uint8_t* ram = b->system_ram.data();
    struct Case {
        uint32_t address, length;
        uint8_t* expect;
    };
    const Case cases[] = {
        {0x0C000000, 0x2000000, ram},
        {0x0C000001, 0x2000000, nullptr},
        {0x8C000000, 16, ram},
        {0x0E000010, 16, ram + 0x10},
        {0x0DFFFFF0, 16, ram + 0x1FFFFF0},
        {0x0DFFFFF0, 17, nullptr},
        {0x0C000010, 0xFFFFFFFF, nullptr},
        {0x0A000000, 16, nullptr},
        {0xEC000000, 16, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(b->ram_span(c.address, c.length), c.expect);
    }
}

TEST(BoardWiring, CodePageNoticeChecksFirstAndLastByte) {
    auto b = make_board({}, false);
    board_test::RecordingRec rec;
    b->code_page_notice(0x8C001000, 4);  // no recompiler: nothing happens
    b->cpu.rec = &rec;
    rec.flags[1] = 1;
    b->code_page_notice(0x8C000000, 0x1000);  // ends exactly at the boundary: page 0 only
    b->code_page_notice(0x8C000000, 0x1001);  // last byte on page 1
    b->code_page_notice(0x8C002000, 0);       // length 0: the byte before is the last
    using P = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(rec.notes, (std::vector<P>{{0, 0x1001}, {0x2000, 0}}));
    b->cpu.rec = nullptr;
}

TEST(BoardWiring, DmaHooksSeeTheProcessorsMap) {
    auto b = make_board(pattern_bios(16));
    b->write32(0x8C000040, 0x12345678);
    EXPECT_EQ(b->maple.read_word(0xAC000040), 0x12345678u);
    EXPECT_EQ(b->media.read32(0x0E000040), 0x12345678u);
    b->media.write32(0x8C000044, 0xCAFE);
    EXPECT_EQ(b->read32(0x8C000044), 0xCAFEu);
    EXPECT_EQ(b->maple.host_pointer(0x8C000040, 8), b->system_ram.data() + 0x40);
    EXPECT_EQ(b->ta.source_address(), b->onchip.sar2());
    b->write32(0xFFA00020, 0x0C001234);  // SAR2
    EXPECT_EQ(b->ta.source_address(), 0x0C001234u);
}

TEST(BoardWiring, MediaInterruptIsALevelOnExternalBitThree) {
    auto b = make_board({});
    b->write32(0x005F6934, 0x08);  // SB_IML6EXT
    b->media.irq(true);
    EXPECT_TRUE(b->media.irq_pending());
    EXPECT_EQ(b->holly.istext, 0x08u);
    EXPECT_TRUE(b->cpu.is_pending(sh4::IntSource::IRL6));
    b->media.irq(false);
    EXPECT_FALSE(b->media.irq_pending());
    EXPECT_FALSE(b->cpu.is_pending(sh4::IntSource::IRL6));
}

TEST(BoardWiring, NetworkEventArmedWithDelayZeroFiresAtTheNextTick) {
    auto b = make_board({});
    int fired = 0;
    b->scheduler.slots[Board::kNetworkSlot].callback = [&](int, int) {
        ++fired;
        return 0;
    };
    b->media.arm_network_event(0);
    EXPECT_EQ(b->scheduler.slots[Board::kNetworkSlot].due, static_cast<int32_t>(b->scheduler.now()));
    b->tick();
    EXPECT_EQ(fired, 1);
    b->media.arm_network_event(-1);
    EXPECT_FALSE(b->scheduler.armed(Board::kNetworkSlot));
}

TEST(BoardWiring, FieldEndStopsTheProcessorWithOrWithoutAHook) {
    auto b = make_board({});
    b->cpu.running = 1;
    b->cpu.budget = 100;
    b->holly.field_end_hook();
    EXPECT_EQ(b->cpu.running, 0);
    EXPECT_EQ(b->cpu.budget, 0);
    int calls = 0;
    b->field_hook = [&] {
        ++calls;
        EXPECT_EQ(b->cpu.running, 1) << "the per-field hook runs before the stop";
    };
    b->cpu.running = 1;
    b->holly.field_end_hook();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b->cpu.running, 0);
}

TEST(BoardWiring, PortAPinsReachSerialEepromA) {
    auto b = make_board({});
    ASSERT_TRUE(b->onchip.pdtra_read_hook);
    EXPECT_EQ(b->onchip.pdtra_read_hook() & 9u, 9u) << "bit 0 always 1; deselected reads high";
    b->onchip.pdtra_write_hook(0x04);  // clock high, selected
    EXPECT_FALSE(b->serial_eeprom_a.deselected);
    EXPECT_EQ(b->serial_eeprom_a.clock, 1);
    EXPECT_EQ(b->onchip.pdtra_read_hook() & 8u, 0u);
}

}  // namespace
