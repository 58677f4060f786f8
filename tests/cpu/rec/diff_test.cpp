// Synthetic programs run on two boards, one interpreted and one with the
// recompiler, compared at every field end: the processor record, system
// RAM and the scheduler's time must be identical.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "cpu/rec/rec.h"
#include "tests/cpu/rec/diff_support.h"
#include "tests/support/programs.h"

// Each test puts one program on both boards of a Pair, then steps them a field at a time and stops
// at the first difference. Most tests build the compiled code before the first field, while the
// swap test leaves that to the run itself. Equal state alone would not show that compiled code
// ran, so the tests also check the recompiler's own counters and its current build.
QV_PROGRAM(rec_demo);
QV_PROGRAM(rec_swap);
QV_PROGRAM(rec_smc);
QV_PROGRAM(rec_tmu);

namespace {

using namespace rec_diff;

struct Pair {
    std::unique_ptr<naomi2::Board> interp;
    std::unique_ptr<naomi2::Board> compiled;
    std::unique_ptr<sh4rec::Rec> rec;
    uint64_t boost = 0;  // added to both instruction counts after each field

    explicit Pair(const qv::Program& p) : interp(board_running(p)), compiled(board_running(p)) {
        rec = std::make_unique<sh4rec::Rec>(*sh4rec::test_config());
        // The processor gets a plain pointer, so the Pair has to keep the recompiler alive for as
        // long as the board runs.
        compiled->cpu.rec = rec.get();
    }

    void expect_same(int field) const {
        expect_same_cpu(interp->cpu, compiled->cpu, field);
        EXPECT_TRUE(interp->system_ram == compiled->system_ram) << "field " << field;
        EXPECT_EQ(interp->scheduler.now(), compiled->scheduler.now()) << "field " << field;
    }

    // Runs both for `fields` fields; false at the first difference.
    bool run(int fields) {
        for (int f = 0; f < fields; ++f) {
            interp->cpu.run();
            compiled->cpu.run();
            expect_same(f);
            // The comparisons are non-fatal and return nothing, so the result is read from the
            // running test. A failure recorded before this call also ends the run after one field.
            if (::testing::Test::HasFailure()) return false;
            // The instruction count is part of the compared record, so both sides get the same
            // amount, and only after the comparison.
            interp->cpu.executed += boost;
            compiled->cpu.executed += boost;
        }
        return true;
    }
};

// Counts the current build only, so hits held by a replaced build are not in the sum.
uint64_t total_hits(const sh4rec::Rec& rec) {
    uint64_t n = 0;
    for (const auto& s : rec.current.spins) n += s->hits;
    return n;
}

struct SwitchCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> vars;
};

class DemoProgram : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(DemoProgram, CompiledMatchesInterpreted) {
    // Set before the Pair exists and destroyed after it, so the switches hold while it is
    // configured, built and run.
    Switches env(GetParam().vars);
    Pair p(qv_prog_rec_demo);
    ASSERT_TRUE(p.rec->build(p.compiled->cpu));
    EXPECT_TRUE(p.run(6));
    EXPECT_TRUE(p.rec->current.active);
    EXPECT_EQ(p.rec->current.changed_count, 0u);
    EXPECT_GT(p.rec->fallbacks, 0u);
    EXPECT_GT(p.interp->system_ram[8], 0);  // the main loop ran
}

INSTANTIATE_TEST_SUITE_P(
    Switches, DemoProgram,
    ::testing::Values(SwitchCase{"defaults", {}}, SwitchCase{"helpers", {{"VF4_REC_HELPERS", "1"}}},
                      SwitchCase{"nobranch", {{"VF4_REC_NOBRANCH", "1"}}},
                      SwitchCase{"br_without_c", {{"VF4_REC_BR", "sai"}}},
                      SwitchCase{"br_c_only", {{"VF4_REC_BR", "c"}}},
                      SwitchCase{"skip_0_4_f", {{"VF4_REC_SKIP", "04F"}}},
                      SwitchCase{"helpers_nospin", {{"VF4_REC_HELPERS", "1"}, {"VF4_REC_NOSPIN", "1"}}},
                      SwitchCase{"skip_8", {{"VF4_REC_SKIP", "8"}}},
                      SwitchCase{"nospin", {{"VF4_REC_NOSPIN", "1"}}},
                      SwitchCase{"nofp", {{"VF4_REC_NOFP", "1"}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(RecDiff, SelfModifyingCodeRunsTheNewInstruction) {
    Pair p(qv_prog_rec_smc);
    ASSERT_TRUE(p.rec->build(p.compiled->cpu));
    EXPECT_TRUE(p.run(2));
    // The rewritten immediate took the build off.
    EXPECT_GT(p.rec->current.changed_count, 0u);
}

TEST(RecDiff, SwappedProgramsAreTakenBack) {
    Pair p(qv_prog_rec_swap);
    p.boost = 40000000;  // a fake instruction counter: attempts every field
    uint64_t last_hash = 0;
    int switches_without_build = 0;
    uint64_t builds = 0;
    for (int f = 0; f < 24; ++f) {
        ASSERT_TRUE(p.run(1)) << "field " << f;
        const auto& cur = p.rec->current;
        // With programs A and B, the first activation is excluded by the zero hash, and B's first
        // one by the higher build count. A coming back with the count still at 2 is a switch
        // without a build.
        if (cur.active && cur.hash != last_hash) {
            if (p.rec->build_count == builds && last_hash != 0) ++switches_without_build;
            last_hash = cur.hash;
        }
        builds = p.rec->build_count;
    }
    EXPECT_EQ(p.rec->build_count, 2u);
    EXPECT_GE(switches_without_build, 2);
}

TEST(RecDiff, TimerBusyWaitIsSkipped) {
    Pair p(qv_prog_rec_tmu);
    ASSERT_TRUE(p.rec->build(p.compiled->cpu));
    EXPECT_TRUE(p.run(3));
    EXPECT_GT(total_hits(*p.rec), 0u);
    // Skipped instructions are included in this count: with 1000 executed, at least 501 must have
    // been skipped.
    const uint64_t executed = p.compiled->cpu.executed;
    // The interrupts came and the loop saw them.
    EXPECT_GT(p.interp->system_ram[0] | p.interp->system_ram[1] << 8, 100);
    // Most of the waiting is skipped rather than run.
    EXPECT_GT(p.rec->skipped * 2, executed);

    Switches env(std::vector<std::pair<std::string, std::string>>{{"VF4_REC_NOSPIN", "1"}});
    Pair q(qv_prog_rec_tmu);
    ASSERT_TRUE(q.rec->build(q.compiled->cpu));
    EXPECT_TRUE(q.run(3));
    EXPECT_EQ(q.rec->skipped, 0u);
    // Skipping must not alter the count: the same three fields, run in full, end at the same
    // number.
    EXPECT_EQ(q.compiled->cpu.executed, p.compiled->cpu.executed);
}

}  // namespace
