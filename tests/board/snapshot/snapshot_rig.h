#pragma once
// Helpers for snapshot tests, the snapshot fuzzer and the benchmark: boards
// built from the synthetic BIOS images of the build, a recompiler stand-in
// that stamps the system-RAM pages it is told of, and the offsets of the
// fields inside a snapshot.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"

namespace snap_test {

constexpr size_t kHeaderBytes = 24;
constexpr size_t kFixedBytes = 92274712;
constexpr uint64_t kAllPages = (0x2000000 + 0x800000 + 0x1000000 + 0x2000000) / 4096;
constexpr uint64_t kSystemPages = 0x2000000 / 4096;

#ifdef QV_BINARY_DIR
inline std::vector<uint8_t> read_bios(const std::string& name) {
    std::string path = std::string(QV_BINARY_DIR) + "/tests/bios/" + name + ".bin";
    std::vector<uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}
#endif

inline std::unique_ptr<naomi2::Board> make_board(const std::vector<uint8_t>& bios) {
    auto b = std::make_unique<naomi2::Board>(bios, std::vector<uint8_t>{}, std::vector<uint8_t>{});
    b->reset();
    return b;
}

// Watches every page on request (flag bit 1) and stamps a page at its
// first noticed write, as the recompiler does; bit 0 marks compiled code.
struct StampingRec : sh4::Recompiler {
    uint8_t flags[8192] = {};
    std::vector<std::pair<uint32_t, uint32_t>> notes;

    StampingRec() { page_flags = flags; }
    void watch_all_pages() override {
        for (uint8_t& f : flags) f |= 2;
    }
    bool run(sh4::Cpu&) override { return false; }
    void note_write(uint32_t offset, uint32_t length) override {
        notes.emplace_back(offset, length);
        uint32_t last = (offset + (length ? length - 1 : 0)) >> 12;
        for (uint32_t p = offset >> 12; p <= last && p < 8192; ++p) {
            if (page_stamps && stamp_now) page_stamps[p] = *stamp_now;
            flags[p] &= ~2;
        }
    }
};

inline uint64_t read64(const std::vector<uint8_t>& s, size_t at) {
    uint64_t v = 0;
    if (at + 8 <= s.size()) std::memcpy(&v, s.data() + at, 8);
    return v;
}

// Where the variable-length parts put the fields a test changes.
struct Layout {
    size_t onchip, holly, holly_count, holly_lines, media, media_pages, maple, maple_answers, maple_reply, channel_used,
        coin_level, ta, ta_sets, ta_current, aica, voices, dsp, timers, irq_levels, eeprom_a, board;
};

inline Layout layout_of(const std::vector<uint8_t>& s) {
    Layout l{};
    l.onchip = kFixedBytes + 876;
    l.holly = l.onchip + 897;
    l.holly_count = l.holly + 0x8000 + 52;
    l.holly_lines = l.holly_count + 8 + 8 * read64(s, l.holly_count);
    l.media = l.holly_lines + 20;
    l.media_pages = l.media + 21;
    l.maple = l.media_pages + 8 + read64(s, l.media_pages) * (4 + 4096);
    l.maple_answers = l.maple + 146;
    size_t p = l.maple_answers + 8;
    for (uint64_t i = 0, n = read64(s, l.maple_answers); i < n; ++i) p += 4 + 8 + 4 * read64(s, p + 4);
    l.maple_reply = p;
    p += 8 + read64(s, p) + 1;
    l.channel_used = p + 8192 + 8256;
    l.coin_level = l.channel_used + 128 + 16;
    l.ta = l.coin_level + 4 + 4 + 2 + 260;
    l.ta_sets = l.ta + 36;
    l.ta_current = l.ta_sets + 8 + 8 * read64(s, l.ta_sets);
    l.aica = l.ta_current + 12 + 2049 + 16;
    l.voices = l.aica + 212;
    l.dsp = l.voices + 64 * 168 + 8;
    l.timers = l.dsp + 4316 + 0x8000 + 4 + 8 + 4 + 12;
    l.irq_levels = l.timers + 24 + 1;
    l.eeprom_a = l.irq_levels + 12;
    l.board = l.eeprom_a + 2 * 154;
    return l;
}

template <class T>
inline void poke(std::vector<uint8_t>& s, size_t at, T v) {
    std::memcpy(s.data() + at, &v, sizeof v);
}

}  // namespace snap_test
