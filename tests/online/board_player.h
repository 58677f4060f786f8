#pragma once
// One online object on a synthetic-game board with its real adapter, driven
// by the virtual clock: pressed words from a seeded generator, one step per
// due field, and each frame's hash of the area the inputs drive.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "board/board.h"
#include "online/online.h"
#include "tests/net/vf4/zzz_board.h"
#include "tests/support/net_match.h"

namespace qv::online_test {

// The part of the state the inputs drive: the game's mixing area.
inline std::uint64_t area_hash(const naomi2::Board& b) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0x100000; i < 0x110000; ++i)
        h = (h ^ b.system_ram[i]) * 1099511628211ull;
    return h;
}

struct BoardPlayer {
    std::unique_ptr<naomi2::Board> board;
    Online online;
    std::map<std::uint32_t, std::uint64_t> hashes;  // frame count -> area hash, the last run of it
    double next_due = 0;
    std::uint64_t words;
    std::uint16_t word = 0;
    BoardPlayer(std::uint32_t seed, std::uint64_t w) : board(vf4_test::zzz_board(seed)), online(board.get()), words(w) {
        online.adapter.desync_test_frame = 0;
        online.log_sink = [](const std::string&) {};
        online.local.game = "vf4 test";
        online.local.version = online_protocol_tag;
        online.adapter.on_frame = [this](int f) {
            hashes[static_cast<std::uint32_t>(f)] = area_hash(*board);
            online.note_frame(static_cast<std::uint32_t>(f) - 1);
        };
    }
    std::uint16_t next_word() {
        words = words * 6364136223846793005ull + 1442695040888963407ull;
        if ((words >> 60) == 0)
            word = static_cast<std::uint16_t>((words >> 40) & 0x1FF);
        return word;
    }
    void turn() {
        online.tick(qv::net::virtual_now_ms);
        if (online.mode != 3) {
            next_due = qv::net::virtual_now_ms;
            return;
        }
        if (qv::net::virtual_now_ms >= next_due) {
            next_due = std::max(next_due + 17.384, qv::net::virtual_now_ms);
            online.step(next_word());
        }
    }
};

}  // namespace qv::online_test
