/*
 * Builds a board ready to boot the synthetic game, with its own clock seed and EEPROM fill.
 */
#pragma once
// A board with the G1-DMA boot BIOS and the synthetic cartridge game "ZZZ".
#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "tests/support/programs.h"

QV_PROGRAM(net_g1_boot_bios);
QV_PROGRAM(zzz_game);

namespace vf4_test {

inline std::unique_ptr<naomi2::Board> zzz_board(uint32_t clock_seed, uint8_t eeprom_fill = 0) {
    std::vector<uint8_t> bios(qv_prog_net_g1_boot_bios.data,
                              qv_prog_net_g1_boot_bios.data + qv_prog_net_g1_boot_bios.size);
    auto b = std::make_unique<naomi2::Board>(std::move(bios), std::vector<uint8_t>{},
                                             std::vector<uint8_t>(128, eeprom_fill));
    b->media.rom.assign(0x20000, 0);
    // The rest of the 128 KiB image stays zero. The copy has no size check, so the game must fit.
    std::memcpy(b->media.rom.data(), qv_prog_zzz_game.data, qv_prog_zzz_game.size);
    b->media.gdrom = false;
    b->aica.clock_seed = clock_seed;
    // Reset comes last, so the boot starts with the cartridge and the clock seed in place.
    b->reset();
    return b;
}

}  // namespace vf4_test
