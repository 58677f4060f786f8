// The geometry road: window packets, TA runs, geometry packets, calls,
// jumps, transfers and the bounds that keep malformed lists harmless.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/board/ta/ta_rig.h"

namespace {

using naomi2::Ta;
using qvtest::GeometryRecord;
using qvtest::PolygonMode;
using qvtest::TaColour;
using qvtest::TaList;
using qvtest::TaPacket;
using qvtest::TaRig;
using qvtest::TaStream;

// Set in a record's kind when its packet came through the command window; records parsed from
// area-10 RAM lack it.
constexpr uint8_t kWin = Ta::kFromWindow;

std::vector<uint8_t> bytes_of(const TaPacket& p) { return {p.begin(), p.end()}; }

// A rig with capture on and one list set open.
struct Open : TaRig {
    // Capture goes on first, so nothing sent later is missed. The tile registers are written
    // before the list init that opens the set.
    Open() {
        capture_frames();
        one_tile_setup();
        list_init();
    }
    std::vector<GeometryRecord> records() const { return qvtest::split_records(current_geometry()); }
    // There is no range check, so offset plus size must stay within area-10 RAM.
    void put_area10(uint32_t offset, const std::vector<uint8_t>& bytes) {
        std::memcpy(&area10[offset], bytes.data(), bytes.size());
    }
};

// Joins the payloads of the TA runs in order, whichever road they came by: masking with 0x7F drops
// the window flag. Tests compare the result with the stream they sent, so a lost, doubled or
// reordered packet shows up.
std::vector<uint8_t> concat_runs(const std::vector<GeometryRecord>& records) {
    std::vector<uint8_t> out;
    for (const GeometryRecord& r : records)
        if ((r.kind & 0x7F) == Ta::kTaRun) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    return out;
}

// One header, three vertices and the end of list make five packets. Through the window each is a
// run of its own, since the unit sees only 32 bytes at a time.
TEST(TaGeometry, WindowPacketsOfTaParametersAreRecordedAsRuns) {
    Open rig;
    TaStream s;
    s.polygon(TaList::opaque).strip(3).end_of_list();
    rig.window(s.bytes());
    auto records = rig.records();
    ASSERT_EQ(records.size(), 5u);
    for (const GeometryRecord& r : records) {
        EXPECT_EQ(r.kind, kWin | Ta::kTaRun);
        EXPECT_EQ(r.bytes.size(), 32u);
    }
    EXPECT_EQ(concat_runs(records), s.bytes());
    EXPECT_EQ(rig.ta.parser_list_type, -1);
    EXPECT_EQ(rig.ta.geometry_status, 2u);  // accepted, no transfer pending
    EXPECT_TRUE(rig.raised.empty());        // only command 14 raises on this road
}

// A textured vertex with floating-point colour takes 64 bytes, so it needs two window packets. The
// parser has to remember between them that a second half is due.
TEST(TaGeometry, SixtyFourByteVertexSplitAcrossWindowPackets) {
    Open rig;
    PolygonMode mode;
    mode.textured = true;
    mode.colour = TaColour::floating;
    TaStream s;
    s.polygon(TaList::opaque, mode).vertex(true);
    std::vector<uint8_t> bytes = s.bytes();
    uint32_t alpha = 0x37000000;  // second half: data with bit 27 clear
    // Offset 64 is the second half: 32 bytes of header and 32 of first half come before it. Taken
    // for a parameter, the word would give type 1 in its top three bits, so the test fails if the
    // parser forgets the pending half.
    std::memcpy(&bytes[64], &alpha, 4);
    rig.window(bytes);
    auto records = rig.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(concat_runs(records), bytes);
    EXPECT_EQ(rig.ta.half_pending, 0);
    EXPECT_EQ(rig.ta.vertex_kind, 2);
    EXPECT_EQ(rig.ta.geometry_status, 2u);
}

// The first call stops in the middle of a vertex and the second brings the other half. The pending
// half must outlive the end of a call. Each call leaves three records, begin, run and end, hence
// six.
TEST(TaGeometry, SplitVertexEndsOneAreaTenRunAndOpensTheNext) {
    Open rig;
    PolygonMode mode;
    mode.textured = true;
    mode.colour = TaColour::floating;
    TaStream s;
    s.polygon(TaList::opaque, mode).vertex(true);
    rig.put_area10(0x1000, s.bytes());
    rig.window(qvtest::call_packet(0x1000, 64));  // header and half a vertex
    EXPECT_EQ(rig.ta.half_pending, 1);
    rig.window(qvtest::call_packet(0x1040, 32));
    auto records = rig.records();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].kind, kWin | Ta::kCallBegin);
    EXPECT_EQ(records[1].kind, Ta::kTaRun);
    EXPECT_EQ(records[1].bytes.size(), 64u);
    EXPECT_EQ(records[2].kind, kWin | Ta::kCallEnd);
    EXPECT_TRUE(records[2].bytes.empty());
    EXPECT_EQ(records[4].kind, Ta::kTaRun);
    EXPECT_EQ(records[4].bytes.size(), 32u);
    EXPECT_EQ(concat_runs(records), s.bytes());
}

// In area-10 RAM consecutive TA parameters share one record, whatever their types or lists. Only
// the geometry packet in the middle splits them, giving call begin, run, packet, run, call end.
TEST(TaGeometry, AreaTenStreamIsOneRunUntilAGeometryPacket) {
    Open rig;
    TaStream a;
    a.polygon(TaList::opaque).strip(4).sprite(TaList::opaque).vertex().modifier_volume(TaList::opaque_modifier);
    TaStream b;
    b.polygon(TaList::translucent).strip(2).end_of_list();
    std::vector<uint8_t> list = a.bytes();
    qvtest::append(list, qvtest::geometry_packet(0));
    qvtest::append(list, b.bytes());
    rig.put_area10(0x20000, list);
    rig.window(qvtest::call_packet(0x20000, uint32_t(list.size())));
    auto records = rig.records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1].kind, Ta::kTaRun);
    EXPECT_EQ(records[1].bytes, a.bytes());
    EXPECT_EQ(records[2].kind, Ta::kGeometryPacket);
    EXPECT_EQ(records[3].bytes, b.bytes());
}

// `taken` is the number of bytes the command consumes from its buffer, its own 32-byte packet
// included.
struct CommandCase {
    const char* name;
    TaPacket packet;
    uint32_t taken;
};

TEST(TaGeometry, CommandSizesFromAreaTen) {
    // Command 7 carries a size code and then a count, and its data follows the packet. Code 2
    // means 16 bytes an item, so a count of 3 takes 32 + 3 * 16 = 80. An unknown code takes no
    // data, and a huge count stops at the end of the buffer.
    const CommandCase cases[] = {
        {"command 0", qvtest::geometry_packet(0), 32},
        {"command 3", qvtest::geometry_packet(3), 32},
        {"command 4", qvtest::geometry_packet(4, {15, 126}), 32},
        {"command 4, 15/127", qvtest::geometry_packet(4, {15, 127}), 160},
        {"command 5", qvtest::geometry_packet(5), 64},
        {"command 7, size 2", qvtest::geometry_packet(7, {0, 0, 0, 0, 0, 2, 3}), 32 + 3 * 16},
        {"command 7, size 10", qvtest::geometry_packet(7, {0, 0, 0, 0, 0, 10, 2}), 32 + 2 * 24},
        {"command 7, size 66", qvtest::geometry_packet(7, {0, 0, 0, 0, 0, 66, 1}), 32 + 24},
        {"command 7, size 74", qvtest::geometry_packet(7, {0, 0, 0, 0, 0, 74, 4}), 32 + 4 * 32},
        {"command 7, size 14", qvtest::geometry_packet(7, {0, 0, 0, 0, 0, 14, 2}), 32 + 2 * 40},
        {"command 7, size 266", qvtest::geometry_packet(7, {0, 0, 0, 0, 0, 266, 1}), 32 + 40},
        {"command 7, unknown size", qvtest::geometry_packet(7, {0, 0, 0, 0, 0, 9, 5}), 32},
        {"command 7, cut to the buffer", qvtest::geometry_packet(7, {0, 0, 0, 0, 0, 74, 0xFFFFFFFF}), 512},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open rig;
        // Sixteen packets' worth of zeros, so whatever the command leaves over still parses.
        std::vector<uint8_t> list(512, 0);
        std::memcpy(list.data(), c.packet.data(), 32);
        rig.put_area10(0x4000, list);
        rig.window(qvtest::call_packet(0x4000, 512));
        auto records = rig.records();
        // Call begin, the command and call end are the least there can be. That is what remains
        // when the command swallows the whole buffer.
        ASSERT_GE(records.size(), 3u);
        EXPECT_EQ(records[1].kind, Ta::kGeometryPacket);
        EXPECT_EQ(records[1].bytes.size(), c.taken);
        // What follows is parsed as a TA run (zeros: end-of-list parameters).
        uint32_t rest = (512 - c.taken) / 32 * 32;  // a tail under 32 bytes is left
        // For 80 bytes taken, 432 are left: 13 whole packets make a run of 416, and the last 16
        // bytes are ignored.
        if (rest) {
            EXPECT_EQ(records[2].kind, Ta::kTaRun);
            EXPECT_EQ(records[2].bytes.size(), rest);
        }
    }
}

// From area-10 RAM this command takes 160 bytes. Through the window only its first 32 are
// recorded, and the next window packet is parsed afresh: a header and two vertices add three runs.
TEST(TaGeometry, LongCommandThroughTheWindowIsRecordedAsItsFirstPacket) {
    Open rig;
    rig.window(qvtest::geometry_packet(4, {15, 127}));
    TaStream s;
    s.polygon(TaList::opaque).strip(2);
    rig.window(s.bytes());
    auto records = rig.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, kWin | Ta::kGeometryPacket);
    EXPECT_EQ(records[0].bytes.size(), 32u);
    EXPECT_EQ(records[1].kind, kWin | Ta::kTaRun);
}

// A refused packet sets the error bit, 0x10, on top of the accepted bit, 2, giving 0x12. It leaves
// no record, raises no interrupt and schedules no transfer.
TEST(TaGeometry, MalformedPacketsAreRefused) {
    struct Case {
        const char* name;
        TaPacket packet;
    };
    std::vector<Case> cases;
    for (uint32_t command : {1u, 2u, 6u, 9u, 10u, 11u, 12u, 13u})
        cases.push_back({"bad command", qvtest::geometry_packet(command)});
    TaPacket type3{}, type6{};
    // The parameter type sits in the top three bits of the first word.
    uint32_t w3 = 3u << 29, w6 = 6u << 29;
    std::memcpy(type3.data(), &w3, 4);
    std::memcpy(type6.data(), &w6, 4);
    cases.push_back({"parameter type 3", type3});
    cases.push_back({"parameter type 6", type6});
    cases.push_back({"end-of-list mask 0x40", qvtest::end_of_list_packet(0x40)});
    // One byte more than 0x1000000, a length that is still accepted.
    cases.push_back({"transfer too long", qvtest::transfer_packet(0x20000000, 0, 0x1000001)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open rig;
        rig.window(c.packet);
        EXPECT_EQ(rig.ta.geometry_status, 0x12u);
        EXPECT_TRUE(rig.records().empty());
        EXPECT_TRUE(rig.raised.empty());
        EXPECT_EQ(rig.scheduler.slots[Ta::kTransferDoneSlot].due, -1);
        // The unit carries on with the next packet.
        rig.window(qvtest::geometry_packet(0));
        // The error does not stick in the parser: the next good packet is recorded as usual.
        EXPECT_EQ(rig.records().size(), 1u);
    }
}

// An error abandons the rest of the call, but what was already captured is not rolled back.
TEST(TaGeometry, RecordsBeforeAnErrorStay) {
    Open rig;
    std::vector<uint8_t> list;
    qvtest::append(list, qvtest::geometry_packet(0));
    qvtest::append(list, qvtest::geometry_packet(9));
    rig.put_area10(0, list);
    rig.window(qvtest::call_packet(0, 64));
    EXPECT_EQ(rig.ta.geometry_status, 0x12u);
    auto records = rig.records();
    ASSERT_EQ(records.size(), 2u);  // call begin and the first packet, no call end
    EXPECT_EQ(records[1].kind, Ta::kGeometryPacket);
}

// The number of the mask bit is the number of the interrupt: 0x80 is bit 7 and raises 7, 0x200000
// is bit 21 and raises 21. The command also moves TA_ITP_CURRENT on by 32 bytes, from 0x1000 to
// 0x1020.
TEST(TaGeometry, EndOfListCommandRaisesItsListBit) {
    struct Case {
        uint32_t mask;
        int bit;
    };
    const Case cases[] = {{0x80, 7}, {0x100, 8}, {0x200, 9}, {0x400, 10}, {0x200000, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        Open rig;
        rig.set_reg(Ta::TA_ITP_CURRENT, 0x1000);
        rig.window(qvtest::end_of_list_packet(c.mask));
        EXPECT_EQ(rig.raised, std::vector<int>{c.bit});
        EXPECT_EQ(rig.reg(Ta::TA_ITP_CURRENT), 0x1020u);
        auto records = rig.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].kind, kWin | Ta::kGeometryPacket);
    }
    // A second argument of all ones, or an empty mask, makes the command a no-op: accepted, but
    // with no interrupt and no move of the pointer.
    for (auto packet : {qvtest::end_of_list_packet(0x80, 0xFFFFFFFF), qvtest::end_of_list_packet(0)}) {
        Open rig;
        rig.window(packet);
        EXPECT_TRUE(rig.raised.empty());
        EXPECT_EQ(rig.reg(Ta::TA_ITP_CURRENT), 0u);
        EXPECT_EQ(rig.ta.geometry_status, 2u);
    }
}

// The target starts 0x1000 bytes before the end of the 16 MiB texture RAM, so just 0x1000 of the
// 0x1000000 bytes asked for are copied. The data arrives at once; completion is reported later,
// through the scheduler.
TEST(TaGeometry, LongTransferIntoTextureRamIsClippedAndSignalledLater) {
    Open rig;
    for (uint32_t i = 0; i < 0x2000; ++i) rig.area10[i] = uint8_t(i * 7 + 1);
    // Drops pages stamped during set-up, so that the list holds the transfer's alone.
    rig.stamped_pages.clear();
    rig.window(qvtest::transfer_packet(0x20000000, 0xFFF000, 0x1000000));
    EXPECT_EQ(0, std::memcmp(&rig.texture[0xFFF000], &rig.area10[0], 0x1000));
    EXPECT_EQ(rig.stamped_pages, std::vector<uint32_t>{0xFFF});
    EXPECT_EQ(rig.ta.geometry_status, 0u);  // a transfer is pending
    EXPECT_TRUE(rig.records().empty());     // transfers are never recorded
    EXPECT_EQ(rig.scheduler.slots[Ta::kTransferDoneSlot].due, 512);
    // One tick falls short of the 512 cycles and the second passes them. Then bit 0, transfer
    // done, comes on.
    rig.ticks(1);
    EXPECT_EQ(rig.ta.geometry_status, 0u);
    rig.ticks(1);
    EXPECT_EQ(rig.ta.geometry_status, 1u);
    rig.window(qvtest::geometry_packet(0));
    // The accepted bit joins the done bit; a later packet does not clear it.
    EXPECT_EQ(rig.ta.geometry_status, 3u);
}

// For this source the start address comes from the `source_address` hook, which returns `sar2`.
// Its low 25 bits give the offset: 0x8DFFE000 becomes 0x1FFE000.
TEST(TaGeometry, TransferFromSystemRamUsesTheDmaSourceAddress) {
    Open rig;
    for (uint32_t i = 0; i < 0x3000; ++i) rig.system[0x1FFF000 - 0x1000 + i % 0x2000] = uint8_t(i);
    rig.sar2 = 0x8DFFE000;  // 8 KiB before the end of system RAM
    rig.window(qvtest::transfer_packet(0x80000000, 0x100, 0x10000));
    EXPECT_EQ(0, std::memcmp(&rig.texture[0x100], &rig.system[0x1FFE000], 0x2000));
    // Of the 0x10000 bytes asked for only 0x2000 exist, so the copy ends at 0x100 + 0x2000 and the
    // next texture byte keeps its zero.
    EXPECT_EQ(rig.texture[0x2100], 0);  // clipped at the end of system RAM
}

// The mask keeps an 8-byte aligned offset within the 32 MiB: 0xF23456FF becomes 0x3456F8.
TEST(TaGeometry, CallParsesAreaTenInPlaceAndMasksItsOffset) {
    Open rig;
    TaStream s;
    s.polygon(TaList::opaque).strip(2).end_of_list();
    rig.put_area10(0xF23456FF & 0x1FFFFF8, s.bytes());
    rig.window(qvtest::call_packet(0xF23456FF, uint32_t(s.size())));  // low bits and top bits dropped
    auto records = rig.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].bytes, s.bytes());
    // A call running past the end of area-10 RAM is cut there.
    Open end;
    // The offset is 32 bytes before the end, so one packet of zeros is all the call can read.
    end.window(qvtest::call_packet(0x1FFFFE0, 0x1000));
    records = end.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].bytes.size(), 32u);
}

// Packet `i` of a list, counted from 0 in 32-byte steps; the list must hold at least `i + 1`
// packets.
std::vector<uint8_t> a_packet(const std::vector<uint8_t>& list, size_t i) {
    return std::vector<uint8_t>(list.begin() + 32 * i, list.begin() + 32 * (i + 1));
}

// A jump parses its target in place and then goes on after its own packet,
// as a call does, only without call records.
TEST(TaGeometry, JumpParsesItsTargetThenGoesOnAfterIt) {
    Open rig;
    std::vector<uint8_t> a, b;
    qvtest::append(a, qvtest::geometry_packet(0));
    qvtest::append(a, qvtest::jump_packet(0x8000, 64));
    qvtest::append(a, qvtest::geometry_packet(3));  // after the jump's target
    // Command 5 takes 64 bytes. Its second half is the zeroed RAM after `b`, which is why the jump
    // above gives 64 as its length.
    qvtest::append(b, qvtest::geometry_packet(5));
    rig.put_area10(0x100, a);
    rig.put_area10(0x8000, b);
    rig.window(qvtest::jump_packet(0x100, uint32_t(a.size())));
    auto records = rig.records();
    ASSERT_EQ(records.size(), 3u);
    // No call records, and no window flag either: the packets were read from area-10 RAM, although
    // the jump itself came through the window.
    for (const auto& r : records) EXPECT_EQ(r.kind, Ta::kGeometryPacket);
    EXPECT_EQ(records[0].bytes, a_packet(a, 0));
    ASSERT_EQ(records[1].bytes.size(), 64u);  // command 5 is 64 bytes
    EXPECT_TRUE(std::equal(b.begin(), b.end(), records[1].bytes.begin()));
    EXPECT_EQ(records[2].bytes, a_packet(a, 2));
    EXPECT_EQ(rig.ta.geometry_status, 2u);

}

// Lists that never end must stop with an error instead of hanging or exhausting the stack. The
// three blocks cover a jump with nothing after it, a jump with a packet still to come, and a call.
TEST(TaGeometry, JumpLoopsAndSelfCallsEndInAParseError) {
    {
        Open rig;
        // The jump is the last packet of its buffer, so there is nothing to return to and no level
        // is added. A bound other than the depth has to stop it.
        rig.put_area10(0x40, bytes_of(qvtest::jump_packet(0x40, 32)));
        rig.window(qvtest::jump_packet(0x40, 32));
        EXPECT_EQ(rig.ta.geometry_status, 0x12u);
    }
    {
        // A jump to itself with more packets after it nests, as a self-call
        // does, until the depth bound.
        Open rig;
        std::vector<uint8_t> loop;
        qvtest::append(loop, qvtest::jump_packet(0x40, 64));
        qvtest::append(loop, qvtest::geometry_packet(0));
        rig.put_area10(0x40, loop);
        rig.window(qvtest::jump_packet(0x40, 64));
        EXPECT_EQ(rig.ta.geometry_status, 0x12u);
        // The packet after the jump is reached only once the jump returns, which it never does.
        EXPECT_TRUE(rig.records().empty());
    }
    {
        Open rig;
        rig.put_area10(0x40, bytes_of(qvtest::call_packet(0x40, 32)));
        rig.window(qvtest::call_packet(0x40, 32));
        EXPECT_EQ(rig.ta.geometry_status, 0x12u);
        auto records = rig.records();
        // Each record is a call begin. No call finished, so there are no call ends.
        EXPECT_EQ(records.size(), size_t(Ta::kMaxCallDepth + 1));
    }
}

// The counterpart of the loop test: long but finite lists must pass. Lowering either bound in the
// unit can break this one.
TEST(TaGeometry, LongJumpChainsAndDeepCallsWithinTheBoundsWork) {
    Open rig;
    // Each jump fills its whole 32-byte buffer, so the chain runs on without nesting, and 100000
    // hops stay within the bound on jumps.
    const uint32_t hops = 100000;
    for (uint32_t i = 0; i < hops; ++i)
        rig.put_area10(i * 32, bytes_of(qvtest::jump_packet((i + 1) * 32, 32)));
    rig.put_area10(hops * 32, bytes_of(qvtest::geometry_packet(0)));
    rig.window(qvtest::jump_packet(0, 32));
    EXPECT_EQ(rig.ta.geometry_status, 2u);
    // Jumps leave no trace in the capture; the one record is the packet at the end of the chain.
    ASSERT_EQ(rig.records().size(), 1u);

    Open calls;
    const int depth = Ta::kMaxCallDepth - 1;  // the window's call is one more
    for (int i = 0; i < depth; ++i)
        calls.put_area10(uint32_t(i) * 32, bytes_of(qvtest::call_packet(uint32_t(i + 1) * 32, 32)));
    calls.put_area10(uint32_t(depth) * 32, bytes_of(qvtest::geometry_packet(0)));
    calls.window(qvtest::call_packet(0, 32));
    EXPECT_EQ(calls.ta.geometry_status, 2u);
    // A begin and an end for each of the `depth + 1` calls, plus the one packet in the innermost.
    EXPECT_EQ(calls.records().size(), size_t(2 * (depth + 1) + 1));
}

// Checks the parser state each header leaves behind. `vertex_kind` tells how the following
// vertices are read: 1 is the packed polygon vertex, 2 the 64-byte one, 3 a modifier volume, 4 a
// sprite, 0 none. The list type is -1 while no list is open.
TEST(TaGeometry, RunsFollowPolygonModesAndListTypes) {
    struct Case {
        const char* name;
        TaStream stream;
        int vertex_kind;
        int list_type;
    };
    PolygonMode tf{TaColour::floating, true};
    PolygonMode two_float{TaColour::floating, false, false, true};
    PolygonMode big_header{TaColour::intensity1, true, true};
    std::vector<Case> cases;
    cases.push_back({"packed", TaStream().polygon(TaList::translucent), 1, 2});
    cases.push_back({"textured floating", TaStream().polygon(TaList::punch_through, tf), 2, 4});
    cases.push_back({"64-byte header", TaStream().polygon(TaList::opaque, big_header), 1, 0});
    // The list opens although its vertices are skipped, so the kind is 0 while the list type is
    // already 0, opaque.
    cases.push_back({"two volumes floating is skipped", TaStream().polygon(TaList::opaque, two_float), 0, 0});
    cases.push_back({"modifier volume", TaStream().modifier_volume(TaList::opaque_modifier), 3, 1});
    cases.push_back({"sprite", TaStream().sprite(TaList::translucent), 4, 2});
    // The top three bits say polygon header, but bits 24 to 26 hold list type 6, which names no
    // list. Nothing opens.
    cases.push_back({"invalid list type is skipped", TaStream().raw(0x86000000, 32), 0, -1});
    cases.push_back({"end of list closes", TaStream().polygon(TaList::opaque).end_of_list(), 0, -1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open rig;
        rig.put_area10(0, c.stream.bytes());
        rig.window(qvtest::call_packet(0, uint32_t(c.stream.size())));
        EXPECT_EQ(rig.ta.vertex_kind, c.vertex_kind);
        EXPECT_EQ(rig.ta.parser_list_type, c.list_type);
        // Both halves of the 64-byte header lie within the call, so nothing may be left pending.
        EXPECT_EQ(rig.ta.half_pending, 0);
        EXPECT_EQ(rig.ta.geometry_status, 2u);
    }
}

// Each stream ends in a 64-byte parameter: a long header, a volume vertex or a sprite vertex.
// Leaving off the last 32 bytes cuts it in half, and a second call supplies the rest.
TEST(TaGeometry, SixtyFourByteParametersAtTheEndOfABufferLeaveHalfPending) {
    PolygonMode big_header{TaColour::intensity1, true, true};
    const TaStream streams[] = {
        TaStream().polygon(TaList::opaque, big_header),
        TaStream().modifier_volume(TaList::opaque_modifier).vertex(),
        TaStream().sprite(TaList::opaque).vertex(),
    };
    for (const TaStream& s : streams) {
        Open rig;
        rig.put_area10(0, s.bytes());
        rig.window(qvtest::call_packet(0, uint32_t(s.size() - 32)));
        EXPECT_EQ(rig.ta.half_pending, 1);
        rig.window(qvtest::call_packet(uint32_t(s.size() - 32), 32));
        EXPECT_EQ(rig.ta.half_pending, 0);
        // The cut moves a record boundary but neither loses nor repeats a byte.
        EXPECT_EQ(concat_runs(rig.records()), s.bytes());
    }
}

TEST(TaGeometry, RecordsWithoutAListSetGoToTheFrameAndCaptureOffRecordsNothing) {
    TaRig rig;
    rig.capture_frames();
    rig.window(qvtest::geometry_packet(0));
    // One kind byte, a 4-byte length and the 32-byte packet.
    EXPECT_EQ(rig.ta.frame.geometry.size(), 37u);
    rig.one_tile_setup();
    rig.list_init();
    rig.start_render();
    EXPECT_EQ(rig.sink_geometry.size(), 0u);  // discarded by the render

    Open off;
    // Turned off after set-up, so the list set is still open. Only the recording stops: the
    // end-of-list interrupt must come all the same.
    off.ta.capture = 0;
    off.window(qvtest::end_of_list_packet(0x80));
    EXPECT_TRUE(off.records().empty());
    EXPECT_EQ(off.raised, std::vector<int>{7});
}

// What was recorded while the set was open reaches the sink with the render, in the order it was
// sent.
TEST(TaGeometry, FrameCarriesGeometryOfItsSets) {
    Open rig;
    rig.window(qvtest::geometry_packet(3));
    rig.window(qvtest::end_of_list_packet(0x80));
    rig.start_render();
    ASSERT_EQ(rig.sink_calls, 1);
    auto records = qvtest::split_records(rig.sink_geometry);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes, bytes_of(qvtest::geometry_packet(3)));
}

// `a` and `b` live outside the unit, which reads and writes them through references at offsets
// 0x10 and 0x30. The status register is at 0x74, and an offset with nothing behind it, such as
// 0x40, reads 0.
TEST(TaGeometry, RegisterWindow) {
    TaRig rig;
    uint32_t a = 0, b = 0x31;
    struct Read {
        uint32_t offset, value;
    };
    rig.ta.geometry_status = 0x13;
    const Read reads[] = {{0x00, 0xE1AD0000}, {0x04, 16}, {0x08, 0}, {0x0C, 1}, {0x10, 0},
                          {0x14, 0x2029}, {0x1C, 0x87320961}, {0x30, 0x31}, {0x74, 0x13}, {0x40, 0}};
    for (const Read& r : reads)
        EXPECT_EQ(rig.ta.register_read(0x08800000 + r.offset, a, b), r.value) << std::hex << r.offset;
    rig.ta.register_write(0x08800010, 0xAB, a, b);
    rig.ta.register_write(0x08800130, 0xCD, a, b);  // decoded by the low 8 bits
    EXPECT_EQ(a, 0xABu);
    EXPECT_EQ(b, 0xCDu);
    // Writing 0x10 takes the error bit out and leaves the other two: 0x13 becomes 0x03.
    rig.ta.register_write(0x08800074, 0x10, a, b);
    EXPECT_EQ(rig.ta.geometry_status, 0x03u);
    // At offset 8, writing 1 leaves the status alone, while writing 0 clears it entirely.
    rig.ta.register_write(0x08800008, 1, a, b);
    EXPECT_EQ(rig.ta.geometry_status, 0x03u);
    rig.ta.register_write(0x08800008, 0, a, b);
    EXPECT_EQ(rig.ta.geometry_status, 0u);
}

// Words may be stored without effect until index 7 arrives; that store hands the eight words over
// as one packet.
TEST(TaGeometry, WindowWordsOnlyParseOnTheLastIndex) {
    Open rig;
    TaPacket p = qvtest::geometry_packet(0);
    for (uint32_t i = 0; i < 7; ++i) {
        uint32_t w;
        std::memcpy(&w, p.data() + 4 * i, 4);
        rig.ta.window_write(i, w);
    }
    EXPECT_TRUE(rig.records().empty());
    rig.ta.window_write(7, 0);
    EXPECT_EQ(rig.records().size(), 1u);
    // 15 modulo 8 is 7, so this triggers again. The other seven words are still in the window and
    // the same packet is recorded a second time.
    rig.ta.window_write(15, 0);  // index is taken modulo 8
    EXPECT_EQ(rig.records().size(), 2u);
}

}  // namespace
