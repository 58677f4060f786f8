// sort_by_depth against std::stable_sort on the unsigned keys it sorts by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "render/raster/depth_sort.h"

namespace {

using naomi2::rend::Triangle;

// The float order as unsigned keys: negative floats inverted, others with
// the sign bit set; -0 counts as +0.
uint32_t key_of(float f) {
    if (f == 0.0f) return 0x80000000u;
    uint32_t k;
    std::memcpy(&k, &f, 4);
    return (k >> 31) ? ~k : k | 0x80000000u;
}

std::vector<Triangle> triangles_of(const std::vector<float>& depths) {
    std::vector<Triangle> out(depths.size());
    for (size_t i = 0; i < depths.size(); ++i) {
        out[i].depth = depths[i];
        out[i].polygon = static_cast<int32_t>(i);  // the scene order
    }
    return out;
}

void expect_sorted_like_stable_sort(const std::vector<float>& depths) {
    auto mine = triangles_of(depths);
    auto want = mine;
    std::stable_sort(want.begin(), want.end(),
                     [](const Triangle& a, const Triangle& b) { return key_of(a.depth) < key_of(b.depth); });
    std::vector<Triangle> scratch;
    naomi2::rend::sort_by_depth(mine, scratch);
    ASSERT_EQ(mine.size(), want.size());
    for (size_t i = 0; i < mine.size(); ++i) ASSERT_EQ(mine[i].polygon, want[i].polygon) << "at " << i;
}

TEST(DepthSort, SpecialValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    expect_sorted_like_stable_sort({0.5f, -0.0f, 0.0f, nan, -1e30f, 1.0f, -nan, -inf, inf, 0.0f, -0.0f, 0.5f,
                                    1e-40f, -1e-40f, 3.0f, -1e30f});
    // -1e30, the key the scene builder gives a triangle with a NaN corner,
    // comes first: farthest, drawn first.
    auto t = triangles_of({0.5f, -1e30f, 0.2f});
    std::vector<Triangle> scratch;
    naomi2::rend::sort_by_depth(t, scratch);
    EXPECT_EQ(t[0].polygon, 1);
}

TEST(DepthSort, RandomAndSkippedPasses) {
    std::mt19937 rng(7);
    struct Case {
        const char* name;
        std::function<float()> make;
    };
    std::uniform_real_distribution<float> wide(-10.0f, 10.0f), narrow(0.5f, 0.5001f);
    std::uniform_int_distribution<int> few(0, 5);
    const Case cases[] = {
        {"wide", [&] { return wide(rng); }},
        // Equal high bits: the top passes are skipped.
        {"narrow", [&] { return narrow(rng); }},
        // Many equal keys: stability shows.
        {"few values", [&] { return static_cast<float>(few(rng)) * 0.25f; }},
        // All equal: every pass is skipped.
        {"one value", [] { return 0.75f; }},
    };
    for (const Case& c : cases)
        for (size_t n : {size_t{1}, size_t{2}, size_t{100}, size_t{5000}}) {
            SCOPED_TRACE(testing::Message() << c.name << " n=" << n);
            std::vector<float> d(n);
            for (auto& f : d) f = c.make();
            expect_sorted_like_stable_sort(d);
        }
}

}  // namespace
