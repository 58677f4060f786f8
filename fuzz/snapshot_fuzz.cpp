// Damaged board snapshots into load_state. The input is a snapshot without
// its memory images: the 24-byte header (identity and reset count kept),
// then the processor, devices and board parts; the images between are
// those of a valid snapshot of the same board. After each successful load the board's events run for about
// a field, so a loaded value that slipped past its range check shows up as
// a fault there. At start-up the valid snapshot is written into the corpus
// folder as the seed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/board/snapshot/snapshot_rig.h"
#include "tests/support/programs.h"

QV_PROGRAM(snapshot_fuzz_bios);

namespace {

struct State {
    std::unique_ptr<naomi2::Board> board;
    snap_test::StampingRec rec;
    std::vector<uint8_t> valid;  // a whole snapshot
    std::vector<uint8_t> buffer; // the images of `valid` with the input around them
};

State& state() {
    static State* s = [] {
        auto* st = new State;
        std::vector<uint8_t> bios(qv_prog_snapshot_fuzz_bios.data,
                                  qv_prog_snapshot_fuzz_bios.data + qv_prog_snapshot_fuzz_bios.size);
        st->board = snap_test::make_board(bios);
        st->board->cpu.rec = &st->rec;
        for (int i = 0; i < 3; ++i) st->board->cpu.run();
        st->board->save_state(st->valid);
        st->buffer = st->valid;
        return st;
    }();
    return *s;
}

std::vector<uint8_t> seed_of(const std::vector<uint8_t>& snapshot) {
    std::vector<uint8_t> seed(snapshot.begin(), snapshot.begin() + snap_test::kHeaderBytes);
    seed.insert(seed.end(), snapshot.begin() + snap_test::kFixedBytes, snapshot.end());
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    State& s = state();
    // The first folder argument is the corpus: give it the seed.
    for (int i = 1; i < *argc; ++i) {
        const char* a = (*argv)[i];
        if (a[0] == '-') continue;
        std::string path = std::string(a) + "/valid_snapshot";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::vector<uint8_t> seed = seed_of(s.valid);
            std::fwrite(seed.data(), 1, seed.size(), f);
            std::fclose(f);
        }
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    State& s = state();
    naomi2::Board& b = *s.board;
    // Start each input from the same state (a cheap trusted load).
    if (!b.load_state(s.valid.data(), s.valid.size())) __builtin_trap();

    const size_t header = size < snap_test::kHeaderBytes ? size : snap_test::kHeaderBytes;
    std::memcpy(s.buffer.data(), data, header);
    if (header < snap_test::kHeaderBytes) {
        b.load_state(s.buffer.data(), header);
        return 0;
    }
    // Identity and reset count stay the board's own, so loads take the
    // trusted path instead of comparing 88 MiB per input.
    std::memcpy(s.buffer.data() + 8, s.valid.data() + 8, 8);
    s.buffer.resize(snap_test::kFixedBytes);
    s.buffer.insert(s.buffer.end(), data + header, data + size);
    if (b.load_state(s.buffer.data(), s.buffer.size())) {
        for (int i = 0; i < 7500; ++i) b.tick();
    }
    // The images are restored for the next input.
    std::memcpy(s.buffer.data(), s.valid.data(), snap_test::kHeaderBytes);
    return 0;
}
