// The widescreen repairs inside the picture flow: a 2D bar across the
// screen reaches the new edges of a 16:9 picture drawn from a frame.
#include <gtest/gtest.h>

#include <cstring>

#include "render/renderer.h"
#include "tests/support/ta_builder.h"

namespace {

TEST(WidePictureFlow, ABarAcrossTheScreenReachesTheNewEdges) {
    naomi2::Ta::Frame frame;
    std::vector<uint8_t> vram(0x1000000, 0);
    // The background plane keeps what lies below it (zero / one).
    const uint32_t keep_below = 1u << 26;
    std::memcpy(&vram[8], &keep_below, 4);
    // FB_X_CLIP over the whole 640 columns, or the sides get the border.
    const uint32_t clip = 639u << 16;
    std::memcpy(&frame.regs[0x068], &clip, 4);
    qvtest::TaStream s;
    s.polygon(qvtest::TaList::opaque)
        .set(1, 7u << 29)       // depth compare: always
        .set(2, 0x20800000u)    // one / zero, fog off
        .vertex_at(0, 0, 1, {0, 0, 0xFF00FF00u})
        .vertex_at(640, 0, 1, {0, 0, 0xFF00FF00u})
        .vertex_at(0, 40, 1, {0, 0, 0xFF00FF00u}, true)
        .end_of_list();
    frame.fifo = s.bytes();
    for (int32_t aspect : {0, 2}) {
        naomi2::rend::Renderer r;
        r.aspect = aspect;
        r.draw_picture(&frame, vram.data(), 0);
        ASSERT_EQ(r.width, aspect ? 854u : 640u);
        EXPECT_EQ(r.pixels[size_t(r.width) * 1 + 3], 0xFF00FF00u) << aspect;
        EXPECT_EQ(r.pixels[size_t(r.width) * 1 + r.width - 60], 0xFF00FF00u) << aspect;
    }
}

}  // namespace
