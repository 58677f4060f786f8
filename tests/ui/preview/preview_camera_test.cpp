/*
 * Checks the preview camera's arithmetic and its search for the camera call in the game's memory.
 * A window size picks a shape, the shape's ratio and the fighters' places give a view, and the
 * view is packed into twelve floats. The patch tests write the call's words with plant and pass in
 * a Pokes that notes the writes. The site found and the count of calls outlive a test, so these
 * tests reset them at both ends.
 */
#include "ui/preview/preview_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using vf4preview::CameraInput;
using vf4preview::CameraView;

TEST(PreviewCamera, ShapeByWindowSize) {
    // 1440x1050 is 1.37 and goes to the 4:3 shape, 4000x1000 is past the widest and stays at 3,
    // and a zero or negative side gives 2, as 1920x1080 does.
    struct Case {
        int w, h, shape;
    } cases[] = {
        {1440, 1050, 0}, {1680, 1050, 1}, {1920, 1080, 2}, {2560, 1080, 3}, {640, 480, 0},
        {0, 1080, 2},    {1920, 0, 2},    {-5, 10, 2},     {4000, 1000, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vf4preview::shape_for_window(c.w, c.h), c.shape) << c.w << "x" << c.h;
}

TEST(PreviewCamera, ShapeRatios) {
    EXPECT_FLOAT_EQ(vf4preview::shape_ratio(0, 2.0f), 1.3333334f);
    EXPECT_FLOAT_EQ(vf4preview::shape_ratio(3, 2.0f), 2.3703704f);
    // Shape 4 hands back the ratio passed in; a number outside the list, such as 9, falls back to
    // shape 0's 4:3.
    EXPECT_FLOAT_EQ(vf4preview::shape_ratio(4, 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(vf4preview::shape_ratio(9, 2.0f), 1.3333334f);
}

TEST(PreviewCamera, Numbers) {
    // Half of a 45 degree field. With the last input flag false, 0.24 / distance is added: at 3.6
    // that is 0.4142 + 0.0667 = 0.4809, a field of 51.4 degrees.
    const float t = std::tan(0.3926991f);
    const float deg = 180.0f / 3.1415927f;
    // At yaw 0 the eye stands square to the line between the fighters; when they are only 0.05
    // apart, a line of length 2 along x replaces it. Unread positions give way to a fixed spot. A
    // distance of 0.2 counts as 0.5 in the field but still places the eye at 0.2. An aim of 0.5
    // shifts eye and target by 0.5 * 3.6 * 0.4142 * 1.3333 = 0.994.
    struct Case {
        const char* name;
        CameraInput in;
        CameraView want;
    } cases[] = {
        // Side view of the shown fighter on the line along z.
        {"Evolution, yaw 0, distance 3.6",
         {true, {1, 2, 3}, {1, 2, 8}, 0, 3.6f, 0.5f, 0, 0, 1.7777778f, false},
         {{1 - 3.6f, 3.5f, 3}, {1, 3, 3}, 2 * std::atan(t + 0.24f / 3.6f) * deg, t / (t + 0.24f / 3.6f),
          // other: L' = 5 at angle 0
          5, -3.6f, 1, 0, -3.6f}},
        {"fighters on one spot",
         {true, {2, 0, 2}, {2.05f, 0, 2}, 0, 3.6f, 0, 0, 0, 1.7777778f, false},
         {{2, 1, 2 + 3.6f}, {2, 1, 2}, 2 * std::atan(t + 0.24f / 3.6f) * deg, t / (t + 0.24f / 3.6f),
          2, -3.6f, 1, 0, -3.6f}},
        {"positions unread, distance 0.2",
         {false, {50, 50, 50}, {0, 0, 0}, 0, 0.2f, 0, 0, 0, 1.7777778f, false},
         {{-1, 5, 0.2f}, {-1, 5, 0}, 2 * std::atan(t + 0.24f / 0.5f) * deg, t / (t + 0.24f / 0.5f),
          2, -0.2f, 1, 0, -0.2f}},
        {"Final Tuned",
         {true, {0, 0, 0}, {3, 0, 0}, 0, 3.6f, 0, 0, 0, 1.7777778f, true},
         {{0, 0.76f, 3.6f}, {0, 0.76f, 0}, 2 * std::atan(t) * deg, 1.0f, 3, -3.6f, 1, 0, -3.6f}},
        // yaw 90 puts the eye on the line between them, on the other's side.
        {"yaw 90",
         {true, {0, 0, 0}, {3, 0, 0}, 90, 3.6f, 0, 0, 0, 1.7777778f, true},
         {{3.6f, 0.76f, 0}, {0, 0.76f, 0}, 2 * std::atan(t) * deg, 1.0f, 0, 3 - 3.6f, 1, 0, -3.6f}},
        // aim shifts eye and target sideways together, by shape 0's ratio.
        {"aim 0.5 at 4:3",
         {true, {0, 0, 0}, {3, 0, 0}, 0, 3.6f, 0, 0.5f, 0, 1.7777778f, true},
         {{-0.5f * 3.6f * t * 1.3333334f, 0.76f, 3.6f},
          {-0.5f * 3.6f * t * 1.3333334f, 0.76f, 0},
          2 * std::atan(t) * deg, 1.0f,
          3 + 0.5f * 3.6f * t * 1.3333334f, -3.6f, 1, 0.5f * 3.6f * t * 1.3333334f, -3.6f}},
    };
    for (const Case& c : cases) {
        const CameraView v = vf4preview::camera_view(c.in);
        const float e = 1e-4f;
        EXPECT_NEAR(v.eye.x, c.want.eye.x, e) << c.name;
        EXPECT_NEAR(v.eye.y, c.want.eye.y, e) << c.name;
        EXPECT_NEAR(v.eye.z, c.want.eye.z, e) << c.name;
        EXPECT_NEAR(v.target.x, c.want.target.x, e) << c.name;
        EXPECT_NEAR(v.target.y, c.want.target.y, e) << c.name;
        EXPECT_NEAR(v.target.z, c.want.target.z, e) << c.name;
        EXPECT_NEAR(v.fov, c.want.fov, e) << c.name;
        EXPECT_NEAR(v.visible_fraction, c.want.visible_fraction, e) << c.name;
        EXPECT_NEAR(v.other_x, c.want.other_x, e) << c.name;
        EXPECT_NEAR(v.other_z, c.want.other_z, e) << c.name;
        EXPECT_FLOAT_EQ(v.radius, 1.0f) << c.name;
        EXPECT_NEAR(v.shown_x, c.want.shown_x, e) << c.name;
        EXPECT_NEAR(v.shown_z, c.want.shown_z, e) << c.name;
    }
}

TEST(PreviewCamera, BlockHoldsEyeTwiceTargetAndLoweredTarget) {
    CameraView v;
    v.eye = {1, 2, 3};
    v.target = {4, 5, 6};
    float f[12];
    vf4preview::camera_block(v, f);
    const float want[12] = {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 4, 6};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(f[i], want[i]) << i;
}

// Plants the camera call's code at `off` with `call` as the call word.
void plant(std::vector<uint8_t>& ram, uint32_t off, uint16_t call) {
    // Low byte first, so 0xD155 at off - 2 leaves 0xD1 at off - 1. The words span off - 6 to off +
    // 9, so off must be at least 6.
    auto w = [&](uint32_t o, uint16_t v) {
        ram[o] = static_cast<uint8_t>(v);
        ram[o + 1] = static_cast<uint8_t>(v >> 8);
    };
    w(off - 6, 0x66F3);  // 0x6603 under the mask
    w(off - 4, 0xF4CC);
    w(off - 2, 0xD155);  // its high byte is the byte at off - 1
    w(off, call);
    w(off + 2, 0x0009);
    w(off + 4, 0xF19D);
    w(off + 6, 0xF0DC);
    w(off + 8, 0xF011);
}

// Writes go into ram as well as the list, so the next call sees the patched word. It is passed
// with std::ref, since a copy would keep its own list.
struct Pokes {
    std::vector<std::pair<uint32_t, uint16_t>> seen;
    std::vector<uint8_t>* ram;
    void operator()(uint32_t o, uint16_t w) {
        seen.push_back({o, w});
        (*ram)[o] = static_cast<uint8_t>(w);
        (*ram)[o + 1] = static_cast<uint8_t>(w >> 8);
    }
};

TEST(PreviewCamera, CodePattern) {
    std::vector<uint8_t> ram(64, 0);
    plant(ram, 20, 0x410B);
    EXPECT_TRUE(vf4preview::camera_code_at(ram.data(), ram.size(), 20));
    // A call already replaced must still match, or a later scan would miss a patched site.
    plant(ram, 20, 0x0009);
    EXPECT_TRUE(vf4preview::camera_code_at(ram.data(), ram.size(), 20));
    EXPECT_FALSE(vf4preview::camera_code_at(ram.data(), ram.size(), 22));
    EXPECT_FALSE(vf4preview::camera_code_at(ram.data(), 29, 20));  // off + 10 past the end
    EXPECT_TRUE(vf4preview::camera_code_at(ram.data(), 30, 20));
    // Each row spoils one byte of a good pattern: the one at 20 turns the call 0x410B into 0x410C.
    struct Case {
        uint32_t at;
        uint8_t value;
    } breaks[] = {{14, 0x67}, {15, 0x67}, {16, 0xCD}, {17, 0xF5}, {19, 0xD2}, {20, 0x0C}, {21, 0x42}, {22, 0x08}, {24, 0x9E}, {26, 0xDD}, {28, 0x12}};
    for (const Case& c : breaks) {
        std::vector<uint8_t> r(64, 0);
        plant(r, 20, 0x410B);
        r[c.at] = c.value;
        EXPECT_FALSE(vf4preview::camera_code_at(r.data(), r.size(), 20)) << c.at;
    }
    // The masked nibbles of the first word are free.
    std::vector<uint8_t> r(64, 0);
    plant(r, 20, 0x410B);
    r[14] = 0x03;
    EXPECT_TRUE(vf4preview::camera_code_at(r.data(), r.size(), 20));
}

TEST(PreviewCamera, CodePatchScansEvery600CallsWhileMissing) {
    vf4preview::reset_camera_code();
    std::vector<uint8_t> ram(4 * 1024 * 1024 + 64, 0);
    Pokes p{{}, &ram};
    auto call = [&] {
        return vf4preview::patch_camera_code(ram.data(), ram.size(), 1, std::ref(p));
    };
    EXPECT_EQ(call(), 0u);  // the first call scans and finds nothing
    // 0x3FFFF6 + 10 is 0x400000, so the pattern ends right at the 4 MB limit.
    plant(ram, 0x3FFFF6, 0x410B);  // the last offset a scan tests
    // These 599 calls don't scan, so the code planted above goes unseen.
    for (int n = 1; n < 600; ++n)
        ASSERT_EQ(call(), 0u) << n;
    EXPECT_TRUE(p.seen.empty());
    EXPECT_EQ(call(), 0x3FFFF6u);  // the 600th call after the first
    ASSERT_EQ(p.seen.size(), 1u);
    EXPECT_EQ(p.seen[0], (std::pair<uint32_t, uint16_t>{0x3FFFF6, 0x0009}));
    // Remembered: no scan, and an existing no-operation is not written.
    EXPECT_EQ(call(), 0x3FFFF6u);
    EXPECT_EQ(p.seen.size(), 1u);
    // Other versions keep their own site and counter.
    EXPECT_EQ(vf4preview::patch_camera_code(ram.data(), ram.size(), 0, std::ref(p)), 0x3FFFF6u);
    // Version 0 scanned on its first call and found 0x0009 already in place.
    EXPECT_EQ(p.seen.size(), 1u);
    vf4preview::reset_camera_code();
}

TEST(PreviewCamera, CodeScanStopsAtFourMegabytes) {
    vf4preview::reset_camera_code();
    // The 64 extra bytes let the pattern at 0x3FFFF8 fit in the buffer, so the scan's limit
    // rejects it, not the size.
    std::vector<uint8_t> ram(4 * 1024 * 1024 + 64, 0);
    Pokes p{{}, &ram};
    plant(ram, 0x3FFFF8, 0x410B);
    EXPECT_EQ(vf4preview::patch_camera_code(ram.data(), ram.size(), 2, std::ref(p)), 0u);
    ram.assign(ram.size(), 0);
    // 6 is the lowest possible site, since the pattern begins six bytes before it; 0 can therefore
    // mean none found.
    plant(ram, 6, 0x0009);
    for (int n = 1; n < 600; ++n)
        vf4preview::patch_camera_code(ram.data(), ram.size(), 2, std::ref(p));
    EXPECT_EQ(vf4preview::patch_camera_code(ram.data(), ram.size(), 2, std::ref(p)), 6u);
    EXPECT_TRUE(p.seen.empty());  // already 0x0009
    vf4preview::reset_camera_code();
}

}  // namespace
