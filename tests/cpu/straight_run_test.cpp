// Decoded straight runs against the instruction loop: random programs of
// straight code between branches and called instructions, with stores over
// code ahead, address errors and FPU-disabled exceptions in the middle of
// runs, and slices that end inside runs. Two processors, one with runs and
// one without, must agree after every slice.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "cpu/sh4.h"
#include "tests/support/fake_bus.h"

namespace {

constexpr uint32_t CODE = 0x8C010000;
constexpr uint32_t DATA = 0x8C100000;
constexpr uint32_t VBR = 0x8C000000;
constexpr uint32_t ADD1_R1 = 0x7101, ADD2_R1 = 0x7102;

struct Machine {
    qv::FakeBus bus;
    sh4::Cpu cpu;
    explicit Machine(bool runs) { restart(runs); }
    // Power-on state, privileged, with the handlers' VBR.
    void restart(bool runs) {
        bus.attach(cpu);
        cpu.straight_runs = runs ? 1 : 0;
        cpu.set_sr(0x400000F0);
        cpu.update_accept();
        cpu.vbr = VBR;
        bus.on_tick = [this] { cpu.running = 0; };
    }
    void load(uint32_t at, const std::vector<uint16_t>& ops) {
        bus.load(at, ops.data(), 2 * ops.size());
    }
};

// Straight-line instructions the run loop executes in place (n, m < 8 keep
// r8-r15 fixed): ALU, multiply, loads and stores around r8, FPU.
uint16_t random_simple(std::mt19937& rng) {
    const uint32_t n = rng() % 8, m = rng() % 8, d = rng() % 16;
    const uint16_t forms[] = {
        static_cast<uint16_t>(0x300C | n << 8 | m << 4),  // add rm,rn
        static_cast<uint16_t>(0x3008 | n << 8 | m << 4),  // sub
        static_cast<uint16_t>(0x2009 | n << 8 | m << 4),  // and
        static_cast<uint16_t>(0x200A | n << 8 | m << 4),  // xor
        static_cast<uint16_t>(0x6003 | n << 8 | m << 4),  // mov
        static_cast<uint16_t>(0x7000 | n << 8 | (rng() & 0xFF)),  // add #imm
        static_cast<uint16_t>(0xE000 | n << 8 | (rng() & 0xFF)),  // mov #imm
        static_cast<uint16_t>(0x4000 | n << 8),           // shll
        static_cast<uint16_t>(0x4010 | n << 8),           // dt
        static_cast<uint16_t>(0x3000 | n << 8 | m << 4),  // cmp/eq
        static_cast<uint16_t>(0x2008 | n << 8 | m << 4),  // tst
        static_cast<uint16_t>(0x0007 | n << 8 | m << 4),  // mul.l
        static_cast<uint16_t>(0x3004 | n << 8 | m << 4),  // div1
        static_cast<uint16_t>(0x5080 | n << 8 | d),       // mov.l @(disp,r8),rn
        static_cast<uint16_t>(0x1800 | m << 4 | d),       // mov.l rm,@(disp,r8)
        static_cast<uint16_t>(0x8180 | d),                // mov.w r0,@(disp,r8)
        static_cast<uint16_t>(0x8480 | d),                // mov.b @(disp,r8),r0
        static_cast<uint16_t>(0xF000 | n << 8 | m << 4),  // fadd
        static_cast<uint16_t>(0xF002 | n << 8 | m << 4),  // fmul
        static_cast<uint16_t>(0xF09D | n << 8),           // fldi1
        static_cast<uint16_t>(0xF00C | n << 8 | m << 4),  // fmov
    };
    return forms[rng() % (sizeof forms / sizeof forms[0])];
}

// A program that loops forever: straight code broken by called
// instructions, branches, self-modifying stores, odd loads and FD flips.
std::vector<uint16_t> random_program(std::mt19937& rng) {
    std::vector<uint16_t> p;
    while (p.size() < 600) {
        const uint32_t what = rng() % 21;
        if (what < 8) {
            const uint32_t len = 1 + rng() % 20;
            for (uint32_t i = 0; i < len; ++i) p.push_back(random_simple(rng));
        } else if (what == 8) {
            // Called instructions end runs: clrs, stc gbr,r3, sets.
            const uint16_t calls[] = {0x0048, 0x0312, 0x0058};
            p.push_back(calls[rng() % 3]);
        } else if (what == 9) {
            p.push_back(static_cast<uint16_t>((rng() & 1 ? 0x8900 : 0x8B00) | (rng() % 3)));  // bt/bf ahead
        } else if (what == 10) {
            // bra over 0-2 instructions; the slot may be an odd load.
            const uint32_t skip = rng() % 3;
            p.push_back(static_cast<uint16_t>(0xA000 | skip));
            p.push_back(rng() % 4 == 0 ? 0x61A2 : random_simple(rng));
            for (uint32_t i = 0; i < skip; ++i) p.push_back(random_simple(rng));
        } else if (what == 11) {
            p.push_back(0x61A2);  // mov.l @r10,r1: r10 is odd
        } else if (what == 12) {
            p.push_back(0x0002);  // stc sr,r0
            p.push_back(0x20DA);  // xor r13,r0 (FD)
            p.push_back(0x400E);  // ldc r0,sr
        } else if (what == 16) {
            // bt/s or bf/s over 0-2 instructions, slot as for bra.
            const uint32_t skip = rng() % 3;
            p.push_back(static_cast<uint16_t>((rng() & 1 ? 0x8D00 : 0x8F00) | skip));
            p.push_back(rng() % 4 == 0 ? 0x61A2 : random_simple(rng));
            for (uint32_t i = 0; i < skip; ++i) p.push_back(random_simple(rng));
        } else if (what == 17) {
            // A call: bsr leaf; slot; bra after; nop; leaf: 0-3 instructions;
            // rts; slot; after:
            const uint32_t k = rng() % 4;
            p.push_back(0xB002);
            p.push_back(random_simple(rng));
            p.push_back(static_cast<uint16_t>(0xA000 | (k + 2)));
            p.push_back(0x0009);
            for (uint32_t i = 0; i < k; ++i) p.push_back(random_simple(rng));
            p.push_back(0x000B);
            p.push_back(rng() % 4 == 0 ? 0x61A2 : random_simple(rng));
        } else if (what == 18) {
            // A counted loop: mov #1-4,r15; 1-8 instructions; dt r15; bf or
            // bf/s (with a slot) back.
            const uint32_t len = 1 + rng() % 8;
            const bool delayed = rng() % 2 == 0;
            p.push_back(static_cast<uint16_t>(0xEF01 + rng() % 4));
            const size_t top = p.size();
            for (uint32_t i = 0; i < len; ++i) p.push_back(random_simple(rng));
            p.push_back(0x4F10);
            const int32_t d = static_cast<int32_t>(top) - static_cast<int32_t>(p.size()) - 2;
            p.push_back(static_cast<uint16_t>((delayed ? 0x8F00 : 0x8B00) | (d & 0xFF)));
            if (delayed) p.push_back(random_simple(rng));
        } else if (what == 20) {
            // A loop of one run whose slot rewrites its body: mova; mov
            // r0,r9; mov r11,r0; xor r12,r11; mov #2,r15; add #1,r1; add
            // #2,r1 (rewritten); add r2,r3; dt r15; bf/s back; mov.w
            // r0,@(k,r9).
            const uint32_t m = CODE + 2 * static_cast<uint32_t>(p.size());
            const uint32_t a = ((m + 4) & ~3u) + 8;
            const uint32_t k = 6 - (a - m) / 2;
            for (const uint16_t op : {0xC702, 0x6903, 0x60B3, 0x2BCA, 0xEF02, 0x7101, 0x7102, 0x332C, 0x4F10, 0x8FFA})
                p.push_back(op);
            p.push_back(static_cast<uint16_t>(0x8190 | k));
        } else if (what == 19) {
            // jmp @r0 to the next instruction but one: mova; jmp; slot; an
            // instruction jumped over (padding keeps mova's target aligned).
            const uint32_t here = CODE + 2 * static_cast<uint32_t>(p.size());
            if ((here & 2) != 0) p.push_back(0x0009);
            p.push_back(0xC701);   // mova @(4,pc),r0: the word 8 bytes on
            p.push_back(0x402B);
            p.push_back(random_simple(rng));
            p.push_back(ADD2_R1);
        } else {
            // mova @(8,pc),r0; mov r0,r9; mov r11,r0; xor r12,r11;
            // mov.w r0,@(k,r9): rewrites an ADD #imm,R1 5 to 9 instructions
            // on, in the same run or (after a called instruction) the next.
            const uint32_t m = CODE + 2 * static_cast<uint32_t>(p.size());
            const uint32_t a = ((m + 4) & ~3u) + 8;
            const uint32_t k = rng() % 4;
            const uint32_t target = (a + 2 * k - m) / 2;
            const bool split = rng() % 2 == 0 && target > 5;
            p.push_back(0xC702);
            p.push_back(0x6903);
            p.push_back(0x60B3);
            p.push_back(0x2BCA);
            p.push_back(static_cast<uint16_t>(0x8190 | k));
            for (uint32_t i = 5; i <= target + 2; ++i) {
                if (i == target) p.push_back(ADD2_R1);
                else if (i == 5 && split) p.push_back(0x0048);
                else p.push_back(random_simple(rng));
            }
        }
    }
    p.push_back(static_cast<uint16_t>(0xA000 | ((-static_cast<int32_t>(p.size()) - 2) & 0xFFF)));  // bra start
    p.push_back(0x0009);
    return p;
}

// The exception handler skips the instruction that raised and counts.
const std::vector<uint16_t> handler = {0x0042, 0x7002, 0x404E, 0x7E01, 0x002B, 0x0009};

void expect_same(const Machine& a, const Machine& b, uint32_t code_bytes, int seed, int slice) {
    const size_t saved = offsetof(sh4::Cpu, executed) + sizeof a.cpu.executed;
    const auto* x = reinterpret_cast<const uint8_t*>(&a.cpu);
    const auto* y = reinterpret_cast<const uint8_t*>(&b.cpu);
    for (size_t i = 0; i < saved; i += 4)
        ASSERT_EQ(std::memcmp(x + i, y + i, 4), 0) << "seed " << seed << " slice " << slice << " offset " << i;
    ASSERT_EQ(a.cpu.bank_rb, b.cpu.bank_rb);
    ASSERT_EQ(a.cpu.bank_fr, b.cpu.bank_fr);
    ASSERT_EQ(std::memcmp(a.bus.ram.data() + (CODE & 0x1FFFFFF), b.bus.ram.data() + (CODE & 0x1FFFFFF), code_bytes), 0)
        << "code, seed " << seed << " slice " << slice;
    ASSERT_EQ(std::memcmp(a.bus.ram.data() + (DATA & 0x1FFFFFF), b.bus.ram.data() + (DATA & 0x1FFFFFF), 256), 0)
        << "data, seed " << seed << " slice " << slice;
}

TEST(StraightRuns, AgreeWithTheInstructionLoopAfterEverySlice) {
    uint64_t exceptions = 0, instructions = 0;
    const uint64_t in_runs_before = sh4::straight_run_instructions();
    for (int seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const std::vector<uint16_t> program = random_program(rng);
        auto on = std::make_unique<Machine>(true);
        auto off = std::make_unique<Machine>(false);
        std::vector<uint8_t> data(256);
        for (auto& v : data) v = static_cast<uint8_t>(rng());
        for (Machine* m : {on.get(), off.get()}) {
            m->load(CODE, program);
            m->load(VBR + 0x100, handler);
            m->bus.load(DATA, data.data(), data.size());
            m->cpu.pc = CODE;
            m->cpu.r[8] = DATA;
            m->cpu.r[10] = DATA + 1;
            m->cpu.r[11] = ADD1_R1;
            m->cpu.r[12] = ADD1_R1 ^ ADD2_R1;
            m->cpu.r[13] = sh4::SR_FD;
        }
        for (int slice = 0; slice < 400; ++slice) {
            if (slice % 7 == 3) {
                // Slices cut short at varying points.
                const int32_t b = 1 + static_cast<int32_t>(rng() % 40);
                on->cpu.budget = off->cpu.budget = b;
            }
            on->cpu.run();
            off->cpu.run();
            expect_same(*on, *off, 2 * static_cast<uint32_t>(program.size()), seed, slice);
            if (HasFatalFailure()) return;
        }
        exceptions += on->cpu.r[14];
        instructions += on->cpu.executed;
    }
    // The cases above were reached: exceptions taken inside programs, most
    // instructions run inside decoded runs.
    EXPECT_GT(exceptions, 1000u);
    EXPECT_GT((sh4::straight_run_instructions() - in_runs_before) * 3, instructions);
}

// The first instruction's pairing decides the run's costs: every previous
// group, including values a snapshot may hold outside 0-5.
TEST(StraightRuns, FirstInstructionPairsAsAfterAnyGroup) {
    // The first instruction twice (mov r1,r2 MT, add r1,r3 EX, mov.l
    // @(0,r8),r4 LS or fadd FE), add r1,r3, mov.l, fadd, then a called
    // instruction.
    const std::vector<uint16_t> program = {0, 0, 0x331C, 0x5480, 0xF120, 0x0048, 0xAFF8, 0x0009};
    auto on = std::make_unique<Machine>(true);
    auto off = std::make_unique<Machine>(false);
    for (const uint16_t first : {0x6213, 0x331C, 0x5480, 0xF120}) {
        for (int32_t group = -1; group <= 7; ++group) {
            for (int32_t budget = 1; budget <= 6; ++budget) {
            on->restart(true);
            off->restart(false);
            for (Machine* m : {on.get(), off.get()}) {
                std::vector<uint16_t> p = program;
                p[0] = p[1] = first;
                m->load(CODE, p);
                m->cpu.pc = CODE;
                m->cpu.r[8] = DATA;
                m->cpu.mem_count = 3;
                m->cpu.last_group = group;
                m->cpu.budget = budget;
                m->cpu.run();
            }
                expect_same(*on, *off, 2 * static_cast<uint32_t>(program.size()), first, group * 100 + budget);
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
