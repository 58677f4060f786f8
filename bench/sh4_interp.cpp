// Interpreter speed on four synthetic loops (integer ALU, RAM loads and
// stores, FPU with FTRV, branches) run through sh4::Cpu::run on a bus with
// nothing but RAM. Prints "NAME mips=X" per loop, then the rate of
// 3,342,993-cycle fields of the ALU loop. "NAME_empty_rec" lines give the
// same loops with a recompiler installed whose seeds they never reach, and
// the ratio to the plain interpreter (five rounds of one run each, the
// first of a round alternating; the best of each).
// Loop names as arguments run only those loops (and no fields line).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/ram_bus.h"
#include "cpu/rec/rec.h"
#include "cpu/sh4.h"
#include "tests/support/programs.h"

QV_PROGRAM(bench_alu_loop);
QV_PROGRAM(bench_ram_loop);
QV_PROGRAM(bench_fpu_loop);
QV_PROGRAM(bench_branch_loop);

namespace {

constexpr uint64_t FIELD_CYCLES = 3342993;

using RamBus = bench::RamBus<false>;

struct Machine {
    RamBus bus;
    sh4::Cpu cpu;
    explicit Machine(const qv::Program& p) {
        bus.cpu = &cpu;
        cpu.bus = &bus;
        cpu.ram = bus.ram.data();
        cpu.reset();
        std::memcpy(bus.ram.data() + (p.link_address & sh4::RAM_MASK), p.data, p.size);
        cpu.pc = p.link_address;
    }
    // Runs `slices` more slices; returns seconds taken.
    double run_slices(uint64_t slices) {
        bus.stop_at = bus.ticks + slices;
        auto t0 = std::chrono::steady_clock::now();
        cpu.run();
        auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double>(t1 - t0).count();
    }
};

double mips(const qv::Program& p, sh4::Recompiler* rec = nullptr) {
    Machine m(p);
    m.cpu.rec = rec;
    m.run_slices(20000);  // warm up
    const uint64_t before = m.cpu.executed;
    const double s = m.run_slices(600000);  // about 270 million cycles
    return static_cast<double>(m.cpu.executed - before) / s / 1e6;
}

double fields_per_second(const qv::Program& p) {
    Machine m(p);
    m.run_slices(20000);
    const int fields = 60;
    uint64_t cycles = 0, slices_done = 0;
    double total = 0;
    for (int f = 0; f < fields; ++f) {
        cycles += FIELD_CYCLES;
        const uint64_t target = (cycles + sh4::SLICE_CYCLES - 1) / sh4::SLICE_CYCLES;
        total += m.run_slices(target - slices_done);
        slices_done = target;
    }
    return fields / total;
}

}  // namespace

int main(int argc, char** argv) {
    struct Loop {
        const char* name;
        const qv::Program& program;
    };
    const Loop loops[] = {
        {"alu", qv_prog_bench_alu_loop},
        {"ram", qv_prog_bench_ram_loop},
        {"fpu", qv_prog_bench_fpu_loop},
        {"branch", qv_prog_bench_branch_loop},
    };
    auto chosen = [&](const Loop& l) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], l.name) == 0) return true;
        return false;
    };
    for (const Loop& l : loops)
        if (chosen(l)) std::printf("%s mips=%.1f\n", l.name, mips(l.program));
    for (const Loop& l : loops) {
        if (!chosen(l)) continue;
        sh4rec::Rec empty(*sh4rec::test_config());
        // Five rounds, the one that goes first changing each round, so that
        // a load coming or going on the machine falls on both alike.
        double plain = 0, with_rec = 0;
        for (int round = 0; round < 5; ++round) {
            for (int k = 0; k < 2; ++k) {
                if ((round + k) % 2 == 0) plain = std::max(plain, mips(l.program));
                else with_rec = std::max(with_rec, mips(l.program, &empty));
            }
        }
        std::printf("%s_empty_rec mips=%.1f empty_rec_ratio=%.3f\n", l.name, with_rec, with_rec / plain);
    }
    if (argc < 2) std::printf("fields_per_second=%.1f\n", fields_per_second(qv_prog_bench_alu_loop));
    return 0;
}
