// Board snapshot speed on the field-counter BIOS with a recompiler stand-in
// that stamps the system-RAM pages written (as the recompiler's notices do):
//   full_save_ms               a save that copies all 88 MiB (another board's vector)
//   incremental_save_us_N      a save into the board's own last snapshot, N pages dirty
//   load_trusted_us            a load of the board's own snapshot, 10 pages dirty
//   load_compare_ms            a load of another board's snapshot (every page compared)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "tests/board/snapshot/snapshot_rig.h"
#include "tests/support/programs.h"

QV_PROGRAM(snapshot_bench_bios);

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double median_us(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Dirties n pages spread over system RAM, wave RAM and texture RAM.
void dirty(naomi2::Board& b, int n, uint32_t salt) {
    for (int i = 0; i < n; ++i) {
        const uint32_t page = static_cast<uint32_t>(i) * 37 + 100;
        switch (i % 3) {
        case 0: b.write32(0x8C000000u + (page % 8192) * 4096u, salt + i); break;
        case 1: b.write32(0x00800000u + (page % 2048) * 4096u, salt + i); break;
        default: {
            const uint8_t bytes[4] = {uint8_t(salt), uint8_t(i), 1, 2};
            b.write_texture_ram((page % 4096) * 4096u, bytes, 4);
        }
        }
    }
}

}  // namespace

int main() {
    const std::vector<uint8_t> bios(qv_prog_snapshot_bench_bios.data,
                                    qv_prog_snapshot_bench_bios.data + qv_prog_snapshot_bench_bios.size);
    auto a = snap_test::make_board(bios);
    auto other = snap_test::make_board(bios);
    snap_test::StampingRec rec, rec_other;
    a->cpu.rec = &rec;
    other->cpu.rec = &rec_other;
    for (int i = 0; i < 3; ++i) {
        a->cpu.run();
        other->cpu.run();
    }

    std::vector<uint8_t> own, foreign;
    a->save_state(own);
    other->save_state(foreign);

    std::vector<uint8_t> scratch = foreign;
    const double full = median_us(7, [&] {
        std::copy(foreign.begin(), foreign.begin() + 24, scratch.begin());  // keep it another board's
        a->save_state(scratch);
    });
    std::printf("full_save_ms %.3f\n", full / 1000.0);

    a->save_state(own);
    uint32_t salt = 1;
    for (int n : {0, 10, 100}) {
        const double t = median_us(51, [&] {
            dirty(*a, n, salt++);
            a->save_state(own);
        });
        // The dirtying itself is a few writes: negligible next to the save.
        std::printf("incremental_save_us_%d %.1f\n", n, t);
    }

    a->save_state(own);
    const double trusted = median_us(51, [&] {
        dirty(*a, 10, salt++);
        a->load_state(own.data(), own.size());
    });
    std::printf("load_trusted_us %.1f\n", trusted);

    const double compare = median_us(7, [&] {
        dirty(*a, 10, salt++);
        a->load_state(foreign.data(), foreign.size());
    });
    std::printf("load_compare_ms %.3f\n", compare / 1000.0);
    return 0;
}
