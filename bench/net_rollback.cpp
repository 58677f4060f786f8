// Rollback cost of the game adapter on the synthetic game "ZZZ", recompiled
// and interpreted: a 9-slot ring as the session keeps it, the best of five,
// and whether the ring's incremental images and a replay from them give
// exactly the state a whole save holds (same_state).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/best_time.h"
#include "board/board.h"
#include "cpu/rec/rec.h"
#include "net/packet.h"
#include "net/snapshot_pool.h"
#include "net/vf4/adapter.h"
#include "net/vf4/boot_block.h"
#include "tests/support/programs.h"

QV_PROGRAM(bench_g1_boot_bios);
QV_PROGRAM(bench_zzz_game);

namespace {

void measure(bool recompiled) {
    std::vector<uint8_t> bios(qv_prog_bench_g1_boot_bios.data,
                              qv_prog_bench_g1_boot_bios.data + qv_prog_bench_g1_boot_bios.size);
    auto board = std::make_unique<naomi2::Board>(std::move(bios), std::vector<uint8_t>{}, std::vector<uint8_t>{});
    board->media.rom.assign(0x20000, 0);
    std::memcpy(board->media.rom.data(), qv_prog_bench_zzz_game.data, qv_prog_bench_zzz_game.size);
    board->reset();
    std::unique_ptr<sh4rec::Rec> rec;
    if (recompiled) {
        rec = std::make_unique<sh4rec::Rec>(*sh4rec::test_config());
        board->cpu.rec = rec.get();
    }
    vf4net::Adapter a(board.get());
    std::vector<uint8_t> block;
    vf4net::host_boot_block(block, *board, 2, 0, true, -1, false, 0, 2);
    a.begin(block);
    unsigned short words[2] = {0, 0};
    for (int i = 0; i < 60; ++i) a.advance(words, false);

    std::vector<std::vector<unsigned char>> ring(9);
    const double fill_us = best_us(1, [&] {
        for (auto& slot : ring) a.save_state(slot);
    });
    // The next match: a new boot, and a ring made of the buffers the last
    // session left in the pool.
    vfnet::keep_snapshot_buffers(ring);
    vfnet::lend_snapshot_buffers(ring);
    a.begin(block);
    for (int i = 0; i < 60; ++i) a.advance(words, false);
    const double refill_us = best_us(1, [&] {
        for (auto& slot : ring) a.save_state(slot);
    });
    uint32_t n = 0;
    double save_us_each = 1e30;
    // One frame then a save into the slot it belongs to, as the step does.
    double advance_us = best_us(5, [&] {
        words[0] = static_cast<unsigned short>(++n);
        a.advance(words, false);
    });
    // A save after one field, as every frame makes it.
    a.advance(words, false);
    a.save_state(ring[a.frame % 9]);
    const uint64_t pages = board->snapshot_pages_copied;
    double save_us = best_us(5, [&] {
        a.advance(words, false);
        const double t = best_us(1, [&] { a.save_state(ring[a.frame % 9]); });
        save_us_each = std::min(save_us_each, t);
    });
    save_us = save_us_each;
    double load_us = best_us(5, [&] { a.load_state(ring[a.frame % 9]); });
    double replay_us[8] = {};
    for (int len = 1; len <= 7; ++len) {
        for (int i = 0; i < 9; ++i) {
            a.advance(words, false);
            a.save_state(ring[a.frame % 9]);
        }
        replay_us[len] = best_us(5, [&] {
            const uint32_t from = a.frame - static_cast<uint32_t>(len);
            a.load_state(ring[from % 9]);
            for (int f = 0; f < len; ++f) {
                a.advance(words, true);
                a.save_state(ring[a.frame % 9]);
            }
        }) / len;
    }
    // The ring's image of this frame against a whole save of it, then the
    // same seven frames replayed from the ring against that save again.
    auto same_after_header = [](const std::vector<unsigned char>& x, const std::vector<unsigned char>& y) {
        return x.size() == y.size() && std::memcmp(x.data() + 24, y.data() + 24, x.size() - 24) == 0;
    };
    std::vector<unsigned char> whole, replayed;
    a.save_state(whole);
    bool same = same_after_header(whole, ring[a.frame % 9]);
    a.load_state(ring[(a.frame - 7) % 9]);
    for (int f = 0; f < 7; ++f) {
        a.advance(words, true);
        a.save_state(ring[a.frame % 9]);
    }
    a.save_state(replayed);
    same = same && same_after_header(whole, replayed) && same_after_header(whole, ring[a.frame % 9]);
    const auto& snap = ring[a.frame % 9];
    const size_t quarter = (snap.size() - 24) / 4;
    double hash_us = best_us(5, [&] {
        volatile uint64_t h = vfnet::state_hash(snap.data() + 24, quarter);
        (void)h;
    });
    std::printf("mode=%s save_ms=%.3f save_pages=%" PRIu64 " load_ms=%.3f advance_ms=%.3f", recompiled ? "rec" : "interp",
                save_us / 1000, pages, load_us / 1000, advance_us / 1000);
    for (int len = 1; len <= 7; ++len) std::printf(" ms_per_replayed_frame_%d=%.3f", len, replay_us[len] / 1000);
    std::printf(
        " ms_per_replayed_frame=%.3f snapshot_bytes=%zu ring_fill_ms=%.1f ring_refill_ms=%.1f hash_quarter_ms=%.3f"
        " same_state=%s\n",
        replay_us[7] / 1000, snap.size(), fill_us / 1000, refill_us / 1000, hash_us / 1000, same ? "yes" : "no");
}

}  // namespace

int main() {
    measure(true);
    vfnet::release_snapshot_buffers();
    measure(false);
    return 0;
}
