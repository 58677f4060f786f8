// A triangle's spans found two rows at a time (four on AVX2 hosts, eight
// on AVX-512 ones) must be span's, row by row, over every kind of corner:
// ordinary, on pixel centres (the tie rule), far off the picture, infinite
// and NaN, with and without horizontal edges (those too several rows at a
// time).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "render/raster/raster_context.h"
#include "render/raster/raster_edges.h"

namespace {

using naomi2::rend::host_has_lanes16;
using naomi2::rend::host_has_wide_lanes;
using naomi2::rend::RowSpans;
using naomi2::rend::TriangleEdges;
using naomi2::rend::triangle_area;

struct Corners {
    const char* name;
    float x[3], y[3];
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kLast = RowSpans::kRows + 3;

// Checks rows 0 to kRows + 3 (past RowSpans' own rows too) within columns
// 2-60.
void expect_same_spans(const Corners& k) {
    SCOPED_TRACE(k.name);
    const double area = triangle_area(k.x, k.y);
    if (!(area != 0) || std::isnan(area)) return;
    TriangleEdges edges;
    edges.set_up(k.x, k.y, area);
    for (int step : {2, 4, 8}) {
        if ((step == 4 && !host_has_wide_lanes()) || (step == 8 && !host_has_lanes16())) continue;
        SCOPED_TRACE(std::to_string(step) + " rows a step");
        // From rows 0 and 1: a run of rows that starts on an odd row.
        for (int32_t first : {0, 1}) {
            // All the rows, and runs of five and eleven (the last step
            // part empty).
            for (int32_t last : {kLast, first + 4, first + 10}) {
                RowSpans spans;
                spans.set_up(edges, first, last, 2, 60, step);
                // The first covered row of those it holds, as span finds it.
                int32_t first_covered = -1;
                for (int32_t row = first; row < first + spans.n && first_covered < 0; ++row) {
                    int32_t lo = 2, hi = 60;
                    if (edges.span(row, lo, hi)) first_covered = row;
                }
                EXPECT_EQ(spans.first_covered(), first_covered);
                for (int32_t row = first; row <= last; ++row) {
                    int32_t lo = 2, hi = 60, quick_lo = 2, quick_hi = 60;
                    const bool covered = edges.span(row, lo, hi);
                    ASSERT_EQ(spans.span(row, quick_lo, quick_hi), covered) << "row " << row;
                    if (covered) {
                        EXPECT_EQ(quick_lo, lo) << "row " << row;
                        EXPECT_EQ(quick_hi, hi) << "row " << row;
                    }
                }
            }
        }
    }
}

TEST(RasterEdges, RowSpansAreSpanRowByRow) {
    const Corners table[] = {
        {"ordinary", {3.2f, 40.7f, 12.1f}, {1.3f, 6.6f, 17.9f}},
        {"the other way round", {3.2f, 12.1f, 40.7f}, {1.3f, 17.9f, 6.6f}},
        {"corners on centres", {4.5f, 20.5f, 4.5f}, {2.5f, 10.5f, 18.5f}},
        {"edges through centres", {0.5f, 32.5f, 16.5f}, {0.5f, 16.5f, 32.5f}},
        {"horizontal edge above", {2.0f, 50.0f, 20.0f}, {3.5f, 3.5f, 15.2f}},
        {"horizontal edge below", {2.0f, 20.0f, 50.0f}, {15.5f, 3.1f, 15.5f}},
        {"vertical edge", {10.5f, 10.5f, 40.0f}, {1.0f, 18.0f, 9.0f}},
        {"sliver", {5.0f, 55.0f, 55.2f}, {8.0f, 8.4f, 8.9f}},
        {"far along x", {-1e12f, 30.0f, 31.0f}, {5.0f, 2.0f, 14.0f}},
        {"far along y", {10.0f, 30.0f, 20.0f}, {-3e11f, 4.0f, 3e11f}},
        {"beyond the int range", {-3e9f, 3e9f, 20.0f}, {-1.0f, 9.0f, 2e9f}},
        {"infinite corner", {kInf, 30.0f, 31.0f}, {5.0f, 2.0f, 14.0f}},
        {"NaN corner", {kNaN, 30.0f, 31.0f}, {5.0f, 2.0f, 14.0f}},
        {"past the rows", {3.0f, 50.0f, 9.0f}, {-5.0f, 8.0f, 40.0f}},
        // A square's halves with their level edges on row centres: the
        // bottom edge owns its centres, the top one does not.
        {"square, upper half", {2.0f, 30.0f, 30.0f}, {5.5f, 5.5f, 12.5f}},
        {"square, lower half", {2.0f, 30.0f, 2.0f}, {5.5f, 12.5f, 12.5f}},
        {"level edges, the other way round", {30.0f, 2.0f, 2.0f}, {12.5f, 12.5f, 5.5f}},
        {"level edge far along x", {-1e12f, 1e12f, 20.0f}, {4.5f, 4.5f, 15.0f}},
        {"level edge with an infinite corner", {-kInf, 30.0f, 10.0f}, {4.5f, 4.5f, 15.0f}},
        {"level edge with a NaN corner", {kNaN, 30.0f, 10.0f}, {4.5f, 4.5f, 15.0f}},
    };
    for (const Corners& k : table) expect_same_spans(k);
    // Random triangles about the band, most with corners on whole or half
    // pixels, whose edges cross rows exactly on centres and a rounding off.
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> across(-10.0f, 72.0f), down(-6.0f, 42.0f);
    for (int i = 0; i < 8000; ++i) {
        Corners k{"random", {}, {}};
        for (int n = 0; n < 3; ++n) {
            k.x[n] = across(rng);
            k.y[n] = down(rng);
            if (i % 4 != 0) {
                const float snap = i % 4 == 1 ? 0.5f : 0.0f;
                k.x[n] = std::floor(k.x[n]) + snap;
                k.y[n] = std::floor(k.y[n]) + snap;
            }
        }
        expect_same_spans(k);
        if (HasFailure()) break;
    }
}

}  // namespace

namespace {

// The bounds' three-way min and max are std::min and std::max of the
// list to the bit: the same one of equal zeros and the same NaN cases,
// in every order of the three.
TEST(RasterEdges, MinAndMaxOfThreeAreTheListOnes) {
    using naomi2::rend::max3;
    using naomi2::rend::min3;
    const float values[] = {1.5f, -2.25f, 0.0f, -0.0f, kInf, -kInf, kNaN, 3e9f, -1e-30f};
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    for (float a : values)
        for (float b : values)
            for (float c : values) {
                EXPECT_EQ(bits(min3(a, b, c)), bits(std::min({a, b, c}))) << a << " " << b << " " << c;
                EXPECT_EQ(bits(max3(a, b, c)), bits(std::max({a, b, c}))) << a << " " << b << " " << c;
            }
}

}  // namespace
