// Voices and the output stage: tables, pitch, envelopes, formats, loops,
// filter, pan, the music/effects split and DAC18B.
#include <atomic>
#include <cmath>
#include <thread>
#include <type_traits>

#include "sound/aica_tables.h"
#include "tests/sound/aica_harness.h"

namespace {

using aica_test::Chip;
using naomi2::Aica;

constexpr uint32_t KEY_ON = 0xC000;  // KYONEX | KYONB
constexpr uint32_t LOOP = 0x0200;
constexpr uint32_t PCM8 = 0x0080;
constexpr uint32_t ADPCM = 0x0100;
constexpr uint32_t ADPCM_STREAM = 0x0180;
constexpr uint32_t NOISE = 0x0400;

// A voice at full level: TL 0, DISDL 15, DIPAN 0, no filter, no LFO, an
// instant attack (AR 31, KRS 15) and no decay, playing wave address `start`.
void full_level_voice(Chip& c, int n, uint32_t start, uint32_t format_bits, uint32_t lea = 0x100,
                      uint32_t lsa = 0) {
    c.vw(n, 0x04, start & 0xFFFF);
    c.vw(n, 0x08, lsa);
    c.vw(n, 0x0C, lea);
    c.vw(n, 0x10, 31);
    c.vw(n, 0x14, 0x3C00);
    c.vw(n, 0x24, 0x0F00);
    c.vw(n, 0x28, 0x0020);
    c.vw(n, 0x00, KEY_ON | format_bits | ((start >> 16) & 0x7F));
}

void fill16(Chip& c, uint32_t at, int count, int16_t v) {
    for (int i = 0; i < count; ++i) c.put16(at + 2 * i, v);
}

TEST(AicaTables, ComputedOncePerProcessWithTheStatedValues) {
    const naomi2::aica::Tables& t = naomi2::aica::tables();
    EXPECT_EQ(&t, &naomi2::aica::tables());
    EXPECT_EQ(t.level[0], 32768);
    EXPECT_EQ(t.level[16], 16384);
    EXPECT_EQ(t.level[8], 23170);
    EXPECT_EQ(t.level[255], 0);
    const int32_t volume[16] = {0,      0x100,  0x16A,  0x200,  0x2D4,  0x400,  0x5A8,  0x800,
                                0xB50,  0x1000, 0x16A0, 0x2000, 0x2D41, 0x4000, 0x5A82, 0x8000};
    for (int v = 0; v < 16; ++v) EXPECT_EQ(t.volume[v], volume[v]) << v;
    struct Rate { int rate; uint32_t attack, decay; } rates[] = {
        {0, 0, 0}, {1, 0, 0}, {2, 3623066098u, 13}, {41, 4237361, 0}, {61, 191598, 0},
        {62, 0x10000, 0}, {63, 0x10000, 490885}, {57, 0, 179029},
    };
    for (const Rate& r : rates) {
        if (r.attack || r.rate < 2) {
            EXPECT_EQ(static_cast<uint32_t>(t.attack[r.rate]), r.attack) << r.rate;
        }
        if (r.decay || r.rate < 2) {
            EXPECT_EQ(static_cast<uint32_t>(t.decay[r.rate]), r.decay) << r.rate;
        }
    }
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t.pitch_lfo[0][i], 1024);
    for (int d = 1; d < 8; ++d) {
        EXPECT_EQ(t.pitch_lfo[d][128], 1024);
        EXPECT_LT(t.pitch_lfo[d][0], 1024);
        EXPECT_GT(t.pitch_lfo[d][255], 1024);
    }
    EXPECT_EQ(t.pitch_lfo[7][0], static_cast<int32_t>(1024.0f * std::pow(2.0f, -231.0f / 1200.0f)));
}

TEST(AicaVoice, SilenceGivesZeroPairs) {
    Chip c;
    c.w16(0x2800, 15);
    c->sample_output = &c.out;
    c.samples(32);
    ASSERT_EQ(c.out.size(), 64u);
    for (int16_t s : c.out) EXPECT_EQ(s, 0);
    EXPECT_EQ(c->sample_count, 32u);
}

TEST(AicaVoice, FullScaleSampleReachesBothSides) {
    Chip c;
    fill16(c, 0x1000, 0x200, 0x4000);
    c.w16(0x2800, 15);
    full_level_voice(c, 0, 0x1000, LOOP);
    c->sample_output = &c.out;
    c.samples(3);
    EXPECT_EQ(c->voices[0].level, 0);
    EXPECT_EQ(c.out[4], 0x4000);
    EXPECT_EQ(c.out[5], 0x4000);
    EXPECT_EQ(c->last_left, 0x4000);
}

TEST(AicaVoice, PanSilencesOneSide) {
    struct Case { uint32_t dipan; int16_t left, right; } cases[] = {
        {0x0F, 0, 0x4000}, {0x1F, 0x4000, 0}, {0x00, 0x4000, 0x4000},
    };
    for (const Case& k : cases) {
        Chip c;
        fill16(c, 0x1000, 0x200, 0x4000);
        c.w16(0x2800, 15);
        full_level_voice(c, 0, 0x1000, LOOP);
        c.vw(0, 0x24, 0x0F00 | k.dipan);
        c.samples(3);
        EXPECT_EQ(c->last_left, k.left) << k.dipan;
        EXPECT_EQ(c->last_right, k.right) << k.dipan;
    }
}

TEST(AicaVoice, PitchStepAdvancesWholeOrHalfSamples) {
    Chip c;
    full_level_voice(c, 0, 0x1000, LOOP, 0x1000);
    full_level_voice(c, 1, 0x1000, LOOP, 0x1000);
    c.vw(1, 0x18, 0xF << 11);  // OCT -1
    EXPECT_EQ(c->voices[0].step, 0x400u);
    EXPECT_EQ(c->voices[1].step, 0x200u);
    c.samples(8);
    EXPECT_EQ(c->voices[0].position, 8u);
    EXPECT_EQ(c->voices[1].position, 4u);
}

TEST(AicaVoice, AttackRatesWithKeyRateScaling) {
    Chip c;
    full_level_voice(c, 0, 0x1000, LOOP);           // AR 31, KRS 15
    full_level_voice(c, 1, 0x1000, LOOP);
    c.vw(1, 0x10, 0);                                // AR 0, KRS 15: never moves
    c.samples(1);
    EXPECT_EQ(c->voices[0].level, 0);
    EXPECT_EQ(c->voices[0].eg_state, Aica::EG_DECAY1);
    c.samples(100);
    EXPECT_EQ(c->voices[1].level, 0x2800000);
    EXPECT_EQ(c->voices[1].eg_state, Aica::EG_ATTACK);

    // KRS 0 at OCT 2 raises an attack rate of 10 to 2 x 10 - 16 + max(16, 2 x (10 + 0)) = 24.
    c.vw(2, 0x18, 2 << 11);
    c.vw(2, 0x14, 0);
    c.vw(2, 0x10, 10);
    EXPECT_EQ(c->voices[2].attack_rate, naomi2::aica::tables().attack[24]);
}

TEST(AicaVoice, EightBitVoiceEndsWithItsLoopedBit) {
    Chip c;
    full_level_voice(c, 4, 0x2000, PCM8, 10);
    c.samples(9);
    EXPECT_EQ(c->voices[4].active, 1);
    EXPECT_EQ(c->voices[4].position, 9u);
    c.samples(1);
    const Aica::Voice& v = c->voices[4];
    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(v.looped, 1);
    EXPECT_EQ(v.level, Aica::LEVEL_SILENT);  // no release
    EXPECT_EQ(v.position, 0u);
    EXPECT_EQ(c.r16(4 * 0x80) & 0x4000u, 0u);
    EXPECT_EQ(c->active_mask, 0u);
}

TEST(AicaVoice, EightBitSamplesAreScaledAndInterpolated) {
    Chip c;
    c.wave[0x2000] = 0x40;
    c.wave[0x2001] = 0x20;
    c.w16(0x2800, 15);
    full_level_voice(c, 0, 0x2000, PCM8 | LOOP, 2);
    c.vw(0, 0x18, 0xF << 11);  // half speed: every other output is a mid point
    EXPECT_EQ(c->voices[0].sample, 0x4000);
    EXPECT_EQ(c->voices[0].next_sample, 0x2000);
    c.samples(2);
    EXPECT_EQ(c->last_left, 0x3000);  // fraction 0x200 between 0x4000 and 0x2000
}

// A half-speed voice steps on every other sample. On the samples it does
// not step its samples stay as read, even with the memory under them
// rewritten (and the noise generator does not move); the step reads anew.
TEST(AicaVoice, SamplesChangeOnlyWhenTheVoiceSteps) {
    struct Case {
        const char* name;
        uint32_t format;
        int32_t first, stepped;  // the sample at key-on and after the step; noise: unchecked
    };
    // Words 0x1234, then 0x5678: bytes 34 12, then 78 56.
    const Case cases[] = {{"pcm16", 0, 0x1234, 0x5678}, {"pcm8", PCM8, 0x3400, 0x5600}, {"noise", NOISE, 0, 0}};
    for (const Case& k : cases) {
        Chip c;
        fill16(c, 0x2000, 16, 0x1234);
        full_level_voice(c, 0, 0x2000, k.format | LOOP, 8);
        c.vw(0, 0x18, 0xF << 11);  // OCT -1: 0x200 a sample
        const Aica::Voice& v = c->voices[0];
        const int32_t sample = v.sample, next = v.next_sample, noise = v.noise;
        if (k.format != NOISE) {
            EXPECT_EQ(sample, k.first) << k.name;
        }
        fill16(c, 0x2000, 16, 0x5678);
        c.samples(1);  // fraction 0x200: no step
        EXPECT_EQ(v.position, 0u) << k.name;
        EXPECT_EQ(v.sample, sample) << k.name;
        EXPECT_EQ(v.next_sample, next) << k.name;
        EXPECT_EQ(v.noise, noise) << k.name;
        c.samples(1);  // one step
        EXPECT_EQ(v.position, 1u) << k.name;
        if (k.format == NOISE) {
            EXPECT_NE(v.noise, noise) << k.name;
        } else {
            EXPECT_EQ(v.sample, k.stepped) << k.name;
        }
    }
}

// Positions and decoder state whenever the voice is at its loop start.
std::vector<std::pair<int32_t, int32_t>> adpcm_loop_states(uint32_t format) {
    Chip c;
    for (uint32_t i = 0; i < 16; ++i) c.wave[0x3000 + i] = 0x21;  // nibbles 1, 2, 1, 2, ...
    full_level_voice(c, 0, 0x3000, format | LOOP, 6, 2);
    std::vector<std::pair<int32_t, int32_t>> states;
    for (int i = 0; i < 40; ++i) {
        c.samples(1);
        const Aica::Voice& v = c->voices[0];
        if (v.position == v.loop_start) states.emplace_back(v.sample, v.adpcm_step);
    }
    return states;
}

TEST(AicaVoice, AdpcmLoopRestoresStateOnlyForPlainAdpcm) {
    auto plain = adpcm_loop_states(ADPCM);
    ASSERT_GE(plain.size(), 5u);
    for (const auto& s : plain) EXPECT_EQ(s, plain[0]);
    auto stream = adpcm_loop_states(ADPCM_STREAM);
    ASSERT_GE(stream.size(), 3u);
    EXPECT_NE(stream[0].first, stream[1].first);
    EXPECT_LT(stream[0].first, stream[2].first);
}

TEST(AicaVoice, AdpcmDecodesTheFirstNibbles) {
    Chip c;
    c.wave[0x3000] = 0x97;  // nibble 7 (+15 x 127 >> 3), then 9 (-(3 x step) >> 3)
    full_level_voice(c, 0, 0x3000, ADPCM | LOOP, 0x40);
    const Aica::Voice& v = c->voices[0];
    EXPECT_EQ(v.sample, 238);                 // 15 x 127 >> 3
    EXPECT_EQ(v.adpcm_step, (127 * 614) >> 8);
    EXPECT_EQ(v.next_sample, 238 - ((3 * 304) >> 3));
}

TEST(AicaVoice, NoiseContinuesAcrossKeyOns) {
    Chip c;
    full_level_voice(c, 0, 0, NOISE | LOOP);
    const int32_t first = c->voices[0].sample;
    c.samples(5);
    c.vw(0, 0x14, 0x3C00 | 31);        // fast release
    c.vw(0, 0x00, 0x8000 | NOISE | LOOP);  // key off
    for (int i = 0; i < 400 && c->voices[0].active; ++i) c.samples(1);
    ASSERT_EQ(c->voices[0].active, 0);
    const uint32_t state = static_cast<uint32_t>(c->voices[0].noise);
    c.vw(0, 0x00, KEY_ON | NOISE | LOOP);
    const uint32_t s1 = state * 1103515245u + 12345u;
    EXPECT_EQ(c->voices[0].sample, static_cast<int32_t>(s1) >> 16);
    EXPECT_NE(c->voices[0].sample, first);
}

TEST(AicaVoice, FilterSettlesAtTheNegatedInput) {
    Chip c;
    fill16(c, 0x1000, 0x200, 0x1000);
    c.w16(0x2800, 15);
    full_level_voice(c, 0, 0x1000, LOOP);
    for (uint32_t o = 0x2C; o <= 0x3C; o += 4) c.vw(0, o, 0x1000);
    c.vw(0, 0x28, 0x0004);  // filter on, Q 4
    ASSERT_EQ(c->voices[0].filter_on, 1);
    c.vw(0, 0x00, 0x8000 | LOOP);  // restart with the filter set up
    c.vw(0, 0x00, KEY_ON | LOOP);
    c.samples(4000);
    EXPECT_NEAR(c->last_left, -0x1000, 2);
    // An open filter without resonance is left out.
    for (uint32_t o = 0x2C; o <= 0x3C; o += 4) c.vw(0, o, 0x1FF8);
    EXPECT_EQ(c->voices[0].filter_on, 0);
}

TEST(AicaVoice, LfoPeriodsAndShapes) {
    Chip c;
    struct Case { uint32_t lfof; int32_t period; } cases[] = {{0, 1020}, {31, 1}, {4, 508}, {3, 636}};
    for (const Case& k : cases) {
        c.vw(0, 0x1C, k.lfof << 10);
        EXPECT_EQ(c->voices[0].lfo_period, k.period) << k.lfof;
    }
    c.vw(0, 0x1C, (3 << 8) | (3 << 3));  // both noise: every sample
    EXPECT_EQ(c->voices[0].lfo_period, 1);
    // Square amplitude LFO at depth 7 toggles between 0 and 255 >> 1.
    full_level_voice(c, 1, 0x1000, LOOP);
    c.vw(1, 0x1C, 0x8000 | (31 << 10) | (1 << 3) | 7);
    EXPECT_EQ(c->voices[1].am, 0);
    c.samples(128);
    EXPECT_EQ(c->voices[1].lfo_phase, 128);
    EXPECT_EQ(c->voices[1].am, 127);
}

void music_split(uint32_t start, int16_t expect) {
    Chip c;
    fill16(c, start, 0x200, 0x4000);
    c.w16(0x2800, 15);
    c->music_threshold = 0x560000;
    c->music_volume = 128;
    c->effects_volume = 256;
    full_level_voice(c, 0, start, LOOP);
    c->sample_output = &c.out;
    c.samples(3);
    EXPECT_EQ(c.out[4], expect) << std::hex << start;
    EXPECT_EQ(c.out[5], expect) << std::hex << start;
    EXPECT_EQ(c->last_left, 0x4000);  // the chip's own output is not scaled
}

TEST(AicaVoice, MusicThresholdSplitsTheVolumes) {
    music_split(0x560000, 0x2000);
    music_split(0x100000, 0x4000);
}

// The front end's thread writes the volume words while the game thread's
// chip reads them: each sample takes one whole value or the other.
TEST(AicaVoice, VolumeWordsChangeWhileTheChipRuns) {
    static_assert(std::is_same_v<decltype(naomi2::Aica::music_volume), std::atomic<int32_t>>);
    static_assert(std::is_same_v<decltype(naomi2::Aica::effects_volume), std::atomic<int32_t>>);
    Chip c;
    fill16(c, 0x560000, 0x200, 0x4000);
    c.w16(0x2800, 15);
    c->music_threshold = 0x560000;
    full_level_voice(c, 0, 0x560000, LOOP);
    c->sample_output = &c.out;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) c->music_volume.store(i & 1 ? 128 : 256);
    });
    c.samples(2000);
    stop = true;
    writer.join();
    for (size_t i = 4; i < c.out.size(); ++i)
        ASSERT_TRUE(c.out[i] == 0x2000 || c.out[i] == 0x4000) << i << ": " << c.out[i];
}

TEST(AicaVoice, Dac18bLowersTheOutputByFour) {
    Chip c;
    fill16(c, 0x1000, 0x200, 0x4000);
    c.w16(0x2800, 0x100 | 15);
    full_level_voice(c, 0, 0x1000, LOOP);
    c.samples(3);
    EXPECT_EQ(c->last_left, 0x1000);
}

TEST(AicaVoice, MonoAndMasterVolume) {
    Chip c;
    fill16(c, 0x1000, 0x200, 0x4000);
    c.w16(0x2800, 0x8000 | 13);  // MONO, MVOL 13 (half)
    full_level_voice(c, 0, 0x1000, LOOP);
    c.vw(0, 0x24, 0x0F0F);       // left silent
    c.samples(3);
    EXPECT_EQ(c->last_left, 0x1000);
    EXPECT_EQ(c->last_right, 0x1000);
}

TEST(AicaVoice, NullOutputStillCounts) {
    Chip c;
    fill16(c, 0x1000, 0x200, 0x4000);
    c.w16(0x2800, 15);
    full_level_voice(c, 0, 0x1000, LOOP);
    c.samples(3);
    EXPECT_EQ(c->sample_count, 3u);
    EXPECT_EQ(c->last_left, 0x4000);
    EXPECT_TRUE(c.out.empty());
}

TEST(AicaVoice, EffectReturnsAreMixedWithTheirPan) {
    Chip c;
    c.w16(0x2800, 15);
    c.w16(0x4580 + 4 * 3, 0x2000);   // EFREG 3
    c.w16(0x2000 + 4 * 3, 0x0F0F);   // EFSDL 15, EFPAN 0x0F: right only
    c.samples(1);
    EXPECT_EQ(c->last_left, 0);
    EXPECT_EQ(c->last_right, 0x2000);
    c.w16(0x2000 + 4 * 3, 0x0F1F);   // EFPAN 0x1F: left only
    c.samples(1);
    EXPECT_EQ(c->last_left, 0x2000);
    EXPECT_EQ(c->last_right, 0);
}

}  // namespace

namespace {

using aica_test::Chip;
using naomi2::Aica;

TEST(AicaVoiceLoops, LoopStartLinkEndsTheAttack) {
    Chip c;
    c.vw(0, 0x04, 0x1000);
    c.vw(0, 0x08, 5);       // LSA 5
    c.vw(0, 0x0C, 0x100);
    c.vw(0, 0x10, 0);       // AR 0 with KRS 15: the attack alone never ends
    c.vw(0, 0x14, 0x4000 | 0x3C00);  // LPSLNK
    c.vw(0, 0x28, 0x20);
    c.vw(0, 0x00, 0xC200);
    c.samples(4);
    EXPECT_EQ(c->voices[0].eg_state, Aica::EG_ATTACK);
    c.samples(1);
    EXPECT_EQ(c->voices[0].eg_state, Aica::EG_DECAY1);
    EXPECT_EQ(c->voices[0].level, 0x2800000);  // the level stays where the attack left it
}

TEST(AicaVoiceLoops, LoopStartBeyondTheEndPlaysOnThenStops) {
    Chip c;
    c.vw(0, 0x04, 0x1000);
    c.vw(0, 0x08, 12);      // LSA 12 > LEA 8
    c.vw(0, 0x0C, 8);
    c.vw(0, 0x10, 31);
    c.vw(0, 0x14, 0x3C00);
    c.vw(0, 0x28, 0x20);
    c.vw(0, 0x00, 0xC200);  // looping, but the loop start is never a loop
    c.samples(11);
    EXPECT_EQ(c->voices[0].active, 1);
    EXPECT_EQ(c->voices[0].position, 11u);
    c.samples(1);
    EXPECT_EQ(c->voices[0].active, 0);
    EXPECT_EQ(c->voices[0].looped, 1);
}

TEST(AicaVoiceLoops, StreamAdpcmLoopsAtTheRoundedEnd) {
    Chip c;
    c.vw(0, 0x04, 0x1000);
    c.vw(0, 0x0C, 5);       // LEA 5: format 3 ends at 8, format 2 at 5
    c.vw(0, 0x10, 31);
    c.vw(0, 0x14, 0x3C00);
    c.vw(0, 0x28, 0x20);
    c.vw(1, 0x04, 0x1000);
    c.vw(1, 0x0C, 5);
    c.vw(1, 0x10, 31);
    c.vw(1, 0x14, 0x3C00);
    c.vw(1, 0x28, 0x20);
    c.vw(0, 0x00, 0x4000 | 0x0200 | 0x0180);
    c.vw(1, 0x00, 0xC000 | 0x0200 | 0x0100);
    c.samples(6);
    EXPECT_EQ(c->voices[0].position, 6u);
    EXPECT_EQ(c->voices[1].position, 1u);  // 5 wrapped to LSA 0, then 1
}

TEST(AicaVoiceEnvelope, DecayToSilenceThenReleaseStops) {
    Chip c;
    c.vw(0, 0x04, 0x1000);
    c.vw(0, 0x0C, 0x1000);
    c.vw(0, 0x10, 31 | (31 << 6) | (31 << 11));  // instant attack, fastest decays
    c.vw(0, 0x14, 0x3C00 | (1 << 5));            // DL 1
    c.vw(0, 0x28, 0x20);
    c.vw(0, 0x00, 0xC200);
    int samples = 0;
    while (c->voices[0].eg_state != Aica::EG_RELEASE && samples < 1000) {
        c.samples(1);
        ++samples;
    }
    ASSERT_EQ(c->voices[0].eg_state, Aica::EG_RELEASE);
    EXPECT_EQ(c->voices[0].active, 1);          // decay 2 ends in release, still sounding
    EXPECT_EQ(c.r16(0) & 0x4000u, 0u);           // with KYONB cleared
    EXPECT_EQ(c->voices[0].level, Aica::LEVEL_SILENT);
    c.samples(1);                                // release from silence ends at once
    EXPECT_EQ(c->voices[0].active, 0);
    EXPECT_EQ(c->active_mask, 0u);
}

TEST(AicaVoiceEnvelope, KeyOffReleasesAtTheReleaseRate) {
    Chip c;
    c.vw(0, 0x04, 0x1000);
    c.vw(0, 0x0C, 0x1000);
    c.vw(0, 0x10, 31);
    c.vw(0, 0x14, 0x3C00 | 20);  // RR 20
    c.vw(0, 0x28, 0x20);
    c.vw(0, 0x00, 0xC200);
    c.samples(2);
    c.vw(0, 0x00, 0x8200);       // KYONEX with KYONB clear
    EXPECT_EQ(c->voices[0].eg_state, Aica::EG_RELEASE);
    const int32_t rate = naomi2::aica::tables().decay[40];
    const int32_t before = c->voices[0].level;
    c.samples(3);
    EXPECT_EQ(c->voices[0].level, before + 3 * rate);
}

TEST(AicaVoiceSend, SendFeedsItsMixsSlot) {
    Chip c;
    for (int i = 0; i < 0x200; ++i) c.put16(0x1000 + 2 * i, 0x4000);
    c.vw(0, 0x04, 0x1000);
    c.vw(0, 0x0C, 0x100);
    c.vw(0, 0x10, 31);
    c.vw(0, 0x14, 0x3C00);
    c.vw(0, 0x28, 0x20);
    c.vw(0, 0x20, 0xF0 | 9);     // IMXL 15 into MIXS 9
    c.vw(0, 0x00, 0xC200);
    c.samples(3);
    EXPECT_EQ(c->dsp.mixs[9], 0x40000);  // the 20-bit sample at full send level
    EXPECT_EQ(c->dsp.mixs[8], 0);
    EXPECT_EQ(c->last_left, 0);          // DISDL 0: no direct output
}

// Eight voices of every format with filters and LFOs, 500 samples; with
// `counted` the benchmarks' cost clock runs too.
std::vector<int16_t> eight_voices(bool counted, naomi2::Aica::Profile* profile = nullptr) {
    Chip c;
    for (int i = 0; i < 0x4000; ++i) c.wave[0x10000 + i] = static_cast<uint8_t>(i * 37 + (i >> 3));
    c.w16(0x2800, 15);
    for (int n = 0; n < 8; ++n) {
        c.vw(n, 0x04, 0x0000 + 0x400 * n);
        c.vw(n, 0x0C, 0x300);
        c.vw(n, 0x10, 28);
        c.vw(n, 0x18, (n & 1) ? 0x7900 : 0x0123);
        c.vw(n, 0x1C, (20 << 10) | (2 << 8) | (4 << 5) | (2 << 3) | 3);
        c.vw(n, 0x24, 0x0F00 | (n * 3));
        c.vw(n, 0x28, 0x0802 + n);
        c.vw(n, 0x2C, 0x0400);
        c.vw(n, 0x30, 0x1800);
        c.vw(n, 0x00, 0x4201 | ((n % 5) == 4 ? 0x400 : ((n % 4) << 7)));
    }
    c.w16(0x0000, c.r16(0) | 0x8000);
    c->sample_output = &c.out;
    static uint64_t ticks = 0;
    if (counted) c->profile_clock = [] { return ++ticks; };
    c.samples(500);
    if (profile) *profile = c->profile;
    return c.out;
}

TEST(AicaVoice, SameWritesGiveTheSameSamples) {
    const std::vector<int16_t> a = eight_voices(false), b = eight_voices(false);
    EXPECT_EQ(a, b);
    int nonzero = 0;
    for (int16_t s : a) nonzero += s != 0;
    EXPECT_GT(nonzero, 500);
}

TEST(AicaVoice, CostClockCountsWithoutChangingTheSamples) {
    naomi2::Aica::Profile p;
    EXPECT_EQ(eight_voices(true, &p), eight_voices(false));
    // One voice span and one DSP span per sample, each at least one tick.
    EXPECT_GE(p.voices, 500u);
    EXPECT_GE(p.dsp, 500u);
}

}  // namespace
