// End to end: `n2run render --blend W` draws a geometry-chip model between
// where two frame files have it.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/ta/ta_frame_file.h"
#include "tests/support/geometry_builder.h"

namespace {

// A white square of side 1 at eye-space x, depth 2: 100 pixels wide,
// from 320 + 100 * (x - 0.5) to 320 + 100 * (x + 0.5).
naomi2::Ta::Frame square_at(float x) {
    qvtest::GeometryList g;
    // The negative scale cancels the negative z: a corner at x 0.5 lands at 320 + -200 * 0.5 / -2
    // = 370.
    g.projection(-200, 320, -200, 240).material(0, 1u << 9, 0, 0);
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
    // The strip zigzags, left then right on each row, so four corners make two triangles; the last
    // one carries the end mark.
    std::vector<qvtest::ModelVertex> v = {{-0.5f, -0.5f, -2}, {0.5f, -0.5f, -2}, {-0.5f, 0.5f, -2}, {0.5f, 0.5f, -2}};
    v.back().end = true;
    g.matrix(eye).model(2, v, {.isp = 7u << 29, .tsp = 1u << 29 | 2u << 22});
    naomi2::Ta::Frame f;
    f.geometry = g.bytes();
    return f;
}

// Returns one pixel as R, G, B, A bytes in memory. A file that cannot be read gives 0 and leaves
// width as it was; x and y must lie inside the picture.
uint32_t pixel(const std::string& path, uint32_t x, uint32_t y, uint32_t& width) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> px(size_t{image.width} * image.height);
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return 0;
    width = image.width;
    return px[size_t{y} * image.width + x];
}

TEST(N2runBlend, TheInBetweenPictureLiesBetweenTheTwoFrames) {
    const std::string dir = std::string(QV_BINARY_DIR) + "/tests/render_n2run_blend";
    // Pictures left by an earlier run could otherwise satisfy the checks below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(naomi2::write_ta_frame_file(dir + "/a.qvta", square_at(0), error)) << error;
    ASSERT_TRUE(naomi2::write_ta_frame_file(dir + "/b.qvta", square_at(0.5f), error)) << error;
    const std::string n2run = std::string(QV_N2RUN) + " render " + dir + "/a.qvta " + dir + "/b.qvta -o " + dir;
    ASSERT_EQ(std::system((n2run + " --blend 0.5 > /dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((n2run + " > /dev/null 2>&1").c_str()), 0);
    // A weight of 2 must be refused with a non-zero exit status.
    ASSERT_NE(std::system((n2run + " --blend 2 > /dev/null 2>&1").c_str()), 0);
    const uint32_t white = 0xFFFFFFFFu;
    uint32_t width = 0;
    // Frame a covers 270-369, frame b 320-419, halfway 295-394.
    const std::string between = dir + "/b-between.png";
    // Column 300 lies in a and halfway but left of b, column 410 in b alone, so the two tell the
    // between picture from b's. Each file also has a check for white, since the 0 of an unreadable
    // file would pass the others.
    EXPECT_EQ(pixel(between, 300, 240, width), white);
    EXPECT_EQ(width, 640u);
    EXPECT_NE(pixel(between, 410, 240, width), white);
    EXPECT_NE(pixel(dir + "/b.png", 300, 240, width), white);
    EXPECT_EQ(pixel(dir + "/b.png", 410, 240, width), white);
    EXPECT_EQ(pixel(dir + "/a.png", 300, 240, width), white);
}

}  // namespace
