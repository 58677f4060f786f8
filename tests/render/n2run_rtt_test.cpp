// End to end: `n2run render` on a frame that renders to a texture draws it
// into its texture and names it, writing no picture of stale pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/ta/ta_frame_file.h"
#include "tests/support/geometry_builder.h"

namespace {

// Both kinds of frame hold the same square, columns 270-369 and rows 190-289; to_texture changes
// one register and nothing else.
naomi2::Ta::Frame white_square(bool to_texture) {
    qvtest::GeometryList g;
    g.projection(-200, 320, -200, 240).material(0, 1u << 9, 0, 0);
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<qvtest::ModelVertex> v = {{-0.5f, -0.5f, -2}, {0.5f, -0.5f, -2}, {-0.5f, 0.5f, -2}, {0.5f, 0.5f, -2}};
    v.back().end = true;
    g.matrix(eye).model(2, v, {.isp = 7u << 29, .tsp = 1u << 29 | 2u << 22});
    naomi2::Ta::Frame f;
    f.geometry = g.bytes();
    if (to_texture) {
        // The word comes to 0x01100000: bit 24 set above the address 0x100000.
        const uint32_t sof1 = 1u << 24 | 0x100000;  // FB_W_SOF1: into video memory at 1 MiB
        std::memcpy(&f.regs[0x060], &sof1, 4);
    }
    return f;
}

TEST(N2runRender, ARenderToATextureIsNamedAndWritesNoPicture) {
    const std::string dir = std::string(QV_BINARY_DIR) + "/tests/render_n2run_rtt";
    std::filesystem::remove_all(dir);
    // The shell opens out.txt and err.txt in here before n2run starts, so the directory must exist
    // first.
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(naomi2::write_ta_frame_file(dir + "/texture.qvta", white_square(true), error)) << error;
    ASSERT_TRUE(naomi2::write_ta_frame_file(dir + "/picture.qvta", white_square(false), error)) << error;
    // The texture frame comes first, so picture.png also shows that the run goes on to the next
    // file after it.
    const std::string command = std::string(QV_N2RUN) + " render " + dir + "/texture.qvta " + dir +
                                "/picture.qvta -o " + dir + " > " + dir + "/out.txt 2> " + dir + "/err.txt";
    // A render to a texture is no error: the exit status stays 0.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::stringstream out, err;
    out << std::ifstream(dir + "/out.txt").rdbuf();
    err << std::ifstream(dir + "/err.txt").rdbuf();
    EXPECT_FALSE(std::filesystem::exists(dir + "/texture.png"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/picture.png"));
    // The search covers printed paths too, so the directory's own name must not contain the word.
    EXPECT_EQ(out.str().find("texture"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(dir + "/texture.qvta is a render to a texture"), std::string::npos) << err.str();
}

}  // namespace
