// Decoded straight runs on the board: programs run with runs on and off must
// agree at every field end (processor record, instruction count, RAM,
// scheduler time), self-modifying code and a cross-compiled C program
// included.
#include <gtest/gtest.h>

#include <vector>

#include "board/board.h"
#include "cpu/rec/rec.h"
#include "tests/cpu/rec/diff_support.h"
#include "tests/support/programs.h"

QV_PROGRAM(rec_demo);
QV_PROGRAM(rec_swap);
QV_PROGRAM(rec_smc);
QV_PROGRAM(rec_tmu);
#ifdef QV_HAVE_REC_CALLS
QV_PROGRAM(rec_calls);
#endif

namespace {

using namespace rec_diff;

TEST(StraightRunsOnBoard, OnAndOffAgreeAtEveryFieldEnd) {
    struct Named {
        const char* name;
        const qv::Program* program;
        bool runs;   // has straight code (rec_tmu mostly waits in an idle loop)
    };
    std::vector<Named> programs = {{"rec_demo", &qv_prog_rec_demo, true},
                                   {"rec_swap", &qv_prog_rec_swap, true},
                                   {"rec_smc", &qv_prog_rec_smc, true},
                                   {"rec_tmu", &qv_prog_rec_tmu, false}};
#ifdef QV_HAVE_REC_CALLS
    programs.push_back({"rec_calls", &qv_prog_rec_calls, true});
#endif
    for (const auto& [name, p, has_runs] : programs) {
        auto on = board_running(*p);
        auto off = board_running(*p);
        off->cpu.straight_runs = 0;
        const uint64_t in_runs = sh4::straight_run_instructions();
        for (int f = 0; f < 6; ++f) {
            on->cpu.run();
            off->cpu.run();
            expect_same_cpu(on->cpu, off->cpu, f);
            ASSERT_EQ(on->cpu.executed, off->cpu.executed) << name << " field " << f;
            ASSERT_TRUE(on->system_ram == off->system_ram) << name << " field " << f;
            ASSERT_EQ(on->scheduler.now(), off->scheduler.now()) << name << " field " << f;
        }
        if (has_runs) {
            EXPECT_GT(sh4::straight_run_instructions(), in_runs) << name;
        }
    }
}

#ifdef QV_HAVE_REC_CALLS
// With a recompiler installed whose seeds the program never reaches, the
// interpreter must still take its runs, and stay exact.
TEST(StraightRunsOnBoard, AreTakenWithAnIdleRecompilerInstalled) {
    static const uint32_t far_seeds[] = {0x0D000000, 0x0D000020};
    sh4rec::Config config = *sh4rec::test_config();
    config.entries = far_seeds;
    config.entry_count = 2;
    config.boot_count = 0;
    sh4rec::Rec rec_on(config), rec_off(config);
    auto on = board_running(qv_prog_rec_calls);
    auto off = board_running(qv_prog_rec_calls);
    on->cpu.rec = &rec_on;
    off->cpu.rec = &rec_off;
    off->cpu.straight_runs = 0;
    const uint64_t in_runs = sh4::straight_run_instructions();
    for (int f = 0; f < 6; ++f) {
        on->cpu.run();
        off->cpu.run();
        expect_same_cpu(on->cpu, off->cpu, f);
        ASSERT_EQ(on->cpu.executed, off->cpu.executed) << "field " << f;
        ASSERT_TRUE(on->system_ram == off->system_ram) << "field " << f;
    }
    EXPECT_EQ(rec_on.build_count, 0u);
    EXPECT_GT(sh4::straight_run_instructions() - in_runs, on->cpu.executed / 4);
}
#endif

}  // namespace
