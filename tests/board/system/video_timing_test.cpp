// Video timing: the line counter, VBlank/HBlank bits, SPG_STATUS, field ends
// at line 0 and the PVR writes that change the timing. The scheduler is
// ticked directly; no instructions run.
#include <gtest/gtest.h>

#include "board/system/video_timing.h"
#include "tests/board/board_rig.h"

namespace {

using board_test::make_board;
using board_test::tick_until;
using naomi2::Board;
namespace pvr = naomi2::pvr;

// Ticks a board by hand and checks when the line counter wakes, which bits it raises and how
// register writes move it. The field hook logs the time of field ends and a wrapped slot callback
// counts wake-ups; run_fields and run_to_line advance until those records or the line number reach
// the wanted point. Expected times are absolute, counted from reset or a restart and rounded up by
// boundary(), so lateness that adds up from field to field fails.
constexpr uint32_t kLine = 12711;
// One field is 7462 slices of 448 cycles plus 17 cycles, so its end is seen at tick 7463, cycle
// 3,343,424.
constexpr uint32_t kField = 263 * kLine;  // 3,342,993

// The slice boundary at or after t: events fire at the first tick not
// earlier than their due time.
uint64_t boundary(uint64_t t) { return (t + 447) / 448 * 448; }

class VideoTiming : public ::testing::Test {
protected:
    // Runs before each test and again for each HBlank case. The logs are emptied along with the
    // board change, or field_times_[1] would refer to an earlier board.
    void SetUp() override {
        b_ = make_board({});
        field_times_.clear();
        line_calls_ = 0;
        b_->field_hook = [this] {
            field_times_.push_back(b_->scheduler.now());
            EXPECT_EQ(b_->holly.line, 0u);
        };
        count_line_events();
    }
    // Passes interval and late through and hands back line_event's result, so counting leaves the
    // timing alone.
    void count_line_events() {
        b_->scheduler.slots[Board::kLineSlot].callback = [this](int interval, int late) {
            ++line_calls_;
            return b_->holly.line_event(interval, late);
        };
    }
    void run_fields(size_t n) {
        size_t want = field_times_.size() + n;
        tick_until(*b_, [&] { return field_times_.size() >= want; });
        ASSERT_EQ(field_times_.size(), want);
    }
    // Pick a line the counter wakes at, such as 21 or 260 with reset values, because it sleeps
    // over the lines between.
    void run_to_line(uint32_t line) {
        tick_until(*b_, [&] { return b_->holly.line == line; });
        ASSERT_EQ(b_->holly.line, line);
    }
    uint32_t pvr_word(uint32_t offset) { return b_->holly.pvr_word(offset); }
    void write_pvr(uint32_t offset, uint32_t value) { b_->write32(0x005F8000 + offset, value); }

    std::unique_ptr<Board> b_;
    std::vector<uint64_t> field_times_;
    int line_calls_ = 0;
};

TEST_F(VideoTiming, FieldsEndAtLineZeroOnTheSliceAfterEachFieldBoundary) {
    run_fields(3);
    // Field 2 is due at 6,685,986 and seen at 6,686,400. Counted from the late end of field 1 it
    // would be seen at 6,686,848, one slice later.
    for (uint64_t n = 1; n <= 3; ++n) EXPECT_EQ(field_times_[n - 1], boundary(n * kField)) << n;
}

TEST_F(VideoTiming, ResetTimingSleepsBetweenEventLines) {
    run_fields(1);
    line_calls_ = 0;
    run_fields(1);
    EXPECT_EQ(line_calls_, 3) << "lines 21, 260 and 0";
}

TEST_F(VideoTiming, VblankBitsAndStatusAtTheirLines) {
    int vblank_out_calls = 0;
    b_->holly.vblank_out_hook = [&] {
        ++vblank_out_calls;
        EXPECT_EQ(b_->holly.istnrm & 0x10u, 0u) << "the hook runs before the bit is raised";
    };
    run_to_line(21);
    EXPECT_EQ(b_->holly.istnrm & 0x18u, 0x10u);
    EXPECT_EQ(vblank_out_calls, 1);
    EXPECT_EQ(pvr_word(pvr::SPG_STATUS) & 0x3FFu, 21u);
    EXPECT_EQ(pvr_word(pvr::SPG_STATUS) & 0x2000u, 0u);
    b_->holly.istnrm = 0;
    // Nothing happens between event lines: the status keeps line 21.
    tick_until(*b_, [&] { return b_->scheduler.now() >= 259ull * kLine; });
    EXPECT_EQ(pvr_word(pvr::SPG_STATUS) & 0x3FFu, 21u);
    run_to_line(260);
    EXPECT_EQ(b_->holly.istnrm & 0x18u, 0x08u);
    EXPECT_EQ(pvr_word(pvr::SPG_STATUS) & 0x23FFu, 0x2000u | 260u);
    run_fields(1);
    // The VBlank end (336) lies beyond the field: bit 13 stays set.
    EXPECT_NE(pvr_word(pvr::SPG_STATUS) & 0x2000u, 0u);
    EXPECT_EQ(pvr_word(pvr::SPG_STATUS) & 0x400u, 0u) << "progressive: field bit 0";
}

TEST_F(VideoTiming, HblankModesDecideHowOftenTheCounterRuns) {
    struct Case {
        const char* name;
        uint32_t value;
        int calls_per_field;
        int hblank_calls;
    };
    const Case cases[] = {
        {"at line 0 (reset value)", 0x031D0000, 3, 1},
        {"at line 100", 0x031D0064, 4, 1},
        {"never (mode 1)", 0x031D1064, 3, 0},
        {"every line (mode 2)", 0x031D2000, 263, 263},
        {"never (mode 3)", 0x031D3000, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        write_pvr(pvr::SPG_HBLANK_INT, c.value);
        int hblank_calls = 0;
        b_->scheduler.slots[Board::kLineSlot].callback = [&](int interval, int late) {
            ++line_calls_;
            // Clearing the word first means that bit 5, if set afterwards, was raised by this very
            // call.
            b_->holly.istnrm = 0;
            int r = b_->holly.line_event(interval, late);
            if (b_->holly.istnrm & 0x20u) ++hblank_calls;
            return r;
        };
        run_fields(1);
        line_calls_ = 0;
        hblank_calls = 0;
        run_fields(1);
        EXPECT_EQ(line_calls_, c.calls_per_field);
        EXPECT_EQ(hblank_calls, c.hblank_calls);
        EXPECT_EQ(field_times_[1], boundary(2 * kField));
    }
}

TEST_F(VideoTiming, HblankChangeMidFieldDoesNotStretchTheField) {
    run_to_line(21);
    // Sleep well past line 21 without the counter running, then move the
    // HBlank line: the re-armed counter must keep its phase.
    tick_until(*b_, [&] { return b_->scheduler.now() >= 60ull * kLine; });
    write_pvr(pvr::SPG_HBLANK_INT, 0x031D0064);
    uint64_t line100_time = 0;
    b_->scheduler.slots[Board::kLineSlot].callback = [&](int interval, int late) {
        int r = b_->holly.line_event(interval, late);
        if (b_->holly.line == 100 && line100_time == 0) line100_time = b_->scheduler.now();
        return r;
    };
    run_fields(2);
    EXPECT_EQ(line100_time, boundary(100ull * kLine));
    EXPECT_EQ(field_times_[0], boundary(kField));
    EXPECT_EQ(field_times_[1], boundary(2 * kField));
}

TEST_F(VideoTiming, SpgLoadRestartsTheCounterOnlyWhenItChanges) {
    run_to_line(21);
    write_pvr(pvr::SPG_LOAD, 0x01060359);  // same value
    EXPECT_EQ(b_->holly.line, 21u);
    // The upper half holds the last line number: 0x106 is 262 for 263 lines, 0x20C is 524 for 525.
    write_pvr(pvr::SPG_LOAD, 0x020C0359);  // 525 lines
    EXPECT_EQ(b_->holly.line, 0u);
    EXPECT_EQ(b_->holly.line_cycles, 0u);
    EXPECT_EQ(b_->holly.lines_per_field, 525u);
    EXPECT_EQ(b_->holly.cycles_per_field, 525u * kLine);
    EXPECT_TRUE(field_times_.empty()) << "a restart is not a field end";
    // The write falls between ticks, so the new field counts from here: 267,008 + 6,673,275 =
    // 6,940,283, seen at 6,940,416.
    uint64_t restart = b_->scheduler.now();
    run_fields(1);
    EXPECT_EQ(field_times_[0], boundary(restart + 525ull * kLine));
}

TEST_F(VideoTiming, PixelClockBitHalvesTheLine) {
    run_to_line(21);
    write_pvr(pvr::FB_R_CTRL, 0x00000001);  // other bits: the counter keeps running
    EXPECT_EQ(b_->holly.line, 21u);
    EXPECT_EQ(b_->holly.cycles_per_line, kLine);
    // Bit 23 halves 12711 to 6355, dropping the odd half cycle, and the changed length restarts
    // the counter.
    write_pvr(pvr::FB_R_CTRL, 0x00800001);
    EXPECT_EQ(b_->holly.line, 0u);
    EXPECT_EQ(b_->holly.cycles_per_line, 6355u);
    write_pvr(pvr::FB_R_CTRL, 0x00000001);
    EXPECT_EQ(b_->holly.cycles_per_line, kLine);
}

TEST_F(VideoTiming, InterlaceHalvesTheLineAndAlternatesTheFieldBit) {
    write_pvr(pvr::SPG_CONTROL, 0x10);
    EXPECT_EQ(b_->holly.cycles_per_line, kLine / 2);
    std::vector<uint32_t> field_bits;
    b_->field_hook = [&] { field_bits.push_back(pvr_word(pvr::SPG_STATUS) & 0x400u); };
    tick_until(*b_, [&] { return field_bits.size() >= 4; });
    EXPECT_EQ(field_bits, (std::vector<uint32_t>{0x400, 0, 0x400, 0}));
}

TEST_F(VideoTiming, ReadOnlyRegistersAndTheWriteHook) {
    write_pvr(pvr::ID, 0);
    write_pvr(pvr::REVISION, 0);
    write_pvr(0x150, 5);
    EXPECT_EQ(pvr_word(pvr::ID), 0x17FD11DBu);
    EXPECT_EQ(pvr_word(pvr::REVISION), 0x11u);
    EXPECT_EQ(pvr_word(0x150), 0u);
    std::vector<uint32_t> offered;
    // Returning true consumes the write, so the register keeps its old value; returning false lets
    // the normal store go on.
    b_->holly.pvr_write_hook = [&](uint32_t offset, uint32_t) {
        offered.push_back(offset);
        return offset == pvr::SPG_LOAD;
    };
    write_pvr(pvr::SPG_LOAD, 0x020C0359);
    write_pvr(0x040, 0x123);
    EXPECT_EQ(pvr_word(pvr::SPG_LOAD), 0x01060359u) << "consumed by the hook";
    EXPECT_EQ(pvr_word(0x040), 0x123u);
    EXPECT_EQ(offered, (std::vector<uint32_t>{pvr::SPG_LOAD, 0x040}));
}

TEST_F(VideoTiming, PowerOnValuesOfTheTimingRegisters) {
    struct Reg {
        uint32_t offset, value;
    };
    const Reg regs[] = {{0x008, 7}, {0x0C8, 0x031D0000}, {0x0CC, 0x00150104}, {0x0D8, 0x01060359},
                        {0x0DC, 0x01500104}, {0x0D4, 0x007E0345}, {0x11C, 0xFF}, {0x044, 0}};
    for (const Reg& r : regs) EXPECT_EQ(pvr_word(r.offset), r.value) << std::hex << r.offset;
}

}  // namespace
