// List sets, tagging, STARTRENDER and the frame sink.
#include <gtest/gtest.h>

#include "tests/board/ta/ta_rig.h"

namespace {

using naomi2::Ta;
using qvtest::PolygonMode;
using qvtest::RegionEntry;
using qvtest::TaColour;
using qvtest::TaList;
using qvtest::TaRig;
using qvtest::TaStream;

// Follows a display list from TA_LIST_INIT to the frame sink without a board. Opening a list
// creates or reuses a list set whose key is TA_OL_BASE and stamps that key into the object-list
// blocks in texture memory; packets then collect in the current set. STARTRENDER walks the region
// array, reads the tags its pointers lead to and moves the matching sets into one frame. The tests
// steer this through registers, region entries and texture contents, and read the outcome from
// list_sets, frame_counter, the sink copies and the raised interrupt numbers.
const std::vector<int> kRenderDone = {2, 1, 0};

// Header, vertices and end packet take 32 bytes each, so 1 vertex gives 96 bytes and 2 give 128,
// the sizes expected further down.
TaStream opaque_strip(int vertices) {
    TaStream s;
    s.polygon(TaList::opaque).strip(vertices).end_of_list();
    return s;
}

TEST(TaCapture, RenderDeliversTheListSetAndRaisesRenderDoneLater) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    rig.set_reg(0x0500, 0x12345678);  // any register lands in the frame
    rig.list_init();
    TaStream s = opaque_strip(3);
    rig.send(s);
    EXPECT_EQ(rig.raised, std::vector<int>{7});
    rig.raised.clear();

    rig.start_render();
    ASSERT_EQ(rig.sink_calls, 1);
    EXPECT_EQ(rig.sink_fifo, s.bytes());
    // Registers are kept as bytes, lowest first: 0x12345678 puts 0x78 at 0x500 and 0x12 at 0x503.
    EXPECT_EQ(rig.sink_regs[0x500], 0x78);
    EXPECT_EQ(rig.sink_regs[0x503], 0x12);
    EXPECT_EQ(rig.ta.frame_counter, 2u);
    EXPECT_TRUE(rig.ta.list_sets.empty());
    EXPECT_EQ(rig.ta.current, -1);

    // Due 1,500,000 cycles after the slice boundary.
    EXPECT_EQ(rig.scheduler.slots[Ta::kRenderDoneSlot].due, 1500000);
    // 3347 ticks end at cycle 1,499,456, before the due time; two more reach 1,500,352, just after
    // it.
    rig.ticks(1500000 / 448 - 1);
    EXPECT_TRUE(rig.raised.empty());
    rig.ticks(2);
    EXPECT_EQ(rig.raised, kRenderDone);
}

TEST(TaCapture, RenderWithoutListInitGivesNoFrameAndBitsAfter4096Cycles) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    rig.start_render();
    EXPECT_EQ(rig.sink_calls, 0);
    EXPECT_EQ(rig.ta.frame_counter, 1u);
    rig.ticks(9);  // 4,032 cycles
    EXPECT_TRUE(rig.raised.empty());
    rig.ticks(1);
    EXPECT_EQ(rig.raised, kRenderDone);
}

TEST(TaCapture, TwoPassesWithListContMakeOneSet) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    // Two region entries of the same tile, one per pass, both reaching the
    // tagged block.
    RegionEntry first, second;
    first.opaque = TaRig::kOlBase;
    // Both entries lead to the same set, yet it must be delivered once: the sink gets a followed
    // by b, with nothing doubled.
    second.opaque = TaRig::kOlBase;
    second.last = true;
    qvtest::write_region_array(rig.texture.data(), TaRig::kRegionBase, {first, second}, false);

    rig.list_init();
    TaStream a = opaque_strip(3);
    rig.send(a);
    // Continuing keeps the current set open, so the second pass is appended to it instead of
    // starting another.
    rig.list_cont();
    EXPECT_EQ(rig.reg(Ta::TA_LIST_CONT), 0x80000000u);  // stored, unlike LIST_INIT
    EXPECT_EQ(rig.ta.continue_count, 1);
    TaStream b;
    b.polygon(TaList::translucent).strip(4).end_of_list();
    rig.send(b);
    EXPECT_EQ(rig.ta.list_sets.size(), 1u);

    rig.start_render();
    ASSERT_EQ(rig.sink_calls, 1);
    std::vector<uint8_t> both = a.bytes();
    both.insert(both.end(), b.bytes().begin(), b.bytes().end());
    EXPECT_EQ(rig.sink_fifo, both);
}

TEST(TaCapture, CaptureOffKeepsInterruptsAndTimingButCallsNoSink) {
    for (int capture : {0, 1}) {
        SCOPED_TRACE(capture);
        TaRig rig;
        rig.capture_frames();
        rig.ta.capture = uint8_t(capture);
        rig.one_tile_setup();
        rig.list_init();
        rig.send(opaque_strip(2));
        // The tag is written with capture off as well, because the render still needs it to find
        // the set; that is what keeps the counter and the long delay the same in both cases.
        EXPECT_EQ(qvtest::read_texture32(rig.texture.data(), TaRig::kOlBase), TaRig::kOlBase);
        rig.start_render();
        EXPECT_EQ(rig.sink_calls, capture);
        EXPECT_EQ(rig.ta.frame.fifo.size(), capture ? 128u : 0u);
        EXPECT_EQ(rig.ta.frame_counter, 2u);
        EXPECT_TRUE(rig.ta.list_sets.empty());
        EXPECT_EQ(rig.scheduler.slots[Ta::kRenderDoneSlot].due, 1500000);
        EXPECT_EQ(rig.raised, std::vector<int>{7});
    }
}

TEST(TaCapture, SinkUnsetDeliversNothingButCounts) {
    TaRig rig;
    rig.ta.capture = 1;
    rig.one_tile_setup();
    rig.list_init();
    rig.send(opaque_strip(1));
    rig.start_render();
    EXPECT_EQ(rig.ta.frame_counter, 2u);
    // The frame is filled whether or not a sink is there to receive it.
    EXPECT_EQ(rig.ta.frame.fifo.size(), 96u);
}

TEST(TaCapture, RegionArrayWithEmptyFirstEntryIsReadFromItsSecond) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    RegionEntry empty, used;
    used.opaque = TaRig::kOlBase;
    used.last = true;
    qvtest::write_region_array(rig.texture.data(), TaRig::kRegionBase, {empty, used}, false);
    rig.list_init();
    rig.send(opaque_strip(2));
    rig.start_render();
    EXPECT_EQ(rig.sink_calls, 1);
}

TEST(TaCapture, PassesAreTakenInRegionOrderAcrossListSets) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    const uint32_t ol2 = 0x300000;
    RegionEntry first, second;
    first.opaque = ol2;  // the pass drawn first was built second
    second.translucent = TaRig::kOlBase;
    second.last = true;
    qvtest::write_region_array(rig.texture.data(), TaRig::kRegionBase, {first, second}, false);

    rig.list_init();
    TaStream a = opaque_strip(2);
    rig.send(a);
    // The base is the key, so changing it before the second list_init opens a second set rather
    // than reusing the first.
    rig.set_reg(Ta::TA_OL_BASE, ol2);
    rig.list_init();
    TaStream b = opaque_strip(3);
    rig.send(b);
    EXPECT_EQ(rig.ta.list_sets.size(), 2u);
    rig.start_render();
    std::vector<uint8_t> order = b.bytes();
    order.insert(order.end(), a.bytes().begin(), a.bytes().end());
    EXPECT_EQ(rig.sink_fifo, order);
    EXPECT_TRUE(rig.ta.list_sets.empty());
}

TEST(TaCapture, UnknownFirstTagDeliversNothingLaterOnesArePassedOver) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    RegionEntry first, second;
    // A first tag that matches no set ends the search, although the second entry names a known
    // one. The render then counts as one without a list: short delay, counter unchanged.
    first.opaque = 0x400000;  // holds no tag of a known set
    second.opaque = TaRig::kOlBase;
    second.last = true;
    qvtest::write_region_array(rig.texture.data(), TaRig::kRegionBase, {first, second}, false);
    rig.list_init();
    rig.send(opaque_strip(1));
    rig.start_render();
    EXPECT_EQ(rig.sink_calls, 0);
    EXPECT_EQ(rig.ta.frame_counter, 1u);
    EXPECT_EQ(rig.scheduler.slots[Ta::kRenderDoneSlot].due, 4096);
}

// Which object-list blocks carry the key, by allocation and list pointers.
TEST(TaCapture, OpenListTagsTheFirstBlockOfEveryTile) {
    struct Case {
        const char* name;
        uint32_t alloc;
        uint32_t opaque_pointer;
        // Two-bit fields of alloc give the block size per list type: 1 is 32 bytes, 2 is 64, 3 is
        // 128. For 0x212 with no opaque pointer, six 64-byte opaque blocks and six 32-byte
        // modifier blocks come first, so the translucent list starts at 384 + 192 = 576.
        uint32_t list_offset;  // start of the tagged list in the area
        uint32_t block;
    };
    // 3 x 2 tiles = 6.
    const Case cases[] = {
        {"opaque", 0x00000002, 0x200000, 0, 64},
        {"opaque pointer empty: translucent", 0x00000212, 0x80000000u, 6 * 64 + 6 * 32, 64},
        {"no opaque blocks: translucent", 0x00000310, 0x200000, 6 * 32, 128},
        {"punch-through only", 0x00010000, 0x200000, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaRig rig;
        rig.one_tile_setup();
        rig.set_reg(Ta::TA_ALLOC_CTRL, c.alloc);
        // Both halves hold the last tile index, so 2 means three columns and 1 means two rows.
        rig.set_reg(Ta::TA_GLOB_TILE_CLIP, (1u << 16) | 2u);
        RegionEntry e;
        e.opaque = c.opaque_pointer;
        e.translucent = TaRig::kOlBase;
        e.last = true;
        qvtest::write_region_array(rig.texture.data(), TaRig::kRegionBase, {e}, false);
        rig.list_init();
        for (uint32_t k = 0; k < 6; ++k)
            EXPECT_EQ(qvtest::read_texture32(rig.texture.data(), TaRig::kOlBase + c.list_offset + k * c.block),
                      TaRig::kOlBase)
                << k;
        EXPECT_EQ(rig.stamped_pages.size(), 6u);
        uint32_t tagged = 0;
        for (uint32_t a = 0; a < 0x1000; a += 4)
            tagged += qvtest::read_texture32(rig.texture.data(), TaRig::kOlBase + a) == TaRig::kOlBase;
        EXPECT_EQ(tagged, 6u);
    }
}

TEST(TaCapture, NoBlocksTagsNothing) {
    TaRig rig;
    rig.one_tile_setup();
    rig.set_reg(Ta::TA_ALLOC_CTRL, 0);
    rig.list_init();
    EXPECT_EQ(qvtest::read_texture32(rig.texture.data(), TaRig::kOlBase), 0u);
    EXPECT_TRUE(rig.stamped_pages.empty());
    // The set is opened even though no block carries its key.
    EXPECT_EQ(rig.ta.list_sets.size(), 1u);
}

TEST(TaCapture, PvrWriteConsumesOnlyTheControlRegisters) {
    struct Case {
        uint32_t offset;
        bool consumed;
    };
    // Writing 0 shows that the offset alone decides. A true result tells the caller that the write
    // is used up and the value is not to be stored.
    const Case cases[] = {{Ta::SOFTRESET, true}, {Ta::STARTRENDER, true}, {Ta::TA_LIST_INIT, true},
                          {Ta::TA_LIST_CONT, false}, {Ta::TA_OL_BASE, false}, {0x0040, false}};
    for (const Case& c : cases) {
        TaRig rig;
        rig.one_tile_setup();
        EXPECT_EQ(rig.ta.pvr_write(c.offset, 0), c.consumed) << std::hex << c.offset;
    }
}

TEST(TaCapture, ListInitNeedsBit31AndResetsTheTaPointers) {
    TaRig rig;
    rig.one_tile_setup();
    rig.set_reg(Ta::TA_NEXT_OPB_INIT, 0x00123400);
    rig.set_reg(Ta::TA_ISP_BASE, 0x00056700);
    // With bit 31 clear the write is still consumed, but no set is opened and the pointers stay as
    // they were.
    EXPECT_TRUE(rig.ta.pvr_write(Ta::TA_LIST_INIT, 0x7FFFFFFF));
    EXPECT_TRUE(rig.ta.list_sets.empty());
    EXPECT_EQ(rig.reg(Ta::TA_NEXT_OPB), 0u);
    rig.list_init();
    EXPECT_EQ(rig.ta.list_sets.size(), 1u);
    EXPECT_EQ(rig.reg(Ta::TA_NEXT_OPB), 0x00123400u);
    EXPECT_EQ(rig.reg(Ta::TA_ITP_CURRENT), 0x00056700u);
    EXPECT_EQ(rig.reg(Ta::TA_LIST_INIT), 0u);
}

TEST(TaCapture, SoftResetReturnsTheFifoToOutsideAList) {
    TaRig rig;
    rig.one_tile_setup();
    rig.list_init();
    TaStream s;
    s.polygon(TaList::opaque);
    rig.send(s);
    EXPECT_EQ(rig.ta.fifo_state, 1);
    rig.pvr_write(Ta::SOFTRESET, 0);
    // Bit 0 triggers the reset; a write without it must leave the open list alone.
    EXPECT_EQ(rig.ta.fifo_state, 1);
    rig.pvr_write(Ta::SOFTRESET, 1);
    EXPECT_EQ(rig.ta.fifo_state, 0);
}

TEST(TaCapture, SetsAreReusedByKeyAndRecycledWhenOld) {
    TaRig rig;
    rig.one_tile_setup();
    // frame_counter starts at 1, so A is stamped 1. After 60 renders the counter is 61 and the age
    // 60, which keeps A; one more render makes the age 61, and the next new key takes its place.
    rig.list_init();  // key A, never rendered
    const uint32_t ol2 = 0x300000;
    // 60 renders of another key: A is 60 renders old, not yet recyclable.
    for (int i = 0; i < 60; ++i) {
        // Points both the base register and the region array at the second key, so that the render
        // finds and removes that set and A stays untouched.
        rig.one_tile_setup(ol2);
        rig.list_init();
        rig.start_render();
    }
    EXPECT_EQ(rig.ta.frame_counter, 61u);
    rig.set_reg(Ta::TA_OL_BASE, 0x500000);
    rig.list_init();
    EXPECT_EQ(rig.ta.list_sets.size(), 2u);  // A kept, new key appended
    EXPECT_EQ(rig.ta.list_sets[0].key, TaRig::kOlBase);
    // Removes the extra set, leaving A as the single candidate for the step that follows.
    rig.ta.take_list(0x500000);
    // One more render: A is 61 old and is taken over by the next new key.
    rig.one_tile_setup(ol2);
    rig.list_init();
    rig.start_render();
    rig.set_reg(Ta::TA_OL_BASE, 0x600000);
    rig.list_init();
    ASSERT_EQ(rig.ta.list_sets.size(), 1u);
    EXPECT_EQ(rig.ta.list_sets[0].key, 0x600000u);
    EXPECT_EQ(rig.ta.list_sets[0].stamp, 62u);
    EXPECT_EQ(rig.ta.current, 0);
}

TEST(TaCapture, ListSetsStayWithinTheirLimit) {
    TaRig rig;
    rig.one_tile_setup();
    for (uint32_t k = 0; k < Ta::kMaxListSets; ++k) {
        rig.set_reg(Ta::TA_OL_BASE, 0x100000 + k * 0x1000);
        rig.list_init();
    }
    ASSERT_EQ(rig.ta.list_sets.size(), Ta::kMaxListSets);
    // The counter is still 1, so this set's age is 1 and the 61-render rule does not apply. With
    // the list full, the set with the lowest stamp gives way, and its slot is reused in place.
    rig.ta.list_sets[10].stamp = 0;  // opened longest ago, though not 61 renders
    rig.set_reg(Ta::TA_OL_BASE, 0x900000);
    rig.list_init();
    EXPECT_EQ(rig.ta.list_sets.size(), Ta::kMaxListSets);
    EXPECT_EQ(rig.ta.list_sets[10].key, 0x900000u);
    EXPECT_EQ(rig.ta.current, 10);
}

TEST(TaCapture, TakeListKeepsTheCurrentIndexPointingAtItsSet) {
    TaRig rig;
    rig.one_tile_setup();
    for (uint32_t key : {0x200000u, 0x300000u, 0x400000u}) {
        rig.set_reg(Ta::TA_OL_BASE, key);
        rig.list_init();
    }
    EXPECT_EQ(rig.ta.current, 2);
    // Removing index 0 shifts the later sets down, so current must go from 2 to 1 to stay on
    // 0x400000. Removing the current set itself leaves -1.
    EXPECT_TRUE(rig.ta.take_list(0x200000));
    EXPECT_EQ(rig.ta.current, 1);
    EXPECT_EQ(rig.ta.list_sets[size_t(rig.ta.current)].key, 0x400000u);
    EXPECT_TRUE(rig.ta.take_list(0x400000));
    EXPECT_EQ(rig.ta.current, -1);
    EXPECT_FALSE(rig.ta.take_list(0x400000));
}

TEST(TaCapture, EmptiedVectorsArePooledAndHandedToNewSets) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    for (int i = 0; i < 20; ++i) {
        rig.list_init();
        rig.send(opaque_strip(5));
        rig.start_render();
        EXPECT_LE(rig.ta.pool.size(), Ta::kPoolLimit);
    }
    EXPECT_FALSE(rig.ta.pool.empty());
    rig.list_init();
    // Capacity in a set that has received no packets shows that it was given a used vector from
    // the pool.
    EXPECT_GT(rig.ta.list_sets[0].fifo.capacity() + rig.ta.list_sets[0].geometry.capacity(), 0u);
}

TEST(TaCapture, ResetDropsSetsButKeepsCaptureSinkAndFrame) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    rig.list_init();
    rig.send(opaque_strip(1));
    rig.start_render();
    // Opens another set after the render, so that the reset has something to drop while the
    // delivered frame stays readable.
    rig.list_init();
    rig.ta.geometry_status = 0x13;
    rig.ta.reset();
    EXPECT_TRUE(rig.ta.list_sets.empty());
    EXPECT_EQ(rig.ta.current, -1);
    EXPECT_EQ(rig.ta.frame_counter, 1u);
    EXPECT_EQ(rig.ta.geometry_status, 0u);
    EXPECT_EQ(rig.ta.capture, 1);
    EXPECT_TRUE(bool(rig.ta.frame_sink));
    EXPECT_EQ(rig.ta.frame.fifo.size(), 96u);
}

TEST(TaCapture, RegionWalkStopsAtATileChangeAndAtTenEntries) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    // Twelve entries without a last flag exceed the ten-entry limit, so the walk has to end by
    // count. Entries with unknown tags after the first are skipped and do not spoil the render.
    std::vector<RegionEntry> entries(12);
    for (RegionEntry& e : entries) e.opaque = 0x700000;  // unknown tags
    entries[0].opaque = TaRig::kOlBase;
    qvtest::write_region_array(rig.texture.data(), TaRig::kRegionBase, entries, false);
    rig.list_init();
    rig.start_render();
    EXPECT_EQ(rig.sink_calls, 1);  // ten entries walked, no last bit needed
    // A later entry of another tile is not part of the render.
    entries[1].tile_x = 1;
    entries[1].opaque = TaRig::kOlBase;
    qvtest::write_region_array(rig.texture.data(), TaRig::kRegionBase, entries, false);
    rig.list_init();
    rig.send(opaque_strip(1));
    rig.start_render();
    EXPECT_EQ(rig.sink_fifo.size(), 96u);
}

TEST(TaCapture, WideEntriesCarryAPunchThroughPointer) {
    TaRig rig;
    rig.capture_frames();
    rig.one_tile_setup();
    // Bit 21 selects the wide entry layout and must agree with the true passed to
    // write_region_array. The allocation value gives blocks to the punch-through list alone, so
    // the tag can be reached just through that sixth word.
    rig.set_reg(Ta::FPU_PARAM_CFG, 1u << 21);
    rig.set_reg(Ta::TA_ALLOC_CTRL, 1u << 16);
    RegionEntry e;
    e.wide = true;
    e.last = true;
    e.punch_through = TaRig::kOlBase;
    qvtest::write_region_array(rig.texture.data(), TaRig::kRegionBase, {e}, true);
    rig.list_init();
    rig.send(opaque_strip(1));
    rig.start_render();
    EXPECT_EQ(rig.sink_calls, 1);
}

}  // namespace
