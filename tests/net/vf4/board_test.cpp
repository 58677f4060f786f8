// Two boards booted from one boot block by the adapter stay byte-equal on
// the synthetic game "ZZZ", whatever clock seed and EEPROM each started
// with, and whether it runs interpreted or recompiled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "cpu/rec/rec.h"
#include "net/vf4/adapter.h"
#include "net/vf4/boot_block.h"
#include "tests/net/vf4/zzz_board.h"

namespace {

using namespace vf4net;

struct Side {
    std::unique_ptr<naomi2::Board> board;
    std::unique_ptr<sh4rec::Rec> rec;
    Adapter adapter;
    Side(uint32_t clock_seed, uint8_t eeprom_fill, bool recompiled)
        : board(vf4_test::zzz_board(clock_seed, eeprom_fill)) {
        if (recompiled) {
            rec = std::make_unique<sh4rec::Rec>(*sh4rec::test_config());
            board->cpu.rec = rec.get();
        }
        adapter.board = board.get();
        adapter.desync_test_frame = 0;
    }
    std::vector<uint8_t> snapshot() {
        std::vector<uint8_t> s;
        adapter.save_state(s);
        return s;
    }
};

// Byte-equal after the snapshot header; the first differing offset otherwise.
void expect_equal_states(Side& a, Side& b, int frame) {
    const auto sa = a.snapshot(), sb = b.snapshot();
    ASSERT_EQ(sa.size(), sb.size()) << "frame " << frame;
    const auto diff = std::mismatch(sa.begin() + 24, sa.end(), sb.begin() + 24);
    EXPECT_TRUE(diff.first == sa.end()) << "frame " << frame << ": first difference at byte "
                                        << (diff.first - sa.begin()) << " of " << sa.size();
}

void run_pair(bool second_recompiled) {
    Side host(0x11111111, 0x5A, false);
    Side guest(0x7EEEEEEE, 0xA5, second_recompiled);
    std::vector<uint8_t> block;
    host_boot_block(block, *host.board, 2, 0, true, -1, false, 0, 2);
    ASSERT_TRUE(host.adapter.begin(block));
    ASSERT_TRUE(guest.adapter.begin(block));
    EXPECT_LT(host.adapter.boot_fields[0], 10u) << "the load entry is met once the BIOS copied the game";
    EXPECT_EQ(host.board->aica.clock, guest.board->aica.clock);
    expect_equal_states(host, guest, 0);
    uint32_t lcg = 99;
    for (int frame = 1; frame <= 600; ++frame) {
        lcg = lcg * 1664525u + 1013904223u;
        const unsigned short words[2] = {static_cast<unsigned short>(lcg >> 16),
                                         static_cast<unsigned short>(lcg >> 3)};
        host.adapter.advance(words, false);
        guest.adapter.advance(words, false);
        if (frame % 150 == 0) expect_equal_states(host, guest, frame);
        if (::testing::Test::HasFailure()) return;
    }
    // The game did run and took the inputs in: its area is not blank.
    const uint8_t* area = host.board->system_ram.data() + 0x100000;
    EXPECT_TRUE(std::any_of(area, area + 0x10000, [](uint8_t v) { return v != 0; }));
}

TEST(AdapterBoard, TwoClockSeedsOneBlockStayEqual) { run_pair(false); }

TEST(AdapterBoard, InterpreterAndRecompilerStayEqual) { run_pair(true); }

TEST(AdapterBoard, InputsReachTheGame) {
    // Two runs from one block with different inputs part ways.
    Side a(1, 0, false), b(2, 0, false);
    std::vector<uint8_t> block;
    host_boot_block(block, *a.board, 2, 0, true, -1, false, 0, 2);
    ASSERT_TRUE(a.adapter.begin(block));
    ASSERT_TRUE(b.adapter.begin(block));
    for (int frame = 0; frame < 30; ++frame) {
        const unsigned short wa[2] = {0, 0}, wb[2] = {static_cast<unsigned short>(frame < 10 ? 0x1FF : 0), 0};
        a.adapter.advance(wa, false);
        b.adapter.advance(wb, false);
    }
    EXPECT_NE(std::memcmp(a.board->system_ram.data() + 0x100000, b.board->system_ram.data() + 0x100000, 0x10000),
              0);
}

}  // namespace

namespace {

TEST(AdapterBoard, MatchStartedInterpretedSavesIncrementally) {
    // The board runs interpreted until begin: the refresh hook gives it a
    // fresh recompiler, whose write notices let a save copy only the
    // pages a field changed.
    Side s(3, 0, false);
    std::unique_ptr<sh4rec::Rec> fresh;
    s.adapter.refresh_recompiler = [&] {
        fresh = std::make_unique<sh4rec::Rec>(*sh4rec::test_config());
        s.board->cpu.rec = fresh.get();
    };
    std::vector<uint8_t> block;
    host_boot_block(block, *s.board, 2, 0, true, -1, false, 0, 2);
    ASSERT_TRUE(s.adapter.begin(block));
    ASSERT_NE(fresh, nullptr);
    std::vector<unsigned char> slot;
    const unsigned short words[2] = {1, 2};
    s.adapter.advance(words, false);
    s.adapter.save_state(slot);
    for (int i = 0; i < 3; ++i) {
        s.adapter.advance(words, false);
        s.adapter.save_state(slot);
        EXPECT_LT(s.board->snapshot_pages_copied, 200u) << "field " << i;
    }
    // Without a recompiler the interpreter's own page stamps do the same.
    Side plain(3, 0, false);
    ASSERT_TRUE(plain.adapter.begin(block));
    ASSERT_EQ(plain.board->cpu.rec, nullptr);
    plain.adapter.advance(words, false);
    plain.adapter.save_state(slot);
    for (int i = 0; i < 3; ++i) {
        plain.adapter.advance(words, false);
        plain.adapter.save_state(slot);
        EXPECT_LT(plain.board->snapshot_pages_copied, 200u) << "field " << i;
    }
}

}  // namespace
