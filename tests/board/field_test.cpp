// Whole fields on the interpreter with the synthetic BIOS (a busy loop that
// enables the VBlank interrupts and counts them in system RAM).
#include <gtest/gtest.h>

#include "tests/board/board_rig.h"

QV_PROGRAM(field_counter_bios);

namespace {

using board_test::image_of;
using board_test::make_board;

// Counters the BIOS's interrupt handler keeps in system RAM.
constexpr uint32_t kVblankInCount = 0x8C000000;
constexpr uint32_t kVblankOutCount = 0x8C000004;
constexpr uint32_t kInterruptCount = 0x8C000008;
constexpr uint32_t kLastIntevt = 0x8C00000C;

// Each field is 263 lines of 12,711 cycles; it ends at the first slice
// boundary (multiple of 448) at or after the field boundary.
uint64_t field_end_time(uint64_t fields) { return (fields * 3342993 + 447) / 448 * 448; }

TEST(Fields, EachRunIsOneFieldWithOneVblankOfEachKind) {
    auto b = make_board(image_of(qv_prog_field_counter_bios));
    int hook_calls = 0;
    b->field_hook = [&] { ++hook_calls; };
    for (uint32_t n = 1; n <= 120; ++n) {
        b->cpu.run();
        ASSERT_EQ(hook_calls, static_cast<int>(n));
        ASSERT_EQ(b->holly.line, 0u);
        ASSERT_EQ(b->read32(kVblankInCount), n);
        ASSERT_EQ(b->read32(kVblankOutCount), n);
        ASSERT_EQ(b->read32(kInterruptCount), 2 * n);
        ASSERT_EQ(b->scheduler.now(), field_end_time(n));
    }
    EXPECT_EQ(b->scheduler.now(), 401159360u);
    EXPECT_EQ(b->read32(kLastIntevt), 0x320u) << "level 6 is the IRL source with code 0x320";
    EXPECT_EQ(b->holly.istnrm & 0x18u, 0u) << "the handler acknowledged both bits";
}

TEST(Fields, RunsAreDeterministic) {
    auto a = make_board(image_of(qv_prog_field_counter_bios));
    auto b = make_board(image_of(qv_prog_field_counter_bios));
    for (int n = 0; n < 10; ++n) {
        a->cpu.run();
        b->cpu.run();
    }
    EXPECT_EQ(naomi2::state_hash(*a), naomi2::state_hash(*b));
    EXPECT_EQ(a->cpu.executed, b->cpu.executed);
    b->cpu.run();
    EXPECT_NE(naomi2::state_hash(*a), naomi2::state_hash(*b));
}

TEST(Fields, ResetStartsTheFieldCountOver) {
    auto b = make_board(image_of(qv_prog_field_counter_bios));
    for (int n = 0; n < 3; ++n) b->cpu.run();
    b->reset();
    b->cpu.run();
    EXPECT_EQ(b->read32(kVblankInCount), 1u);
    EXPECT_EQ(b->scheduler.now(), field_end_time(1));
}

}  // namespace
