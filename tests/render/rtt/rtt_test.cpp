// Render to texture: requests drawn and packed, the images kept over video
// memory and their validity, and deferral while the GPU raster is busy.
#include <gtest/gtest.h>

#include <cstring>

#include "render/renderer.h"
#include "render/renderer_impl.h"
#include "render/rtt/rtt.h"
#include "tests/render/gpu/test_raster.h"

namespace {

using naomi2::Ta;
using naomi2::rend::Renderer;
using naomi2::rend::rtt_pack;

void set_reg(Ta::Frame& f, uint32_t offset, uint32_t v) { std::memcpy(&f.regs[offset], &v, 4); }

struct Rtt {
    Ta::Frame request;  // a render to a texture
    Ta::Frame picture;  // an ordinary picture
    std::vector<uint8_t> vram = std::vector<uint8_t>(0x1000000, 0);
    Renderer r;

    // width x height at address; line stride in 8-byte units (0: packed).
    void ask(uint32_t address, uint32_t width, uint32_t height, uint32_t line = 0, uint32_t ctrl = 0) {
        set_reg(request, 0x060, 1u << 24 | address);
        set_reg(request, 0x068, (width - 1) << 16);
        set_reg(request, 0x06C, (height - 1) << 16);
        set_reg(request, 0x13C, 63u | 15u << 16);
        set_reg(request, 0x04C, line);
        set_reg(request, 0x048, ctrl);
    }
    void render() {
        r.blend = 1.0f;
        r.draw_picture(&request, vram.data(), 0);
    }
    void draw(float blend) {
        r.blend = blend;
        r.draw_picture(&picture, vram.data(), 0);
    }
    std::vector<naomi2::rend::RttImage>& images() { return r.impl->rtt_images; }
};

TEST(Rtt, TwoRendersToTheSameAddressAndSizeReplaceEachOther) {
    Rtt t;
    t.ask(0x100000, 32, 32);
    t.render();
    t.render();
    ASSERT_EQ(t.images().size(), 1u);
    EXPECT_EQ(t.r.stats.rtt_finished, 2u);
    EXPECT_EQ(t.images()[0].address, 0x100000u);
    ASSERT_EQ(t.r.impl->textures.overlays.size(), 1u);
    EXPECT_EQ(t.r.impl->textures.overlays[0].first, 0x100000u);
    EXPECT_EQ(t.r.impl->textures.overlays[0].second, &t.images()[0].image);
    t.ask(0x200000, 32, 32);  // elsewhere: both stay, oldest first
    t.render();
    ASSERT_EQ(t.images().size(), 2u);
    EXPECT_EQ(t.images()[1].address, 0x200000u);
    t.ask(0x100000 + 100, 8, 8);  // overlaps the first only
    t.render();
    ASSERT_EQ(t.images().size(), 2u);
    EXPECT_EQ(t.images()[0].address, 0x200000u);
    EXPECT_EQ(t.images()[1].address, 0x100000u + 100);
}

TEST(Rtt, ImagesStayWhileTheirMemoryIsNearlyUnchangedInTheirFirstPictures) {
    struct Case {
        size_t changed;  // of 2048 bytes
        int32_t age;
        bool kept;
    } cases[] = {{100, 1, true}, {100, 3, false}, {127, 0, true}, {128, 0, false},
                 {0, 50, true},  {1, 2, true},    {1, 3, false}};
    for (const Case& c : cases) {
        Rtt t;
        t.ask(0x40000, 32, 32);  // 32 x 2 bytes x 32 rows, packed: 2048 bytes
        t.render();
        ASSERT_EQ(t.images().size(), 1u);
        ASSERT_EQ(t.images()[0].image.size(), 2048u);
        for (size_t i = 0; i < c.changed; ++i) t.vram[0x40000 + 20 * i % 2048] ^= 0x5A;
        t.images()[0].age = c.age;
        t.r.is_rtt = 0;
        t.r.blend = 1.0f;
        watch_rtt_memory(t.r, &t.picture, t.vram.data(), true);
        EXPECT_EQ(t.images().size(), c.kept ? 1u : 0u) << c.changed << " at age " << c.age;
        EXPECT_EQ(t.r.impl->textures.overlays.size(), t.images().size());
        if (c.kept) {
            EXPECT_EQ(t.images()[0].age, c.age + 1);
        }
    }
}

TEST(Rtt, PackedRowsWithAZeroLineStrideAndGapsKeepVideoMemory) {
    Rtt t;
    std::fill(t.vram.begin() + 0x1000, t.vram.begin() + 0x2000, 0xAB);
    t.ask(0x1000, 20, 3, 0, 0x8000);  // KRGB 0555 with K set; the target is opaque black
    t.render();
    ASSERT_EQ(t.images().size(), 1u);
    const auto& packed = t.images()[0].image;
    ASSERT_EQ(packed.size(), 120u);  // 20 x 2 bytes, rows back to back
    for (size_t i = 0; i < packed.size(); i += 2) {
        EXPECT_EQ(packed[i], 0x00);
        EXPECT_EQ(packed[i + 1], 0x80);
    }
    EXPECT_EQ(t.images()[0].prior, std::vector<uint8_t>(120, 0xAB));

    t.ask(0x1000, 20, 3, 8, 0x8000);  // rows 64 bytes apart
    t.render();
    ASSERT_EQ(t.images().size(), 1u);
    const auto& strided = t.images()[0].image;
    ASSERT_EQ(strided.size(), 40u + 2 * 64);
    for (size_t row = 0; row < 3; ++row)
        for (size_t b = 0; b < 64 && row * 64 + b < strided.size(); ++b)
            EXPECT_EQ(strided[row * 64 + b], b >= 40 ? 0xAB : (b % 2 ? 0x80 : 0x00)) << row << " " << b;
}

TEST(Rtt, ARequestPastTheEndOfVideoMemoryIsIgnored) {
    Rtt t;
    t.ask(0xFFFF00, 32, 32);
    t.render();
    EXPECT_TRUE(t.images().empty());
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 0);
}

TEST(Rtt, InBetweenPicturesDoNotAgeImages) {
    Rtt t;
    t.ask(0x40000, 32, 32);
    t.render();
    t.draw(0.5f);
    EXPECT_EQ(t.images()[0].age, 0);
    t.draw(1.0f);
    EXPECT_EQ(t.images()[0].age, 1);
    t.draw(0.25f);
    t.draw(1.0f);
    EXPECT_EQ(t.images()[0].age, 2);
    t.render();  // renders to a texture do not age them either
    EXPECT_EQ(t.images()[0].age, 0);  // (replaced by the new one)
}

TEST(Rtt, EachPackModeOnChosenColours) {
    struct Case {
        uint32_t rgba;  // bytes R, G, B, A
        uint32_t ctrl;
        uint16_t want;
    } cases[] = {
        {0xFFFFFFFFu, 1, 0xFFFF},        {0x00000000u, 1, 0x0000},
        {0x000000F8u, 1, 0xF800},        {0x0000FC00u, 1, 0x07E0},       {0x00F80000u, 1, 0x001F},
        {0x000003FFu, 1, 0xF800},        // G below its 6 bits' step
        {0xF0000000u, 2, 0xF000},        {0x000000F0u, 2, 0x0F00},
        {0x0000F000u, 2, 0x00F0},        {0x00F00000u, 2, 0x000F},       {0x8F7F3F1Fu, 2, 0x8137},
        {0x800000F8u, 3 | 0x80u << 16, 0xFC00},  // alpha at the threshold: bit 15
        {0x7F0000F8u, 3 | 0x80u << 16, 0x7C00},  // below it
        {0x0000F800u, 3, 0x83E0},                // threshold 0: always set
        {0x00F80000u, 3 | 0xFFu << 16, 0x001F},
        {0xFFFFFFFFu, 0, 0x7FFF},        {0x000000FFu, 0x8000, 0xFC00},  // K bit from FB_W_CTRL
        {0xFFFFFFFFu, 4, 0x7FFF},        {0xFFFFFFFFu, 7 | 0x8000, 0xFFFF},
        {0x00FFFFFFu, 6, 0x7FFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtt_pack(c.rgba, c.ctrl), c.want) << std::hex << c.rgba << " mode " << c.ctrl;
}

TEST(Rtt, ChecksumOfTheTarget) {
    // Words then the tail bytes, by the mixing steps.
    uint8_t bytes[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    uint64_t h = 0x9E3779B97F4A7C15ull;
    h = (h ^ 0x0807060504030201ull) * 0x100000001B3ull;
    h ^= h >> 29;
    for (uint8_t b : {9, 10, 11}) h = (h ^ b) * 0x100000001B3ull;
    EXPECT_EQ(naomi2::rend::rtt_checksum(bytes, 11), h);
}

struct GpuRtt : Rtt {
    qvtest::TestRaster* raster;
    GpuRtt() {
        auto made = std::make_unique<qvtest::TestRaster>();
        raster = made.get();
        r.impl->raster = std::move(made);
        r.impl->raster_chosen = 1;
        r.gpu_allowed = 1;
        r.defer_rtt = 1;
        ask(0x40000, 32, 32);
    }
};

TEST(GpuRtt, ARenderStaysInFlightWhileTheGpuIsBusyAndAnOlderImageStandsIn) {
    GpuRtt t;
    t.render();
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 1);
    EXPECT_EQ(t.raster->in_flight(), 1u);
    t.raster->idle = false;
    t.draw(1.0f);  // busy, but no older image of that address and size: finished now
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 0);
    ASSERT_EQ(t.images().size(), 1u);
    EXPECT_EQ(t.raster->in_flight(), 1u);  // the picture itself stays queued

    t.render();  // queued behind the first picture
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 1);
    t.draw(1.0f);  // busy, and the older image stands in
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 1);
    EXPECT_EQ(t.r.impl->pending_rtt.queued_after, 1);
    EXPECT_EQ(t.r.stats.rtt_finished, 1u);
    EXPECT_EQ(t.raster->in_flight(), 3u);

    t.raster->idle = true;
    t.draw(1.0f);  // idle: finished, the picture queued after it stays in flight
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 0);
    EXPECT_EQ(t.r.stats.rtt_finished, 2u);
    EXPECT_EQ(t.images().size(), 1u);
    EXPECT_EQ(t.raster->in_flight(), 2u);
    t.r.finish_rtt();  // nothing pending: nothing happens
    EXPECT_EQ(t.raster->in_flight(), 2u);
    t.raster->drain();
}

TEST(GpuRtt, WithoutDeferralARenderIsFinishedAtOnce) {
    GpuRtt t;
    t.r.defer_rtt = 0;
    t.render();
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 0);
    EXPECT_EQ(t.images().size(), 1u);
    EXPECT_EQ(t.raster->in_flight(), 0u);
}

TEST(GpuRtt, APromisedPictureThatFailsIsStillReportedAndKeepsTheOldPicture) {
    GpuRtt t;
    std::vector<uint64_t> done;
    t.r.use_hook = 1;
    t.r.picture_done = [&](unsigned long long key) { done.push_back(key); };
    t.draw(1.0f);
    EXPECT_EQ(t.r.delivered_by_hook, 1);
    EXPECT_TRUE(t.raster->complete_one());
    std::vector<uint32_t> old = t.r.pixels;
    t.raster->fail_draws = true;
    t.r.picture_key = 42;
    t.draw(1.0f);
    EXPECT_EQ(t.r.delivered_by_hook, 1);
    EXPECT_TRUE(t.raster->complete_one());
    EXPECT_EQ(done, (std::vector<uint64_t>{0, 42}));
    EXPECT_EQ(t.r.pixels, old);
    EXPECT_EQ(t.r.stats.gpu_ms, 0.25);  // the raster's time, copied after each draw
}

}  // namespace
