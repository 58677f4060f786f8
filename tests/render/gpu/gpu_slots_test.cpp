// The three in-flight slots and the hand-back of pictures, with the test
// raster: blocking slot choice, drain, keys in order, failed draws.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "render/gpu/gpu_prep.h"
#include "tests/render/raster/raster_scene.h"
#include "tests/render/gpu/test_raster.h"

namespace {

using naomi2::rend::RasterParams;
using qvtest::TestRaster;

// Small enough to draw quickly, yet larger than the 16 x 16 triangle, so border pixels remain.
constexpr int32_t kW = 32, kH = 16;
constexpr uint32_t kOld = 0x12345678u;  // an output's previous content
constexpr uint32_t kRed = 0xFF0000FFu;

// The raster writes into outputs after draw() has returned, so the buffers are made once and keep
// their place while pictures are in flight. done can be filled from another thread than the one
// that reads it, hence the mutex.
struct Slots {
    qvtest::RasterScene s;
    TestRaster raster;
    std::vector<std::vector<uint32_t>> outputs;
    std::mutex mutex;
    std::vector<uint64_t> done;

    explicit Slots(size_t pictures) : outputs(pictures, std::vector<uint32_t>(size_t(kW) * kH, kOld)) {
        s.vram.assign(0x1000000, 0);
        const int32_t p = s.polygon(0, qvtest::isp::depth(7));
        // The triangle covers the top-left corner, so pixel 0 alone tells whether the picture
        // arrived.
        s.triangle(p, qvtest::vertex(0, 0, 1, kRed), qvtest::vertex(16, 0, 1, kRed), qvtest::vertex(0, 16, 1, kRed));
        // Pictures are reported through on_done by default. Tests of the other ways switch this
        // off.
        s.params.deliver_async = 1;
        raster.on_done = [this](unsigned long long key) {
            std::lock_guard<std::mutex> lock(mutex);
            done.push_back(key);
        };
    }
    void draw(size_t out, uint64_t key) {
        // The raster takes the key from this member, so it must be set before each draw.
        raster.picture_key = key;
        raster.draw(s.scene, s.regs.data(), s.vram.data(), s.cache, outputs[out].data(), kW, kH, s.params);
    }
    std::vector<uint64_t> reported() {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
    bool drawn(size_t out) const { return outputs[out][0] == kRed; }
    bool untouched(size_t out) const {
        for (uint32_t p : outputs[out])
            if (p != kOld) return false;
        return true;
    }
};

TEST(GpuSlots, DrawBlocksUntilTheCompletionPathFreesASlot) {
    Slots t(4);
    for (uint64_t k = 0; k < 3; ++k) t.draw(k, k + 1);
    // Pictures that go through the hook are not counted here, although they occupy slots.
    EXPECT_EQ(t.raster.in_flight(), 0u);  // nothing to finish on the drawing thread
    std::thread fourth([&] { t.draw(3, 4); });
    // Waiting until the fourth draw is seen to block is what gives the test its meaning:
    // completing a picture earlier would free a slot before it was needed.
    qvtest::spin_until([&] { return t.raster.slot_waits() == 1; });
    EXPECT_TRUE(t.reported().empty());
    ASSERT_TRUE(t.raster.complete_one());
    // The join returns only once the fourth draw has found its slot, which the single completion
    // above made possible.
    fourth.join();
    EXPECT_EQ(t.reported(), (std::vector<uint64_t>{1}));
    while (t.raster.complete_one()) {}
    EXPECT_EQ(t.reported(), (std::vector<uint64_t>{1, 2, 3, 4}));
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(t.drawn(i)) << i;
}

TEST(GpuSlots, DrainWaitsForHookPicturesToo) {
    Slots t(2);
    t.draw(0, 7);
    t.draw(1, 8);
    // 99 cannot be a real count, so a drain that never got as far as storing its result is
    // noticed. The main thread reads it after the join.
    size_t seen_at_return = 99;
    std::thread drainer([&] {
        t.raster.drain();
        seen_at_return = t.reported().size();
    });
    // Both completions come after drain() has begun to wait. Seeing two keys on its return shows
    // that it did not stop after the first and that a key is reported before its slot counts as
    // free.
    qvtest::spin_until([&] { return t.raster.free_waits() == 1; });
    EXPECT_TRUE(t.raster.complete_one());
    EXPECT_TRUE(t.raster.complete_one());
    drainer.join();
    EXPECT_EQ(seen_at_return, 2u);
}

TEST(GpuSlots, KeysComeBackInOrderAllOfThemEvenWhenADrawFails) {
    constexpr size_t kPictures = 12;
    Slots t(kPictures);
    std::thread completion([&] {
        size_t completed = 0;
        // The loop ends only after 12 completions, so a failed draw that was never completed would
        // leave the test hanging here.
        while (completed < kPictures)
            if (t.raster.complete_one())
                ++completed;
            else
                std::this_thread::yield();
    });
    for (size_t i = 0; i < kPictures; ++i) {
        // Set anew before every draw, so only pictures 5 and 8 fail. Their keys 105 and 108 must
        // still arrive in their places, while their outputs keep the old content.
        t.raster.fail_draws = i == 5 || i == 8;  // failed after the hook was promised the key
        t.draw(i, 100 + i);
    }
    completion.join();
    std::vector<uint64_t> want;
    for (size_t i = 0; i < kPictures; ++i) want.push_back(100 + i);
    EXPECT_EQ(t.reported(), want);
    for (size_t i = 0; i < kPictures; ++i) {
        if (i == 5 || i == 8)
            EXPECT_TRUE(t.untouched(i)) << i;
        else
            EXPECT_TRUE(t.drawn(i)) << i;
    }
}

TEST(GpuSlots, PipelinedPicturesWaitInTheQueueAndDrainFinishesThem) {
    Slots t(5);
    t.s.params.deliver_async = 0;
    t.s.params.pipelined = 1;
    for (uint64_t k = 0; k < 3; ++k) t.draw(k, k);
    EXPECT_EQ(t.raster.in_flight(), 3u);
    EXPECT_TRUE(t.untouched(0));
    t.draw(3, 3);  // every slot busy: the oldest is finished to free one
    // Still three: picture 0 left the queue and picture 3 entered it.
    EXPECT_EQ(t.raster.in_flight(), 3u);
    EXPECT_TRUE(t.drawn(0));
    EXPECT_TRUE(t.untouched(1));
    t.raster.finish_oldest();
    EXPECT_TRUE(t.drawn(1));
    // finish_oldest() has just freed a slot, so this draw fails by itself and not for want of one.
    // The drain must then finish pictures 2 and 3 regardless.
    t.raster.fail_draws = true;
    t.draw(4, 4);
    t.raster.drain();
    EXPECT_EQ(t.raster.in_flight(), 0u);
    EXPECT_TRUE(t.drawn(2) && t.drawn(3));
    EXPECT_TRUE(t.untouched(4));
    EXPECT_TRUE(t.reported().empty());  // never through the hook
    t.raster.finish_oldest();           // an empty queue: nothing
}

// Nothing is completed or drained here, so the pixels must be in the output when draw() returns.
// The last pixel lies outside the triangle and shows the border, whose alpha of 0 becomes 0xFF.
TEST(GpuSlots, APictureNeitherPipelinedNorAsynchronousIsReadBackAtOnce) {
    Slots t(1);
    t.s.params.deliver_async = 0;
    t.s.params.opaque_output = 1;
    t.s.params.border_colour = 0x00332211u;
    t.draw(0, 1);
    EXPECT_EQ(t.raster.in_flight(), 0u);
    EXPECT_EQ(t.outputs[0][0], kRed);
    EXPECT_EQ(t.outputs[0].back(), 0xFF332211u);  // border, alpha forced
}

TEST(GpuSlots, APictureDrawnIntoATargetIsNotReadBack) {
    Slots t(2);
    int texture = 0;  // stands for the front end's GPU texture
    // With a target set, neither way of delivery writes to the output buffer. The asynchronous
    // picture still reports its key, the second one does not.
    t.s.params.target = &texture;
    t.draw(0, 1);
    t.s.params.deliver_async = 0;
    t.draw(1, 2);
    EXPECT_TRUE(t.raster.complete_one());
    EXPECT_EQ(t.reported(), (std::vector<uint64_t>{1}));
    EXPECT_TRUE(t.untouched(0));
    EXPECT_TRUE(t.untouched(1));
}

TEST(GpuSlots, ASupersampledPictureWithoutItsDownsamplingStepIsDrawnWithout) {
    Slots t(2);
    t.s.params.deliver_async = 0;
    t.s.params.antialias = 3;
    t.draw(0, 1);
    t.raster.no_downsample = true;
    t.draw(1, 2);
    EXPECT_EQ(t.raster.factors, (std::vector<int32_t>{3, 1}));
    // The target has returned to the output's size. Left at factor 3 it would be 96 x 48, and
    // reading back 32 x 16 of it would give only a corner.
    EXPECT_EQ(t.raster.prep.target_width, kW);
    EXPECT_EQ(t.raster.prep.target_height, kH);
    EXPECT_TRUE(t.drawn(1));
    EXPECT_EQ(t.outputs[1], t.outputs[0]);  // the whole picture, not its top-left part
}

// The picture area starts at x_offset * scale and is 640 * scale wide, both cut to the width:
// offset 50 at scale 2 gives 100 to 100 + 1280 = 1380. In the last case 160 is cut to 100, so
// every column is side.
TEST(GpuReadBack, OpaqueOutputAndSideFill) {
    struct Case {
        int32_t width, x_offset, scale;
        int32_t left, right;  // filled columns [0, left) and [right, width)
    } cases[] = {
        {700, 0, 1, 0, 640},    // no left side: only beyond 640 x scale
        {700, 30, 1, 30, 670},
        {1500, 50, 2, 100, 1380},
        {600, 0, 1, 0, 600},    // narrower than 640: nothing
        {100, 80, 2, 100, 100}, // the left side covers all
    };
    for (const Case& c : cases) {
        RasterParams p;
        p.fill_sides = 1;
        p.opaque_output = 1;
        p.x_offset = c.x_offset;
        p.scale = c.scale;
        p.border_colour = 0x00CCBBAAu;
        // The source pixels have alpha 0, so 0xFF in the result shows that it was forced on
        // picture and sides alike. The second row would reveal a wrong row step.
        std::vector<uint32_t> picture(size_t(c.width) * 2, 0x00000011u), out(picture.size(), 0);
        naomi2::rend::finish_read_back(out.data(), picture.data(), c.width, 2, p);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const bool side = x < c.left || x >= c.right;
                ASSERT_EQ(out[size_t(y) * size_t(c.width) + size_t(x)], side ? 0xFFCCBBAAu : 0xFF000011u)
                    << c.width << " " << c.x_offset << " x " << x;
            }
    }
}

}  // namespace
