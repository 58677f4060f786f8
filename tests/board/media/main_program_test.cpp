// The ROM header's main-program load entry: when a game has one, and when
// RAM holds what it names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board.h"

namespace {

struct Case {
    const char* what;
    // Final size of the ROM. The entry is three 32-bit words at 0x360, so the header must reach
    // 0x360 + 12 = 0x36C bytes.
    size_t rom_size;
    uint32_t from, to, length;
    bool copy;  // the entry's bytes put into RAM
    bool has, loaded;
};

TEST(MainProgram, EntryAndLoadedTable) {
    // In the long entry, 0x1000 + 0x100000 runs far past the 0x2000-byte ROM and is still
    // accepted, so the bounds apply to the compared bytes. The rejected ones overrun with just
    // 0x100 bytes: 0x1F80 + 0x100 = 0x2080.
    const Case cases[] = {
        {"an entry, not copied", 0x2000, 0x1000, 0x10000, 0x100, false, true, false},
        {"an entry, copied", 0x2000, 0x1000, 0x10000, 0x100, true, true, true},
        {"a long entry compares its first 256 bytes", 0x2000, 0x1000, 0x10000, 0x100000, true, true, true},
        {"offset and address masked to 29 and 25 bits", 0x2000, 0xE0001000, 0x8E010000, 0x100, true, true, true},
        {"an empty entry: none, and loaded at once", 0x2000, 0x1000, 0x10000, 0, false, false, true},
        {"past the ROM's end", 0x2000, 0x1F80, 0x10000, 0x100, false, false, false},
        {"past RAM's end", 0x2000, 0x1000, 0x1FFFFC0, 0x100, false, false, false},
        {"a header one byte short", 0x36B, 0, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        naomi2::Board board(std::vector<uint8_t>(64, 0), {}, {});
        std::vector<uint8_t>& rom = board.media.rom;
        // Large enough for the entry to be written in full; the resize below then cuts the ROM to
        // the size under test.
        rom.assign(std::max<size_t>(c.rom_size, 0x36C), 0);
        for (size_t i = 0x1000; i < rom.size(); ++i) rom[i] = uint8_t(i * 7 + 1);
        const uint32_t entry[3] = {c.from, c.to, c.length};
        std::memcpy(&rom[0x360], entry, sizeof entry);
        rom.resize(c.rom_size);
        board.reset();
        // Must follow the reset, which clears RAM. The masks turn 0x8E010000 into 0x10000 and
        // 0xE0001000 into 0x1000.
        if (c.copy) std::memcpy(&board.system_ram[c.to & 0x1FFFFFF], &rom[c.from & 0x1FFFFFFF], 0x100);
        EXPECT_EQ(naomi2::has_main_program_entry(board), c.has) << c.what;
        EXPECT_EQ(naomi2::main_program_loaded(board), c.loaded) << c.what;
    }
}

}  // namespace
