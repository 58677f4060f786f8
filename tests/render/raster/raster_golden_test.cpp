// Small pictures drawn by the CPU raster and compared with the PNGs under
// tests/render/golden, which a reader can open and judge. With
// QV_UPDATE_GOLDEN=1 in the environment the test writes them instead.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/render/raster/raster_scene.h"
#include "tests/support/texture_builder.h"

namespace {

using naomi2::rend::kOpaque;
using naomi2::rend::kTranslucent;
using qvtest::RasterScene;
using qvtest::vertex;
namespace isp = qvtest::isp;
namespace tsp = qvtest::tsp;

// Each test hands expect_golden a function that builds a scene. expect_golden draws it, sets every
// alpha to full, then either saves the result through write_png or loads the stored picture
// through read_png and counts the pixels that differ. Pixels travel as packed 32-bit words, row
// after row without padding, so both PNG functions work on the vector's memory directly.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // bytes R, G, B, A
};

bool write_png(const std::string& path, const Image& img) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a failure in any later png call ends in
    // this branch, which frees both structs and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < img.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(img.pixels.data() + size_t{y} * img.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
    return std::fclose(f) == 0;
}

bool read_png(const std::string& path, Image& img) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asking for RGBA makes libpng convert whatever layout the file has, so one pixel fills one
    // 32-bit word. The zero row stride below means tightly packed rows.
    image.format = PNG_FORMAT_RGBA;
    img.width = image.width;
    img.height = image.height;
    img.pixels.assign(size_t{image.width} * image.height, 0);
    return png_image_finish_read(&image, nullptr, img.pixels.data(), 0, nullptr) != 0;
}

void expect_golden(const char* name, uint32_t width, uint32_t height, const std::function<void(RasterScene&)>& build) {
    RasterScene s;
    build(s);
    Image drawn{width, height, s.draw(width, height, 0xFF302020)};
    for (uint32_t& p : drawn.pixels) p |= 0xFF000000u;  // as the picture drawer leaves it
    const std::string path = std::string(QV_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
    const char* update = std::getenv("QV_UPDATE_GOLDEN");
    // Only the exact value 1 writes; an empty value or 0 still compares. A writing run returns
    // before any comparison.
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(write_png(path, drawn)) << path;
        return;
    }
    Image want;
    ASSERT_TRUE(read_png(path, want)) << "missing " << path << " (QV_UPDATE_GOLDEN=1 writes it)";
    // Both sizes must match before the loop below, which indexes the loaded pixels by the drawn
    // picture's count.
    ASSERT_EQ(want.width, width);
    ASSERT_EQ(want.height, height);
    size_t differ = 0;
    // The match is exact, with no tolerance. A pixel counts once however many channels differ, and
    // one total replaces a message per pixel.
    for (size_t i = 0; i < drawn.pixels.size(); ++i) differ += drawn.pixels[i] != want.pixels[i];
    EXPECT_EQ(differ, 0u) << name << ": pixels differ from the golden picture";
}

TEST(RasterGolden, GouraudAndDepth) {
    // Two shaded triangles crossing in depth over a flat one.
    expect_golden("gouraud_depth", 96, 64, [](RasterScene& s) {
        const int32_t flat = s.polygon(kOpaque, isp::depth(7));
        // polygon() turns gouraud on, so it is cleared here. Only the third corner is brown, which
        // makes flat and interpolated shading look different.
        s.last().gouraud = 0;
        s.triangle(flat, vertex(4, 60, 0.1f), vertex(92, 60, 0.1f), vertex(48, 30, 0.1f, 0xFF806040));
        // Mode 6 passes on greater or equal z, and larger z is nearer, so both triangles win over
        // the floor at 0.1.
        const int32_t g = s.polygon(kOpaque, isp::depth(6));
        s.triangle(g, vertex(6, 4, 0.2f, 0xFF0000FF), vertex(70, 10, 0.8f, 0xFF00FF00), vertex(20, 58, 0.5f, 0xFFFF0000));
        s.triangle(g, vertex(90, 6, 0.8f, 0xFFFFFF00), vertex(84, 58, 0.2f, 0xFF00FFFF), vertex(26, 30, 0.5f, 0xFFFF00FF));
    });
}

TEST(RasterGolden, TexturedPerspective) {
    // A checkerboard floor going into the distance: perspective, mipmaps
    // and bilinear filtering; a second, point-sampled mirrored quad.
    expect_golden("textured_floor", 128, 96, [](RasterScene& s) {
        qvtest::TextureMemory mem;
        const uint32_t base = 0x10000, side = 32;
        for (uint32_t m = 0; (1u << m) <= side; ++m) {
            const uint32_t n = 1u << m;
            std::vector<uint16_t> texels(n * n);
            for (uint32_t y = 0; y < n; ++y)
                for (uint32_t x = 0; x < n; ++x) {
                    // The board has 8 x 8 squares at every level: 4 texels wide at n = 32, 1 at n
                    // = 8. Below 8 the squares no longer fit, hence the grey.
                    const bool dark = ((x * 8 / n) ^ (y * 8 / n)) & 1;
                    texels[y * n + x] = n >= 8 ? (dark ? 0x18E3 : 0xFFE0) : 0x8410;  // small levels grey
                }
            // Levels lie smallest first, two bytes a texel, after a gap of three texels. Level m
            // starts at texel 3 + (4^m - 1) / 3: 3, 4, 8, 24 and so on, so the 32 x 32 level
            // starts at texel 344, byte 688.
            mem.twiddled16(base + 2 * (3 + ((1u << 2 * m) - 1) / 3), n, n, texels);
        }
        // This must come before drawing, since draw() fills the texture memory with zeros when it
        // is still empty.
        s.vram = mem.vram;
        // Bit 31 marks mipmaps, bit 27 the 565 format, and the address counts in units of 8 bytes:
        // 0x10000 becomes 0x2000.
        const uint32_t tcw = 1u << 31 | 1u << 27 | base / 8;
        // Each size field holds 2 for 8 << 2 = 32 texels, so it has to change together with side.
        const uint32_t sz = 2u << 3 | 2u;
        const int32_t floor = s.polygon(kOpaque, isp::depth(7), tsp::kReplace | tsp::fog(2) | tsp::kBilinear | sz, tcw, true);
        auto v = [](float x, float y, float z, float u, float vv) { return vertex(x, y, z, ~0u, u, vv); };
        // Four repeats, 128 texels, span 208 pixels at the near edge but only 20 at the far one,
        // so the floor goes from magnified to strongly reduced.
        s.triangle(floor, v(-40, 95, 1.0f, 0, 0), v(168, 95, 1.0f, 4, 0), v(54, 40, 0.05f, 0, 40));
        s.triangle(floor, v(168, 95, 1.0f, 4, 0), v(74, 40, 0.05f, 4, 40), v(54, 40, 0.05f, 0, 40));
        // Without kBilinear this polygon is point sampled. Its coordinates run below 0 and above
        // 1, so mirrored repeats show on both axes.
        const int32_t sign = s.polygon(kOpaque, isp::depth(7), tsp::kReplace | tsp::fog(2) | 3u << 17 | sz, tcw, true);
        s.triangle(sign, v(8, 4, 0.5f, -1, -1), v(56, 4, 0.5f, 2, -1), v(8, 36, 0.5f, -1, 1));
        s.triangle(sign, v(56, 4, 0.5f, 2, -1), v(56, 36, 0.5f, 2, 1), v(8, 36, 0.5f, -1, 1));
    });
}

TEST(RasterGolden, TranslucencyAndShadow) {
    // A shadowed floor with a volume's shadow, translucent panes over it.
    expect_golden("translucent_shadow", 96, 64, [](RasterScene& s) {
        s.reg(0x74, 96);
        const int32_t floor = s.polygon(kOpaque, isp::depth(7));
        s.last().shadow = 1;
        s.triangle(floor, vertex(0, 0, 0.1f, 0xFF60A0E0), vertex(96, 0, 0.1f, 0xFF80C060), vertex(0, 64, 0.1f, 0xFF4080C0));
        s.triangle(floor, vertex(96, 0, 0.1f, 0xFF80C060), vertex(96, 64, 0.1f, 0xFF40A040), vertex(0, 64, 0.1f, 0xFF4080C0));
        naomi2::rend::Volume vol;
        vol.isp = 1u << 29;
        vol.toggle = 1;
        vol.count = 1;
        // Coordinates are grouped by axis: the corners are (20, 10), (70, 20) and (30, 56). At z
        // 0.5 the triangle lies in front of the floor at 0.1, which it must to darken it.
        s.scene.volume_triangles.push_back({{20, 70, 30}, {10, 20, 56}, {0.5f, 0.5f, 0.5f}});
        s.scene.opaque_volumes.push_back(vol);
        const int32_t pane = s.polygon(kTranslucent, isp::depth(6), tsp::blend(4, 5) | tsp::fog(2) | tsp::kUseAlpha);
        s.triangle(pane, vertex(40, 4, 0.6f, 0x800000FF), vertex(90, 30, 0.6f, 0x800000FF), vertex(50, 60, 0.6f, 0x80FFFF00));
        // This pane is farther than the first but added after it, and the two overlap, so the
        // picture also depends on how translucent triangles are ordered.
        s.triangle(pane, vertex(4, 40, 0.3f, 0x4000FF00), vertex(60, 34, 0.3f, 0xC000FF00), vertex(30, 62, 0.3f, 0x40FFFFFF));
    });
}

}  // namespace
