// The tile accelerator inside the board: store-queue bursts routed by QACR,
// the command and register windows, PVR writes through the system block,
// interrupt bits in both normal status words, and a BIOS that renders with
// PREF.
#include <gtest/gtest.h>

#include <filesystem>

#include "board/ta/ta_frame_file.h"
#include "tests/board/board_rig.h"
#include "tests/support/ta_builder.h"

// Feeds the tile accelerator through the board's own paths and checks that the same bytes reach
// the frame sink. Rig prepares the registers and a one-tile region array, then tests send packets
// as store-queue bursts or window writes, start a render and tick until its interrupt bits appear.
// The later tests run this BIOS program instead, which counts its renders and bytes in system RAM
// so that the sink or the dumped files can be compared with it.
QV_PROGRAM(ta_render_bios);

namespace {

using naomi2::Ta;
using qvtest::TaList;
using qvtest::TaPacket;
using qvtest::TaStream;

constexpr uint32_t kPvr = 0xA05F8000;
constexpr uint32_t kRegionBase = 0x100000;
constexpr uint32_t kOlBase = 0x200000;

struct Rig {
    std::unique_ptr<naomi2::Board> b = board_test::make_board(board_test::pattern_bios(0x1000));
    int sink_calls = 0;
    std::vector<uint8_t> fifo, geometry;

    Rig() {
        b->ta.capture = 1;
        // The lambda keeps this, so a Rig must stay where it was built; a moved one would still
        // fill the old object.
        b->ta.frame_sink = [this](const Ta::Frame& f) {
            ++sink_calls;
            fifo = f.fifo;
            geometry = f.geometry;
        };
        b->write32(kPvr + Ta::REGION_BASE, kRegionBase);
        b->write32(kPvr + Ta::TA_OL_BASE, kOlBase);
        b->write32(kPvr + Ta::TA_ALLOC_CTRL, 1);
        b->write32(kPvr + Ta::TA_GLOB_TILE_CLIP, 0);
        // Region entry through the 32-bit texture path (area 5).
        const uint32_t entry[5] = {0x80000000u, kOlBase, 0x80000000u, 0x80000000u, 0x80000000u};
        for (uint32_t i = 0; i < 5; ++i) b->write32(0xA5000000 + kRegionBase + 4 * i, entry[i]);
    }
    // Bit 5 of the address picks the queue: 0xE0000000 goes by qacr0 and 0xE0000020 by qacr1.
    void burst(uint32_t address, const TaPacket& p) {
        uint32_t words[8];
        std::memcpy(words, p.data(), 32);
        b->store_queue_write(address, words);
    }
    void window(const TaPacket& p) {
        for (uint32_t i = 0; i < 8; ++i) {
            uint32_t w;
            std::memcpy(&w, p.data() + 4 * i, 4);
            b->write32(0x09000000 + 4 * i, w);
        }
    }
    // The extra tick covers the remainder of the division. 1,500,000 / 448 gives 3348, and 3349
    // ticks make 1,500,352 cycles, so a delay of that length has run out.
    void tick_cycles(uint32_t cycles) {
        for (uint32_t i = 0; i < cycles / 448 + 1; ++i) b->tick();
    }
};

TEST(TaBoard, StoreQueueBurstsWithQacrArea4FeedTheFifoAndRender) {
    Rig rig;
    // The area number sits above the two low bits: 0x10 >> 2 is 4 and 0x0C >> 2 is 3.
    rig.b->onchip.qacr0 = 0x10;  // area 4
    rig.b->onchip.qacr1 = 0x0C;  // area 3: system RAM
    rig.b->write32(kPvr + Ta::TA_LIST_INIT, 0x80000000u);
    // Opening a list writes the object-list base into the first block at that base; the render
    // finds the list by this tag.
    EXPECT_EQ(qvtest::read_texture32(rig.b->texture_ram.data(), kOlBase), kOlBase);
    TaStream s;
    s.polygon(TaList::opaque).strip(3).end_of_list();
    for (const TaPacket& p : s.packets()) rig.burst(0xE0000000, p);
    rig.burst(0xE0000020, s.packets()[0]);  // queue 1 goes to system RAM
    rig.burst(0xE0900000, s.packets()[0]);  // the YUV window drops its bursts
    EXPECT_EQ(rig.b->dropped_yuv_bursts, 1u);
    EXPECT_EQ(rig.b->read32(0x8C000020), qvtest::polygon_control(TaList::opaque, {}));
    EXPECT_EQ(rig.b->holly.istnrm & 0x80u, 0x80u);
    EXPECT_EQ(rig.b->holly.istnrm2 & 0x80u, 0x80u);

    rig.b->write32(kPvr + Ta::STARTRENDER, 1);
    ASSERT_EQ(rig.sink_calls, 1);
    // Equality also shows that the queue 1 burst and the YUV burst did not end up in the FIFO
    // data.
    EXPECT_EQ(rig.fifo, s.bytes());
    EXPECT_EQ(rig.b->holly.istnrm & 7u, 0u);
    rig.tick_cycles(1500000);
    EXPECT_EQ(rig.b->holly.istnrm & 7u, 7u);
    EXPECT_EQ(rig.b->holly.istnrm2 & 7u, 7u);
    // The consumed registers are not stored; TA_LIST_CONT is.
    EXPECT_EQ(rig.b->read32(kPvr + Ta::STARTRENDER), 0u);
    EXPECT_EQ(rig.b->read32(kPvr + Ta::TA_LIST_INIT), 0u);
}

TEST(TaBoard, RenderWithoutListInitRaisesTheBitsAfter4096Cycles) {
    Rig rig;
    rig.b->write32(kPvr + Ta::STARTRENDER, 1);
    EXPECT_EQ(rig.sink_calls, 0);
    // Nine ticks are 4,032 cycles, just short of the 4,096 delay; the tenth reaches 4,480.
    for (int i = 0; i < 9; ++i) rig.b->tick();
    EXPECT_EQ(rig.b->holly.istnrm & 7u, 0u);
    rig.b->tick();
    EXPECT_EQ(rig.b->holly.istnrm & 7u, 7u);
}

TEST(TaBoard, CommandWindowAndRegisterWindowThroughTheBus) {
    Rig rig;
    rig.b->write32(kPvr + Ta::TA_LIST_INIT, 0x80000000u);
    // A list in area-10 RAM, written through the bus.
    TaStream s;
    s.polygon(TaList::translucent).strip(2).end_of_list();
    const std::vector<uint8_t>& bytes = s.bytes();
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t w;
        std::memcpy(&w, &bytes[i], 4);
        rig.b->write32(0x0A010000 + uint32_t(i), w);
    }
    // The packet names the list by its offset in area 10: 0x10000 is bus address 0x0A010000,
    // filled by the loop above.
    rig.window(qvtest::call_packet(0x10000, uint32_t(bytes.size())));
    rig.window(qvtest::end_of_list_packet(0x200));
    EXPECT_EQ(rig.b->holly.istnrm & 0x200u, 0x200u);
    EXPECT_EQ(rig.b->read32(0x08800074), 2u);
    EXPECT_EQ(rig.b->read32(0x08800000), 0xE1AD0000u);
    // Writing a one to a set status bit clears it.
    rig.b->write32(0x08800074, 2);
    EXPECT_EQ(rig.b->read32(0x08800074), 0u);
    // Narrow window writes are dropped.
    rig.b->write16(0x0900001C, 0);

    // A transfer from area-10 RAM into texture RAM, read back on the 64-bit path.
    rig.window(qvtest::transfer_packet(0x20010000, 0x300000, uint32_t(bytes.size())));
    uint32_t w;
    std::memcpy(&w, &bytes[32], 4);
    EXPECT_EQ(rig.b->read32(0xA4300020), w);
    rig.tick_cycles(512);
    EXPECT_EQ(rig.b->read32(0x08800074) & 1u, 1u);

    rig.b->write32(kPvr + Ta::STARTRENDER, 1);
    ASSERT_EQ(rig.sink_calls, 1);
    auto records = qvtest::split_records(rig.geometry);
    // Three window packets give four records, because the called list's bytes get a record of
    // their own, at index 1.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].bytes, bytes);
}

// Counters the rendering BIOS keeps in system RAM.
constexpr uint32_t kRenders = 0x8C000004;
constexpr uint32_t kBytesSent = 0x8C000008;

TEST(TaBoard, BiosThatRendersWithPrefDeliversOneFramePerRender) {
    auto b = board_test::make_board(board_test::image_of(qv_prog_ta_render_bios));
    std::vector<size_t> sizes;
    size_t total = 0;
    b->ta.capture = 1;
    b->ta.frame_sink = [&](const Ta::Frame& f) {
        sizes.push_back(f.fifo.size());
        total += f.fifo.size();
    };
    for (int field = 0; field < 10; ++field) b->cpu.run();
    uint32_t renders = b->read32(kRenders);
    EXPECT_GE(renders, 8u);
    ASSERT_EQ(sizes.size(), renders);
    // Frame sizes repeat in fours: 160, 192, 224 and 256 bytes, then 160 again. The eight renders
    // required above cover that cycle twice.
    for (size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(sizes[k], 32 * (5 + (k & 3))) << k;
    EXPECT_EQ(total, b->read32(kBytesSent));
}

TEST(TaBoard, ResetKeepsCaptureAndSink) {
    Rig rig;
    // A list is opened first, so an empty list_sets afterwards shows that the reset dropped it.
    rig.b->write32(kPvr + Ta::TA_LIST_INIT, 0x80000000u);
    rig.b->reset();
    EXPECT_TRUE(rig.b->ta.list_sets.empty());
    EXPECT_EQ(rig.b->ta.capture, 1);
    EXPECT_TRUE(bool(rig.b->ta.frame_sink));
}

}  // namespace

namespace {

TEST(TaBoard, FrameDumperWritesOneFilePerRender) {
    auto dir = std::filesystem::path(QV_BINARY_DIR) / "ta_dump_test";
    // Files left by an earlier run could stand in for ones this run failed to write.
    std::filesystem::remove_all(dir);
    auto b = board_test::make_board(board_test::image_of(qv_prog_ta_render_bios));
    naomi2::TaFrameDumper dumper(dir.string());
    std::string error;
    ASSERT_TRUE(dumper.install(b->ta, error)) << error;
    for (int field = 0; field < 5; ++field) b->cpu.run();
    uint32_t renders = b->read32(kRenders);
    EXPECT_EQ(dumper.written(), renders);
    EXPECT_TRUE(dumper.error().empty());
    // File numbers start at 1 while the size pattern starts at 0, hence the k - 1 below.
    for (uint32_t k = 1; k <= renders; ++k) {
        Ta::Frame f;
        ASSERT_TRUE(naomi2::read_ta_frame_file(naomi2::ta_frame_file_name(dir.string(), k), f, error)) << error;
        EXPECT_EQ(f.fifo.size(), 32 * (5 + ((k - 1) & 3)));
        uint32_t ol;
        std::memcpy(&ol, &f.regs[Ta::TA_OL_BASE], 4);
        EXPECT_EQ(ol, kOlBase);
    }
    // No folder can be created under /proc, so install has to report failure.
    naomi2::TaFrameDumper bad("/proc/no/such/folder");
    EXPECT_FALSE(bad.install(b->ta, error));
}

}  // namespace
