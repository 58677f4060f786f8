// Recompiler speed against the interpreter on the interpreter benchmark's
// four loops and on cross-compiled C kernels, on a bus with nothing but
// RAM. Prints "NAME interp_mips=X rec_mips=Y ratio=Z" per workload, then
// the code size per instruction and the build times of 25,000- and
// 100,000-instruction programs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/ram_bus.h"
#include "cpu/rec/rec.h"
#include "cpu/sh4.h"
#include "tests/support/programs.h"

QV_PROGRAM(rec_bench_alu_loop);
QV_PROGRAM(rec_bench_ram_loop);
QV_PROGRAM(rec_bench_fpu_loop);
QV_PROGRAM(rec_bench_branch_loop);
QV_PROGRAM(sh4_kernels);
extern const uint32_t qv_sh4_kernel_seeds[];
extern const size_t qv_sh4_kernel_seed_count;

namespace {


using RamBus = bench::RamBus<true>;

double thread_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Workload {
    const char* name;
    const qv::Program& program;
    uint32_t entry;
    const uint32_t* seeds;
    size_t seed_count;
};

const uint32_t kLoopSeeds[] = {0x0C000000};

struct Machine {
    RamBus bus;
    sh4::Cpu cpu;
    sh4rec::Config config;
    std::unique_ptr<sh4rec::Rec> rec;

    Machine(const Workload& w, bool compiled)
        : config{0x0C000000, w.seeds, w.seed_count, nullptr, 0, 3000000000ull} {
        bus.cpu = &cpu;
        cpu.bus = &bus;
        cpu.ram = bus.ram.data();
        cpu.reset();
        std::memcpy(bus.ram.data() + (w.program.link_address & sh4::RAM_MASK), w.program.data, w.program.size);
        cpu.pc = w.entry;
        if (compiled) {
            rec = std::make_unique<sh4rec::Rec>(config);
            cpu.rec = rec.get();
            if (!rec->build(cpu)) std::fprintf(stderr, "%s: no build\n", w.name);
        }
    }
    // Runs `slices` more slices; returns the thread's processor seconds
    // (wall time on a shared host mostly measures the other processes).
    double run_slices(uint64_t slices) {
        bus.stop_at = bus.ticks + slices;
        const double t0 = thread_seconds();
        cpu.run();
        return thread_seconds() - t0;
    }
};

struct Rates {
    double interp = 0;
    double rec = 0;
};

double rate(Machine& m, uint64_t slices) {
    const uint64_t before = m.cpu.executed;
    const double s = m.run_slices(slices);
    return static_cast<double>(m.cpu.executed - before) / s / 1e6;
}

// Interpreted and recompiled runs alternate and each keeps its best: the
// host is shared, and the slowest runs measure the other processes.
Rates measure(const Workload& w) {
    Machine interp(w, false);
    Machine rec(w, true);
    interp.run_slices(20000);  // warm up
    rec.run_slices(20000);
    Rates r;
    for (int k = 0; k < 9; ++k) {
        r.interp = std::max(r.interp, rate(interp, 60000));
        r.rec = std::max(r.rec, rate(rec, 300000));
    }
    return r;
}

struct BuildFigures {
    size_t instructions = 0;
    size_t code_bytes = 0;
    double ms = 0;
};

// A program of `count` instructions: straight runs of integer and memory
// instructions with conditional branches over them and calls between
// blocks, as a game's code mixes them.
BuildFigures build_program(int count) {
    RamBus bus;
    sh4::Cpu cpu;
    bus.cpu = &cpu;
    cpu.bus = &bus;
    cpu.ram = bus.ram.data();
    cpu.reset();
    std::fill(bus.ram.begin(), bus.ram.end(), 0xFF);  // undecodable: discovery stops at the end
    const uint16_t mix[] = {0x6103, 0x312C, 0x2219, 0x4108, 0x6212, 0x2122, 0x7104, 0x3126,
                            0x8B01, 0x6313, 0x5123, 0x1231, 0x4210, 0x8D02, 0x0009, 0xE305};
    uint32_t off = 0x10000;
    for (int i = 0; i < count; ++i) {
        const uint16_t op = (i % 64 == 63) ? 0x000B : mix[i % 16];  // rts closes a block
        std::memcpy(bus.ram.data() + off, &op, 2);
        off += 2;
    }
    const uint16_t nop = 0x0009;
    std::memcpy(bus.ram.data() + off, &nop, 2);
    std::vector<uint32_t> seeds;
    for (uint32_t a = 0x0C010000; a < 0x0C010000 + static_cast<uint32_t>(count) * 2; a += 128) seeds.push_back(a);
    sh4rec::Config config{0x0C000000, seeds.data(), seeds.size(), nullptr, 0, 3000000000ull};
    sh4rec::Rec rec(config);
    cpu.rec = &rec;
    const double t0 = thread_seconds();
    const bool ok = rec.build(cpu);
    const double t1 = thread_seconds();
    if (!ok) std::fprintf(stderr, "build of %d instructions failed\n", count);
    BuildFigures f;
    f.instructions = static_cast<size_t>(std::count(rec.current.compiled.begin(), rec.current.compiled.end(), 1));
    f.code_bytes = rec.current.code_size;
    f.ms = (t1 - t0) * 1e3;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // A workload's name as the argument runs that one alone, "build" the
    // builds alone (for profiling).
    const char* only = argc > 1 ? argv[1] : nullptr;
    const Workload workloads[] = {
        {"alu", qv_prog_rec_bench_alu_loop, 0x0C000000, kLoopSeeds, 1},
        {"ram", qv_prog_rec_bench_ram_loop, 0x0C000000, kLoopSeeds, 1},
        {"fpu", qv_prog_rec_bench_fpu_loop, 0x0C000000, kLoopSeeds, 1},
        {"branch", qv_prog_rec_bench_branch_loop, 0x0C000000, kLoopSeeds, 1},
        {"kernels", qv_prog_sh4_kernels, 0x0C000620, qv_sh4_kernel_seeds, qv_sh4_kernel_seed_count},
    };
    for (const Workload& w : workloads) {
        if (only != nullptr && std::strcmp(only, w.name) != 0) continue;
        const Rates r = measure(w);
        std::printf("%s interp_mips=%.1f rec_mips=%.1f ratio=%.2f\n", w.name, r.interp, r.rec, r.rec / r.interp);
        std::fflush(stdout);
    }
    if (only != nullptr && std::strcmp(only, "build") != 0) return 0;
    const BuildFigures small = build_program(25000);
    std::printf("build_instructions=%zu\n", small.instructions);
    std::printf("build_code_kb=%zu\n", small.code_bytes >> 10);
    std::printf("build_bytes_per_instruction=%.1f\n",
                static_cast<double>(small.code_bytes) / static_cast<double>(std::max<size_t>(small.instructions, 1)));
    std::printf("build_ms_25000=%.1f\n", small.ms);
    std::fflush(stdout);
    std::printf("build_ms_100000=%.1f\n", build_program(100000).ms);
    return 0;
}
