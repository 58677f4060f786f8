// End to end on the board: a synthetic BIOS G1-DMAs the cartridge's first
// 64 KiB into system RAM and jumps there; the synthetic game writes its
// signature and reads a word of the first bank through the data port.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/system/holly.h"
#include "tests/support/programs.h"

QV_PROGRAM(g1_boot_bios);
QV_PROGRAM(g1_boot_game);

namespace {

TEST(MediaBoot, BiosCopiesTheGameAndTheGameRuns) {
    std::vector<uint8_t> bios(qv_prog_g1_boot_bios.data, qv_prog_g1_boot_bios.data + qv_prog_g1_boot_bios.size);
    auto b = std::make_unique<naomi2::Board>(std::move(bios), std::vector<uint8_t>{}, std::vector<uint8_t>{});
    std::vector<uint8_t>& rom = b->media.rom;
    rom.assign(0x1100000, 0);
    for (size_t i = 0; i < 0x20000; ++i) rom[i] = uint8_t(i * 5 + 1);
    std::memcpy(rom.data(), qv_prog_g1_boot_game.data, qv_prog_g1_boot_game.size);
    rom[0x1000000] = 0xDE;
    rom[0x1000001] = 0xC0;
    b->reset();
    int fields = 0;
    b->field_hook = [&] { ++fields; };
    while (fields < 5) b->cpu.run();
    EXPECT_EQ(b->read32(0x8C000100), 0x5AFE600Du);
    EXPECT_EQ(b->read32(0x8C000104), 0x0000C0DEu);
    EXPECT_EQ(0, std::memcmp(b->system_ram.data() + 0x10000, rom.data(), 0x10000));
    EXPECT_NE(b->system_ram[0x20000], rom[0x10000]) << "64 KiB and no more";
    EXPECT_TRUE((b->holly.istnrm >> naomi2::Holly::INT_G1_DMA) & 1);
    EXPECT_EQ(b->media.dma_offset, 0x10000u);
}

}  // namespace
