// The effect DSP: a literal 128-step reference cross-checked against the
// compiled step list on random programs of every variant, the ring-buffer
// float format and the MDEC_CT and memory-slot edges.
#include <algorithm>
#include <cstring>
#include <random>

#include "sound/dsp.h"
#include "tests/sound/aica_harness.h"
#include "tests/sound/dsp_reference.h"

namespace {

using aica_test::Chip;
using aica_test::literal_run;
using aica_test::random_program;
using naomi2::Aica;
namespace dsp = naomi2::dsp;

// Each failing ASSERT returns from this helper alone, so the caller's loops carry on. EFREG is
// compared as stored, 0x40 bytes or 16 slots of 4, which covers the upper halves that a 16-bit
// read leaves out.
void expect_same(Chip& c1, Chip& c2, const char* what) {
    ASSERT_EQ(0, std::memcmp(c1->dsp.temp, c2->dsp.temp, sizeof c1->dsp.temp)) << what;
    ASSERT_EQ(0, std::memcmp(c1->dsp.mems, c2->dsp.mems, sizeof c1->dsp.mems)) << what;
    ASSERT_EQ(0, std::memcmp(c1->regs + dsp::EFREG, c2->regs + dsp::EFREG, 0x40)) << what;
    ASSERT_EQ(c1->dsp.mdec_ct, c2->dsp.mdec_ct) << what;
}

class AicaDspVariant : public ::testing::TestWithParam<uint32_t> {};

TEST_P(AicaDspVariant, CompiledStepListEqualsLiteralSteps) {
    const uint32_t variant = GetParam();
    std::mt19937 rng(1234 + variant);
    for (int program = 0; program < 12; ++program) {
        Chip c1, c2;
        random_program(rng, variant, {&c1, &c2}, false);
        std::uniform_int_distribution<int32_t> v20(-0x80000, 0x7FFFF);
        for (int sample = 0; sample < 40; ++sample) {
            for (int i = 0; i < 16; ++i) c1->dsp.mixs[i] = c2->dsp.mixs[i] = v20(rng);
            const uint32_t ext0 = rng() & 0xFFFF, ext1 = rng() & 0xFFFF;
            c1.w16(dsp::EXTS, ext0);
            c2.w16(dsp::EXTS, ext0);
            c1.w16(dsp::EXTS + 4, ext1);
            c2.w16(dsp::EXTS + 4, ext1);
            c1->dsp_run();
            literal_run(*c2);
            // Without this check a random program of some other variant could still pass, because
            // both runs would agree on it.
            ASSERT_EQ(c1->dsp.variant, variant);
            expect_same(c1, c2, "after a sample");
        }
        ASSERT_TRUE(c1.wave == c2.wave) << "program " << program;
        if (variant == 7 && program == 0) {
            // A coefficient written between samples counts from the next one.
            c1.w16(dsp::COEF + 4 * 5, 0x4000);
            c2.w16(dsp::COEF + 4 * 5, 0x4000);
            c1->dsp_run();
            literal_run(*c2);
            expect_same(c1, c2, "after a COEF write");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllVariants, AicaDspVariant, ::testing::Range(0u, 8u));

TEST(AicaDsp, FloatEncodeDecodeEdges) {
    // Bit 15 is the sign, bits 14-11 the exponent and bits 10-0 the mantissa: 1 becomes 0x6001,
    // exponent 12 and mantissa 1, and -1 becomes 0xE7FF, the same exponent with the sign set and a
    // mantissa of all ones.
    struct Enc { int32_t v; uint32_t f; } enc[] = {
        {0, 0x6000}, {0x7FFFFF, 0x07FF}, {-1, 0xE7FF}, {-0x800000, 0x8000}, {1, 0x6001},
    };
    for (const Enc& e : enc) EXPECT_EQ(dsp::float_encode(e.v), e.f) << e.v;
    // A word of 0 does not decode to zero: at exponent 0 bit 22 is implied as the opposite of the
    // sign, which gives 0x400000. Zero is 0x6000, where exponent 12 implies no such bit.
    EXPECT_EQ(dsp::float_decode(0x0000), 0x400000);
    EXPECT_EQ(dsp::float_decode(0x6000), 0);
    EXPECT_EQ(dsp::float_decode(0x07FF), 0x7FF800);
    EXPECT_EQ(dsp::float_decode(0x8000), -0x800000);
    // Small and mid values survive the round trip up to the mantissa's precision.
    for (int32_t v : {1, -2, 1000, -1000, 0x12345, -0x54321, 0x3FFFFF}) {
        const int32_t back = dsp::float_decode(dsp::float_encode(v));
        // 0x12345 may be off by 72, its value shifted right by 10; small values get a slack of 1.
        EXPECT_LE(std::abs(back - v), std::max(1, std::abs(v) >> 10)) << v;
    }
}

// Step s of MPRO.
void step(Chip& c, uint32_t s, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    c.w16(dsp::MPRO + 16 * s, w0);
    c.w16(dsp::MPRO + 16 * s + 4, w1);
    c.w16(dsp::MPRO + 16 * s + 8, w2);
    c.w16(dsp::MPRO + 16 * s + 12, w3);
}

constexpr uint32_t MRD = 0x2000, IWT = 0x40;

TEST(AicaDsp, OddStepReadReachesMemsTwoStepsLater) {
    Chip c;
    c.w16(0x2804, 0);  // 8192-word ring at 0
    c.w16(dsp::MADRS + 4 * 3, 0x0010);
    // The 3 from bit 9 up selects the MADRS entry written above, and step 3 files the word into
    // MEMS 4.
    step(c, 1, 0, 0, MRD, 3 << 9);
    step(c, 3, 0, IWT | (4 << 1), 0, 0);
    const uint32_t at = 2 * ((0x10 + 1) & 0x1FFF);  // MDEC_CT is 1
    c.wave[at] = 0x34;
    c.wave[at + 1] = 0x12;
    c->dsp_run();
    EXPECT_EQ(c->dsp.mems[4], dsp::float_decode(0x1234));
    EXPECT_NE(c->dsp.mems[4], 0);
}

TEST(AicaDsp, EvenStepAndMissingReadGiveZero) {
    Chip c;
    c.w16(0x2804, 0);
    c.w16(dsp::MADRS, 0x0010);
    // Nonzero memory and the preset 99s give the zeros below their meaning: a mistaken access
    // would load a nonzero value, and a skipped IWT would leave 99.
    for (uint32_t a = 0; a < 0x100; ++a) c.wave[a] = 0x55;
    c->dsp.mems[1] = 99;
    c->dsp.mems[2] = 99;
    step(c, 2, 0, 0, MRD, 0);              // even: no access
    step(c, 4, 0, IWT | (1 << 1), 0, 0);
    step(c, 7, 0, IWT | (2 << 1), 0, 0);   // no read at step 5
    c->dsp_run();
    EXPECT_EQ(c->dsp.mems[1], 0);
    EXPECT_EQ(c->dsp.mems[2], 0);
}

TEST(AicaDsp, ShiftSaturatesOrWraps) {
    // 0x400000 doubles to 0x800000, one past the 24-bit maximum. Shift 1 clamps that to 0x7FFFFF,
    // while shift 2 keeps it as a positive 32-bit value without sign extension; shifts 0 and 3 do
    // not double.
    struct Case { uint32_t shift; int32_t expect; } cases[] = {
        {0, 0x400000}, {1, 0x7FFFFF}, {2, 0x800000}, {3, 0x400000},
    };
    for (const Case& k : cases) {
        Chip c;
        c->dsp.temp[1] = 0x400000;                        // TEMP[0 + MDEC_CT]
        step(c, 0, 0, 0x2000, 0, 0);                      // ACC = TEMP + X x COEF 0
        // Step 1 shifts the ACC that step 0 left, so the sum and its store need two steps.
        step(c, 1, 0x100 | (10 << 1), 0, k.shift << 4, 0);  // TWT to TEMP[10 + 1]
        c->dsp_run();
        EXPECT_EQ(c->dsp.temp[11], k.expect) << k.shift;
    }
}

TEST(AicaDsp, EmptyProgramKeepsEfregAndMdecCt) {
    Chip c;
    c.w16(dsp::EFREG + 8, 0x1234);
    c->dsp_run();
    c->dsp_run();
    EXPECT_EQ(c->dsp.mdec_ct, 1u);
    EXPECT_EQ(c.r16(dsp::EFREG + 8), 0x1234u);
    EXPECT_EQ(c->dsp.empty, 1);
}

TEST(AicaDsp, MdecCtCountsDownThroughTheRing) {
    Chip c;
    step(c, 0, 0, 0x2000, 0, 0);
    // The counter goes from 1 straight to 0x8000, the ring size after reset; 0 is not seen between
    // runs.
    const uint32_t expect[] = {1, 0x8000, 0x7FFF, 0x7FFE};
    for (uint32_t e : expect) {
        EXPECT_EQ(c->dsp.mdec_ct, e);
        c->dsp_run();
    }
}

TEST(AicaDsp, EfregTakesShiftedOverEight) {
    Chip c;
    c->dsp.temp[1] = -0x12345;
    step(c, 0, 0, 0x2000, 0, 0);
    step(c, 1, 0, 0, 0x1000 | (6 << 8), 0);  // EWT to EFREG 6, SHIFT 0
    c->dsp_run();
    // The shift is arithmetic: -0x12345 >> 8 is -0x124, read back as 0xFEDC. The 32-bit slot holds
    // it sign-extended as 0xFFFFFEDC, hence the raw copy below.
    EXPECT_EQ(c.r16(dsp::EFREG + 24), static_cast<uint32_t>((-0x12345 >> 8) & 0xFFFF));
    uint32_t word;
    std::memcpy(&word, c->regs + dsp::EFREG + 24, 4);
    EXPECT_EQ(word, static_cast<uint32_t>(-0x12345 >> 8));
}

}  // namespace
