// Instruction fetches outside system RAM: the direct blocks read exactly
// what the bus reads at every block of the address space, and the plain
// memories are the ones taken directly.
#include <gtest/gtest.h>

#include <random>

#include "cpu/interp.h"
#include "tests/board/board_rig.h"

namespace {

using board_test::make_board;
using board_test::pattern_bios;
using naomi2::Board;

void fill(base::ZeroedBytes& mem, uint32_t seed) {
    std::mt19937 rng(seed);
    for (uint8_t& byte : mem) byte = static_cast<uint8_t>(rng());
}

std::unique_ptr<Board> patterned_board() {
    auto b = make_board(pattern_bios(Board::kBiosBytes));
    b->reset();
    fill(b->wave_ram, 1);
    fill(b->texture_ram, 2);
    fill(b->area10_ram, 3);
    return b;
}

TEST(FetchBlocks, EveryBlockFetchesWhatTheBusReads) {
    auto b = patterned_board();
    // Offsets inside a 2 MB block that stay clear of registers with read
    // side effects (the system latch, the media board and sound windows).
    constexpr uint32_t offsets[] = {0x000000, 0x001000, 0x123456, 0x1FFFFE};
    constexpr uint32_t regions[] = {0x00000000, 0x60000000, 0x80000000, 0xA0000000, 0xC0000000};
    for (uint32_t region : regions) {
        for (uint32_t block = 0; block < sh4::FETCH_BLOCKS; ++block) {
            for (uint32_t off : offsets) {
                const uint32_t a = region | (block << 21) | off;
                if (a >= 0x7C000000 && a <= 0x7FFFFFFF) continue;  // operand-cache RAM
                ASSERT_EQ(sh4::fetch_outside_ram(b->cpu, a), b->fetch16(a))
                    << std::hex << "address 0x" << a;
            }
        }
    }
}

struct Plain {
    const char* name;
    uint32_t address;
    bool direct;
};

TEST(FetchBlocks, PlainMemoriesAreDirect) {
    auto b = patterned_board();
    ASSERT_EQ(b->cpu.fetch_blocks, b->fetch_blocks.data());
    const Plain cases[] = {
        {"wave RAM", 0x00800000, true},
        {"wave RAM, bit 25 mirror", 0x02FFFFFE, true},
        {"wave RAM, mirror in P1", 0xA2900000, true},
        {"past wave RAM", 0x01000000, false},
        {"BIOS at bit 25 (reads 0)", 0xA2000000, false},
        {"texture RAM, 64-bit path", 0xA4000000, true},
        {"texture RAM, 64-bit path mirror", 0x06FFFFFE, true},
        {"texture RAM, 32-bit path", 0x05000000, false},
        {"area-10 RAM", 0x0A000000, true},
        {"area-10 RAM, upper half", 0xABFFFFFE, true},
        {"SRAM block (part unbacked)", 0x00200000, false},
        {"system block", 0x005F6800, false},
        {"sound registers", 0x00700000, false},
        {"geometry window", 0x08000000, false},
        {"texture RAM by LMMODE", 0x11000000, false},
        {"nothing behind it", 0x1C000000, false},
    };
    for (const Plain& c : cases) {
        const sh4::FetchBlock& f = b->fetch_blocks[(c.address >> 21) & 0xFF];
        EXPECT_EQ(f.base != nullptr, c.direct) << c.name;
        if (c.direct) {
            EXPECT_EQ(sh4::fetch_outside_ram(b->cpu, c.address), b->fetch16(c.address)) << c.name;
        }
    }
}

}  // namespace
