// The Vulkan raster at its limits, against the CPU raster: vertices far off
// the picture, and a supersampled picture whose downsampling image cannot be
// made (through a device that refuses it). Skipped without a Vulkan device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/gpu/sdl_gpu_raster.h"
#include "tests/plat/gpu/failing_device.h"
#include "tests/plat/gpu/gpu_test_kit.h"
#include "tests/render/raster/raster_scene.h"

namespace {

using naomi2::rend::RasterParams;
using naomi2::rend::SdlGpuRaster;
using qvtest::RasterScene;

class SdlGpuLimits : public ::testing::Test {
public:
    void SetUp() override {
        inner = gpu_test::open_device(naomi2::gpu::debug_switch());
        if (!inner) GTEST_SKIP() << "no Vulkan device: " << naomi2::gpu::get_error();
        dev = std::make_unique<gpu_test::FailingDevice>(*inner);
        raster = SdlGpuRaster::create(dev.get());
        ASSERT_NE(raster, nullptr);
    }
    void TearDown() override {
        raster.reset();
        dev.reset();
        if (inner) {
            EXPECT_EQ(inner->validation_messages(), 0u) << "validation layer spoke";
        }
    }

    std::vector<uint32_t> gpu(RasterScene& s, int32_t w, int32_t h, int32_t antialias = 1) {
        if (s.vram.empty()) s.vram.assign(0x1000000, 0);
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0x5A5A5A5A);
        RasterParams p = s.params;
        p.antialias = antialias;
        raster->draw(s.scene, s.regs.data(), s.vram.data(), s.cache, px.data(), w, h, p);
        raster->drain();
        return px;
    }

    std::unique_ptr<naomi2::gpu::Device> inner;
    std::unique_ptr<gpu_test::FailingDevice> dev;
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

TEST_F(SdlGpuLimits, ASupersampledPictureWithoutItsDownsamplingImageIsDrawnWithout) {
    // Few large triangles, smooth and translucent.
    RasterScene s;
    using naomi2::rend::kOpaque;
    using naomi2::rend::kTranslucent;
    using qvtest::vertex;
    namespace isp = qvtest::isp;
    namespace tsp = qvtest::tsp;
    const int32_t a = s.polygon(kOpaque, isp::depth(7));
    s.triangle(a, vertex(2, 3, 0.5f, 0xFF0000FF), vertex(120, 10, 0.5f, 0xFF00FF00), vertex(20, 90, 0.5f, 0xFFFF0000));
    const int32_t b = s.polygon(kTranslucent, isp::depth(7), tsp::blend(4, 5) | tsp::fog(2) | tsp::kUseAlpha);
    s.triangle(b, vertex(0, 50, 3, 0x80FFFF00), vertex(128, 40, 3, 0x40FF00FF), vertex(64, 96, 3, 0xC000FFFF));
    const auto plain = gpu(s, 128, 96, 1);
    ASSERT_EQ(raster->last_factor(), 1);

    // The downsampling image has the output's size; the supersampled
    // target is twice as large and is still made.
    dev->refuse_colour_targets(128, 96);
    testing::internal::CaptureStderr();
    const auto got = gpu(s, 128, 96, 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GE(dev->refused(), 1u);
    EXPECT_NE(err.find("sdl gpu: antialiasing: "), std::string::npos) << err;
    EXPECT_EQ(raster->last_factor(), 1);
    EXPECT_EQ(got, plain);  // the whole picture, not the top-left part of a larger one

    // Once the image can be made, the next picture is supersampled again.
    dev->refuse_colour_targets(0, 0);
    gpu(s, 128, 96, 2);
    EXPECT_EQ(raster->last_factor(), 2);
}

}  // namespace
