// The synthetic title screen repaired for a 16:9 picture and drawn by the
// CPU raster, compared with tests/render/golden/wide_title.png, which a
// reader can open: the oval continues into both sides. With
// QV_UPDATE_GOLDEN=1 in the environment the test writes it instead.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "render/raster/cpu_raster.h"
#include "tests/render/widescreen/wide_scene.h"

namespace {

// Pixels are read as bytes R, G, B, A, and a row stride of 0 tells libpng that the rows lie
// tightly packed. The result is false when the file can't be written.
bool save_png(const std::string& path, uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Reading takes two steps: the header gives the size, then the format is set so that libpng
// converts the file to RGBA, four bytes for each element of pixels. If the first step fails, w, h
// and pixels keep their old values.
bool load_png(const std::string& path, uint32_t& w, uint32_t& h, std::vector<uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    w = image.width, h = image.height;
    pixels.assign(size_t(w) * h, 0);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

TEST(WideGolden, TitleScreenAt16By9) {
    qvtest::WideScene w;
    w.sw.debug = 0;
    qvtest::title_screen(w);
    w.run(854);
    ASSERT_TRUE(w.flags.sides_filled);
    std::vector<uint8_t> regs(0x8000, 0), vram(0x1000000, 0);
    naomi2::rend::RasterParams params;
    params.x_offset = w.flags.side;
    std::vector<uint32_t> pixels(size_t(854) * 480, 0xFF000000u);
    naomi2::rend::cpu_raster_picture(w.scene, regs.data(), vram.data(), w.cache, pixels.data(), 854, 480, params);
    // Alpha is forced to opaque before both the write and the compare, so only colour can make a
    // pixel differ.
    for (uint32_t& p : pixels) p |= 0xFF000000u;

    const std::string path = std::string(QV_SOURCE_DIR) + "/tests/render/golden/wide_title.png";
    // Only the exact value 1 writes the picture, and that run returns before the compare.
    if (const char* update = std::getenv("QV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(save_png(path, 854, 480, pixels)) << path;
        return;
    }
    uint32_t gw = 0, gh = 0;
    std::vector<uint32_t> want;
    ASSERT_TRUE(load_png(path, gw, gh, want)) << "missing " << path << " (QV_UPDATE_GOLDEN=1 writes it)";
    // The size must match first, because the loop below indexes want by the positions of pixels.
    ASSERT_EQ(gw, 854u);
    ASSERT_EQ(gh, 480u);
    size_t differ = 0;
    for (size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != want[i];
    EXPECT_EQ(differ, 0u) << "pixels differ from the golden wide picture";
}

}  // namespace
