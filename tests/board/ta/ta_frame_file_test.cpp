// The TA frame file: round trip and refusal of damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "board/ta/ta_frame_file.h"

namespace {

using naomi2::Ta;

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
    EXPECT_EQ(bytes.size(), 8 + 4 + 0x8000 + 4 + 96 + 4 + 9u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QVTAFRM1");
    Ta::Frame g;
    ASSERT_TRUE(naomi2::decode_ta_frame(bytes.data(), bytes.size(), g));
    EXPECT_EQ(g.regs, f.regs);
    EXPECT_EQ(g.fifo, f.fifo);
    EXPECT_EQ(g.geometry, f.geometry);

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
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    bad = good;
    bad.push_back(0);
    cases.push_back({"trailing byte", bad});
    bad = good;
    bad[12 + 0x8000 + 3] = 0x7F;  // FIFO length past the end
    cases.push_back({"fifo length", bad});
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

}  // namespace
