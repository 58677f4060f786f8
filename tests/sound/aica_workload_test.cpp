// The benchmark's sound workload (64 voices of every format with filters
// and LFOs, a 128-step effect program writing its ring buffer) pinned by
// digests of its output, its snapshot record and its wave memory: the
// voices' and the DSP's fast paths must give the very same bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/snapshot_bytes.h"
#include "bench/aica_workload.h"
#include "sound/sound_snapshot.h"
#include "tests/sound/aica_harness.h"

namespace {

uint64_t fnv1a(const void* data, size_t n, uint64_t h = 0xCBF29CE484222325ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

struct Digests {
    uint64_t output, record, wave;
};

void set_up(aica_test::Chip& c, bool sustain, bool vector_output) {
    c->set_vector_output(vector_output);
    std::mt19937 rng(99);
    for (uint32_t a = 0x100000; a < 0x500000; ++a) c.wave[a] = static_cast<uint8_t>(rng());
    bench::set_up_voices(*c, rng, naomi2::Aica::VOICE_COUNT, sustain);
    bench::set_up_dsp(*c, rng, false);
    c->sample_output = &c.out;
}

std::vector<uint8_t> record_of(naomi2::Aica& a) {
    std::vector<uint8_t> record;
    naomi2::snap::Writer w(record);
    naomi2::snap::save_aica(w, a);
    return record;
}

Digests run_workload(bool sustain, int samples, bool vector_output) {
    aica_test::Chip c;
    set_up(c, sustain, vector_output);
    c.samples(samples);
    const std::vector<uint8_t> record = record_of(*c);
    return {fnv1a(c.out.data(), c.out.size() * sizeof(int16_t)), fnv1a(record.data(), record.size()),
            fnv1a(c.wave.data(), c.wave.size())};
}

struct Case {
    bool sustain;
    int samples;
    Digests expected;  // recorded before the voices' and filters' fast paths
};

TEST(AicaWorkload, OutputRecordAndWaveMemoryKeepTheirDigests) {
    const Case cases[] = {
        {.sustain = false, .samples = 6000,
         .expected = {0x283295378D2F322Cull, 0x5DAD309AC6BF2CC9ull, 0xD5B4D7039D656857ull}},
        {.sustain = true, .samples = 3000,
         .expected = {0xBC1E96EAE946E757ull, 0xD8BCBE18668D3C70ull, 0xD4A45B38C843020Dull}},
    };
    // The output stage several voices at a time (where the host can) and
    // one by one must both give the recorded bits.
    for (const bool vector_output : {true, false}) {
        for (const Case& k : cases) {
            const Digests d = run_workload(k.sustain, k.samples, vector_output);
            EXPECT_EQ(d.output, k.expected.output) << "sustain " << k.sustain << " vector " << vector_output;
            EXPECT_EQ(d.record, k.expected.record) << "sustain " << k.sustain << " vector " << vector_output;
            EXPECT_EQ(d.wave, k.expected.wave) << "sustain " << k.sustain << " vector " << vector_output;
        }
    }
}

// The filters' live state and the voices' level factors are held apart
// from the voice records while the chip runs, and the voices are filed by
// format, filter and activity for the sample: a record saved mid-run and
// loaded into another chip must go on exactly as the chip that was not
// interrupted, whatever that chip played before.
TEST(AicaWorkload, LoadedRecordGoesOnLikeTheRunningChip) {
    aica_test::Chip a;
    set_up(a, true, true);
    a.samples(1500);
    const std::vector<uint8_t> saved = record_of(*a);
    const base::ZeroedBytes wave = a.wave;

    enum class Before { other_filter_state, other_levels, just_reset };
    for (const Before before : {Before::other_filter_state, Before::other_levels, Before::just_reset}) {
        aica_test::Chip b;
        switch (before) {
        case Before::other_filter_state:
            set_up(b, true, true);
            b.samples(10);  // other live filter state, which the load must replace
            break;
        case Before::other_levels:
            // The same envelopes at the same time, so the same attenuations,
            // with other static levels: the factors must not be kept.
            set_up(b, true, true);
            for (int n = 0; n < naomi2::Aica::VOICE_COUNT; ++n) b.vw(n, 0x24, 0x0F00 | ((n + 7) & 0x1F));
            b.samples(1500);
            break;
        case Before::just_reset:
            b->set_vector_output(true);
            b->sample_output = &b.out;
            break;
        }
        naomi2::snap::Reader r(saved.data(), saved.size());
        ASSERT_TRUE(naomi2::snap::load_aica(r, *b));
        b.wave = wave;  // wave memory is the board's record, not the chip's
        ASSERT_EQ(record_of(*b), saved);

        // The first chip goes on from the record too, each time.
        aica_test::Chip& reference = a;
        naomi2::snap::Reader again(saved.data(), saved.size());
        ASSERT_TRUE(naomi2::snap::load_aica(again, *reference));
        reference.wave = wave;
        reference.out.clear();
        b.out.clear();
        reference.samples(1500);
        b.samples(1500);
        const int k = static_cast<int>(before);
        EXPECT_EQ(reference.out, b.out) << "case " << k;
        EXPECT_EQ(record_of(*reference), record_of(*b)) << "case " << k;
        for (int n = 0; n < naomi2::Aica::VOICE_COUNT; ++n)
            EXPECT_EQ(reference->voice_record(n).y1, b->voice_record(n).y1) << "case " << k;
    }
}

}  // namespace

namespace {

// A loaded state may hold a voice in the active mask whose record says it
// is not active: it adds nothing and does not move, while the others play.
TEST(AicaWorkload, MaskedVoiceNotActiveStaysStill) {
    aica_test::Chip c;
    set_up(c, true, true);
    c.samples(200);
    constexpr int kStill = 5;
    ASSERT_TRUE((c->active_mask >> kStill) & 1);
    c->voices[kStill].active = 0;
    c->voice_records_loaded();  // what a load does after replacing the records
    const naomi2::Aica::Voice before = c->voice_record(kStill);
    const uint32_t other = c->voices[kStill + 1].position;
    c.samples(200);
    const naomi2::Aica::Voice after = c->voice_record(kStill);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE((c->active_mask >> kStill) & 1);
    EXPECT_NE(c->voices[kStill + 1].position, other);
}

}  // namespace
