// A lit, clipped cube from geometry-chip lists drawn by the CPU raster and
// compared with tests/render/golden/lit_clipped_cube.png. With
// QV_UPDATE_GOLDEN=1 in the environment the test writes it instead.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "render/scene/scene_builder.h"
#include "tests/render/raster/raster_scene.h"
#include "tests/support/geometry_builder.h"

namespace {

using qvtest::GeometryList;
using qvtest::ModelVertex;

// Six faces of a cube of side 1, one strip of four each, with face normals.
std::vector<ModelVertex> cube() {
    std::vector<ModelVertex> v;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            for (int k = 0; k < 4; ++k) {
                float a = (k & 1) ? 0.5f : -0.5f, b = (k & 2) ? 0.5f : -0.5f;
                float p[3];
                p[axis] = 0.5f * float(side);
                p[(axis + 1) % 3] = a;
                p[(axis + 2) % 3] = b;
                ModelVertex m{p[0], p[1], p[2]};
                float n[3] = {0, 0, 0};
                n[axis] = float(side);
                m.nx = n[0], m.ny = n[1], m.nz = n[2];
                m.end = k == 3;
                v.push_back(m);
            }
        }
    return v;
}

TEST(GeometryGolden, LitClippedCube) {
    // Turned 35 degrees about y and 25 about x, its nearest corner through
    // the near plane.
    float cy = std::cos(0.61f), sy = std::sin(0.61f), cx = std::cos(0.44f), sx = std::sin(0.44f);
    const float eye[16] = {cy, sx * sy, -cx * sy, 0, 0, cx, sx, 0, sy, -sx * cy, cx * cy, 0, 0, 0, -2.0f, 1};
    GeometryList g;
    g.projection(-150, 64, -150, 64).matrix(eye, 1.45f);
    g.light_header(0, 1, 0, 0x202830).directional_light(0, 0xA09078, -0.3f, 0.4f, 0.85f);
    g.material(0, 1, 0xFFC05040u, 0);
    g.model(2, cube(), {.command = 1u << 1, .isp = qvtest::isp::depth(6), .tsp = qvtest::tsp::fog(2) | qvtest::tsp::kReplace});

    qvtest::RasterScene s;
    naomi2::rend::Projection projection{};
    {
        naomi2::rend::SceneBuilder b(s.scene, &projection, 0);
        b.add_commands(g.bytes().data(), g.bytes().size());
        b.finish();
    }
    ASSERT_GT(s.scene.triangles[0].size(), 12u);  // clipping made more than the cube's 12
    const uint32_t w = 128, h = 128;
    std::vector<uint32_t> pixels = s.draw(w, h, 0xFF302020);
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    const std::string path = std::string(QV_SOURCE_DIR) + "/tests/render/golden/lit_clipped_cube.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const char* update = std::getenv("QV_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        image.width = w, image.height = h, image.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
        return;
    }
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << "missing " << path;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    std::vector<uint32_t> want(size_t{w} * h);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, want.data(), 0, nullptr));
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != pixels[i];
    EXPECT_EQ(differ, 0u) << "pixels differ from the golden picture";
}

}  // namespace
