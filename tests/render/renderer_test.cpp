// The picture flow: picture size and border colour, scene reuse between the
// pictures of one frame, renders to a texture, and the in-between weights.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "render/renderer.h"
#include "render/renderer_impl.h"
#include "tests/plat/gpu/gpu_test_kit.h"
#include "tests/support/ta_builder.h"

namespace {

using naomi2::Ta;
using naomi2::rend::InBetweenAsk;
using naomi2::rend::inbetween_weights;
using naomi2::rend::Renderer;
using qvtest::TaList;
using qvtest::TaStream;

void set_reg(Ta::Frame& f, uint32_t offset, uint32_t v) { std::memcpy(&f.regs[offset], &v, 4); }

// Appends a polygon and one triangle to the frame's display lists.
void add_triangle(Ta::Frame& f) {
    TaStream s;
    s.polygon(TaList::opaque).vertex_at(0, 0, 1).vertex_at(10, 0, 1).vertex_at(0, 10, 1, {}, true).end_of_list();
    f.fifo.insert(f.fifo.end(), s.bytes().begin(), s.bytes().end());
}

struct Fixture {
    Ta::Frame frame;
    std::vector<uint8_t> vram = std::vector<uint8_t>(0x1000000, 0);
    Renderer r;
    void draw(float blend) {
        r.blend = blend;
        r.draw_picture(&frame, vram.data(), 0);
    }
};

TEST(PictureFlow, PictureSizeFollowsShapeAndScaleFilledWithTheBorder) {
    Fixture t;
    set_reg(t.frame, 0x040, 0x00112233);  // VO_BORDER_COL: R 0x11, G 0x22, B 0x33
    // The background plane is drawn zero / one, keeping what lies below it:
    // its TSP word is the second word at 0 on the 32-bit path (offset 8).
    const uint32_t keep_below = 1u << 26;
    std::memcpy(&t.vram[8], &keep_below, 4);
    struct Case {
        int32_t aspect, scale;
        uint32_t width, height;
    } cases[] = {{2, 1, 854, 480}, {2, 2, 1708, 960}, {0, 0, 640, 480}, {0, -3, 640, 480}, {3, 1, 1138, 480},
                 {1, 3, 2304, 1440}, {9, 1, 640, 480}};
    for (const Case& c : cases) {
        t.r.aspect = c.aspect;
        t.r.scale = c.scale;
        t.draw(1.0f);
        EXPECT_EQ(t.r.width, c.width);
        EXPECT_EQ(t.r.height, c.height);
        ASSERT_EQ(t.r.pixels.size(), size_t(c.width) * c.height);
        EXPECT_EQ(t.r.pixels.front(), 0xFF332211u);
        EXPECT_EQ(t.r.pixels.back(), 0xFF332211u);
    }
    EXPECT_EQ(t.r.stats.polygons, 1u);  // an empty frame draws the background alone
}

TEST(PictureFlow, AnInBetweenAndTheWholePictureReadTheListsOnce) {
    Fixture t;
    add_triangle(t.frame);
    t.draw(0.5f);
    EXPECT_EQ(t.r.stats.polygons, 2u);
    const naomi2::rend::Vertex* shown = t.r.impl->picture.vertices.data();
    EXPECT_EQ(t.r.impl->last_built, &t.frame);
    EXPECT_EQ(t.r.impl->projection.x_scale, naomi2::rend::initial_projection().x_scale);
    // The frame must not change between its pictures; changing it shows
    // whether the lists are read again.
    add_triangle(t.frame);
    t.draw(1.0f);
    EXPECT_EQ(t.r.stats.polygons, 2u);  // took over the scene built for the in-between
    // By swapping, not copying: the in-between's storage became the built slot.
    EXPECT_EQ(t.r.impl->built.vertices.data(), shown);
    EXPECT_EQ(t.r.impl->last_built, nullptr);
    EXPECT_EQ(t.r.impl->tween_ready, 1);
    t.draw(1.0f);
    EXPECT_EQ(t.r.stats.polygons, 3u);  // a second whole picture builds again
}

TEST(PictureFlow, ARenderToATextureIsNotAPictureAndKeepsTheMatchTables) {
    Fixture t;
    add_triangle(t.frame);
    set_reg(t.frame, 0x060, 1u << 24);  // FB_W_SOF1 bit 24
    t.r.pixels.assign(t.r.pixels.size(), 0x12345678);
    t.draw(1.0f);
    EXPECT_EQ(t.r.is_rtt, 1);
    EXPECT_EQ(t.r.impl->tween_ready, 0);
    EXPECT_EQ(t.r.pixels.front(), 0x12345678u);
    set_reg(t.frame, 0x060, 0);
    t.draw(1.0f);
    EXPECT_EQ(t.r.is_rtt, 0);
    EXPECT_EQ(t.r.impl->tween_ready, 1);
}

TEST(PictureFlow, UndrawnFramesKeepMatchingAndClearCachesForgetsIt) {
    Fixture t;
    add_triangle(t.frame);
    t.r.skip_frame(&t.frame, t.vram.data(), 0);
    EXPECT_EQ(t.r.impl->tween_ready, 1);
    EXPECT_EQ(t.r.impl->last_built, nullptr);
    EXPECT_EQ(t.r.impl->built.polygons.size(), 1u);
    t.draw(0.5f);
    EXPECT_EQ(t.r.impl->last_built, &t.frame);
    t.r.clear_caches();
    EXPECT_EQ(t.r.impl->tween_ready, 0);
    EXPECT_EQ(t.r.impl->last_built, nullptr);
    EXPECT_TRUE(t.r.impl->built.polygons.empty());
    EXPECT_TRUE(t.r.impl->picture.vertices.empty());
}

// state_kept: whether the same frame drawn again would give the same
// pixels, the renderer's carried state being what the call found.
TEST(PictureFlow, StateKeptTellsWhenTheSameFrameWouldDrawTheSameAgain) {
    Fixture t;
    add_triangle(t.frame);
    struct Step {
        const char* what;
        float blend;
        bool clear_first, rtt;
        uint8_t kept;
    } steps[] = {
        {"the first picture readies the match tables", 1.0f, false, false, 0},
        {"the same again", 1.0f, false, false, 1},
        {"an in-between", 0.5f, false, false, 0},
        {"the whole picture after it", 1.0f, false, false, 1},
        {"after the caches were cleared", 1.0f, true, false, 0},
        {"the same again", 1.0f, false, false, 1},
        {"a render to a texture", 1.0f, false, true, 0},
        {"a picture while the render is kept", 1.0f, false, false, 0},
    };
    for (const Step& k : steps) {
        if (k.clear_first) t.r.clear_caches();
        set_reg(t.frame, 0x060, k.rtt ? 1u << 24 : 0);  // FB_W_SOF1 bit 24
        t.draw(k.blend);
        EXPECT_EQ(t.r.state_kept, k.kept) << k.what;
    }
    EXPECT_FALSE(t.r.impl->rtt_images.empty());
}

// Hides the machine's Vulkan drivers from the loader while it lives.
struct NoVulkanDrivers {
    NoVulkanDrivers() {
        for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"}) setenv(name, "/nonexistent/icd.json", 1);
    }
    ~NoVulkanDrivers() {
        for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"}) unsetenv(name);
    }
};

TEST(PictureFlow, NoGpuRasterFallsBackToTheCpuOnce) {
    NoVulkanDrivers hidden;
    Fixture t;
    t.r.gpu_allowed = 1;
    t.r.prefer_sdl_gpu = 1;
    testing::internal::CaptureStderr();
    t.draw(1.0f);
    t.draw(1.0f);
    std::string err = testing::internal::GetCapturedStderr();
    // The device's own reason comes first, then the fallback, once.
    EXPECT_EQ(err.rfind("sdl gpu: ", 0), 0u) << err;
    const std::string fallback = "No GPU (Vulkan) device: drawing on the CPU\n";
    ASSERT_GE(err.size(), fallback.size());
    EXPECT_EQ(err.substr(err.size() - fallback.size()), fallback);
    EXPECT_EQ(err.find(fallback), err.size() - fallback.size());
    EXPECT_EQ(t.r.fell_back_to_cpu, 1);
    EXPECT_EQ(t.r.pixels.front() >> 24, 0xFFu);
}

TEST(PictureFlow, AskingForTheGpuDrawsOnTheVulkanRasterWhenThereIsADevice) {
    Fixture cpu, g;
    add_triangle(cpu.frame);
    add_triangle(g.frame);
    set_reg(cpu.frame, 0x040, 0x00112233);
    set_reg(g.frame, 0x040, 0x00112233);
    g.r.gpu_allowed = 1;
    g.r.prefer_sdl_gpu = 1;
    testing::internal::CaptureStderr();
    g.draw(1.0f);
    std::string err = testing::internal::GetCapturedStderr();
    gpu_test::pin_vulkan_libraries();
    if (g.r.fell_back_to_cpu) GTEST_SKIP() << "no Vulkan device: " << err;
    EXPECT_EQ(err.rfind("sdl gpu: ", 0), 0u) << err;
    EXPECT_EQ(err.find("No GPU"), std::string::npos);
    cpu.draw(1.0f);
    ASSERT_EQ(g.r.pixels.size(), cpu.r.pixels.size());
    // Away from the triangle's edges both rasters agree exactly.
    for (size_t at : {size_t(2 * 640 + 2), size_t(100 * 640 + 300), g.r.pixels.size() - 1})
        EXPECT_EQ(g.r.pixels[at], cpu.r.pixels[at]) << "pixel " << at;
}

// Auto's rule: with lavapipe alone the renderer keeps the CPU raster, says
// why, and counts it as a fall-back (the quality page then reads "Auto (CPU)").
TEST(PictureFlow, AGraphicsCardOnlyRequestKeepsTheCpuOnASoftwareDevice) {
    for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"})
        setenv(name, "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
    // A device of lavapipe's own keeps the driver loaded past the refusal,
    // for the leak checker.
    std::unique_ptr<naomi2::gpu::Device> keep = gpu_test::open_device(false);
    if (!keep) {
        for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"}) unsetenv(name);
        GTEST_SKIP() << "no lavapipe";
    }
    Fixture t;
    add_triangle(t.frame);
    t.r.gpu_allowed = 1;
    t.r.prefer_sdl_gpu = 1;
    t.r.graphics_card_only = 1;
    testing::internal::CaptureStderr();
    t.draw(1.0f);
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* name : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"}) unsetenv(name);
    EXPECT_NE(err.find("sdl gpu: no graphics card with Vulkan 1.3\n"), std::string::npos) << err;
    EXPECT_NE(err.find("No GPU (Vulkan) device: drawing on the CPU"), std::string::npos) << err;
    EXPECT_EQ(t.r.fell_back_to_cpu, 1);
}

TEST(PictureFlow, EmptyingASceneKeepsItsStorage) {
    naomi2::rend::Scene s;
    s.vertices.resize(100);
    s.triangles[2].resize(50);
    s.polygons.resize(10);
    s.clear();
    EXPECT_TRUE(s.vertices.empty());
    EXPECT_GE(s.vertices.capacity(), 100u);
    EXPECT_GE(s.triangles[2].capacity(), 50u);
    EXPECT_GE(s.polygons.capacity(), 10u);
}

TEST(InBetweenWeights, FixedCountsDisplayRefreshesAndSinglePictures) {
    using W = std::vector<float>;
    EXPECT_EQ(inbetween_weights({2}), (W{0.5f, 1.0f}));
    EXPECT_EQ(inbetween_weights({4}), (W{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(inbetween_weights({0}), (W{1.0f}));
    EXPECT_EQ(inbetween_weights({3, 0, 0, 0, true}), (W{1.0f}));
    // 144 Hz over 60 fields: refreshes at 0.1, 0.5167, 0.9333 of the field.
    W w = inbetween_weights({0, 144, 60, 0.1});
    ASSERT_EQ(w.size(), 3u);
    EXPECT_FLOAT_EQ(w[0], 0.1f);
    EXPECT_FLOAT_EQ(w[2], float(0.1 + 2 * 60.0 / 144.0));
    EXPECT_LT(w.back(), 1.0f);
    EXPECT_EQ(inbetween_weights({0, 60, 60, 0}), (W{1.0f}));  // locked 1:1
    EXPECT_EQ(inbetween_weights({0, 2000, 60, 0}).size(), 16u);
}

}  // namespace

TEST(PictureFlow, SharedTextureCopiesAreCopiedOutAndCleared) {
    naomi2::rend::Renderer r;
    naomi2::rend::DecodedTexture d;
    d.width = 2;
    d.height = 1;
    d.texels = {0xFF0000FFu, 0xFF00FF00u, 0x12345678u};  // a second level past the base
    d.content_hash = 0xABCDEF;
    r.impl->textures.share(7, 0x08000000, 0x55, d);
    std::vector<naomi2::rend::SharedTexture> got = r.shared_textures();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].content_hash, 0xABCDEFu);
    EXPECT_EQ(got[0].tcw, 0x08000000u);
    EXPECT_EQ(got[0].width, 2u);
    ASSERT_TRUE(got[0].texels);
    EXPECT_EQ(*got[0].texels, (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u}));
    r.clear_shared_textures();
    EXPECT_TRUE(r.shared_textures().empty());
    EXPECT_EQ(got[0].texels->size(), 2u);  // a copy taken stays whole
}
