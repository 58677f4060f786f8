// Entering compiled code anywhere in a straight run, with every issue group,
// memory-access count and a budget that ends the slice inside the run: the
// entry table picks a pairing variant, an entry whose variant was never
// emitted runs its instruction in the interpreter, and the state after the
// slice equals the interpreter's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cpu/rec/rec.h"
#include "tests/support/fake_bus.h"

namespace {

constexpr uint32_t kRun = 0x600;      // a seeded entry
constexpr uint32_t kData = 0x1000;    // what the run loads and stores
constexpr uint32_t kDataAddress = 0x0C000000 | kData;

struct Program {
    const char* name;
    std::vector<uint16_t> code;  // at kRun, then the self-loop of the next entry
    size_t entries;              // instructions to enter at
    bool some_single;            // some instruction has one variant only
};

// Groups mixed so that pairs form and break along the run: MT, EX, LS and
// an FPU instruction, loads and stores among them.
const Program kStraight{"straight",
                        {
                            0xE105,  // mov #5,r1        EX
                            0x6213,  // mov r1,r2        MT
                            0x321C,  // add r1,r2        EX
                            0x2322,  // mov.l r2,@r3     LS, store
                            0x6432,  // mov.l @r3,r4     LS, load
                            0x7401,  // add #1,r4        EX
                            0x3420,  // cmp/eq r2,r4     MT
                            0x0009,  // nop              MT
                            0xF00C,  // fmov fr0,fr0     LS (FPU, by size mode)
                            0x6543,  // mov r4,r5        MT
                            0x4510,  // dt r5            EX
                            0x2259,  // and r5,r2        EX
                            0x1321,  // mov.l r2,@(4,r3) LS, store
                            0x5631,  // mov.l @(4,r3),r6 LS, load
                        },
                        14, true};
// A loop whose head is reached from before it and from its branch in
// different pairing states.
const Program kLoop{"loop",
                    {
                        0xE103,  // mov #3,r1          EX
                        0x6423,  // loop: mov r2,r4    MT
                        0x7201,  // add #1,r2          EX
                        0x2342,  // mov.l r4,@r3       LS, store
                        0x4110,  // dt r1              EX
                        0x8BFA,  // bf loop            BR
                        0x6543,  // mov r4,r5          MT
                        0x0009,  // nop                MT
                        0x0009,  // nop                MT
                        0x0009,  // nop                MT
                        0x0009,  // nop                MT
                        0x0009,  // nop                MT
                        0x0009,  // nop                MT
                        0x0009,  // nop                MT
                        0x0009,  // nop                MT
                        0x0009,  // nop                MT
                    },
                    7, false};

// A loop whose body is register arithmetic only, so counts are owed along
// it: exits and entries after its head must settle them.
const Program kAlu{"alu",
                   {
                       0xE004,  // mov #4,r0        EX
                       0x321C,  // loop: add r1,r2  EX
                       0x232A,  // xor r2,r3        EX
                       0x4308,  // shll2 r3         EX
                       0x3348,  // sub r4,r3        EX
                       0x6533,  // mov r3,r5        MT
                       0x2529,  // and r2,r5        EX
                       0x245B,  // or r5,r4         EX
                       0x4401,  // shlr r4          EX
                       0x3417,  // cmp/gt r1,r4     MT
                       0x361E,  // addc r1,r6       EX
                       0x672D,  // extu.w r2,r7     EX
                       0x6877,  // not r7,r8        EX
                       0x7101,  // add #1,r1        EX
                       0x698B,  // neg r8,r9        EX
                       0x2198,  // tst r9,r1        MT
                       0x4010,  // dt r0            EX
                       0x8BEF,  // bf loop          BR
                       0x6543,  // mov r4,r5        MT
                   },
                   19, false};

// Every branch kind that the runs fall into, taken and not, with slots of
// several groups, calls and returns, and slots that leave the target's
// register alone or change it. What lies beyond the self-loop at 0x620 is
// undecodable up to the two routines at 0x640 and 0x650. Entered after
// its start, r12 and PR hold what the start would have left.
const Program kBranches{"branches",
                        {
                            0xE001,  // mov #1,r0           EX
                            0xC801,  // tst #1,r0           MT, T = 0
                            0x8901,  // bt 0x60A            BR, not taken
                            0x8F00,  // bf/s 0x60A          BR, taken
                            0x7201,  // add #1,r2           EX, slot
                            0xB019,  // bsr 0x640           BR
                            0x6523,  // mov r2,r5           MT, slot
                            0x0C2A,  // sts pr,r12          r12 = 0x0C00060E
                            0x7C42,  // add #0x42,r12       r12 = 0x0C000650
                            0x0018,  // sett                MT
                            0x8D01,  // bt/s 0x61A          BR, taken
                            0x6632,  // mov.l @r3,r6        LS, slot
                            0x8BFF,  // bf 0x61A            BR, taken when entered here
                            0x4C0B,  // jsr @r12            CO
                            0x2352,  // mov.l r5,@r3        LS, slot
                            0x8B17,  // bf 0x650            BR, reaches the second routine
                            0xAFFE, 0x0009,  // the self-loop
                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                            0x000B,  // 0x640: rts          CO
                            0x1321,  // mov.l r2,@(4,r3)    LS, slot
                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                            0x000B,  // 0x650: rts          CO
                            0x452A,  // lds r5,pr           slot: the target is the old PR
                        },
                        16, false};

struct Machine {
    qv::FakeBus bus;
    sh4::Cpu cpu;
    std::unique_ptr<sh4rec::Rec> rec;

    Machine(const Program& p, bool compiled) {
        sh4::build_decode_tables();
        bus.attach(cpu);
        std::fill(bus.ram.begin(), bus.ram.end(), 0xFF);  // discovery stops at the end
        std::memcpy(&bus.ram[kRun], p.code.data(), 2 * p.code.size());
        const uint16_t loop[] = {0xAFFE, 0x0009};
        std::memcpy(&bus.ram[0x620], loop, sizeof loop);
        if (!compiled) return;
        rec = std::make_unique<sh4rec::Rec>(*sh4rec::test_config());
        cpu.rec = rec.get();
        cpu.pc = 0x0C000000 | kRun;
        EXPECT_TRUE(rec->build(cpu));
    }

    void start(uint32_t at, int32_t group, int32_t mem_count, int32_t budget) {
        cpu.reset();
        std::memset(&bus.ram[kData], 0, 16);
        cpu.pc = 0x0C000000 | at;
        cpu.r[3] = kDataAddress;
        cpu.r[2] = 0x1234;
        cpu.r[12] = 0x0C000650;
        cpu.pr = 0x0C000620;
        cpu.last_group = group;
        cpu.mem_count = mem_count;
        cpu.budget = budget;
    }
    // One slice as the run loop makes it: compiled code where it is
    // entered, the interpreter for what it declines.
    void slice() {
        while (cpu.budget >= 1) {
            if (rec != nullptr && rec->run(cpu)) continue;
            uint16_t op;
            std::memcpy(&op, &bus.ram[cpu.pc & sh4::RAM_MASK], 2);
            cpu.step_at(cpu.pc, op);
        }
    }
};

struct EntryCase {
    const Program* program;
    bool spin;  // loop heads with a spin check (their label tests the group)
};

class RecEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(RecEntry, AnyInstructionGroupAndBudgetMatchesTheInterpreter) {
    const Program& p = *GetParam().program;
    if (!GetParam().spin) setenv("VF4_REC_NOSPIN", "1", 1);
    Machine interp(p, false);
    Machine compiled(p, true);
    unsetenv("VF4_REC_NOSPIN");
    const size_t saved = offsetof(sh4::Cpu, executed) + sizeof(uint64_t);
    for (size_t k = 0; k < p.entries; ++k) {
        for (int32_t group = 0; group <= sh4::ISSUE_CO; ++group) {
            for (int32_t mem_count : {0, 2, 7}) {
                for (int32_t budget : {1, 2, 3, 5, 8, 13, 448}) {
                    const uint32_t at = kRun + 2 * static_cast<uint32_t>(k);
                    interp.start(at, group, mem_count, budget);
                    compiled.start(at, group, mem_count, budget);
                    interp.slice();
                    compiled.slice();
                    SCOPED_TRACE(testing::Message() << p.name << ", entry " << k << ", group " << group << ", mem_count "
                                                    << mem_count << ", budget " << budget);
                    EXPECT_EQ(compiled.cpu.pc, interp.cpu.pc);
                    EXPECT_EQ(compiled.cpu.budget, interp.cpu.budget);
                    EXPECT_EQ(compiled.cpu.executed, interp.cpu.executed);
                    EXPECT_EQ(compiled.cpu.last_group, interp.cpu.last_group);
                    EXPECT_EQ(compiled.cpu.mem_count, interp.cpu.mem_count);
                    EXPECT_EQ(std::memcmp(&compiled.cpu, &interp.cpu, saved), 0);
                    EXPECT_EQ(std::memcmp(&compiled.bus.ram[kData], &interp.bus.ram[kData], 16), 0);
                }
            }
        }
    }
    // Some entries have only one of their variants: the others share the
    // entry that interprets.
    if (!p.some_single) return;
    const std::vector<uint64_t>& table = compiled.rec->current.entry_table;
    std::multiset<uint64_t> seen;
    for (size_t k = 0; k < p.entries; ++k) {
        const size_t i = k;  // the run starts the build
        if (table[2 * i] != table[2 * i + 1]) {
            seen.insert(table[2 * i]);
            seen.insert(table[2 * i + 1]);
        }
    }
    bool shared = false;
    for (uint64_t a : seen) shared = shared || seen.count(a) > 1;
    EXPECT_TRUE(shared);
}

INSTANTIATE_TEST_SUITE_P(Programs, RecEntry,
                         ::testing::Values(EntryCase{&kStraight, true}, EntryCase{&kLoop, true},
                                           EntryCase{&kLoop, false}, EntryCase{&kAlu, true},
                                           EntryCase{&kAlu, false}, EntryCase{&kBranches, true}),
                         [](const auto& info) {
                             return std::string(info.param.program->name) + (info.param.spin ? "" : "_nospin");
                         });

// A conditional branch right after the instruction that set T compares
// again instead of reading T: every such instruction, with operands on
// both sides of each condition, before BT, BF and BT/S.
TEST(RecEntry, BranchesRightAfterTheirCompareMatchTheInterpreter) {
    const uint16_t setters[] = {
        0x3210,  // cmp/eq r1,r2
        0x3212,  // cmp/hs r1,r2
        0x3213,  // cmp/ge r1,r2
        0x3216,  // cmp/hi r1,r2
        0x3217,  // cmp/gt r1,r2
        0x2218,  // tst r1,r2
        0x4210,  // dt r2
        0x4211,  // cmp/pz r2
        0x4215,  // cmp/pl r2
        0x88FF,  // cmp/eq #-1,r0
        0x8801,  // cmp/eq #1,r0
        0xC881,  // tst #0x81,r0
    };
    const uint32_t values[] = {0, 1, 2, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x81};
    for (uint16_t setter : setters) {
        const Program p{"compare",
                        {
                            setter,
                            0x8901,  // bt 0x608
                            0x7901,  // add #1,r9
                            0x0009,  // nop
                            setter,
                            0x8B01,  // bf 0x610
                            0x7902,  // add #2,r9
                            0x0009,  // nop
                            setter,
                            0x8D01,  // bt/s 0x618
                            0x7904,  // add #4,r9 (slot)
                            0x7908,  // add #8,r9
                            0x0009, 0x0009, 0x0009, 0x0009,
                        },
                        0, false};
        Machine interp(p, false);
        Machine compiled(p, true);
        for (uint32_t a : values) {
            for (uint32_t b : values) {
                for (Machine* m : {&interp, &compiled}) {
                    m->start(kRun, sh4::ISSUE_CO, 0, 448);
                    m->cpu.r[0] = b;
                    m->cpu.r[1] = a;
                    m->cpu.r[2] = b;
                    m->slice();
                }
                SCOPED_TRACE(testing::Message() << std::hex << "op " << setter << ", r1 " << a << ", r2 " << b);
                EXPECT_EQ(compiled.cpu.r[9], interp.cpu.r[9]);
                EXPECT_EQ(compiled.cpu.t, interp.cpu.t);
                EXPECT_EQ(std::memcmp(&compiled.cpu, &interp.cpu, offsetof(sh4::Cpu, executed) + sizeof(uint64_t)), 0);
            }
        }
        EXPECT_GT(compiled.rec->compiled_run, 0u);
    }
}

}  // namespace
