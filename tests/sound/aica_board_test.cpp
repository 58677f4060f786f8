// End to end on the whole board: the SH-4 runs a synthetic BIOS that copies
// an ARM driver into wave RAM and releases the ARM, which plays a looping
// square wave; the board's sample vector then holds the periodic signal,
// one pair per 4,535 cycles.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/board.h"
#include "tests/support/programs.h"

QV_PROGRAM(aica_sound_bios);

namespace {

constexpr uint64_t FIELD_CYCLES = 3342993;

TEST(AicaBoard, ShDriverReleasesArmWhichPlaysASquareWave) {
    std::vector<uint8_t> bios(qv_prog_aica_sound_bios.data, qv_prog_aica_sound_bios.data + qv_prog_aica_sound_bios.size);
    auto b = std::make_unique<naomi2::Board>(std::move(bios), std::vector<uint8_t>{}, std::vector<uint8_t>{});
    b->reset();
    std::vector<int16_t> out;
    b->aica.sample_output = &out;

    const int fields = 10;
    for (int i = 0; i < fields; ++i) b->cpu.run();
    EXPECT_EQ(b->aica.arm.running, 1);

    const size_t pairs = out.size() / 2;
    const double expect = static_cast<double>(b->scheduler.now()) / naomi2::Aica::SAMPLE_CYCLES;
    EXPECT_NEAR(static_cast<double>(pairs), expect, 1.5);
    EXPECT_NEAR(static_cast<double>(pairs), static_cast<double>(fields * FIELD_CYCLES) / 4535, 2.0);

    size_t first = 0;
    while (first < pairs && out[2 * first] != 0x2000) ++first;
    ASSERT_LT(first, 400u) << "the voice never reached full level";
    int highs = 0, lows = 0;
    for (size_t i = first; i + 128 < pairs; ++i) {
        const int16_t l = out[2 * i];
        ASSERT_TRUE(l == 0x2000 || l == -0x2000) << i;
        ASSERT_EQ(l, out[2 * i + 1]) << i;
        ASSERT_EQ(l, out[2 * (i + 128)]) << i;
        (l > 0 ? highs : lows) += 1;
    }
    EXPECT_NEAR(highs, lows, 128);
}

}  // namespace
