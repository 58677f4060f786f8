// Random guest code compiled by the recompiler and run beside the
// interpreter, on two boards from the same state: after a bounded run (a
// fixed time, or up to the slice boundary after the first exception) the
// processor record, its banks, system RAM and the scheduler's time must be
// the same on both.
// Input: 64 bytes of registers R0-R15 (R0-R7 are turned into addresses in
// system RAM, so that loads and stores land somewhere that is compared),
// then the code, placed at the program's two seed addresses' block and at
// the exception vectors.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/event_slots.h"
#include "board/board.h"
#include "cpu/rec/rec.h"

namespace {

constexpr uint32_t kBase = 0x0C000000;
constexpr uint32_t kCode = 0x0C000600;     // the test configuration's first seed
constexpr int32_t kRunCycles = 60000;      // a few hundred slices
constexpr size_t kHeader = 64;
constexpr size_t kMaxCode = 0x800;
constexpr uint32_t kFill = 0x4000;         // past the reach of a branch from the code

// A board as every input finds it: reset, "bra to itself; nop" pairs
// around the code (a branch out of the code ends there, where discovery
// would otherwise walk on through zeros to the end of RAM and build all of
// it), VBR at the base. Resetting a board for every input cost most of the
// fuzzer's time (under the sanitizers its 88 MB of memories are cleared
// byte by byte); restoring a snapshot of the prepared board compares and
// copies only what the last program changed. The processor record is kept
// whole besides, so that what a snapshot leaves out of it (the idle loops
// learned, the last loop head) starts over too: each input runs as on a
// board just reset.
class Prepared {
public:
    Prepared() : board_(std::make_unique<naomi2::Board>(std::vector<uint8_t>{0x09, 0x00, 0x09, 0x00},
                                                         std::vector<uint8_t>{}, std::vector<uint8_t>{})) {
        // A boot ROM that is never run: the code is placed in RAM directly.
        naomi2::Board& b = *board_;
        b.reset();
        for (uint32_t at = 0; at < kFill; at += 4) {
            b.system_ram[at] = 0xFE;
            b.system_ram[at + 1] = 0xAF;
            b.system_ram[at + 2] = 0x09;
            b.system_ram[at + 3] = 0x00;
        }
        b.cpu.vbr = kBase;
        // The run ends after a fixed time, or at the first slice boundary
        // after an exception: past it the code at the vector mostly meets
        // its fault again and again, interpreted on both boards, and each
        // entry is a thrown Raise that costs the instrumented build tens of
        // microseconds (nearly all of a run that went on). The media
        // board's network second is never due in so short a run, so its
        // slot is borrowed; it looks at every slice boundary.
        naomi2::Board* board = &b;
        b.scheduler.slots[naomi2::slot::kNetwork].callback = [board](int, int) {
            if (board->cpu.expevt == 0 && board->scheduler.now() < kRunCycles) return naomi2::Scheduler::SLICE;
            board->cpu.running = 0;
            board->cpu.budget = 0;
            return 0;
        };
        b.save_state(snapshot_);
        cpu_ = b.cpu;
    }

    naomi2::Board& board() { return *board_; }
    void restore() {
        naomi2::Board& b = *board_;
        if (!b.load_state(snapshot_.data(), snapshot_.size())) std::abort();
        b.cpu = cpu_;
    }

private:
    std::unique_ptr<naomi2::Board> board_;
    std::vector<uint8_t> snapshot_;
    sh4::Cpu cpu_;
};

uint32_t word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void prepare(naomi2::Board& b, const uint8_t* data, size_t code) {
    // Written as a loader writes RAM: noted, so that restoring the board's
    // snapshot puts these pages back too.
    for (uint32_t at : {0x100u, 0x400u, 0x600u}) {
        std::memcpy(b.system_ram.data() + at, data + kHeader, code);
        b.stamp_system_ram(at, static_cast<uint32_t>(code));
    }
    for (int i = 0; i < 16; ++i) {
        const uint32_t v = word(data + 4 * i);
        b.cpu.r[i] = i < 8 ? kBase + 0x100000 + (v & 0xFFFFC) : v;
    }
    b.cpu.pc = kCode;
    b.scheduler.arm(naomi2::slot::kNetwork, naomi2::Scheduler::SLICE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader + 2) return 0;
    static Prepared interp_board, compiled_board;
    naomi2::Board* interp = &interp_board.board();
    naomi2::Board* compiled = &compiled_board.board();
    const size_t code = std::min(size - kHeader, kMaxCode) & ~size_t(1);
    prepare(*interp, data, code);
    prepare(*compiled, data, code);
    sh4rec::Rec rec(*sh4rec::test_config());
    compiled->cpu.rec = &rec;
    rec.build(compiled->cpu);
    interp->cpu.run();
    compiled->cpu.run();
    compiled->cpu.rec = nullptr;

    const size_t saved = offsetof(sh4::Cpu, executed) + sizeof interp->cpu.executed;
    if (std::memcmp(&interp->cpu, &compiled->cpu, saved) != 0) std::abort();
    if (interp->cpu.bank_rb != compiled->cpu.bank_rb || interp->cpu.bank_fr != compiled->cpu.bank_fr) std::abort();
    if (interp->system_ram != compiled->system_ram) std::abort();
    if (interp->scheduler.now() != compiled->scheduler.now()) std::abort();
    // Restored here rather than before the next input, so that what the run
    // allocated (unbacked addresses, for one) is freed within the input and
    // libFuzzer need not run it again to look for a leak.
    interp_board.restore();
    compiled_board.restore();
    return 0;
}
