/*
 * Drives the picture queue by hand, with plain calls on one thread, so that order and counts are
 * exact. A picture enters through queue_picture, either done already or still in flight;
 * picture_done reports an in-flight one by its key, and take_picture moves the front one into the
 * shown fields. The tests share no state: those on the queue build their own Pictures, and the
 * atomic they pass along goes from 2 to 3 once the ready picture is there. Two table tests cover
 * the arithmetic on its own: how many pictures a frame gets and when they are due.
 */
#include "ui/preview/preview_pictures.h"

#include <gtest/gtest.h>

namespace {

using vf4preview::Picture;
using vf4preview::Pictures;

// More than one picture needs the run last drawn to be this one, a target outside texture memory,
// and a field exactly one after the last drawn, as 111 is after 110. Failing one of these gives 1;
// otherwise per_field is used, held between 1 and 4.
TEST(PreviewPictures, InBetweensPerFrame) {
    struct Case {
        const char* name;
        int32_t drawn_run;
        uint32_t first;
        bool to_texture;
        int32_t drawn_field;
        uint32_t field;
        int per_field;
        int want;
    } cases[] = {
        {"follows the last drawn field", 106, 106, false, 110, 111, 3, 3},
        {"first field of a run", -1, 106, false, 0, 106, 3, 1},
        {"after a gap", 106, 106, false, 108, 110, 3, 1},
        {"another run", 90, 106, false, 110, 111, 3, 1},
        {"into texture memory", 106, 106, true, 110, 111, 3, 1},
        {"clamped to 4", 106, 106, false, 110, 111, 9, 4},
        {"clamped to 1", 106, 106, false, 110, 111, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vf4preview::pictures_for_frame(c.drawn_run, c.first, c.to_texture, c.drawn_field, c.field,
                                                 c.per_field),
                  c.want)
            << c.name;
}

// The first picture is due at the same offset, 12550200, however many there are; only the spacing
// depends on n. For n = 3 the step is 5577867, so the third is due at 12550200 + 2 * 5577867 =
// 23705934.
TEST(PreviewPictures, DueTimes) {
    struct Case {
        int i, n;
        int64_t want;
    } cases[] = {
        {1, 3, 12550200}, {2, 3, 18128067}, {3, 3, 23705934}, {1, 1, 12550200},
        {2, 2, 20917000}, {4, 4, 25100400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vf4preview::picture_due(1000, c.i, c.n) - 1000, c.want) << c.i << "/" << c.n;
}

// All four pixels hold the tag, so one pixel is enough to tell which picture a buffer came from.
Picture pic(uint64_t key, uint64_t request, bool capture, uint32_t tag) {
    Picture p;
    p.pixels.assign(4, tag);
    p.width = 2;
    p.height = 2;
    p.key = key;
    p.request = request;
    p.capture = capture;
    p.fraction = 0.5f;
    return p;
}

TEST(PreviewPictures, ReadyPictureIsTheLastInBetween) {
    Pictures p;
    std::atomic<int32_t> state{2};
    // Three in-betweens; only the last is marked for capture.
    for (int i = 1; i <= 3; ++i)
        vf4preview::queue_picture(p, pic(i, 7, i == 3 && p.ready_pixels.empty(), 100 + i), false, 7, state);
    EXPECT_EQ(state.load(), 3);
    ASSERT_EQ(p.ready_pixels.size(), 4u);
    EXPECT_EQ(p.ready_pixels[0], 103u);
    // A later capture does not replace it.
    vf4preview::queue_picture(p, pic(4, 7, true, 200), false, 7, state);
    EXPECT_EQ(p.ready_pixels[0], 103u);
}

TEST(PreviewPictures, StaleRequestIsNotTheReadyPicture) {
    Pictures p;
    std::atomic<int32_t> state{2};
    // Marked for capture, but made for request 6 while 7 is current, so the state has to stay at
    // 2.
    vf4preview::queue_picture(p, pic(1, 6, true, 1), false, 7, state);
    EXPECT_TRUE(p.ready_pixels.empty());
    EXPECT_EQ(state.load(), 2);
}

TEST(PreviewPictures, GpuFinishingBeforeOrAfterQueueing) {
    Pictures p;
    std::atomic<int32_t> state{2};
    // Finished after it was queued.
    vf4preview::queue_picture(p, pic(1, 7, false, 1), true, 7, state);
    EXPECT_FALSE(p.queue.back().done);
    vf4preview::picture_done(p, 1, 7, state);
    EXPECT_TRUE(p.queue.back().done);
    EXPECT_TRUE(p.early_keys.empty());
    // Finished before: the key waits, and the picture is done once queued.
    vf4preview::picture_done(p, 2, 7, state);
    EXPECT_EQ(p.early_keys, std::vector<uint64_t>{2});
    vf4preview::queue_picture(p, pic(2, 7, true, 9), true, 7, state);
    EXPECT_TRUE(p.queue.back().done);
    EXPECT_TRUE(p.early_keys.empty());
    // No picture_done follows the queueing, so queue_picture itself moved the state on after
    // finding the early key.
    EXPECT_EQ(state.load(), 3);
}

TEST(PreviewPictures, FinishedCountsEachPictureOnce) {
    Pictures p;
    std::atomic<int32_t> state{2};
    vf4preview::queue_picture(p, pic(1, 7, false, 1), true, 7, state);
    EXPECT_EQ(p.finished, 0u);  // the GPU still draws it
    vf4preview::picture_done(p, 1, 7, state);
    EXPECT_EQ(p.finished, 1u);
    // Drawn on the CPU, and the renderer's done hook still comes.
    vf4preview::queue_picture(p, pic(2, 7, false, 1), false, 7, state);
    // Picture 2 was already done when queued, so this report must leave the count at 2, not 3.
    vf4preview::picture_done(p, 2, 7, state);
    EXPECT_EQ(p.finished, 2u);
}

TEST(PreviewPictures, EarlyKeysKeepTheNewest32PastSixtyFour) {
    Pictures p;
    std::atomic<int32_t> state{2};
    for (uint64_t k = 1000; k < 1065; ++k)
        vf4preview::picture_done(p, k, 7, state);
    // The reports alone trim nothing: 1000 to 1064 are 65 keys, and the cut to 1033 to 1064 comes
    // with the next queue_picture.
    ASSERT_EQ(p.early_keys.size(), 65u);
    vf4preview::queue_picture(p, pic(1, 7, false, 1), true, 7, state);
    ASSERT_EQ(p.early_keys.size(), 32u);
    EXPECT_EQ(p.early_keys.front(), 1033u);
    EXPECT_EQ(p.early_keys.back(), 1064u);
    // At 64 nothing is dropped.
    Pictures q;
    for (uint64_t k = 0; k < 64; ++k)
        vf4preview::picture_done(q, 1000 + k, 7, state);
    vf4preview::queue_picture(q, pic(1, 7, false, 1), true, 7, state);
    EXPECT_EQ(q.early_keys.size(), 64u);
}

TEST(PreviewPictures, QueueDropsDonePicturesPastEightAndRecyclesBuffers) {
    Pictures p;
    std::atomic<int32_t> state{2};
    for (uint64_t k = 1; k <= 12; ++k)
        vf4preview::queue_picture(p, pic(k, 7, false, static_cast<uint32_t>(k)), false, 7, state);
    EXPECT_EQ(p.queue.size(), 8u);
    // Keys 1 to 4 were dropped to get from twelve down to eight, and their four buffers went to
    // the pool.
    EXPECT_EQ(p.queue.front().key, 5u);
    EXPECT_EQ(p.pixel_pool.size(), 4u);
    // A front still in flight is kept however long the queue grows.
    Pictures q;
    // Key 1 is not reported done here, and pictures leave from the front, so it holds back the
    // eleven done ones behind it.
    vf4preview::queue_picture(q, pic(1, 7, false, 1), true, 7, state);
    for (uint64_t k = 2; k <= 12; ++k)
        vf4preview::queue_picture(q, pic(k, 7, false, 1), false, 7, state);
    EXPECT_EQ(q.queue.size(), 12u);
}

TEST(PreviewPictures, TakePicture) {
    Pictures p;
    std::atomic<int32_t> state{2};
    vf4preview::queue_picture(p, pic(1, 7, false, 11), false, 7, state);
    vf4preview::queue_picture(p, pic(2, 7, false, 22), false, 7, state);
    vf4preview::take_picture(p);
    EXPECT_EQ(p.shown_pixels[0], 11u);
    EXPECT_EQ(p.shown_width, 2u);
    EXPECT_FLOAT_EQ(p.shown_fraction, 0.5f);
    EXPECT_EQ(p.picture_number, 1u);
    // Nothing was shown before the first take, so there is no old buffer to give back.
    EXPECT_TRUE(p.pixel_pool.empty());
    vf4preview::take_picture(p);
    EXPECT_EQ(p.shown_pixels[0], 22u);
    EXPECT_EQ(p.picture_number, 2u);
    EXPECT_TRUE(p.queue.empty());
    ASSERT_EQ(p.pixel_pool.size(), 1u);  // the buffer shown before
    // The pooled buffer held four pixels; it comes back at the size asked for.
    std::vector<uint32_t> spare = vf4preview::spare_pixels(p, 9);
    EXPECT_EQ(spare.size(), 9u);
    EXPECT_TRUE(p.pixel_pool.empty());
}

}  // namespace
