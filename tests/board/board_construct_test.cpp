// Board construction: images, memories, stamps, identities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/board/board_rig.h"

namespace {

using board_test::make_board;
using board_test::pattern_bios;
using naomi2::Board;

// Byte i holds i + 1, so in the images built here, at most 133 bytes long, no byte is zero and
// each value tells its position.
std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i + 1);
    return v;
}

// An image one byte short, one byte long or empty is ignored whole, never cut or padded: the main
// EEPROM then stays zero and the serial ones keep their built-in default.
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
        // make_board takes the serial image before the main one, the reverse of the order in Case.
        auto b = make_board({}, false, counting(c.serial_size), counting(c.main_size));
        if (c.main_taken) {
            // Bytes of every 16-bit word exchanged.
            EXPECT_EQ(b->main_eeprom[0], 2);
            EXPECT_EQ(b->main_eeprom[1], 1);
            // The last word of the image is 127, 128, so after the exchange the final byte is 127.
            EXPECT_EQ(b->main_eeprom[127], 127);
        } else {
            for (uint8_t x : b->main_eeprom) ASSERT_EQ(x, 0);
        }
        // One serial image fills both chips, so each is checked.
        for (const naomi2::SerialEeprom* e : {&b->serial_eeprom_a, &b->serial_eeprom_b}) {
            if (c.serial_taken) {
                EXPECT_EQ(e->image[0], 1);
                EXPECT_EQ(e->image[131], 132);
            } else {
                // The default is a single word in host byte order followed by zeros, hence the
                // copy into a uint32_t and the loop from byte 4.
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
    // Passing false skips reset(), so the values below come from construction alone.
    auto b = make_board(pattern_bios(16), false);
    EXPECT_EQ(b->cpu.bus, b.get());
    // The processor holds raw pointers into these vectors, so resizing one later would leave it
    // pointing at freed memory.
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
    // The condition is never true, so all 20000 ticks run. At 448 cycles each that is 8,960,000
    // cycles, more than two fields of 3,342,993, so a running video line would have called the
    // hook.
    board_test::tick_until(*b, [] { return false; }, 20000);  // ~9 million cycles
    EXPECT_EQ(fields, 0);
}

TEST(BoardConstruct, TwoLiveBoardsHaveDifferentIdentities) {
    auto a = make_board({}, false);
    auto b = make_board({}, false);
    EXPECT_NE(a->identity, b->identity);
}

// A board's memories start zero also where an earlier board's written
// memories were.
TEST(BoardConstruct, MemoriesStartZeroAfterADirtyBoard) {
    auto zero = [](const base::ZeroedBytes& m) {
        return std::all_of(m.begin(), m.end(), [](uint8_t b) { return b == 0; });
    };
    // The first round's board is freed at the end of the loop body, so the second round's may get
    // the same blocks, still full of 0x5A unless they are cleared.
    for (int round = 0; round < 2; ++round) {
        auto b = make_board(pattern_bios(16), false);
        for (base::ZeroedBytes* m : {&b->system_ram, &b->wave_ram, &b->texture_ram, &b->area10_ram}) {
            ASSERT_TRUE(zero(*m)) << "round " << round;
            std::memset(m->data(), 0x5A, m->size());
        }
    }
}

}  // namespace
