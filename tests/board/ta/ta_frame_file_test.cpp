// The TA frame file: round trip and refusal of damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <zstd.h>

#include "board/ta/ta_frame_file.h"

namespace {

using naomi2::Ta;

// Multiplying by 31, an odd number, walks the registers through all 256 byte values before
// repeating, so a shifted or cut register block fails the comparison. The FIFO holds three 32-byte
// packets. The geometry is one record: a kind byte, a little-endian length of 4 and four payload
// bytes.
Ta::Frame sample_frame() {
    Ta::Frame f;
    for (size_t i = 0; i < f.regs.size(); ++i) f.regs[i] = uint8_t(i * 31);
    f.fifo.assign(96, 0xA5);
    f.geometry = {0x80, 4, 0, 0, 0, 1, 2, 3, 4};
    return f;
}

TEST(TaFrameFile, RoundTripsThroughBytesAndFiles) {
    Ta::Frame f = sample_frame();
    std::vector<uint8_t> bytes = naomi2::encode_ta_frame(f);
    // Magic, then three blocks, each behind a 4-byte length: registers, FIFO, geometry. The sum is
    // 32893 bytes.
    EXPECT_EQ(bytes.size(), 8 + 4 + 0x8000 + 4 + 96 + 4 + 9u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QVTAFRM1");
    Ta::Frame g;
    ASSERT_TRUE(naomi2::decode_ta_frame(bytes.data(), bytes.size(), g));
    EXPECT_EQ(g.regs, f.regs);
    EXPECT_EQ(g.fifo, f.fifo);
    EXPECT_EQ(g.geometry, f.geometry);

    // Files go under the build directory, and `create_directories` accepts a directory left by an
    // earlier run.
    auto dir = std::filesystem::path(QV_BINARY_DIR) / "ta_frame_file_test";
    std::filesystem::create_directories(dir);
    std::string path = naomi2::ta_frame_file_name(dir.string(), 7);
    EXPECT_EQ(std::filesystem::path(path).filename(), "frame-000007.qvta");
    std::string error;
    ASSERT_TRUE(naomi2::write_ta_frame_file(path, f, error)) << error;
    Ta::Frame h;
    ASSERT_TRUE(naomi2::read_ta_frame_file(path, h, error)) << error;
    EXPECT_EQ(h.fifo, f.fifo);
    EXPECT_EQ(h.geometry, f.geometry);
}

// Each case breaks one thing in a good file. Decoding must fail and also leave the caller's frame
// as it was, which the three-byte FIFO put there beforehand shows.
TEST(TaFrameFile, RefusesDamagedBytes) {
    std::vector<uint8_t> good = naomi2::encode_ta_frame(sample_frame());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto bad = good;
    bad[0] = 'X';
    cases.push_back({"magic", bad});
    bad = good;
    bad[9] = 0x7F;  // register length 0x7F00
    cases.push_back({"register length", bad});
    // The geometry length still says 9, but only 8 bytes follow it.
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    bad = good;
    bad.push_back(0);
    cases.push_back({"trailing byte", bad});
    bad = good;
    // This is the top byte of the little-endian length after the registers: 96 becomes 0x7F000060.
    bad[12 + 0x8000 + 3] = 0x7F;  // FIFO length past the end
    cases.push_back({"fifo length", bad});
    // With no bytes at all `data()` may be null, so the size has to be checked before the magic is
    // read.
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        Ta::Frame f;
        f.fifo = {1, 2, 3};
        EXPECT_FALSE(naomi2::decode_ta_frame(c.bytes.data(), c.bytes.size(), f)) << c.name;
        EXPECT_EQ(f.fifo.size(), 3u) << c.name;
    }
    std::string error;
    Ta::Frame f;
    EXPECT_FALSE(naomi2::read_ta_frame_file("/nonexistent/frame.qvta", f, error));
    EXPECT_FALSE(error.empty());
}

// Writes one byte per step of 4099, just over a 4 KiB page, so its place within the page moves on
// by 3 each time (offset 4099 gets 1, 8198 gets 2). The rest stays zero, which lets the full image
// compress well.
std::vector<uint8_t> sample_vram(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i += 4099) v[i] = uint8_t(i >> 12);
    return v;
}

TEST(TaFrameFile, CarriesTheVideoMemoryImage) {
    Ta::Frame f = sample_frame();
    std::vector<uint8_t> vram = sample_vram(naomi2::kTaFrameVramBytes);
    std::vector<uint8_t> bytes = naomi2::encode_ta_frame(f, vram.data(), vram.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QVTAFRM2");
    EXPECT_LT(bytes.size(), 1u << 20);  // compressed
    Ta::Frame g;
    std::vector<uint8_t> back;
    ASSERT_TRUE(naomi2::decode_ta_frame(bytes.data(), bytes.size(), g, &back));
    EXPECT_EQ(g.fifo, f.fifo);
    EXPECT_EQ(g.geometry, f.geometry);
    EXPECT_TRUE(back == vram);
    // A smaller texture RAM (a test unit's) reads back padded with zeros.
    std::vector<uint8_t> small = sample_vram(1000);
    bytes = naomi2::encode_ta_frame(f, small.data(), small.size());
    ASSERT_TRUE(naomi2::decode_ta_frame(bytes.data(), bytes.size(), g, &back));
    ASSERT_EQ(back.size(), naomi2::kTaFrameVramBytes);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), back.begin()));
    EXPECT_EQ(back[1000], 0);
    // The older layout still reads, with no image.
    std::vector<uint8_t> old = naomi2::encode_ta_frame(f);
    // `back` still holds 16 MiB from the decode before, so finding it empty proves that decoding
    // an image-less file clears it.
    ASSERT_TRUE(naomi2::decode_ta_frame(old.data(), old.size(), g, &back));
    EXPECT_TRUE(back.empty());
}

// The image inflates into exactly 16 MiB, whatever the zstd frame says.
TEST(TaFrameFile, RefusesDamagedVideoMemory) {
    Ta::Frame f = sample_frame();
    std::vector<uint8_t> vram = sample_vram(naomi2::kTaFrameVramBytes);
    std::vector<uint8_t> good = naomi2::encode_ta_frame(f, vram.data(), vram.size());
    const size_t at = 8 + 4 + 0x8000 + 4 + 96 + 4 + 9;  // the compressed length
    // Rebuilds the file around a valid zstd frame of another image. The stored length matches the
    // packed bytes, so only the inflated size can give the file away.
    auto with_image = [&](const std::vector<uint8_t>& image) {
        std::vector<uint8_t> packed(ZSTD_compressBound(image.size()));
        // The buffer starts at the worst-case size and shrinks to what `ZSTD_compress` reports as
        // written.
        packed.resize(ZSTD_compress(packed.data(), packed.size(), image.data(), image.size(), 1));
        std::vector<uint8_t> out(good.begin(), good.begin() + long(at));
        uint32_t n = uint32_t(packed.size());
        for (int k = 0; k < 4; ++k) out.push_back(uint8_t(n >> (8 * k)));
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto bad = good;
    bad[at + 3] = 0x7F;  // length past the end of the file
    cases.push_back({"length", bad});
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    bad = good;
    // Starts after the 4-byte length, so the length stays right and only the head of the zstd
    // frame is spoiled.
    for (size_t i = at + 4; i < at + 40 && i < bad.size(); ++i) bad[i] ^= 0x5A;
    cases.push_back({"garbled", bad});
    cases.push_back({"short image", with_image(std::vector<uint8_t>(1 << 20, 7))});
    // One byte over the limit, the smallest excess there is.
    cases.push_back({"long image", with_image(std::vector<uint8_t>(naomi2::kTaFrameVramBytes + 1, 7))});
    cases.push_back({"no length", std::vector<uint8_t>(good.begin(), good.begin() + long(at))});
    for (const Case& c : cases) {
        Ta::Frame g;
        // The single byte is a marker: a refused file must not touch the image either.
        std::vector<uint8_t> back = {1};
        EXPECT_FALSE(naomi2::decode_ta_frame(c.bytes.data(), c.bytes.size(), g, &back)) << c.name;
        EXPECT_EQ(back.size(), 1u) << c.name;
    }
}

}  // namespace
