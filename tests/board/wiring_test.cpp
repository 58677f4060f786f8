// The devices' hooks the board fills at construction.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/board/board_rig.h"

namespace {

using board_test::make_board;
using board_test::pattern_bios;
using naomi2::Board;

TEST(BoardWiring, RamSpan) {
    auto b = make_board({}, false);
    uint8_t* ram = b->system_ram.data();
    struct Case {
        uint32_t address, length;
        uint8_t* expect;
    };
    // RAM is 32 MB and repeats, so 0x0E000010 lands at offset 0x10. A span may end exactly on the
    // last byte: 0x1FFFFF0 + 16 is 0x2000000 and passes, while 17 is refused. With length
    // 0xFFFFFFFF the 32-bit sum 0x10 + 0xFFFFFFFF wraps to 0xF, so a bound check on that sum would
    // wrongly pass. 0xEC000000 is refused although its low 29 bits equal 0x0C000000.
    const Case cases[] = {
        {0x0C000000, 0x2000000, ram},
        {0x0C000001, 0x2000000, nullptr},
        {0x8C000000, 16, ram},
        {0x0E000010, 16, ram + 0x10},
        {0x0DFFFFF0, 16, ram + 0x1FFFFF0},
        {0x0DFFFFF0, 17, nullptr},
        {0x0C000010, 0xFFFFFFFF, nullptr},
        {0x0A000000, 16, nullptr},
        {0xEC000000, 16, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(b->ram_span(c.address, c.length), c.expect);
    }
}

TEST(BoardWiring, CodePageNoticeChecksFirstAndLastByte) {
    auto b = make_board({}, false);
    board_test::RecordingRec rec;
    b->code_page_notice(0x8C001000, 4);  // no recompiler: nothing happens
    b->cpu.rec = &rec;
    // The flags are indexed by 4 KB page of RAM, so this watches offsets 0x1000 to 0x1FFF.
    rec.flags[1] = 1;
    b->code_page_notice(0x8C000000, 0x1000);  // ends exactly at the boundary: page 0 only
    b->code_page_notice(0x8C000000, 0x1001);  // last byte on page 1
    b->code_page_notice(0x8C002000, 0);       // length 0: the byte before is the last
    using P = std::pair<uint32_t, uint32_t>;
    // A note carries the RAM offset, not the address. The zero-length call is noted because its
    // last byte counts as 0x1FFF, on page 1.
    EXPECT_EQ(rec.notes, (std::vector<P>{{0, 0x1001}, {0x2000, 0}}));
    // The recorder is declared after the board and so destroyed first; detaching it keeps the
    // board from holding a dangling pointer during its own destruction.
    b->cpu.rec = nullptr;
}

TEST(BoardWiring, CodePageNoticeSeesWatchedPagesInsideALongBlock) {
    auto b = make_board({}, false);
    board_test::RecordingRec rec;
    b->cpu.rec = &rec;
    rec.flags[3] = 1;                             // only the middle page is watched
    b->code_page_notice(0x8C002000, 3 * 0x1000);  // pages 2, 3 and 4
    b->code_page_notice(0x8C004000, 2 * 0x1000);  // pages 4 and 5: nothing watched
    using P = std::pair<uint32_t, uint32_t>;
    // One note covers the whole block, not one per watched page. Checking just the first and last
    // bytes would miss page 3.
    EXPECT_EQ(rec.notes, (std::vector<P>{{0x2000, 0x3000}}));
    b->cpu.rec = nullptr;
}

TEST(BoardWiring, DmaHooksSeeTheProcessorsMap) {
    auto b = make_board(pattern_bios(16));
    b->write32(0x8C000040, 0x12345678);
    EXPECT_EQ(b->maple.read_word(0xAC000040), 0x12345678u);
    EXPECT_EQ(b->media.read32(0x0E000040), 0x12345678u);
    b->media.write32(0x8C000044, 0xCAFE);
    EXPECT_EQ(b->read32(0x8C000044), 0xCAFEu);
    EXPECT_EQ(b->maple.host_pointer(0x8C000040, 8), b->system_ram.data() + 0x40);
    // Comparing before and after the SAR2 write shows that the hook reads the register at each
    // call instead of keeping a copy from construction.
    EXPECT_EQ(b->ta.source_address(), b->onchip.sar2());
    b->write32(0xFFA00020, 0x0C001234);  // SAR2
    EXPECT_EQ(b->ta.source_address(), 0x0C001234u);
}

TEST(BoardWiring, MediaInterruptIsALevelOnExternalBitThree) {
    auto b = make_board({});
    b->write32(0x005F6934, 0x08);  // SB_IML6EXT
    b->media.irq(true);
    EXPECT_TRUE(b->media.irq_pending());
    EXPECT_EQ(b->holly.istext, 0x08u);
    EXPECT_TRUE(b->cpu.is_pending(sh4::IntSource::IRL6));
    // Lowering the line is enough to withdraw the interrupt; no acknowledge write is made.
    b->media.irq(false);
    EXPECT_FALSE(b->media.irq_pending());
    EXPECT_FALSE(b->cpu.is_pending(sh4::IntSource::IRL6));
}

TEST(BoardWiring, NetworkEventArmedWithDelayZeroFiresAtTheNextTick) {
    auto b = make_board({});
    int fired = 0;
    b->scheduler.slots[Board::kNetworkSlot].callback = [&](int, int) {
        ++fired;
        return 0;
    };
    b->media.arm_network_event(0);
    EXPECT_EQ(b->scheduler.slots[Board::kNetworkSlot].due, static_cast<int32_t>(b->scheduler.now()));
    b->tick();
    EXPECT_EQ(fired, 1);
    // A negative delay disarms the slot, unlike 0, which makes it due at the current time.
    b->media.arm_network_event(-1);
    EXPECT_FALSE(b->scheduler.armed(Board::kNetworkSlot));
}

TEST(BoardWiring, FieldEndStopsTheProcessorWithOrWithoutAHook) {
    auto b = make_board({});
    b->cpu.running = 1;
    b->cpu.budget = 100;
    b->holly.field_end_hook();
    EXPECT_EQ(b->cpu.running, 0);
    EXPECT_EQ(b->cpu.budget, 0);
    int calls = 0;
    b->field_hook = [&] {
        ++calls;
        EXPECT_EQ(b->cpu.running, 1) << "the per-field hook runs before the stop";
    };
    // The first stop cleared this flag, so it must be set again or the check inside the hook would
    // fail.
    b->cpu.running = 1;
    b->holly.field_end_hook();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b->cpu.running, 0);
}

TEST(BoardWiring, PortAPinsReachSerialEepromA) {
    auto b = make_board({});
    ASSERT_TRUE(b->onchip.pdtra_read_hook);
    // Mask 9 keeps bits 0 and 3; bit 3 is the one that drops once the EEPROM is selected below.
    EXPECT_EQ(b->onchip.pdtra_read_hook() & 9u, 9u) << "bit 0 always 1; deselected reads high";
    b->onchip.pdtra_write_hook(0x04);  // clock high, selected
    EXPECT_FALSE(b->serial_eeprom_a.deselected);
    EXPECT_EQ(b->serial_eeprom_a.clock, 1);
    EXPECT_EQ(b->onchip.pdtra_read_hook() & 8u, 0u);
}

}  // namespace
