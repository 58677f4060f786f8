// The CPU raster's SSE2 pixel steps against the scalar steps they stand
// in for: every result must be the same to the bit, or pictures would
// move a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "render/raster/raster_lanes.h"
#include "render/raster/raster_pixel.h"
#include "render/raster/raster_simd.h"

namespace {

using namespace naomi2::rend;

// Runs the SSE2 steps and their scalar counterparts on the same input and demands equal results:
// first the one-pixel blend, unpack and write, then their four-pixel forms, and last the fog
// factor against a frexp version written out in the test. Input mixes chosen edge values with
// random ones from fixed seeds, so a failing case comes back on the next run. random_colour feeds
// both colour write tests. Most checks are ASSERTs, which end a test at its first mismatch instead
// of reporting thousands.
TEST(RasterSimd, BilinearMatchesTheScalarBlend) {
    std::mt19937 rng(7);
    // Weights 0 and 256 (a fraction that rounds up to 1) are the edges.
    const uint32_t edge_weights[] = {0, 1, 127, 128, 255, 256};
    for (int i = 0; i < 200000; ++i) {
        const uint32_t t[4] = {uint32_t(rng()), uint32_t(rng()), uint32_t(rng()), uint32_t(rng())};
        // The first 36 rounds walk all 6 x 6 pairs of edge weights: i = 8 gives fx 127 and fy 1.
        // Later rounds use % 257 so that 256 itself can come up.
        const uint32_t fx = i < 36 ? edge_weights[i % 6] : rng() % 257;
        const uint32_t fy = i < 36 ? edge_weights[i / 6] : rng() % 257;
        ASSERT_EQ(bilinear_sse2(t[0], t[1], t[2], t[3], fx, fy), bilinear_scalar(t[0], t[1], t[2], t[3], fx, fy))
            << "texels " << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << " weights " << fx << " " << fy;
    }
    // Saturated texels with every weight pair.
    for (uint32_t fx = 0; fx <= 256; ++fx)
        for (uint32_t fy = 0; fy <= 256; ++fy)
            ASSERT_EQ(bilinear_sse2(~0u, ~0u, ~0u, 0, fx, fy), bilinear_scalar(~0u, ~0u, ~0u, 0, fx, fy));
}

TEST(RasterSimd, UnpackMatchesTheByteTable) {
    // As b runs through 0..255, so do 255 - b and b ^ 0x5A, so every lane meets every byte value.
    // For b = 1 the bytes are 1, 254, 0x5B and 1.
    for (uint32_t b = 0; b < 256; ++b) {
        float lanes[4];
        _mm_storeu_ps(lanes, unpack_unorm(b | (255 - b) << 8 | (b ^ 0x5A) << 16 | b << 24));
        EXPECT_EQ(lanes[0], kByteToFloat[b]);
        EXPECT_EQ(lanes[1], kByteToFloat[255 - b]);
        EXPECT_EQ(lanes[2], kByteToFloat[b ^ 0x5A]);
        EXPECT_EQ(lanes[3], kByteToFloat[b]);
    }
}

// Colours out of range, NaN, signed zeros and exact byte values.
float random_colour(std::mt19937& rng) {
    // The last two entries fall halfway between byte values, where a difference in rounding would
    // show.
    static const float kEdges[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity(), 0.5f / 255.0f, 127.5f / 255.0f};
    // Of 16 equally likely picks, 0..8 take an edge value, 9..11 an exact byte value and 12..15 a
    // float from -0.5 to 1.5. The bound 9 below must stay the length of kEdges.
    const uint32_t pick = rng() % 16;
    if (pick < 9) return kEdges[pick];
    if (pick < 12) return static_cast<float>(rng() % 256) / 255.0f;
    return std::uniform_real_distribution<float>(-0.5f, 1.5f)(rng);
}

TEST(RasterSimd, WriteMatchesTheScalarBlendForEveryFactorPair) {
    std::mt19937 rng(11);
    for (uint32_t src_factor = 0; src_factor < 8; ++src_factor)
        for (uint32_t dst_factor = 0; dst_factor < 8; ++dst_factor) {
            RasterPolygon p;
            p.src_factor = static_cast<uint8_t>(src_factor);
            p.dst_factor = static_cast<uint8_t>(dst_factor);
            // The polygon is filled in by hand, so replace has to be kept in step with the
            // factors: it stands for one / zero, where the old pixel adds nothing.
            p.replace = src_factor == 1 && dst_factor == 0;
            for (int i = 0; i < 5000; ++i) {
                float colour[4];
                for (float& c : colour) c = random_colour(rng);
                const auto dst = static_cast<uint32_t>(rng());
                // Both sides return packed pixels, so NaN inputs are compared by the bytes they
                // produce and not as floats.
                ASSERT_EQ(write_colour_sse(p, _mm_loadu_ps(colour), dst), write_colour(p, colour, dst))
                    << "factors " << src_factor << " " << dst_factor << " colour " << colour[0] << " " << colour[1]
                    << " " << colour[2] << " " << colour[3] << " over " << dst;
            }
        }
}

// The four-pixel steps, one pixel per lane, against the one-pixel steps.
TEST(RasterSimd, FourPixelStepsMatchTheOnePixelSteps) {
    std::mt19937 rng(13);
    const uint32_t edge_weights[] = {0, 1, 127, 128, 255};
    for (int i = 0; i < 50000; ++i) {
        // The aligned loads and stores below need 16-byte alignment. The texels are indexed
        // [corner][lane], so one load takes the same corner of four pixels.
        alignas(16) uint32_t t[4][4], fx[4], fy[4], out[4];
        // Every seventh round uses saturated texels, which give the blend its largest sums.
        for (auto& texels : t)
            for (uint32_t& texel : texels) texel = i % 7 == 0 ? ~0u : static_cast<uint32_t>(rng());
        for (int k = 0; k < 4; ++k) {
            // During the first 25 rounds fx is shifted by one step per lane while fy is shared:
            // round 0 has fx 0, 1, 127, 128 with fy 0. Over those rounds each lane meets all 5 x 5
            // pairs.
            fx[k] = i < 25 ? edge_weights[(i + k) % 5] : rng() % 256;
            fy[k] = i < 25 ? edge_weights[i / 5] : rng() % 256;
        }
        auto load = [](const uint32_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
        _mm_store_si128(reinterpret_cast<__m128i*>(out),
                        bilinear4(load(t[0]), load(t[1]), load(t[2]), load(t[3]), load(fx), load(fy)));
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(out[k], bilinear_scalar(t[0][k], t[1][k], t[2][k], t[3][k], fx[k], fy[k])) << "lane " << k;
    }
    for (uint32_t b = 0; b < 256; ++b) {
        alignas(16) float lanes[4][4];
        __m128 channels[4];
        // _mm_set_epi32 takes the highest lane first, so pixel 0 holds b in its lowest byte and
        // pixel 3 holds it in its highest.
        unpack_unorm4(_mm_set_epi32(static_cast<int>(b << 24), static_cast<int>(b << 16), static_cast<int>(b << 8),
                                    static_cast<int>(b)),
                      channels);
        for (int k = 0; k < 4; ++k) _mm_store_ps(lanes[k], channels[k]);
        // Pixel k carries b in channel k alone, so the diagonal of [channel][pixel] holds the
        // values to check.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(lanes[k][k], kByteToFloat[b]) << "channel " << k;
    }
    for (uint32_t src_factor = 0; src_factor < 8; ++src_factor)
        for (uint32_t dst_factor = 0; dst_factor < 8; ++dst_factor) {
            RasterPolygon p;
            p.src_factor = static_cast<uint8_t>(src_factor);
            p.dst_factor = static_cast<uint8_t>(dst_factor);
            p.replace = src_factor == 1 && dst_factor == 0;
            for (int i = 0; i < 1000; ++i) {
                alignas(16) float colour[4][4];  // [channel][pixel]
                alignas(16) uint32_t dst[4], out[4];
                for (auto& channel : colour)
                    for (float& c : channel) c = random_colour(rng);
                for (uint32_t& d : dst) d = static_cast<uint32_t>(rng());
                __m128 channels[4];
                for (int k = 0; k < 4; ++k) channels[k] = _mm_load_ps(colour[k]);
                _mm_store_si128(reinterpret_cast<__m128i*>(out),
                                write_colour4(p, channels, _mm_load_si128(reinterpret_cast<const __m128i*>(dst))));
                for (int k = 0; k < 4; ++k) {
                    // The four-pixel step keeps one channel per vector; the scalar one wants a
                    // pixel's four channels together, so they are gathered here.
                    const float pixel[4] = {colour[0][k], colour[1][k], colour[2][k], colour[3][k]};
                    ASSERT_EQ(out[k], write_colour(p, pixel, dst[k]))
                        << "factors " << src_factor << " " << dst_factor << " lane " << k;
                }
            }
        }
}

// The table fog factor from the float's bits against frexp's split, for
// depths across every table entry and past both ends, NaN and infinity.
TEST(RasterSimd, FogFactorMatchesFrexpsSplit) {
    RasterContext c;
    for (int i = 0; i < 128; ++i) {
        // The first column falls and the second rises by two per entry, so a wrong index or
        // swapped columns change the result.
        c.fog_table[i][0] = static_cast<float>(255 - i) / 255.0f;
        c.fog_table[i][1] = static_cast<float>(i * 2) / 255.0f;
    }
    auto by_frexp = [&](float z) {
        float q = c.fog_density * z;
        // Written as a negated compare so that NaN, which fails every compare, also becomes 1.
        if (!(q >= 1.0f)) q = 1.0f;
        if (q > 255.9999f) q = 255.9999f;
        int e;
        // frexp gives q = m * 2^e with m from 0.5 up to but not including 1, so p below runs from
        // 0 to just under 16: sixteen entries for each doubling of q.
        const float m = std::frexp(q, &e);
        const float p = 32.0f * m - 16.0f;
        const int ip = static_cast<int>(p);
        // For q = 5.0625, m is 0.6328125 and e is 3, so p is 4.25 and the index 4 + 48 - 16 = 36,
        // with a fraction of 0.25. The limits on q give 0 at its low end and 127 at its high end.
        const int index = std::clamp(ip + 16 * e - 16, 0, 127);
        const float frac = p - static_cast<float>(ip);
        return (1.0f - frac) * c.fog_table[index][0] + frac * c.fog_table[index][1];
    };
    std::mt19937 rng(17);
    // The nextafter values sit right beside powers of two, where the exponent, and with it the
    // block of sixteen entries, changes.
    const float edges[] = {0.0f, -0.0f, -1.0f, 1.0f, 2.0f, 255.9999f, 256.0f, 1e30f,
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::nextafter(1.0f, 0.0f),
                           std::nextafter(2.0f, 4.0f), std::nextafter(128.0f, 0.0f)};
    for (const float density : {1.0f, 0.37f, 93.5f, 1e-6f}) {
        c.fog_density = density;
        for (float z : edges) {
            const float a = fog_factor(c, z), b = by_frexp(z);
            // Comparing bytes is stricter than ==, which would let 0.0 and -0.0 pass as equal.
            ASSERT_EQ(std::memcmp(&a, &b, 4), 0) << "density " << density << " z " << z;
        }
        for (int i = 0; i < 100000; ++i) {
            // q = density z spread over 2^-2 .. 2^9 by its exponent.
            const float q = std::ldexp(std::uniform_real_distribution<float>(1.0f, 2.0f)(rng), int(rng() % 12) - 2);
            // Dividing by the density brings the product back to about q. Its rounding does no
            // harm, as both versions get the same z.
            const float z = q / density;
            const float a = fog_factor(c, z), b = by_frexp(z);
            ASSERT_EQ(std::memcmp(&a, &b, 4), 0) << "density " << density << " z " << z;
        }
    }
}

}  // namespace
