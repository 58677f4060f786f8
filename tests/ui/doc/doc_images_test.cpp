/*
 * Builds small BMP and PNG files in a test directory and checks how they are read, found by source
 * and drawn. The BMP tests make the bytes by hand, write them out, load them into a ui::picture
 * and compare pixels packed with red in the low byte, so 0xFF0000FF is opaque red. The sprite
 * tests first declare sheets on a ui::images, which then turns a source into a picture and the
 * cell within it. The last test gives such a set to a document and checks the scaled result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "plat/png_file.h"
#include "tests/support/test_dir.h"
#include "ui/doc/doc.h"
#include "ui/doc/doc_images.h"

namespace {

// BMP numbers are little-endian. Shifting the bytes out one by one gives that order on every host.
void put32(std::vector<unsigned char>& d, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        d.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& d, std::uint16_t v) {
    d.push_back(static_cast<unsigned char>(v));
    d.push_back(static_cast<unsigned char>(v >> 8));
}

// A BMP of w x h; pixel(x, y) gives RGBA with y from the top.
std::vector<unsigned char> bmp(int w, int h, int bits, bool top_down, bool fields,
                               std::uint32_t (*pixel)(int, int)) {
    // Rows are padded to a multiple of four bytes: three pixels of 24 bits take 9 bytes, and (9 +
    // 3) & ~3 gives 12.
    std::size_t stride = (static_cast<std::size_t>(w) * bits / 8 + 3) & ~std::size_t(3);
    // The four channel masks add 16 bytes to the 40-byte header, so pixels start at byte 54
    // without them and at byte 70 with them.
    std::uint32_t header = fields ? 56 : 40, offset = 14 + header;
    std::vector<unsigned char> d = {'B', 'M'};
    put32(d, offset + static_cast<std::uint32_t>(stride * h));
    put32(d, 0);
    put32(d, offset);
    put32(d, header);
    put32(d, static_cast<std::uint32_t>(w));
    // A negative height is how a BMP says that its first row is the top one.
    put32(d, static_cast<std::uint32_t>(top_down ? -h : h));
    put16(d, 1);
    put16(d, static_cast<std::uint16_t>(bits));
    // Compression 3 means that the channel masks below describe the pixels, and 0 means plain BGR
    // order.
    put32(d, fields ? 3 : 0);
    for (int i = 0; i < 5; ++i)
        put32(d, 0);
    if (fields) {  // R, G, B, A in the byte order R G B A
        put32(d, 0x000000FF);
        put32(d, 0x0000FF00);
        put32(d, 0x00FF0000);
        put32(d, 0xFF000000);
    }
    for (int row = 0; row < h; ++row) {
        // Without top_down the first row in the file is the bottom one, y = h - 1, so the callback
        // sees the same picture in both layouts.
        int y = top_down ? row : h - 1 - row;
        std::size_t start = d.size();
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = pixel(x, y);
            unsigned char r = p & 0xFF, g = p >> 8 & 0xFF, b = p >> 16 & 0xFF, a = p >> 24;
            if (fields)
                d.insert(d.end(), {r, g, b, a});
            else if (bits == 32)
                d.insert(d.end(), {b, g, r, a});
            else
                d.insert(d.end(), {b, g, r});
        }
        d.resize(start + stride, 0);
    }
    return d;
}

// Red on the left edge, half-clear green along the rest of the top, blue elsewhere. A flipped read
// or swapped channels would change one of the pixels tested.
std::uint32_t stripes(int x, int y) { return x == 0 ? 0xFF0000FFu : y == 0 ? 0x8000FF00u : 0xFFFF0000u; }

void write(const std::string& path, const std::vector<unsigned char>& d) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test reads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
}

std::uint32_t at(const ui::picture& p, int x, int y) {
    const std::uint8_t* s = &p.px[(static_cast<std::size_t>(y) * p.w + x) * 4];
    // The alpha byte is widened to unsigned first, since 0xFF << 24 does not fit in a signed int.
    return s[0] | s[1] << 8 | s[2] << 16 | std::uint32_t(s[3]) << 24;
}

TEST(DocImages, BmpRowsOrderPaddingAndFields) {
    TestDir dir;
    struct row {
        const char* what;
        int bits;
        bool top_down, fields;
        std::uint32_t row0;  // pixel (1, 0)
    } rows[] = {
        {"24 bits, bottom up, padded rows", 24, false, false, 0xFF00FF00u},
        {"32 bits with its alpha", 32, false, false, 0x8000FF00u},
        {"32 bits with fields, top down", 32, true, true, 0x8000FF00u},
    };
    for (const row& r : rows) {
        write(dir.file("a.bmp"), bmp(3, 2, r.bits, r.top_down, r.fields, stripes));
        ui::picture p;
        ASSERT_TRUE(ui::read_picture(dir.file("a.bmp"), p)) << r.what;
        EXPECT_EQ(p.w, 3);
        EXPECT_EQ(p.h, 2);
        EXPECT_EQ(at(p, 0, 1), 0xFF0000FFu) << r.what;
        EXPECT_EQ(at(p, 1, 0), r.row0) << r.what;
        EXPECT_EQ(at(p, 2, 1), 0xFFFF0000u) << r.what;
    }
    // 32 bits whose fourth byte is never used: opaque.
    write(dir.file("b.bmp"), bmp(2, 2, 32, false, false, [](int, int) { return 0x00336699u; }));
    ui::picture p;
    ASSERT_TRUE(ui::read_bmp_picture(dir.file("b.bmp"), p));
    // When the fourth byte is zero in every pixel it is taken as filler, not alpha, so 0x00336699
    // reads as 0xFF336699. Otherwise such a picture would be invisible.
    EXPECT_EQ(at(p, 1, 1), 0xFF336699u);
}

TEST(DocImages, BadFilesReadAsNothing) {
    TestDir dir;
    std::vector<unsigned char> good = bmp(4, 4, 24, false, false, stripes);
    // The good file is 54 + 4 * 12 = 102 bytes, so the cut one lacks most of its last stored row.
    std::vector<unsigned char> cut(good.begin(), good.end() - 10), sixteen = good, huge = good, junk = {'B', 'M', 1};
    // Byte 28 is the low byte of the bits per pixel, and 16 is a depth the reader refuses.
    sixteen[28] = 16;
    // Bytes 18 to 21 are the width. It becomes 0x00FFFFFF, still positive, but far more pixels
    // than the file holds.
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF;
    for (const auto& d : {cut, sixteen, huge, junk}) {
        write(dir.file("x.bmp"), d);
        ui::picture p;
        EXPECT_FALSE(ui::read_picture(dir.file("x.bmp"), p));
        EXPECT_EQ(p.w, 0);
    }
    ui::picture p;
    EXPECT_FALSE(ui::read_picture(dir.file("absent.png"), p));
    write(dir.file("x.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_FALSE(ui::read_picture(dir.file("x.png"), p));
}

TEST(DocImages, TheShippedCheckMark) {
    ui::picture p;
    ASSERT_TRUE(ui::read_picture(std::string(QV_SOURCE_DIR) + "/assets/ui/check.bmp", p));
    EXPECT_EQ(p.w, 32);
    EXPECT_EQ(p.h, 32);
    int green = 0, clear = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint32_t v = at(p, x, y);
            // Each comparison adds 0 or 1. The limits are loose counts out of 32 * 32 = 1024
            // pixels, so small edits to the drawing still pass.
            green += v >> 24 == 0xFF && (v >> 8 & 0xFF) > 0xC0;
            clear += v >> 24 == 0;
        }
    EXPECT_GT(green, 60);
    EXPECT_GT(clear, 600);
}

TEST(DocImages, SpritesAndFilesAreFoundSafely) {
    TestDir dir;
    std::vector<std::uint32_t> px(8 * 4, 0xFF0000FFu);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            px[static_cast<std::size_t>(y) * 8 + x] = 0xFF00FF00u;
    std::string error;
    ASSERT_TRUE(write_png(dir.file("sheet.png"), px.data(), 8, 4, error)) << error;
    // The first directory does not exist, so finding the sheet shows that the search goes on to
    // the next one.
    ui::images im({dir.file("none"), dir.str()});
    im.declare("a{color:red} @spritesheet s { src: sheet.png; red: 0px 0px 4px 4px; green: 4px 0px 4px 4px; "
               "out: 6px 0px 4px 4px; } @spritesheet up { src: ../sheet.png; up: 0 0 1 1; }");
    // Only the three sprites of the first sheet count. The sheet whose source climbs with ".." is
    // dropped when declared, while "out" is accepted and fails later in find, because 6 + 4 = 10
    // exceeds the sheet's width of 8.
    EXPECT_EQ(im.sprite_count(), 3u);
    ui::box cell;
    const ui::picture* p = im.find("sprite:green", cell);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cell.x, 4);
    EXPECT_EQ(cell.w, 4);
    EXPECT_EQ(at(*p, cell.x, 0), 0xFF00FF00u);
    EXPECT_EQ(im.find("sprite:out", cell), nullptr);  // past the sheet's edge
    EXPECT_EQ(im.find("sprite:up", cell), nullptr);
    EXPECT_EQ(im.find("sprite:blue", cell), nullptr);
    // A plain file name gives the whole picture as its cell, hence the width of 8 below.
    EXPECT_NE(im.find("sheet.png", cell), nullptr);
    EXPECT_EQ(cell.w, 8);
    EXPECT_EQ(im.find("../sheet.png", cell), nullptr);
    // An absolute path is refused even though the file is there.
    EXPECT_EQ(im.find(dir.file("sheet.png"), cell), nullptr);
}

TEST(DocImages, SpriteAttributesBecomeSources) {
    EXPECT_EQ(ui::sprite_sources("<div><img class=\"flag\" sprite=\"flag-jp\"/>x</div>"),
              "<div><img src=\"sprite:flag-jp\" class=\"flag\" sprite=\"flag-jp\"/>x</div>");
    // A source already present wins over the sprite, and a tag that does not end is left as it
    // was.
    EXPECT_EQ(ui::sprite_sources("<img src=\"a.png\" sprite=\"b\"/>"), "<img src=\"a.png\" sprite=\"b\"/>");
    EXPECT_EQ(ui::sprite_sources("<img sprite=\"open"), "<img sprite=\"open");
    EXPECT_EQ(ui::sprite_sources("no images"), "no images");
}

TEST(DocImages, ImgElementsDrawTheirPictureScaledToTheirBox) {
    TestDir dir;
    std::vector<std::uint32_t> px(8 * 4, 0xFF0000FFu);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            px[static_cast<std::size_t>(y) * 8 + x] = 0xFF00FF00u;
    std::string error;
    ASSERT_TRUE(write_png(dir.file("sheet.png"), px.data(), 8, 4, error));
    auto im = std::make_shared<ui::images>(std::vector<std::string>{dir.str()});
    im->declare("@spritesheet s { src: sheet.png; green: 4px 0px 4px 4px; }");
    ui::document doc(ui::load_fonts(""));
    doc.set_images(im);
    doc.set_size(100, 50, 1.0);
    ASSERT_TRUE(doc.load("<rml><body><img class=\"a\" sprite=\"green\"/><img class=\"b\" src=\"sheet.png\"/>"
                         "<img class=\"c\" sprite=\"none\"/></body></rml>",
                         "img{position:absolute;top:0dp;width:20dp;height:10dp}.a{left:0dp}.b{left:40dp}"
                         ".c{left:70dp}"));
    ui::rgba_image out;
    out.resize(100, 50);
    doc.draw(out);
    auto pixel = [&](int x, int y) {
        const std::uint8_t* s = &out.px[(static_cast<std::size_t>(y) * out.w + x) * 4];
        return s[0] | s[1] << 8 | s[2] << 16 | std::uint32_t(s[3]) << 24;
    };
    EXPECT_EQ(pixel(2, 2), 0xFF00FF00u);
    // The 4 by 4 sprite fills its 20 by 10 box right up to the last pixel.
    EXPECT_EQ(pixel(19, 9), 0xFF00FF00u);
    EXPECT_EQ(pixel(41, 5), 0xFF0000FFu);  // the whole sheet: red on the left
    // The 8-pixel sheet is stretched over x 40 to 60, so the change from red to green falls at
    // about x = 50.
    EXPECT_EQ(pixel(58, 5), 0xFF00FF00u);
    EXPECT_EQ(pixel(75, 5) >> 24, 0u);  // an unknown sprite draws nothing
    EXPECT_EQ(pixel(25, 5) >> 24, 0u);
}

}  // namespace
