#pragma once
// Helpers for board tests: boards built from small synthetic BIOS images,
// a recording recompiler hook, and scheduler stepping without the processor.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "board/board.h"
#include "tests/support/programs.h"

namespace board_test {

inline std::vector<uint8_t> image_of(const qv::Program& p) {
    return std::vector<uint8_t>(p.data, p.data + p.size);
}

// A BIOS of `size` bytes whose byte i is (i * 7 + 3) & 0xFF.
inline std::vector<uint8_t> pattern_bios(size_t size) {
    std::vector<uint8_t> b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

inline std::unique_ptr<naomi2::Board> make_board(std::vector<uint8_t> bios, bool reset = true,
                                                 std::vector<uint8_t> serial = {},
                                                 std::vector<uint8_t> main = {}) {
    auto b = std::make_unique<naomi2::Board>(std::move(bios), serial, main);
    if (reset) b->reset();
    return b;
}

// Records the write notices the board sends; watches the pages it is told.
struct RecordingRec : sh4::Recompiler {
    uint8_t flags[8192] = {};
    std::vector<std::pair<uint32_t, uint32_t>> notes;

    RecordingRec() { page_flags = flags; }
    void watch_all_pages() override { std::memset(flags, 1, sizeof flags); }
    bool run(sh4::Cpu&) override { return false; }
    void note_write(uint32_t offset, uint32_t length) override { notes.emplace_back(offset, length); }
};

// Ticks the board's scheduler (no instructions run) until `done` or `limit` ticks.
template <class Done>
inline uint64_t tick_until(naomi2::Board& b, Done done, uint64_t limit = 20000000) {
    uint64_t n = 0;
    while (!done() && n < limit) {
        b.tick();
        ++n;
    }
    return n;
}

}  // namespace board_test
