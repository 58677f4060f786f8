// The effect DSP's native code against the literal 128-step run and the
// lowered run: random programs of every variant, sample by sample, with and
// without page stamps; the output of whole sample events; the host stack
// inside the code; and the code's lifetime.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <random>

#include "sound/dsp.h"
#include "sound/dsp_jit.h"
#include "tests/sound/aica_harness.h"
#include "tests/sound/dsp_reference.h"

namespace {

using aica_test::Chip;
using aica_test::literal_run;
using aica_test::random_program;
using naomi2::Aica;
namespace dsp = naomi2::dsp;
namespace jit = naomi2::dsp_jit;

// The bytes a program can reach: 64K words from the ring's base.
bool same_reach(Chip& a, Chip& b) {
    const uint32_t base = a->dsp.ring_base & 0x7FFFFF;
    const uint32_t first = std::min<uint32_t>(0x20000, Aica::WAVE_BYTES - base);
    return std::memcmp(a.wave.data() + base, b.wave.data() + base, first) == 0 &&
           std::memcmp(a.wave.data(), b.wave.data(), 0x20000 - first) == 0;
}

void expect_same(Chip& c1, Chip& c2, const char* what, int sample) {
    ASSERT_EQ(0, std::memcmp(c1->dsp.temp, c2->dsp.temp, sizeof c1->dsp.temp)) << what << " sample " << sample;
    ASSERT_EQ(0, std::memcmp(c1->dsp.mems, c2->dsp.mems, sizeof c1->dsp.mems)) << what << " sample " << sample;
    ASSERT_EQ(0, std::memcmp(c1->regs + dsp::EFREG, c2->regs + dsp::EFREG, 0x40)) << what << " sample " << sample;
    ASSERT_EQ(c1->dsp.mdec_ct, c2->dsp.mdec_ct) << what << " sample " << sample;
    ASSERT_TRUE(same_reach(c1, c2)) << what << " sample " << sample;
}

// Code from the first run after a change, unless a test says otherwise.
[[maybe_unused]] const bool kNoSettling = (jit::settle_samples = 0, true);

// Rebuilds with native code switched on or off.
void rebuild(Chip& c, bool native) {
    jit::enabled = native;
    c->dsp_rebuild();
    jit::enabled = true;
}

struct Case {
    uint32_t variant;
    bool stamped;
};
void PrintTo(const Case& k, std::ostream* os) { *os << "variant " << k.variant << (k.stamped ? " stamped" : " unstamped"); }

class DspJitVariant : public ::testing::TestWithParam<Case> {};

TEST_P(DspJitVariant, NativeEqualsLiteralAndLoweredRuns) {
    const Case k = GetParam();
    std::mt19937 rng(777 + k.variant * 2 + (k.stamped ? 1 : 0));
    for (int program = 0; program < 10; ++program) {
        Chip native, lowered, literal;
        if (!k.stamped)
            for (Chip* c : {&native, &lowered, &literal}) (*c)->wave_stamps = nullptr;
        random_program(rng, k.variant, {&native, &lowered, &literal});
        rebuild(native, true);
        rebuild(lowered, false);
        std::uniform_int_distribution<int32_t> v20(-0x80000, 0x7FFFF);
        for (int sample = 0; sample < 40; ++sample) {
            const uint32_t ext0 = rng() & 0xFFFF, ext1 = rng() & 0xFFFF;
            for (int i = 0; i < 16; ++i) native->dsp.mixs[i] = lowered->dsp.mixs[i] = literal->dsp.mixs[i] = v20(rng);
            for (Chip* c : {&native, &lowered, &literal}) {
                c->w16(dsp::EXTS, ext0);
                c->w16(dsp::EXTS + 4, ext1);
            }
            native.stamp = lowered.stamp = literal.stamp = 100 + sample;
            native->dsp_run();
            lowered->dsp_run();
            literal_run(*literal);
            ASSERT_TRUE(native->dsp_native_active());
            ASSERT_FALSE(lowered->dsp_native_active());
            expect_same(native, literal, "native against literal", sample);
            expect_same(native, lowered, "native against lowered", sample);
        }
        ASSERT_TRUE(native.wave == literal.wave) << "program " << program;
        ASSERT_TRUE(native.stamps == literal.stamps) << "program " << program;
        ASSERT_TRUE(native.stamps == lowered.stamps) << "program " << program;
    }
}

INSTANTIATE_TEST_SUITE_P(AllVariants, DspJitVariant,
                         ::testing::Values(Case{0, true}, Case{1, true}, Case{2, true}, Case{3, true}, Case{4, true},
                                           Case{5, true}, Case{6, true}, Case{7, true}, Case{7, false},
                                           Case{4, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "variant" + std::to_string(info.param.variant) +
                                    (info.param.stamped ? "_stamped" : "_unstamped");
                         });

// Whole sample events, voices silent, the effect outputs mixed in.
// Rings of every length at the top of wave memory, where addresses wrap to
// its start, and just below it, where none do: the code takes the ring's base
// and mask as constants and leaves the wrap out only where it cannot happen.
TEST(DspJit, RingsAtTheTopOfWaveMemory) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<uint32_t> word(0, 0xFFFF);
    for (uint32_t rbl = 0; rbl < 4; ++rbl) {
        const uint32_t words = 8192u << rbl;
        for (const uint32_t rbp : {0xFFFu, 0xFFFu - (words >> 10)}) {
            Chip native, literal;
            random_program(rng, 7, {&native, &literal}, false);
            for (Chip* c : {&native, &literal}) c->w16(0x2804, (rbl << 13) | rbp);
            for (uint32_t i = 0; i < 0x20000; i += 2) {
                const uint16_t w = static_cast<uint16_t>(word(rng));
                for (Chip* c : {&native, &literal}) c->put16((Aica::WAVE_BYTES - 0x20000 + i), static_cast<int16_t>(w));
                const uint16_t low = static_cast<uint16_t>(word(rng));
                for (Chip* c : {&native, &literal}) c->put16(i, static_cast<int16_t>(low));
            }
            rebuild(native, true);
            for (int sample = 0; sample < 40; ++sample) {
                native.stamp = literal.stamp = 100 + sample;
                native->dsp_run();
                literal_run(*literal);
                ASSERT_TRUE(native->dsp_native_active());
                expect_same(native, literal, "ring at the top", sample);
            }
            ASSERT_TRUE(native.wave == literal.wave) << "rbl " << rbl << " rbp " << rbp;
            ASSERT_TRUE(native.stamps == literal.stamps) << "rbl " << rbl << " rbp " << rbp;
        }
    }
}

TEST(DspJit, SampleEventsGiveTheSameOutput) {
    std::mt19937 rng(4242);
    for (uint32_t variant : {3u, 7u}) {
        Chip native, lowered;
        native->sample_output = &native.out;
        lowered->sample_output = &lowered.out;
        random_program(rng, variant, {&native, &lowered});
        for (Chip* c : {&native, &lowered})
            for (uint32_t e = 0; e < 16; ++e) c->w16(0x2000 + 4 * e, 0x0F00 | (e * 2));  // EFSDL 15, pan
        rebuild(native, true);
        rebuild(lowered, false);
        native.samples(200);
        lowered.samples(200);
        ASSERT_TRUE(native->dsp_native_active());
        ASSERT_EQ(native.out.size(), 400u);
        EXPECT_TRUE(native.out == lowered.out) << variant;
        EXPECT_TRUE(native.wave == lowered.wave) << variant;
        expect_same(native, lowered, "after the events", 200);
    }
}

// Stamps wired or unwired after the build: the run still follows the wiring.
TEST(DspJit, RewiredStampsAfterTheBuild) {
    std::mt19937 rng(31);
    Chip native, lowered;
    random_program(rng, 7, {&native, &lowered});
    rebuild(native, true);
    rebuild(lowered, false);
    for (int phase = 0; phase < 3; ++phase) {
        uint32_t* const wired = phase == 1 ? nullptr : native.stamps.data();
        native->wave_stamps = wired;
        lowered->wave_stamps = phase == 1 ? nullptr : lowered.stamps.data();
        for (int sample = 0; sample < 20; ++sample) {
            native.stamp = lowered.stamp = 10 * phase + sample + 1;
            native->dsp_run();
            lowered->dsp_run();
            expect_same(native, lowered, "rewired", sample);
        }
        ASSERT_TRUE(native.stamps == lowered.stamps) << "phase " << phase;
    }
}

bool probe_aligned = true;
int probe_calls = 0;

// rbp is the entry rsp less the pushed rbp: 16-aligned when the caller was.
__attribute__((noinline)) void stack_probe() {
    ++probe_calls;
    probe_aligned &= (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) & 15) == 0;
}

TEST(DspJit, HostStackStaysAlignedInsideTheCode) {
    std::mt19937 rng(99);
    Chip c;
    random_program(rng, 7, {&c});
    jit::probe = stack_probe;
    c->dsp_rebuild();
    probe_calls = 0;
    for (int i = 0; i < 3; ++i) c->dsp_run();
    jit::probe = nullptr;
    EXPECT_TRUE(c->dsp_native_active());
    EXPECT_EQ(probe_calls, 3);
    EXPECT_TRUE(probe_aligned);
}

TEST(DspJit, CodeIsFreedOnRebuildAndWithTheChip) {
    const long before = jit::live_programs();
    {
        std::mt19937 rng(5);
        Chip c;
        random_program(rng, 1, {&c});
        c->dsp_run();
        EXPECT_TRUE(c->dsp_native_active());
        EXPECT_EQ(jit::live_programs(), before + 1);
        for (int i = 0; i < 5; ++i) {
            c.w16(dsp::MPRO + 8, 0x1000 | (i << 8));  // a new program each time
            c->dsp_run();
        }
        EXPECT_EQ(jit::live_programs(), before + 1);
        // An empty program has no code; switched off, none either.
        for (uint32_t s = 0; s < 128; ++s)
            for (uint32_t k = 0; k < 4; ++k) c.w16(dsp::MPRO + 16 * s + 4 * k, 0);
        c->dsp_run();
        EXPECT_FALSE(c->dsp_native_active());
        EXPECT_EQ(jit::live_programs(), before);
        c.w16(dsp::MPRO + 8, 0x1000);
        rebuild(c, false);
        EXPECT_FALSE(c->dsp_native_active());
        c->dsp_rebuild();
        EXPECT_FALSE(c->dsp_native_active());  // made at the next run
        c->dsp_run();
        EXPECT_TRUE(c->dsp_native_active());
    }
    EXPECT_EQ(jit::live_programs(), before);
}

// A list gets code only after it has run unchanged for the settling runs;
// every change starts the count again. The results never depend on it.
TEST(DspJit, CodeWaitsForTheListToSettle) {
    jit::settle_samples = 5;
    std::mt19937 rng(8);
    Chip native, lowered;
    random_program(rng, 5, {&native, &lowered});
    rebuild(lowered, false);
    int sample = 0;
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i, ++sample) {
            native->dsp_run();
            lowered->dsp_run();
            expect_same(native, lowered, "settling", sample);
        }
    };
    run(5);
    EXPECT_FALSE(native->dsp_native_active());
    native.w16(dsp::COEF + 4 * 9, 0x1234);  // a sweep: the count starts again
    lowered.w16(dsp::COEF + 4 * 9, 0x1234);
    rebuild(lowered, false);
    run(5);
    EXPECT_FALSE(native->dsp_native_active());
    run(1);
    EXPECT_TRUE(native->dsp_native_active());
    run(10);
    jit::settle_samples = 0;
}

}  // namespace
