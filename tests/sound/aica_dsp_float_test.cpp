// The DSP run's fast ring-buffer float conversions against the plain ones,
// over every 16-bit float, every 24-bit value and random 32-bit words (an
// unsaturated SHIFTED can hold any).
#include <gtest/gtest.h>

#include <random>

#include "sound/dsp.h"
#include "sound/dsp_float.h"

namespace {

namespace dsp = naomi2::dsp;

TEST(AicaDspFloat, FastDecodeEqualsPlainForEveryFloat) {
    for (uint32_t f = 0; f < 0x10000; ++f) ASSERT_EQ(dsp::float_decode_fast(f), dsp::float_decode(f)) << f;
}

TEST(AicaDspFloat, FastEncodeEqualsPlainForEvery24BitValueAndRandomWords) {
    for (int32_t v = -0x800000; v <= 0x7FFFFF; ++v) ASSERT_EQ(dsp::float_encode_fast(v), dsp::float_encode(v)) << v;
    std::mt19937 rng(77);
    for (int i = 0; i < 1000000; ++i) {
        const int32_t v = static_cast<int32_t>(rng());
        ASSERT_EQ(dsp::float_encode_fast(v), dsp::float_encode(v)) << v;
    }
    for (int32_t v : {INT32_MIN, INT32_MAX, -1, 0, 0x800000, -0x800001})
        EXPECT_EQ(dsp::float_encode_fast(v), dsp::float_encode(v)) << v;
}

}  // namespace
