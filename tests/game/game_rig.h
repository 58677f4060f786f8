#pragma once
// Boards for the game adaptation tests: a real board with a synthetic game
// image of each version (serial at 0x134, GD-ROM flag), values planted in
// its RAM, and a recorder of the recompiler's write notices.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "game/vf4.h"

namespace game_test {

using naomi2::Vf4Version;

struct NoticeRecorder : sh4::Recompiler {
    uint8_t flags[8192] = {};
    std::vector<std::pair<uint32_t, uint32_t>> notes;  // offset, length

    NoticeRecorder() { page_flags = flags; }
    void watch_all_pages() override {}
    bool run(sh4::Cpu&) override { return false; }
    void note_write(uint32_t offset, uint32_t length) override { notes.emplace_back(offset, length); }
};

inline uint32_t serial_of(Vf4Version v) {
    switch (v) {
        case Vf4Version::vf4cart:
        case Vf4Version::vf4: return naomi2::kSerialBdm;
        case Vf4Version::vf4evoct:
        case Vf4Version::vf4evo: return naomi2::kSerialBfb;
        case Vf4Version::vf4tuned: return naomi2::kSerialBhx;
        case Vf4Version::none: break;
    }
    return 0x00585858;  // "XXX"
}

inline bool gdrom_of(Vf4Version v) {
    return v == Vf4Version::vf4 || v == Vf4Version::vf4evo || v == Vf4Version::vf4tuned;
}

inline std::vector<uint8_t> game_image(uint32_t serial, size_t size = 0x500) {
    std::vector<uint8_t> img(size, 0);
    for (size_t i = 0; i < 4 && 0x134 + i < size; ++i) img[0x134 + i] = uint8_t(serial >> (8 * i));
    return img;
}

class Rig {
public:
    explicit Rig(Vf4Version v = Vf4Version::none) : board_(std::make_unique<naomi2::Board>(
                                                        std::vector<uint8_t>(64, 0x09), std::vector<uint8_t>{},
                                                        std::vector<uint8_t>{})) {
        board_->cpu.rec = &rec;
        if (v != Vf4Version::none) load(v);
    }
    void load(Vf4Version v) { load(serial_of(v), gdrom_of(v)); }
    void load(uint32_t serial, bool gdrom, size_t size = 0x500) {
        board_->media.rom = game_image(serial, size);
        board_->media.gdrom = gdrom;
    }

    naomi2::Board& board() { return *board_; }
    uint8_t* ram() { return board_->system_ram.data(); }

    void put8(uint32_t o, uint8_t v) { ram()[o] = v; }
    void put16(uint32_t o, uint16_t v) { std::memcpy(ram() + o, &v, 2); }
    void put32(uint32_t o, uint32_t v) { std::memcpy(ram() + o, &v, 4); }
    void put64(uint32_t o, uint64_t v) { std::memcpy(ram() + o, &v, 8); }
    void putf(uint32_t o, float v) { std::memcpy(ram() + o, &v, 4); }
    void puts(uint32_t o, const char* text) { std::memcpy(ram() + o, text, std::strlen(text) + 1); }
    uint8_t get8(uint32_t o) { return ram()[o]; }
    uint16_t get16(uint32_t o) {
        uint16_t v;
        std::memcpy(&v, ram() + o, 2);
        return v;
    }
    uint32_t get32(uint32_t o) {
        uint32_t v;
        std::memcpy(&v, ram() + o, 4);
        return v;
    }
    uint64_t get64(uint32_t o) {
        uint64_t v;
        std::memcpy(&v, ram() + o, 8);
        return v;
    }
    float getf(uint32_t o) {
        float v;
        std::memcpy(&v, ram() + o, 4);
        return v;
    }

    // Starts watching: every RAM byte that changes from here on must lie
    // inside a 4-byte-aligned notice sent after it.
    void watch() {
        before_ = board_->system_ram;
        rec.notes.clear();
    }
    // The offsets of the bytes changed since watch(); fails the test for a
    // byte no notice covers or a notice that is not word-aligned.
    std::vector<uint32_t> changed_and_noticed() {
        std::vector<uint32_t> changed;
        const base::ZeroedBytes& now = board_->system_ram;
        for (uint32_t i = 0; i < now.size(); i += 8) {
            if (std::memcmp(&now[i], &before_[i], 8) == 0) continue;
            for (uint32_t j = i; j < i + 8; ++j)
                if (now[j] != before_[j]) changed.push_back(j);
        }
        for (auto [o, n] : rec.notes) {
            EXPECT_EQ(o % 4, 0u) << std::hex << o;
            EXPECT_EQ(n % 4, 0u) << std::hex << o << " " << n;
        }
        for (uint32_t c : changed) {
            bool covered = false;
            for (auto [o, n] : rec.notes) covered = covered || (c >= o && c < o + n);
            EXPECT_TRUE(covered) << "byte 0x" << std::hex << c << " written without a notice";
        }
        return changed;
    }
    const base::ZeroedBytes& before() const { return before_; }

    NoticeRecorder rec;

private:
    std::unique_ptr<naomi2::Board> board_;
    base::ZeroedBytes before_;
};

}  // namespace game_test
