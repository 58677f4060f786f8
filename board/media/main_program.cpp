// The ROM header's main-program load entry and whether the BIOS has copied
// it: how the netplay boot and the PC play style know the game has started.
#include <algorithm>
#include <cstring>

#include "board/board.h"

namespace naomi2 {

namespace {

constexpr size_t kEntry = 0x360;
constexpr size_t kHeaderEnd = 0x36C;
constexpr uint32_t kCompared = 256;

uint32_t rom32(const std::vector<uint8_t>& rom, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, &rom[at], 4);
    return v;
}

struct Entry {
    uint64_t from = 0, to = 0, length = 0;
    bool fits = false;
};

Entry entry_of(const Board& board) {
    Entry e;
    const std::vector<uint8_t>& rom = board.media.rom;
    if (rom.size() < kHeaderEnd) return e;
    e.from = rom32(rom, kEntry) & 0x1FFFFFFF;
    e.to = rom32(rom, kEntry + 4) & 0x1FFFFFF;
    e.length = std::min(rom32(rom, kEntry + 8), kCompared);
    e.fits = e.from + e.length <= rom.size() && e.to + e.length <= board.system_ram.size();
    return e;
}

}  // namespace

bool has_main_program_entry(const Board& board) {
    const Entry e = entry_of(board);
    return e.fits && e.length > 0;
}

bool main_program_loaded(const Board& board) {
    const Entry e = entry_of(board);
    if (!e.fits) return false;
    return std::memcmp(&board.media.rom[e.from], &board.system_ram[e.to], e.length) == 0;
}

}  // namespace naomi2
