// End to end: n2run runs the rendering BIOS and draws what it sends.
// Its strips are flat green down the left half of the picture, growing
// from one triangle to four as the renders go on. Both rasters draw them
// alike: every edge lies on pixel boundaries, so coverage rules agree. The
// GPU case also shows that the emulated processor's rounding mode, which
// the drawing thread carries, does not reach the Vulkan driver.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

bool read_png(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    out.pixels.assign(size_t{image.width} * image.height, 0);
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

class N2runRaster : public ::testing::TestWithParam<const char*> {};

TEST_P(N2runRaster, PicturesShowTheStripsTheBiosSends) {
    const std::string raster = GetParam();
    const std::string dir = std::string(QV_BINARY_DIR) + "/tests/render_n2run_raster_" + raster;
    std::filesystem::remove_all(dir);
    const std::string err = dir + ".err";
    const std::string command = std::string(QV_N2RUN) + " --bios-image " + QV_BINARY_DIR +
                                "/tests/bios/ta_render.bin --fields 10 --pictures " + dir + " --raster " + raster +
                                " > /dev/null 2> " + err;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::stringstream said;
    said << std::ifstream(err).rdbuf();
    if (said.str().find("No GPU (Vulkan) device: drawing on the CPU") != std::string::npos)
        GTEST_SKIP() << "no Vulkan device";

    constexpr uint32_t kGreen = 0xFF40C020u;  // ARGB 0xFF20C040 as bytes R, G, B, A
    Picture first, fourth;
    ASSERT_TRUE(read_png(dir + "/picture-000001.png", first));
    ASSERT_TRUE(read_png(dir + "/picture-000004.png", fourth));
    ASSERT_EQ(first.width, 640u);
    ASSERT_EQ(first.height, 480u);
    // One triangle (64,64) (320,64) (64,240) in the first picture.
    EXPECT_EQ(first.at(100, 100), kGreen);
    EXPECT_EQ(first.at(64, 64), kGreen);   // the corner's own pixel
    EXPECT_NE(first.at(63, 100), kGreen);  // left of the left edge
    EXPECT_NE(first.at(300, 200), kGreen);  // below the diagonal
    EXPECT_NE(first.at(100, 300), kGreen);
    // Six corners, four triangles: the whole 256 x 352 rectangle, edges
    // at pixel boundaries covering exactly columns 64-319, rows 64-415.
    uint32_t green = 0;
    for (uint32_t y = 0; y < fourth.height; ++y)
        for (uint32_t x = 0; x < fourth.width; ++x) {
            const bool inside = x >= 64 && x < 320 && y >= 64 && y < 416;
            green += fourth.at(x, y) == kGreen;
            if (inside != (fourth.at(x, y) == kGreen)) {
                ADD_FAILURE() << "pixel " << x << "," << y;
                return;
            }
        }
    EXPECT_EQ(green, 256u * 352u);
}

INSTANTIATE_TEST_SUITE_P(Rasters, N2runRaster, ::testing::Values("cpu", "gpu"));

}  // namespace
