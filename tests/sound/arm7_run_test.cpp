// The run slice against a plain one-instruction-at-a-time loop over the
// public dispatch table: random programs on both fetch paths, with FIQ
// requests and a reset hold raised by the program's own bus writes in the
// middle of a slice, and budgets owed from far back. Also code rewritten in
// memory after it ran, by the processor itself and from outside.
#include <random>

#include "base/byte_order.h"
#include "sound/arm7_ops.h"
#include "tests/sound/arm7_harness.h"

namespace {

using namespace arm7;
using arm7_test::FlatBus;
using arm7_test::start;

// The run slice as the rules state it, one instruction per turn.
void reference_slice(Cpu& c) {
    if (!c.running) return;
    c.budget -= SLICE_CYCLES;
    while (c.budget < 0 && c.running) {
        if (c.fiq_take) c.enter_fiq();
        const uint32_t at = c.pc;
        c.r[15] = at + 8;
        const Bus& b = *c.bus;
        const uint32_t insn = b.fetch_base ? naomi2::load_le32(b.fetch_base + (at & b.fetch_mask)) : c.bus->fetch32(at);
        c.pc = at + 4;
        c.budget += INSN_CYCLES;
        if (condition_passes(c.flags, insn)) dispatch_table[dispatch_index(insn)](c, insn);
    }
}

// Register-space writes with address bits 7-4 = 1 raise the FIQ line, = 2
// drop it, = 3 hold the processor in reset: all in the middle of a slice.
class TriggerBus : public FlatBus {
public:
    Cpu* cpu = nullptr;
    void act(uint32_t a) {
        switch ((a >> 4) & 15u) {
        case 1: cpu->set_fiq_line(true); break;
        case 2: cpu->set_fiq_line(false); break;
        case 3: cpu->write_reset(true); break;
        default: break;
        }
    }
    void write8(uint32_t a, uint32_t v) override { FlatBus::write8(a, v), act(a); }
    void write16(uint32_t a, uint32_t v) override { FlatBus::write16(a, v), act(a); }
    void write32(uint32_t a, uint32_t v) override { FlatBus::write32(a, v), act(a); }
};

struct Machine {
    TriggerBus bus;
    Cpu cpu;
};

constexpr uint32_t PROGRAM = 0x100;
constexpr uint32_t PROGRAM_WORDS = 3000;
constexpr uint32_t DATA = 0x40000;
constexpr uint32_t TRIGGERS = 0x100000;  // past the flat memory: the bus

// B from `at` to `to`.
uint32_t branch(uint32_t at, uint32_t to) { return 0xEA000000u | (((to - at - 8) >> 2) & 0xFFFFFFu); }

// A random program of every instruction family. r0-r7 are scratch, r10
// points at data, r11 at the trigger words, r12 into the program itself
// (its stores rewrite code that has run or is about to). Every other word of
// memory branches back to the program's start; SWI and undefined return at
// once, the FIQ handler drops the line before it returns.
uint32_t random_instruction(std::mt19937& rng, uint32_t at) {
    auto r = [&](uint32_t n) { return uint32_t(rng() % n); };
    const uint32_t cond = r(4) ? 0xEu : r(15);
    const uint32_t c = cond << 28;
    const uint32_t rd = r(8), rn = r(8), rm = r(8), rs = r(8);
    switch (r(20)) {
    case 0: case 1: case 2: case 3:  // data processing, immediate
        return c | 0x02000000u | (r(16) << 21) | (r(2) << 20) | (rn << 16) | (rd << 12) | r(4096);
    case 4: case 5: case 6:  // data processing, register shifted by an immediate or a register
        if (r(2)) return c | (r(16) << 21) | (r(2) << 20) | (rn << 16) | (rd << 12) | (r(32) << 7) | (r(4) << 5) | (r(8) == 0 ? 15 : rm);
        return c | (r(16) << 21) | (r(2) << 20) | (rn << 16) | (rd << 12) | (rs << 8) | (r(4) << 5) | 0x10u | rm;
    case 7: case 8: {  // single transfer, immediate, on data or code
        const uint32_t base = r(8) ? 10 : 12;
        const uint32_t l = base == 12 ? 0 : r(2);
        return c | 0x04000000u | (1u << 24) | (r(2) << 23) | (r(2) << 22) | (r(4) == 0 ? 1u << 21 : 0) | (l << 20) |
               (base << 16) | (rd << 12) | (r(1024) & ~3u);
    }
    case 9:  // single transfer, register offset
        return c | 0x06000000u | (r(2) << 24) | (r(2) << 23) | (r(2) << 22) | (r(2) << 20) | (10u << 16) |
               (rd << 12) | (r(4) << 7) | (r(4) << 5) | rm;
    case 10: {  // block transfer: r0-r7, now and then R15 or the user bank
        uint32_t list = r(256);
        if (r(16) == 0) list |= 0x8000u;
        return c | 0x08000000u | (r(2) << 24) | (r(2) << 23) | (r(8) == 0 ? 1u << 22 : 0) | (r(2) << 21) |
               (r(2) << 20) | (10u << 16) | list;
    }
    case 11:  // multiplies
        if (r(2)) return c | (r(4) << 20) | (rd << 16) | (rn << 12) | (rs << 8) | 0x90u | rm;
        return c | 0x00800000u | (r(8) << 20) | (rd << 16) | (rn << 12) | (rs << 8) | 0x90u | rm;
    case 12: {  // status transfers: a valid mode, I and F at random; flags
        static constexpr uint32_t modes[] = {0x10, 0x11, 0x12, 0x13, 0x17, 0x1B, 0x1F};
        switch (r(4)) {
        case 0: return c | 0x0321F000u | (r(4) << 6) | modes[r(7)];  // msr cpsr_c, #mode
        case 1: return c | 0x0328F000u | (r(16) << 8) | r(256);       // msr cpsr_f, #imm
        case 2: return c | 0x010F0000u | (rd << 12);                  // mrs rd, cpsr
        default: return c | 0x014F0000u | (rd << 12);                 // mrs rd, spsr
        }
    }
    case 13:  // a trigger word: raise or drop the FIQ line, or hold the processor
        return c | 0x05800000u | (11u << 16) | (rd << 12) | ((1 + r(r(64) == 0 ? 3 : 2)) << 4);
    case 14:  // swaps and signed loads on data
        if (r(2)) return c | 0x01000090u | (r(2) << 22) | (10u << 16) | (rd << 12) | rm;
        return c | 0x001000D0u | (1u << 24) | (r(2) << 23) | (1u << 22) | (10u << 16) | (rd << 12) | (r(16) << 8) |
               (r(2) << 5) | r(16);
    case 15:  // a short branch forward, with or without link
        return c | 0x0A000000u | (r(2) << 24) | r(3);
    case 16:  // SWI or an undefined instruction
        return r(2) ? (c | 0x0F000000u | r(1 << 24)) : (c | 0x06000010u | r(16));
    default:  // a store into the program
        (void)at;
        return c | 0x05800000u | (12u << 16) | (rd << 12) | (r(1024) & ~3u);
    }
}

void set_up(Machine& m, uint32_t seed, bool direct_fetch) {
    std::mt19937 rng(seed);
    for (uint32_t a = 0; a < FlatBus::SIZE; a += 4) m.bus.set_word(a, branch(a, PROGRAM));
    m.bus.set_word(0x04, 0xE1B0F00E);  // undefined: movs pc, lr
    m.bus.set_word(0x08, 0xE1B0F00E);  // swi: movs pc, lr
    m.bus.set_word(0x1C, branch(0x1C, 0x80));
    m.bus.load(0x80, {0xE5898000,      // str r8, [r9]: drops the line
                      0xE25EF004});    // subs pc, lr, #4
    for (uint32_t i = 0; i < PROGRAM_WORDS; ++i) {
        const uint32_t at = PROGRAM + 4 * i;
        m.bus.set_word(at, random_instruction(rng, at));
    }
    for (uint32_t a = DATA; a < DATA + 0x10000; a += 4) m.bus.set_word(a, rng());
    if (!direct_fetch) m.bus.fetch_base = nullptr;
    m.bus.cpu = &m.cpu;
    start(m.cpu, m.bus, PROGRAM);
}

// The registers the program expects, also after every release from a hold.
void set_registers(Cpu& c, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < 8; ++i) c.r[i] = rng();
    c.r[10] = DATA + 0x8000;
    c.r[11] = TRIGGERS;
    c.r[12] = PROGRAM + 4 * (rng() % PROGRAM_WORDS);
    c.other_r8_r12[1] = TRIGGERS | 0x20;  // FIQ's r9
    c.pc = PROGRAM;
    c.fiq_enabled = 1;
}

struct RunCase {
    const char* name;
    bool direct_fetch;
    int32_t owed;  // budget set before every 50th slice
};

class Arm7RunSlice : public testing::TestWithParam<RunCase> {};

TEST_P(Arm7RunSlice, MatchesTheOneByOneLoop) {
    const RunCase& k = GetParam();
    for (uint32_t seed : {11u, 12u, 13u, 14u}) {
        Machine a, b;
        set_up(a, seed, k.direct_fetch);
        set_up(b, seed, k.direct_fetch);
        for (int slice = 0; slice < 600; ++slice) {
            for (Machine* m : {&a, &b}) {
                if (slice == 0 || !m->cpu.running) {
                    m->cpu.write_reset(false);
                    set_registers(m->cpu, seed + slice);
                }
                if (slice % 29 == 0) m->cpu.set_fiq_line(true);
                if (slice % 50 == 49) m->cpu.budget = k.owed;
            }
            a.cpu.run_slice();
            reference_slice(b.cpu);
            ASSERT_EQ(std::memcmp(&a.cpu, &b.cpu, SNAPSHOT_BYTES), 0) << k.name << " seed " << seed << " slice " << slice;
            ASSERT_TRUE(a.bus.log == b.bus.log) << k.name << " seed " << seed << " slice " << slice;
            a.bus.log.clear();
            b.bus.log.clear();
        }
        EXPECT_EQ(a.bus.mem, b.bus.mem) << k.name << " seed " << seed;
        EXPECT_EQ(a.bus.stamps, b.bus.stamps) << k.name << " seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Arm7RunSlice,
                         testing::Values(RunCase{"direct", true, 0}, RunCase{"bus", false, 0},
                                         RunCase{"direct_owed_far", true, -20000},
                                         RunCase{"bus_owed_far", false, -20000},
                                         RunCase{"direct_owed_most", true, -65536}),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr uint32_t MOV_R3_1 = 0xE3A03001;     // mov r3, #1
constexpr uint32_t MOV_R3_7 = 0xE3A03007;     // mov r3, #7
constexpr uint32_t STR_R1_R2 = 0xE5821000;    // str r1, [r2]
constexpr uint32_t ADD_R0_1 = 0xE2800001;     // add r0, r0, #1
constexpr uint32_t ADD_R0_2 = 0xE2800002;     // add r0, r0, #2
constexpr uint32_t B_BACK_1 = 0xEAFFFFFD;     // b to the instruction before
constexpr uint32_t B_SELF = 0xEAFFFFFE;       // b .

// A store into the very next instruction: the new word is the one that runs.
TEST(Arm7RunRewrite, ByTheProcessorItselfIntoTheNextInstruction) {
    for (bool direct : {true, false}) {
        FlatBus bus;
        if (!direct) bus.fetch_base = nullptr;
        bus.load(0x100, {STR_R1_R2, MOV_R3_1, B_SELF});
        Cpu c;
        start(c, bus, 0x100);
        c.r[1] = MOV_R3_7;
        c.r[2] = 0x104;
        c.run_slice();
        EXPECT_EQ(c.r[3], 7u) << direct;
        EXPECT_EQ(bus.word(0x104), MOV_R3_7);
    }
}

// A loop that ran is rewritten between slices (as the other side of the bus
// or a snapshot load would): the next slice runs the new instruction.
TEST(Arm7RunRewrite, FromOutsideBetweenSlices) {
    for (bool direct : {true, false}) {
        FlatBus bus;
        if (!direct) bus.fetch_base = nullptr;
        bus.load(0x100, {ADD_R0_1, B_BACK_1});
        Cpu c;
        start(c, bus, 0x100);
        c.run_slice();
        const uint32_t first = c.r[0];
        EXPECT_GT(first, 0u);
        bus.set_word(0x100, ADD_R0_2);
        const uint32_t pc = c.pc;
        c.run_slice();
        // Each pass is two instructions of 6 + 9 cycles; the new adds count 2.
        const uint32_t added = c.r[0] - first;
        EXPECT_EQ(added % 2, 0u) << direct;
        EXPECT_GE(added, 2 * 30u) << direct << " from " << pc;
    }
}

// An instruction that lets a raised FIQ line through (MSR clearing F, a
// return whose SPSR has F clear) is followed at once by the FIQ entry: the
// next instruction does not run first.
TEST(Arm7RunFiq, TakenRightAfterTheInstructionThatEnablesIt) {
    struct Case {
        const char* name;
        uint32_t insn;
    };
    const Case cases[] = {
        {"msr cpsr_c, #0x13", 0xE321F013},
        {"msr cpsr_c, r1", 0xE121F001},
        {"movs pc, lr", 0xE1B0F00E},
    };
    for (bool direct : {true, false}) {
        for (const Case& k : cases) {
            FlatBus bus;
            if (!direct) bus.fetch_base = nullptr;
            bus.load(0x1C, {0xE3A04005, B_SELF});         // mov r4, #5; b .
            bus.load(0x100, {k.insn, MOV_R3_1, B_SELF});
            Cpu c;
            start(c, bus, 0x100);  // SVC with F set
            c.r[1] = 0x13;         // SVC, I and F clear
            c.r[14] = 0x104;       // the return lands on the next instruction
            c.spsr = 0x13;
            c.set_fiq_line(true);
            ASSERT_EQ(c.fiq_take, 0u);
            c.run_slice();
            EXPECT_EQ(c.mode, MODE_FIQ) << k.name << " direct " << direct;
            EXPECT_EQ(c.r[3], 0u) << k.name << " direct " << direct;
            EXPECT_EQ(c.r[4], 5u) << k.name << " direct " << direct;
            EXPECT_EQ(c.r[14], 0x108u) << k.name << " direct " << direct;
        }
    }
}

}  // namespace
