// The CPU raster keeps its polygons' modes and textures on the drawing
// thread from picture to picture and looks textures up once a run of like
// texture words: each picture of a series must still be the one a fresh
// thread draws alone.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "tests/render/raster/raster_scene.h"

namespace {

using naomi2::rend::kOpaque;
using naomi2::rend::kTranslucent;
using qvtest::RasterScene;
using qvtest::vertex;
namespace isp = qvtest::isp;
namespace tsp = qvtest::tsp;

enum class Lookups { kInRuns, kEachAlone, kNoTextures };

// Runs of polygons on one texture word, as models come, with what a run
// may hold: TSP words that differ outside the size bits (translucent and
// opaque), the same word at another size, untextured polygons. The seed
// moves every polygon's texture and modes from one scene to the next.
// kEachAlone puts a polygon without triangles on a texture of its own
// before each one, so that no two drawn polygons are looked up as a run:
// the same picture, its textures found one by one.
void texture_runs(RasterScene& s, uint32_t seed, Lookups lookups = Lookups::kInRuns) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-8.0f, 104.0f), size(-24.0f, 24.0f), z(0.05f, 1.0f);
    s.vram.assign(0x1000000, 0);
    for (uint32_t i = 0; i < 0x8000; ++i) s.vram[i] = static_cast<uint8_t>(rng());
    const int polygons = 150 + static_cast<int>(seed % 4) * 40, run = 3 + static_cast<int>(seed % 5);
    for (int i = 0; i < polygons; ++i) {
        const bool translucent = rng() % 3 == 0, textured = rng() % 8 != 0;
        const uint32_t side = rng() % 4 == 0 ? 2 : 1;  // 16 or 32 texels
        const uint32_t t = (translucent ? tsp::blend(4, 5) : tsp::kReplace) | tsp::fog(2) | tsp::kUseAlpha |
                           tsp::shading(rng() % 2) | side << 3 | side;
        const uint32_t tcw = 1u << 27 | static_cast<uint32_t>((i / run + seed) % 6) * 0x100;
        if (lookups == Lookups::kEachAlone) s.polygon(kOpaque, isp::depth(7), t, 1u << 27 | 0xE00, true);
        const int32_t p = s.polygon(translucent ? kTranslucent : kOpaque, isp::depth(rng() % 2 ? 6 : 7), t, tcw,
                                    textured && lookups != Lookups::kNoTextures);
        const float x = pos(rng), y = pos(rng) * 0.8f, d = z(rng);
        s.triangle(p, vertex(x, y, d, rng(), 0, 0), vertex(x + size(rng), y + size(rng), d, rng(), 1.0f, 0.2f),
                   vertex(x + size(rng), y + size(rng), d * 0.9f, rng(), 0.1f, 1.0f));
    }
}

// A picture drawn by a thread of its own: nothing kept from before.
std::vector<uint32_t> fresh_picture(uint32_t seed, uint32_t width, uint32_t height, Lookups lookups) {
    std::vector<uint32_t> out;
    std::thread([&] {
        RasterScene s;
        texture_runs(s, seed, lookups);
        out = s.draw(width, height, 0xFF101010u);
    }).join();
    return out;
}

TEST(RasterPictures, EachPictureOfASeriesIsTheOneAFreshThreadDraws) {
    constexpr uint32_t kSeeds[] = {1, 2, 3, 1, 4, 4, 7};  // again, the same twice, another size
    struct Size {
        uint32_t w, h;
    };
    constexpr Size kSizes[] = {{96, 80}, {61, 45}};
    for (const Size& size : kSizes) {
        std::vector<std::vector<uint32_t>> want;
        for (uint32_t seed : kSeeds) {
            want.push_back(fresh_picture(seed, size.w, size.h, Lookups::kEachAlone));
            ASSERT_NE(want.back(), fresh_picture(seed, size.w, size.h, Lookups::kNoTextures)) << "textures show";
        }
        for (int threads = 1; threads <= 8; ++threads) {
            // One drawing thread for the whole series, as the program has.
            std::thread([&] {
                RasterScene s;  // one cache for the series
                for (size_t i = 0; i < std::size(kSeeds); ++i) {
                    s.scene = {};
                    texture_runs(s, kSeeds[i]);
                    s.params.threads = threads;
                    EXPECT_EQ(s.draw(size.w, size.h, 0xFF101010u), want[i])
                        << size.w << " x " << size.h << ", " << threads << " threads, picture " << i;
                }
            }).join();
        }
    }
}

}  // namespace
