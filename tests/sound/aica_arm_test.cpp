// The sound chip with its ARM7: a driver assembled at build time is loaded
// into wave memory, released through the reset register, and plays a
// looping square wave on voice 0 while the scheduler runs the sample event.
#include <cstring>

#include "tests/sound/aica_harness.h"
#include "tests/support/programs.h"

QV_PROGRAM(aica_square_driver);

namespace {

using aica_test::Chip;
using naomi2::Aica;

constexpr int64_t FIELD_CYCLES = 3342993;

TEST(AicaArm, DriverPlaysALoopingSquareWave) {
    Chip c;
    std::memcpy(c.wave.data(), qv_prog_aica_square_driver.data, qv_prog_aica_square_driver.size);
    c->sample_output = &c.out;
    c->set_arm_reset(0, 0);
    ASSERT_EQ(c->arm.running, 1);

    const int fields = 3;
    const int64_t cycles = fields * FIELD_CYCLES;
    for (int64_t t = 0; t < cycles; t += naomi2::Scheduler::SLICE) c.scheduler.tick();

    const size_t pairs = c.out.size() / 2;
    const double expect = static_cast<double>(cycles) / Aica::SAMPLE_CYCLES;
    EXPECT_NEAR(static_cast<double>(pairs), expect, 1.5);
    EXPECT_EQ(c->sample_count, pairs);
    ASSERT_GT(pairs, 1000u);

    // After the key on settles every pair is (+/-0x2000, same) with period 128.
    size_t first = 0;
    while (first < pairs && c.out[2 * first] != 0x2000) ++first;
    ASSERT_LT(first, 200u);
    int highs = 0;
    for (size_t i = first; i + 128 < pairs; ++i) {
        const int16_t l = c.out[2 * i], r = c.out[2 * i + 1];
        ASSERT_TRUE(l == 0x2000 || l == -0x2000) << i;
        ASSERT_EQ(l, r) << i;
        ASSERT_EQ(l, c.out[2 * (i + 128)]) << i;
        highs += l > 0;
    }
    EXPECT_NEAR(highs, static_cast<int>(pairs - first - 128) / 2, 64);
}

TEST(AicaArm, HeldArmDoesNotRun) {
    Chip c;
    std::memcpy(c.wave.data(), qv_prog_aica_square_driver.data, qv_prog_aica_square_driver.size);
    c.samples(100);
    EXPECT_EQ(c->active_mask, 0u);
    EXPECT_EQ(c->arm.pc, 0u);
}

}  // namespace
