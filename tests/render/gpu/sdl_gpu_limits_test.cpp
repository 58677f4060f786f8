// The Vulkan raster at its limits, against the CPU raster: vertices far off
// the picture. Skipped without a Vulkan device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/sdl_gpu_raster.h"
#include "tests/render/gpu/gpu_test_kit.h"
#include "tests/render/raster_scene.h"

namespace {

using naomi2::rend::RasterParams;
using naomi2::rend::SdlGpuRaster;
using qvtest::RasterScene;

class SdlGpuLimits : public ::testing::Test {
public:
    void SetUp() override {
        inner = gpu_test::open_device(naomi2::gpu::debug_switch());
        if (!inner) GTEST_SKIP() << "no Vulkan device: " << naomi2::gpu::get_error();
        raster = SdlGpuRaster::create(inner.get());
        ASSERT_NE(raster, nullptr);
    }
    void TearDown() override {
        raster.reset();
        if (inner) {
            EXPECT_EQ(inner->validation_messages(), 0u) << "validation layer spoke";
        }
    }

    std::vector<uint32_t> gpu(RasterScene& s, int32_t w, int32_t h) {
        if (s.vram.empty()) s.vram.assign(0x1000000, 0);
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0x5A5A5A5A);
        RasterParams p = s.params;
        raster->draw(s.scene, s.regs.data(), s.vram.data(), s.cache, px.data(), w, h, p);
        raster->drain();
        return px;
    }

    std::unique_ptr<naomi2::gpu::Device> inner;
    std::unique_ptr<SdlGpuRaster> raster;
};

int largest_difference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int k = 0; k < 32; k += 8) worst = std::max(worst, std::abs(int(a >> k & 255) - int(b >> k & 255)));
    return worst;
}

TEST_F(SdlGpuLimits, VerticesFarOffThePictureDrawAsOnTheCpuRaster) {
    for (const qvtest::FarCase& k : qvtest::kFarCases) {
        SCOPED_TRACE(k.name);
        RasterScene s;
        qvtest::far_scene(s, k);
        const auto cpu = s.draw(64, 64), got = gpu(s, 64, 64);
        // Away from the bands' edges both agree up to the shadow's rounding.
        for (int along : {8, 32, 56})
            for (int across : {2, 12, 28, 44, 60}) {
                const size_t at = qvtest::far_pixel(k, along, across);
                EXPECT_LE(largest_difference(got[at], cpu[at]), 1)
                    << "along " << along << ", across " << across << ": " << std::hex << got[at] << " against "
                    << cpu[at];
            }
        EXPECT_EQ(got[qvtest::far_pixel(k, 32, 12)], k.polygon_kept ? 0xFF00FF00u : 0xFFFFFFFFu);
    }
}

}  // namespace
