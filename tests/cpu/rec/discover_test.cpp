// Code discovery and the program hash on hand-made RAM images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cpu/rec/rec.h"

namespace {

constexpr uint32_t kBase = 0x0C000000;

struct Ram {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x2000000, 0xFF);
    Ram() { sh4::build_decode_tables(); }
    void put(uint32_t off, std::initializer_list<uint16_t> ops) {
        for (uint16_t op : ops) {
            std::memcpy(&bytes[off], &op, 2);
            off += 2;
        }
    }
    std::vector<uint32_t> discover(std::vector<uint32_t> seeds) const {
        return sh4rec::discover_code(bytes.data(), kBase, seeds);
    }
};

constexpr uint16_t NOP = 0x0009, RTS = 0x000B, RTE = 0x002B;
constexpr uint16_t MISSING = 0xFFFD;

TEST(Discover, FillerIsUndecodable) {
    sh4::build_decode_tables();
    EXPECT_STREQ(sh4::decode_table[0xFFFF].mnemonic, "missing");
    EXPECT_STREQ(sh4::decode_table[MISSING].mnemonic, "missing");
}

TEST(Discover, SeedsOutsideTheRangeOrOddAreIgnored) {
    Ram r;
    r.put(0x600, {NOP, RTS, NOP});
    EXPECT_TRUE(r.discover({0x0C000601, 0x8C000600, 0x0E000600, 0xEC000600, 0x1C000600}).empty());
    EXPECT_EQ(r.discover({0x0C000600}), (std::vector<uint32_t>{0x600, 0x602, 0x604}));
    EXPECT_TRUE(r.discover({}).empty());
}

TEST(Discover, MissingOpcodeStopsTheScanUnmarked) {
    Ram r;
    r.put(0x100, {NOP, NOP, MISSING, NOP});
    EXPECT_EQ(r.discover({kBase | 0x100}), (std::vector<uint32_t>{0x100, 0x102}));
}

struct SlotCase {
    const char* name;
    uint16_t op;
};
class DelaySlot : public ::testing::TestWithParam<SlotCase> {};

// The slot is in the result even with nothing else reaching it; the
// half-word after it is not.
TEST_P(DelaySlot, EndsAfterTheSlot) {
    Ram r;
    r.put(0x200, {NOP, GetParam().op, NOP, NOP});
    // The BRA's target (disp -3) is the first NOP again.
    EXPECT_EQ(r.discover({kBase | 0x200}), (std::vector<uint32_t>{0x200, 0x202, 0x204}));
}
INSTANTIATE_TEST_SUITE_P(Kinds, DelaySlot,
                         ::testing::Values(SlotCase{"bra", 0xAFFD}, SlotCase{"jmp", 0x412B}, SlotCase{"rts", RTS},
                                           SlotCase{"rte", RTE}, SlotCase{"braf", 0x0323}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Discover, BranchTargetsAreFollowed) {
    Ram r;
    // 0x300: BT +2 (target 0x308), BSR +8 (target 0x316), then RTS/slot.
    r.put(0x300, {0x8902, 0xB008, NOP, RTS, NOP});
    r.put(0x308, {NOP, RTS, NOP});
    r.put(0x316, {NOP, RTS, NOP});
    // 0x308 is both the RTS's slot and the BT's target: marked as the slot,
    // it is visited when its own scan starts, so 0x30A is never reached.
    EXPECT_EQ(r.discover({kBase | 0x300}),
              (std::vector<uint32_t>{0x300, 0x302, 0x304, 0x306, 0x308, 0x316, 0x318, 0x31A}));
}

TEST(Discover, JsrBsrfAndTrapaContinue) {
    Ram r;
    r.put(0x400, {0x410B, NOP, 0x0103, NOP, 0xC301, RTS, NOP});
    EXPECT_EQ(r.discover({kBase | 0x400}).size(), 7u);
}

TEST(Discover, TargetsBeyondRamOrBelowZeroAreDropped) {
    Ram r;
    // BRA +0x7FF at the end of RAM goes beyond it; BRA -0x800 at 0 wraps.
    r.put(0x1FFFFF0, {0xA7FF, NOP});
    r.put(0x0, {0xA800, NOP});
    EXPECT_EQ(r.discover({kBase | 0x1FFFFF0}), (std::vector<uint32_t>{0x1FFFFF0, 0x1FFFFF2}));
    EXPECT_EQ(r.discover({kBase}), (std::vector<uint32_t>{0x0, 0x2}));
}

TEST(Discover, ScanStopsAtTheEndOfRam) {
    Ram r;
    r.put(0x1FFFFFC, {NOP, RTS});
    EXPECT_EQ(r.discover({kBase | 0x1FFFFFC}), (std::vector<uint32_t>{0x1FFFFFC, 0x1FFFFFE}));
    r.put(0x1FFFFFC, {NOP, NOP});
    EXPECT_EQ(r.discover({kBase | 0x1FFFFFC}), (std::vector<uint32_t>{0x1FFFFFC, 0x1FFFFFE}));
}

TEST(ProgramHash, MatchesTheDefinition) {
    Ram r;
    EXPECT_EQ(sh4rec::program_hash({}, r.bytes.data()), 0x9E3779B97F4A7C15ull);
    r.put(0x600, {0x1234, 0xABCD});
    uint64_t h = 0x9E3779B97F4A7C15ull ^ 2;
    h = (h ^ (0x1234ull | (0x600ull << 16))) * 0x100000001B3ull;
    h = (h ^ (0xABCDull | (0x602ull << 16))) * 0x100000001B3ull;
    EXPECT_EQ(sh4rec::program_hash({0x600, 0x602}, r.bytes.data()), h);
    r.put(0x602, {0xABCE});
    EXPECT_NE(sh4rec::program_hash({0x600, 0x602}, r.bytes.data()), h);
}

}  // namespace
