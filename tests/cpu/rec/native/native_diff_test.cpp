// Hand-assembled programs run on two boards, one interpreted and one with
// native compiled code, for each combination of the recompiler's switches:
// the processor record, the RAMs with their stamps and the scheduler's
// time must be identical at every field end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "cpu/rec/rec.h"
#include "tests/cpu/rec/diff_support.h"
#include "tests/support/programs.h"

QV_PROGRAM(native_alu);
QV_PROGRAM(native_mem);
QV_PROGRAM(native_branch);
QV_PROGRAM(native_fpu);
QV_PROGRAM(native_fpu_kept);
QV_PROGRAM(native_calls);

namespace {

using namespace rec_diff;

// Seeds that reach the code the programs enter only through registers:
// the exception handler, JSR/JMP targets and the BRAF cases.
const uint32_t kAluSeeds[] = {0x0C000600, 0x0C000620};
const uint32_t kMemSeeds[] = {0x0C000600, 0x0C000620, 0x0C002000};
const uint32_t kBranchSeeds[] = {0x0C000600, 0x0C000620, 0x0C000880, 0x0C000884, 0x0C000888,
                                 0x0C00088C, 0x0C000A00, 0x0C000A20, 0x0C000A40};
const uint32_t kFpuSeeds[] = {0x0C000100, 0x0C000600, 0x0C000620};
const uint32_t kFpuKeptSeeds[] = {0x0C000600, 0x0C000620};
const uint32_t kCallsSeeds[] = {0x0C000600, 0x0C000620, 0x0C000A00, 0x0C000A20, 0x0C000A40, 0x0C000A60};

template <size_t N>
sh4rec::Config config_of(const uint32_t (&seeds)[N]) {
    return sh4rec::Config{0x0C000000, seeds, N, nullptr, 0, 3000000000ull};
}
const sh4rec::Config kAluConfig = config_of(kAluSeeds);
const sh4rec::Config kMemConfig = config_of(kMemSeeds);
const sh4rec::Config kBranchConfig = config_of(kBranchSeeds);
const sh4rec::Config kFpuConfig = config_of(kFpuSeeds);
const sh4rec::Config kFpuKeptConfig = config_of(kFpuKeptSeeds);
const sh4rec::Config kCallsConfig = config_of(kCallsSeeds);

struct Pair {
    std::unique_ptr<naomi2::Board> interp;
    std::unique_ptr<naomi2::Board> compiled;
    std::unique_ptr<sh4rec::Rec> rec;

    Pair(const qv::Program& p, const sh4rec::Config& config)
        : interp(board_running(p)), compiled(board_running(p)), rec(std::make_unique<sh4rec::Rec>(config)) {
        compiled->cpu.rec = rec.get();
    }

    void expect_same(int field) const {
        expect_same_cpu(interp->cpu, compiled->cpu, field);
        EXPECT_TRUE(interp->system_ram == compiled->system_ram) << "field " << field;
        EXPECT_TRUE(interp->area10_ram == compiled->area10_ram) << "field " << field;
        EXPECT_TRUE(interp->area10_ram_stamps == compiled->area10_ram_stamps) << "field " << field;
        EXPECT_TRUE(interp->texture_ram == compiled->texture_ram) << "field " << field;
        EXPECT_EQ(interp->scheduler.now(), compiled->scheduler.now()) << "field " << field;
    }

    // Runs both for `fields` fields, comparing at each end; false at the
    // first difference.
    bool run(int fields) {
        for (int f = 0; f < fields; ++f) {
            interp->cpu.run();
            compiled->cpu.run();
            expect_same(f);
            if (::testing::Test::HasFailure()) return false;
        }
        return true;
    }
};

struct ProgramCase {
    const char* name;
    const qv::Program* program;
    const sh4rec::Config* config;
};

const ProgramCase kPrograms[] = {
    {"alu", &qv_prog_native_alu, &kAluConfig},
    {"memory", &qv_prog_native_mem, &kMemConfig},
    {"branch", &qv_prog_native_branch, &kBranchConfig},
    {"branch_unseeded", &qv_prog_native_branch, nullptr},
    {"fpu", &qv_prog_native_fpu, &kFpuConfig},
    {"fpu_unseeded", &qv_prog_native_fpu, nullptr},
    {"fpu_kept", &qv_prog_native_fpu_kept, &kFpuKeptConfig},
    {"calls", &qv_prog_native_calls, &kCallsConfig},
    {"calls_unseeded", &qv_prog_native_calls, nullptr},
};

struct SwitchCase {
    const char* name;
    Vars vars;
};

const SwitchCase kSwitchCases[] = {
    {"defaults", {}},
    {"helpers", {{"VF4_REC_HELPERS", "1"}}},
    {"nobranch", {{"VF4_REC_NOBRANCH", "1"}}},
    {"nofp", {{"VF4_REC_NOFP", "1"}}},
    {"nospin", {{"VF4_REC_NOSPIN", "1"}}},
    {"br_c", {{"VF4_REC_BR", "c"}}},
    {"br_s", {{"VF4_REC_BR", "s"}}},
    {"br_a", {{"VF4_REC_BR", "a"}}},
    {"br_i", {{"VF4_REC_BR", "i"}}},
    {"br_none", {{"VF4_REC_BR", ""}}},
    {"skip_2_6", {{"VF4_REC_SKIP", "26"}}},
    {"skip_f", {{"VF4_REC_SKIP", "F"}}},
    {"skip_4_8_c", {{"VF4_REC_SKIP", "48C"}}},
    {"nofp_nobranch_nospin", {{"VF4_REC_NOFP", "1"}, {"VF4_REC_NOBRANCH", "1"}, {"VF4_REC_NOSPIN", "1"}}},
    {"nofp_br_si", {{"VF4_REC_NOFP", "1"}, {"VF4_REC_BR", "si"}}},
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class NativeDiff : public ::testing::TestWithParam<std::tuple<ProgramCase, SwitchCase>> {};

TEST_P(NativeDiff, StateMatchesTheInterpreterAtEveryFieldEnd) {
    const ProgramCase& pc = std::get<0>(GetParam());
    Switches env(std::get<1>(GetParam()).vars);
    Pair p(*pc.program, pc.config != nullptr ? *pc.config : *sh4rec::test_config());
    ASSERT_TRUE(p.rec->build(p.compiled->cpu));
    EXPECT_TRUE(p.run(3));
    EXPECT_GT(p.interp->cpu.executed, 100000u);
}

INSTANTIATE_TEST_SUITE_P(All, NativeDiff,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kSwitchCases)),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

// With the defaults the programs run natively: few instructions reach the
// interpreter through the fallback.
TEST(NativeDiff, MostInstructionsRunNatively) {
    for (const ProgramCase& pc : {kPrograms[0], kPrograms[2]}) {
        Pair p(*pc.program, *pc.config);
        ASSERT_TRUE(p.rec->build(p.compiled->cpu));
        ASSERT_TRUE(p.run(2)) << pc.name;
        EXPECT_LT(p.rec->fallbacks * 4, p.compiled->cpu.executed) << pc.name;
        EXPECT_TRUE(p.rec->current.active) << pc.name;
    }
}

// The memory program rewrites the first instruction of a compiled routine
// with a misaligned long store from a page without code: the store's last
// page must take the build off, or the stale instruction keeps running.
TEST(NativeDiff, CrossPageStoreIntoCompiledCodeIsNoticed) {
    Pair p(qv_prog_native_mem, kMemConfig);
    ASSERT_TRUE(p.rec->build(p.compiled->cpu));
    ASSERT_EQ(p.rec->flags[(0x0C001FFE & 0x1FFFFFF) >> 12], 0u);
    ASSERT_TRUE(p.run(2));
    EXPECT_NE(p.compiled->cpu.r[10], 0u);
    uint16_t patched;
    std::memcpy(&patched, p.compiled->system_ram.data() + 0x2000, 2);
    EXPECT_EQ(patched & 0xFFF0, 0xEA00);
}

// The calls program rewrites the routine it calls next on every pass, so
// the build goes off and comes back each time; compiled code still runs
// much of the program, the routines through the table included.
TEST(NativeDiff, CallsRunCompiledBetweenRewrites) {
    Pair p(qv_prog_native_calls, kCallsConfig);
    ASSERT_TRUE(p.rec->build(p.compiled->cpu));
    ASSERT_TRUE(p.run(2));
    EXPECT_GT(p.compiled->cpu.r[10], 1000u);
    EXPECT_GT(p.rec->compiled_run * 4, p.compiled->cpu.executed);
}

// The FPU program takes each exception it provokes in every field.
TEST(NativeDiff, ExceptionsAreTakenAsInterpreted) {
    Pair p(qv_prog_native_fpu, kFpuConfig);
    ASSERT_TRUE(p.rec->build(p.compiled->cpu));
    ASSERT_TRUE(p.run(1));
    auto count = [&](uint32_t code) {
        uint32_t v;
        std::memcpy(&v, p.compiled->system_ram.data() + 0x1100 + ((code >> 3) & 0xFC), 4);
        return v;
    };
    EXPECT_GT(count(0x160), 0u);  // TRAPA
    EXPECT_GT(count(0x180), 0u);  // illegal
    EXPECT_GT(count(0x1A0), 0u);  // illegal in a slot
    EXPECT_GT(count(0x800), 0u);  // FPU disabled (its counter shares the byte index 0)
    EXPECT_GT(count(0x820), 0u);  // FPU disabled in a slot
}

}  // namespace
