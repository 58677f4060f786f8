// The Maple bus on a whole board: an SH-4 program builds a command list in
// system RAM, starts the DMA through the system block and waits for its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/board/board_rig.h"

QV_PROGRAM(maple_jvs_bios);

namespace {

uint32_t ram32(const naomi2::Board& b, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, b.system_ram.data() + offset, 4);
    return v;
}

TEST(MapleBoard, ProgramReadsIdentificationAndSwitches) {
    auto b = board_test::make_board(board_test::image_of(qv_prog_maple_jvs_bios));
    b->maple.inputs[0] = 0x8200;  // START, punch
    b->maple.inputs[1] = 0x0180;  // kick, guard
    for (int field = 0; field < 3 && ram32(*b, 0x100) != 0x600D600D; ++field) b->cpu.run();
    ASSERT_EQ(ram32(*b, 0x100), 0x600D600Du);

    // The send's acknowledgement, then the channel's collected reply.
    EXPECT_EQ(ram32(*b, 0x2000), 0x01200087u);
    EXPECT_EQ(ram32(*b, 0x2004), 0x008E0018u);
    const uint8_t* frame = b->system_ram.data() + 0x3000;
    EXPECT_EQ(frame[0], 0x87);
    EXPECT_EQ(frame[3], 23);  // ((67 + 22) >> 2) + 1 words
    EXPECT_EQ(frame[4], 0x16);
    const uint8_t head[] = {0x00, 0x00, 0x8E, 0x01, 0x00, 0x40, 0xE0, 0x00, 0x3D, 0x01, 0x01};
    EXPECT_EQ(std::memcmp(frame + 20, head, sizeof head), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame + 31), 21), "SEGA ENTERPRISES,LTD.");
    EXPECT_EQ(ram32(*b, 0x2104), 0x008E0118u);

    // Channel 1: one 11-byte switch reply (14 bytes buffered).
    const uint8_t* sw = b->system_ram.data() + 0x4000;
    EXPECT_EQ(sw[3], 10);  // ((14 + 22) >> 2) + 1 words
    const uint8_t reply[] = {0x01, 0x00, 0x0B, 0xE0, 0x00, 0x08, 0x01, 0x01,
                             0x00, 0x82, 0x00, 0x01, 0x80};
    EXPECT_EQ(std::memcmp(sw + 23, reply, sizeof reply), 0);
    EXPECT_TRUE(b->holly.istnrm & (1u << 12));
    EXPECT_EQ(b->holly.isterr, 0u);
}

}  // namespace
