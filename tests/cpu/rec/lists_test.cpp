// Recorded seed lists: a run with the recompiler installed records the
// targets of computed calls, jumps and returns, and a later run seeded with
// them runs the program compiled, in step with the interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "board/board.h"
#include "cpu/rec/rec.h"
#include "tests/cpu/rec/diff_support.h"
#include "tests/support/programs.h"

QV_PROGRAM(rec_calls);

namespace {

using namespace rec_diff;

constexpr uint64_t kBoost = 40000000;  // a fake instruction count: an attempt every field

// Share of the instructions of `fields` fields that compiled code ran, with
// the interpreted board compared at every field end.
double compiled_share(const sh4rec::Rec::Lists* lists, int fields) {
    auto interp = board_running(qv_prog_rec_calls);
    auto compiled = board_running(qv_prog_rec_calls);
    sh4rec::Rec rec(*sh4rec::test_config());
    if (lists != nullptr) rec.add_seeds(lists->entries, lists->boots);
    compiled->cpu.rec = &rec;
    uint64_t executed = 0, ran = 0;
    for (int f = 0; f < fields; ++f) {
        const uint64_t e0 = compiled->cpu.executed, r0 = rec.compiled_run;
        interp->cpu.run();
        compiled->cpu.run();
        expect_same_cpu(interp->cpu, compiled->cpu, f);
        EXPECT_TRUE(interp->system_ram == compiled->system_ram) << "field " << f;
        EXPECT_EQ(interp->scheduler.now(), compiled->scheduler.now()) << "field " << f;
        if (f >= fields / 2) {
            executed += compiled->cpu.executed - e0;
            ran += rec.compiled_run - r0;
        }
        interp->cpu.executed += kBoost;
        compiled->cpu.executed += kBoost;
    }
    return static_cast<double>(ran) / static_cast<double>(executed);
}

TEST(RecLists, RecordedTargetsRunCompiled) {
    // Recording: the program interpreted with the recompiler installed.
    auto b = board_running(qv_prog_rec_calls);
    sh4rec::Rec recorder(*sh4rec::test_config());
    b->cpu.rec = &recorder;
    for (int f = 0; f < 4; ++f) b->cpu.run();
    const sh4rec::Rec::Lists lists = recorder.recorded_lists();

    // The lists keep their shape and hold the callees.
    ASSERT_GE(lists.entries.size(), 2u);
    EXPECT_EQ(lists.entries[0], 0x0C000600u);
    EXPECT_EQ(lists.entries[1], 0x0C000620u);
    EXPECT_GT(lists.entries.size(), 5u);
    for (const auto* l : {&lists.entries, &lists.boots}) {
        EXPECT_TRUE(std::is_sorted(l->begin(), l->end()));
        EXPECT_EQ(std::adjacent_find(l->begin(), l->end()), l->end());
        for (uint32_t a : *l) EXPECT_EQ(a & 1, 0u);
    }
    for (uint32_t a : lists.boots) EXPECT_FALSE(std::binary_search(lists.entries.begin(), lists.entries.end(), a));

    EXPECT_LT(compiled_share(nullptr, 8), 0.5);
    EXPECT_GE(compiled_share(&lists, 8), 0.95);
}

// Merging stops once the recording adds 1 % or less, and the seeds then
// stay fixed.
TEST(RecLists, MergingStopsWhenTheRecordingAddsLittle) {
    sh4rec::Rec rec(*sh4rec::test_config());
    const size_t fixed = rec.entry_list.size();
    auto mark = [&](uint32_t a) { rec.recorded_entry[(a >> 4) & 0x1FFFFF] |= 1u << ((a >> 1) & 7); };
    mark(0x0C004000);
    EXPECT_TRUE(rec.merge_recorded());
    EXPECT_EQ(rec.entry_list.size(), fixed + 1);
    EXPECT_FALSE(rec.merge_recorded());  // nothing new: fixed from now on
    EXPECT_EQ(rec.seeds_fixed, 1u);
    mark(0x0C005000);
    EXPECT_FALSE(rec.merge_recorded());
    EXPECT_EQ(rec.entry_list.size(), fixed + 1);
    // The file still gets everything.
    EXPECT_EQ(rec.recorded_lists().entries.size(), fixed + 2);
}

}  // namespace
