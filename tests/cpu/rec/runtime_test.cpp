// Run-time routines of compiled code: FPU helpers, store-queue burst and
// the bus helpers' value widths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cpu/rec/rec.h"
#include "tests/support/fake_bus.h"

namespace {

// Registers hold raw 32-bit patterns, so values go in and are compared as bits: 1.0f becomes
// 0x3F800000. This also lets NaNs be compared, which never equal each other as floats.
uint32_t bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

struct Rig {
    qv::FakeBus bus;
    sh4::Cpu cpu;
    Rig() {
        sh4::build_decode_tables();
        sh4::build_fsca_table();
        bus.attach(cpu);
    }
};

TEST(RecRuntime, FtrcSaturatesAndMapsNanToMinimum) {
    Rig r;
    struct Case {
        // 3.0e9 lies above 2147483647 and clamps to it. -2.75 is cut toward zero to -2, which is
        // 0xFFFFFFFE, where rounding down would give -3.
        float in;
        uint32_t out;
    } cases[] = {{3.0e9f, 0x7FFFFFFF}, {-3.0e9f, 0x80000000}, {NAN, 0x80000000}, {-2.75f, 0xFFFFFFFE}, {7.9f, 7}};
    for (const Case& c : cases) {
        r.cpu.fr[3] = bits(c.in);
        sh4rec::ftrc(&r.cpu, 3);
        EXPECT_EQ(r.cpu.fpul, c.out) << c.in;
    }
}

TEST(RecRuntime, FsrraFsqrtFmacAndNans) {
    Rig r;
    r.cpu.fr[2] = bits(-1.0f);
    sh4rec::fsrra(&r.cpu, 2);
    EXPECT_EQ(r.cpu.fr[2], 0x7FC00000u);
    r.cpu.fr[2] = bits(4.0f);
    sh4rec::fsrra(&r.cpu, 2);
    EXPECT_EQ(r.cpu.fr[2], bits(0.5f));
    r.cpu.fr[5] = bits(9.0f);
    sh4rec::fsqrt(&r.cpu, 5);
    EXPECT_EQ(r.cpu.fr[5], bits(3.0f));
    r.cpu.fr[0] = bits(INFINITY);
    r.cpu.fr[1] = bits(0.0f);
    r.cpu.fr[4] = bits(1.0f);
    // FR0 is the implied factor, and register 4 is both addend and destination. Infinity times
    // zero is invalid, so the result is the default NaN.
    sh4rec::fmac(&r.cpu, 4, 1);  // inf * 0 + 1
    EXPECT_EQ(r.cpu.fr[4], 0x7FC00000u);
    r.cpu.fr[0] = bits(2.0f);
    r.cpu.fr[1] = bits(3.0f);
    r.cpu.fr[4] = bits(1.0f);
    sh4rec::fmac(&r.cpu, 4, 1);
    EXPECT_EQ(r.cpu.fr[4], bits(7.0f));
}

TEST(RecRuntime, FiprAndFtrv) {
    Rig r;
    for (int i = 0; i < 8; ++i) r.cpu.fr[i] = bits(static_cast<float>(i + 1));
    // The upper bit pair picks the vector whose last element takes the result, here FR3: 5 + 12 +
    // 21 + 32 = 70.
    sh4rec::fipr(&r.cpu, (0 << 2) | 1);  // FV0 . FV4 into FR3
    EXPECT_EQ(r.cpu.fr[3], bits(1 * 5 + 2 * 6 + 3 * 7 + 4 * 8));
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix.
    for (int i = 0; i < 16; ++i) r.cpu.xf[i] = bits(i % 5 == 0 ? 1.0f : 0.0f);  // identity
    for (int i = 0; i < 4; ++i) r.cpu.fr[8 + i] = bits(static_cast<float>(10 + i));
    sh4rec::ftrv(&r.cpu, 8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.cpu.fr[8 + i], bits(static_cast<float>(10 + i)));
}

TEST(RecRuntime, FscaUsesTheTableAndItsNegatedHalf) {
    Rig r;
    // Only the low 16 bits count as the angle, 0x4000. The cosine lies 0x4000 further on, at
    // 0x8000, which is entry 0 with its sign flipped.
    r.cpu.fpul = 0x00014000;
    sh4rec::fsca(&r.cpu, 6);
    EXPECT_EQ(r.cpu.fr[6], bits(sh4::fsca_table[0x4000]));
    EXPECT_EQ(r.cpu.fr[7], bits(sh4::fsca_table[0]) ^ 0x80000000u);
}

TEST(RecRuntime, FrchgExchangesTheBanks) {
    Rig r;
    r.cpu.fr[1] = 11;
    r.cpu.xf[1] = 22;
    sh4rec::frchg(&r.cpu);
    EXPECT_EQ(r.cpu.fr[1], 22u);
    EXPECT_EQ(r.cpu.fpscr & sh4::FPSCR_FR, sh4::FPSCR_FR);
}

TEST(RecRuntime, StoreQueueAndBusWidths) {
    Rig r;
    for (int i = 0; i < 8; ++i) {
        r.cpu.sq[0][i] = i;
        r.cpu.sq[1][i] = 100 + i;
    }
    // Address bit 5 selects the second queue, whose words start at 100.
    sh4rec::flush_store_queue(&r.cpu, 0xE0000020);
    ASSERT_EQ(r.bus.bursts.size(), 1u);
    EXPECT_EQ(r.bus.bursts[0].words[0], 100u);
    sh4rec::bus_write8(&r.cpu, 0x10000000, 0x1234);
    sh4rec::bus_write16(&r.cpu, 0x10000010, 0x12345678);
    EXPECT_EQ(sh4rec::bus_read8(&r.cpu, 0x10000000), 0x34u);
    EXPECT_EQ(sh4rec::bus_read16(&r.cpu, 0x10000010), 0x5678u);
    // The upper half reads zero, so the 16-bit write stored just two bytes of 0x12345678.
    EXPECT_EQ(sh4rec::bus_read32(&r.cpu, 0x10000010), 0x5678u);
}

}  // namespace
