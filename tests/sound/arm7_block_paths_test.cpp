// Block transfers take a whole-block direct path when the block lies in
// plain memory; this checks it against the same instructions through the
// bus's virtual operations alone, on random LDM/STM forms and bases near
// the edge of direct memory and past the 24-bit wrap.
#include <cstring>
#include <random>

#include "tests/sound/arm7_harness.h"

namespace {

using arm7_test::FlatBus;

// The same memory and register space, with no direct data path: every data
// access goes through the virtual operations, which reach the memory the
// direct path would have.
class VirtualOnlyBus : public FlatBus {
public:
    VirtualOnlyBus() { data_base = nullptr; }
    uint32_t read32(uint32_t a) override {
        const uint32_t m = a & data_mask;
        if (m >= SIZE) return FlatBus::read32(a);
        return arm7_test::FlatBus::word(m & ~3u);  // blocks are word-aligned
    }
    void write32(uint32_t a, uint32_t v) override {
        const uint32_t m = a & data_mask;
        if (m >= SIZE) return FlatBus::write32(a, v);
        set_word(m & ~3u, v);
        stamps[m >> 12] = stamp;
    }
};

uint32_t random_base(std::mt19937& rng) {
    switch (rng() % 4) {
    case 0: return 0x8000 + (rng() & 0xFFC);                  // plain memory
    case 1: return FlatBus::SIZE - 0x20 + (rng() & 0x3F);     // across the edge
    case 2: return 0x1000000 - 0x10 + (rng() & 0x1F);          // across the 24-bit wrap
    default: return rng();                                    // anywhere
    }
}

TEST(Arm7BlockPaths, DirectBlocksEqualBusBlocks) {
    std::mt19937 rng(4242);
    constexpr uint32_t AT = 0x1000;
    for (int i = 0; i < 4000; ++i) {
        const uint32_t rn = rng() % 15;  // R15 as base is unpredictable
        const uint32_t list = rng() & 0xFFFF;
        const uint32_t puswl = rng() & 31;
        const uint32_t insn = 0xE8000000u | (puswl << 20) | (rn << 16) | list;
        const int32_t mode = (rng() % 4 == 0) ? arm7::MODE_FIQ : arm7::MODE_SVC;

        FlatBus direct;
        VirtualOnlyBus virt;
        arm7::Cpu a, b;
        arm7_test::start(a, direct, AT);
        arm7_test::start(b, virt, AT);
        if (mode != arm7::MODE_SVC) {
            a.switch_mode(uint32_t(mode), true);
            b.switch_mode(uint32_t(mode), true);
        }
        for (uint32_t w = 0; w < 64; ++w) {
            const uint32_t addr = 0x8000 + 4 * w, v = rng();
            direct.set_word(addr, v);
            virt.set_word(addr, v);
        }
        for (uint32_t w = 0; w < 16; ++w) {
            const uint32_t addr = FlatBus::SIZE - 0x40 + 4 * w, v = rng();
            direct.set_word(addr, v);
            virt.set_word(addr, v);
        }
        direct.set_word(AT, insn);
        virt.set_word(AT, insn);
        for (int r = 0; r < 15; ++r) a.r[r] = b.r[r] = rng();
        a.r[rn] = b.r[rn] = random_base(rng);
        a.flags = b.flags = rng() & 0xF0000000u;

        arm7_test::step(a);
        arm7_test::step(b);
        SCOPED_TRACE(arm7_test::hex(insn) + " base " + arm7_test::hex(a.r[rn]));
        ASSERT_EQ(0, std::memcmp(&a, &b, arm7::SNAPSHOT_BYTES));
        ASSERT_TRUE(direct.mem == virt.mem);
        ASSERT_TRUE(direct.stamps == virt.stamps);
        ASSERT_TRUE(direct.log == virt.log);
    }
}

}  // namespace
