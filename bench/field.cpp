// Whole-board speed on a game-shaped workload: a cross-compiled program in
// RAM runs integer, memory and float kernels, transforms a mesh and sends
// it to the tile accelerator through the store queues each field, then
// polls for the next VBlank-in; 32 voices play with a 128-step effect
// program and the ARM runs a busy driver. 600 fields interpreted, then 600
// recompiled, on the board's own time base.
//
// Prints ms_per_field_interp=X and ms_per_field_rec=Y (processor time of
// this thread: the host is shared), then for each a second, instrumented
// run's share of each device. The instrumented run pays for its clock
// reads, so its shares are of its own total, not of the figures above.
// "noshares" leaves the instrumented runs out, "interp" everything but
// the interpreted figure.
#include <x86intrin.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "bench/aica_workload.h"
#include "board/board.h"
#include "cpu/rec/rec.h"
#include "tests/support/programs.h"

QV_PROGRAM(field_guest);
QV_PROGRAM(field_aica_driver);
extern const uint32_t qv_field_guest_seeds[];
extern const size_t qv_field_guest_seed_count;

namespace {

constexpr int kFields = 600;
constexpr int kProfiledFields = 120;
constexpr int kWarmFields = 30;
constexpr int kVoices = 32;

uint64_t clock_ticks() { return __rdtsc(); }

double thread_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The boot ROM: jump to the program's entry at 0x0C000620.
std::vector<uint8_t> boot_stub() {
    std::vector<uint8_t> rom(naomi2::Board::kBiosBytes, 0xFF);
    const uint16_t code[] = {
        0xD001,  // mov.l @(4,pc), r0: the word at 8
        0x402B,  // jmp @r0
        0x0009,  // nop
        0x0009,
        0x0620, 0x0C00,
    };
    std::memcpy(rom.data(), code, sizeof code);
    return rom;
}

// The board with the tile accelerator's and the scheduler's costs counted
// when `counting` is set.
class CountedBoard : public naomi2::Board {
public:
    CountedBoard() : Board(boot_stub(), {}, {}) {}
    bool counting = false;
    uint64_t ta_ticks = 0;
    uint64_t tick_ticks = 0;

    void store_queue(uint32_t address, const uint32_t* queue) override {
        if (!counting) return Board::store_queue(address, queue);
        const uint64_t t0 = clock_ticks();
        Board::store_queue(address, queue);
        ta_ticks += clock_ticks() - t0;
    }
    void write32(uint32_t address, uint32_t value) override {
        // The TA's registers (STARTRENDER captures the frame).
        if (!counting || (address & 0x1FFFE000u) != 0x005F8000u) return Board::write32(address, value);
        const uint64_t t0 = clock_ticks();
        Board::write32(address, value);
        ta_ticks += clock_ticks() - t0;
    }
    void tick() override {
        if (!counting) return Board::tick();
        const uint64_t t0 = clock_ticks();
        Board::tick();
        tick_ticks += clock_ticks() - t0;
    }
};

struct Machine {
    std::unique_ptr<CountedBoard> board = std::make_unique<CountedBoard>();
    sh4rec::Config config{0x0C000000, qv_field_guest_seeds, qv_field_guest_seed_count, nullptr, 0, 3000000000ull};
    std::unique_ptr<sh4rec::Rec> rec;
    uint64_t fields = 0;
    uint32_t renders = 0;
    uint64_t list_bytes = 0;

    Machine(bool compiled, uint64_t warm_fields) {
        CountedBoard& b = *board;
        b.reset();
        b.field_hook = [this] { ++fields; };
        b.ta.capture = 1;  // as the front end runs it: every render hands over its frame
        b.ta.frame_sink = [this](const naomi2::Ta::Frame& f) {
            ++renders;
            list_bytes += f.fifo.size();
        };
        std::memcpy(b.system_ram.data(), qv_prog_field_guest.data, qv_prog_field_guest.size);
        std::mt19937 rng(99);
        for (uint32_t a = 0x100000; a < 0x500000; ++a) b.wave_ram[a] = static_cast<uint8_t>(rng());
        std::memcpy(b.wave_ram.data(), qv_prog_field_aica_driver.data, qv_prog_field_aica_driver.size);
        bench::set_up_voices(b.aica, rng, kVoices, true);
        bench::set_up_dsp(b.aica, rng, false);
        b.aica.set_arm_reset(0, 0);
        if (compiled) {
            rec = std::make_unique<sh4rec::Rec>(config);
            b.cpu.rec = rec.get();
        }
        run(warm_fields);
        if (rec && !rec->build(b.cpu)) std::fprintf(stderr, "field: no build\n");
        run(warm_fields);
    }
    void run(uint64_t n) {
        const uint64_t until = fields + n;
        while (fields < until) board->cpu.run();
    }
};

struct Costs {
    double ms_per_field = 0;
    double instructions_per_field = 0;
    double sample_voices = 0;  // active voices at the end
    uint64_t state = 0;        // the board's state hash at the end
    uint32_t renders = 0;      // frames the measured fields rendered
};

Costs measure(bool compiled, uint64_t warm_fields, uint64_t fields) {
    Machine m(compiled, warm_fields);
    const uint64_t executed = m.board->cpu.executed;
    const uint32_t renders = m.renders;
    const double t0 = thread_seconds();
    m.run(fields);
    const double t1 = thread_seconds();
    Costs c;
    c.ms_per_field = (t1 - t0) * 1e3 / static_cast<double>(fields);
    c.instructions_per_field = static_cast<double>(m.board->cpu.executed - executed) / static_cast<double>(fields);
    c.renders = m.renders - renders;
    c.sample_voices = __builtin_popcountll(m.board->aica.active_mask);
    c.state = naomi2::state_hash(*m.board);
    return c;
}

void print_shares(const char* mode, bool compiled) {
    Machine m(compiled, kWarmFields);
    CountedBoard& b = *m.board;
    const uint32_t renders = m.renders;
    const uint64_t list_bytes = m.list_bytes;
    b.counting = true;
    b.aica.profile_clock = clock_ticks;
    const uint64_t t0 = clock_ticks();
    m.run(kProfiledFields);
    const double total = static_cast<double>(clock_ticks() - t0);
    const naomi2::Aica::Profile& p = b.aica.profile;
    const double sound = static_cast<double>(p.arm + p.voices + p.dsp);
    const double ta = static_cast<double>(b.ta_ticks);
    const double ticked = static_cast<double>(b.tick_ticks);
    auto pct = [&](double v) { return 100.0 * v / total; };
    std::printf("share_%s sh4=%.1f%% ta=%.1f%% aica_voices=%.1f%% arm7=%.1f%% dsp=%.1f%% other=%.1f%%"
                " renders_per_field=%.2f ta_bytes_per_field=%.0f\n",
                mode, pct(total - ticked - ta), pct(ta), pct(static_cast<double>(p.voices)),
                pct(static_cast<double>(p.arm)), pct(static_cast<double>(p.dsp)), pct(ticked - sound),
                static_cast<double>(m.renders - renders) / kProfiledFields,
                static_cast<double>(m.list_bytes - list_bytes) / kProfiledFields);
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "check") == 0) {
        // A few fields each way, for the test suite: the workload renders
        // every field, keeps its voices and runs the same compiled.
        const Costs interp = measure(false, 3, 10), rec = measure(true, 3, 10);
        const bool ok = interp.renders == 10 && rec.renders == 10 && interp.sample_voices == kVoices &&
                        interp.state == rec.state;
        std::printf("renders=%u,%u active_voices=%.0f same_state=%s\n", interp.renders, rec.renders,
                    interp.sample_voices, interp.state == rec.state ? "yes" : "no");
        return ok ? 0 : 1;
    }
    const bool shares = std::strcmp(mode, "noshares") != 0;
    const Costs interp = measure(false, kWarmFields, kFields);
    std::printf("ms_per_field_interp=%.2f\n", interp.ms_per_field);
    std::fflush(stdout);
    if (std::strcmp(mode, "interp") == 0) return 0;
    const Costs rec = measure(true, kWarmFields, kFields);
    std::printf("ms_per_field_rec=%.2f\n", rec.ms_per_field);
    std::printf("sh4_instructions_per_field=%.0f\n", interp.instructions_per_field);
    std::printf("active_voices=%.0f\n", interp.sample_voices);
    // Both runs cover the same fields: compiled code must leave the state
    // the interpreter leaves.
    std::printf("same_state=%s\n", interp.state == rec.state ? "yes" : "no");
    std::printf("goal_ms_per_field_interp=9 %s\n", interp.ms_per_field <= 9.0 ? "met" : "not_met");
    std::printf("goal_ms_per_field_rec=2.5 %s\n", rec.ms_per_field <= 2.5 ? "met" : "not_met");
    std::fflush(stdout);
    if (shares) {
        print_shares("interp", false);
        print_shares("rec", true);
    }
    return 0;
}
