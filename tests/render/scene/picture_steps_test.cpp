// The picture flow's shaping steps: the background plane, hiding the 2D
// layer, the picture width and the widened 3D brought back to 4:3.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

#include "render/scene/picture_steps.h"
#include "tests/support/ta_builder.h"

namespace {

using namespace naomi2::rend;
using qvtest::float_bits;

// Both arrays start zeroed, so a register or word that a test leaves unset reads as 0. Registers
// are plain bytes written in place, while video memory goes through write_texture32, as 32-bit
// texture words.
struct Memory {
    std::vector<uint8_t> regs = std::vector<uint8_t>(0x8000, 0);
    std::vector<uint8_t> vram = std::vector<uint8_t>(0x1000000, 0);
    void reg(uint32_t offset, uint32_t v) { std::memcpy(&regs[offset], &v, 4); }
    void word(uint32_t a, uint32_t v) { qvtest::write_texture32(vram.data(), a, v); }
};

// A scene with one opaque triangle already in it.
Scene one_triangle() {
    // Takes polygon 0 and vertices 0 to 2, so what a step adds to this scene starts at polygon 1
    // and vertex 3.
    Scene s;
    s.polygons.push_back({});
    s.vertices.resize(3);
    s.triangles[0].push_back({{0, 1, 2}, 0, 1.0f});
    return s;
}

TEST(BackgroundPlane, UntexturedCoversTheWidenedPictureAtTheFloorDepth) {
    Memory m;
    m.reg(reg::PARAM_BASE, 0x00100000);
    m.reg(reg::ISP_BACKGND_T, (1u << 24) | (0x40u << 3));  // skip 1, tag address 0x40
    m.reg(reg::ISP_BACKGND_D, float_bits(0.0f));
    // The tag address counts 4-byte words: 0x40 * 4 = 0x100, added to the parameter base 0x100000.
    const uint32_t p = 0x100100;
    m.word(p, 0x10800000 | (1u << 23));  // gouraud
    m.word(p + 4, 0x12345678);
    m.word(p + 8, 0x9ABCDEF0);
    // Three header words (12 bytes) come first, then vertices of x, y, z and one skip word, 16
    // bytes each. Only the colour is written, its blue byte holding the vertex number; the
    // positions stay 0, so the corners expected below can't come from memory.
    for (uint32_t k = 0; k < 3; ++k) m.word(p + 12 + k * 16 + 12, 0x80FF0000u | k);
    Scene s = one_triangle();
    add_background_plane(s, m.regs.data(), m.vram.data());
    ASSERT_EQ(s.polygons.size(), 2u);
    const Polygon& bg = s.polygons[1];
    // The top five bits are replaced and the rest kept: 0x10800000 becomes 0xE0800000.
    EXPECT_EQ(bg.isp, (0x10800000u & 0x07FFFFFF) | 0xE0000000u);
    EXPECT_EQ(bg.tsp, 0x12345678u);
    EXPECT_EQ(bg.tcw, 0x9ABCDEF0u);
    EXPECT_EQ(bg.gouraud, 1);
    EXPECT_EQ(bg.tex, 0);
    ASSERT_EQ(s.vertices.size(), 7u);
    // 640 x 480 with 256 more pixels on each side: 0 - 256 and 640 + 256.
    const float corners[4][2] = {{-256, 0}, {896, 0}, {-256, 480}, {896, 480}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.vertices[size_t(3 + i)].x, corners[i][0]);
        EXPECT_EQ(s.vertices[size_t(3 + i)].y, corners[i][1]);
        // The depth register holds 0.0, yet the plane gets a tiny positive depth instead of 0.
        EXPECT_EQ(s.vertices[size_t(3 + i)].z, 1e-11f);
    }
    EXPECT_FLOAT_EQ(s.vertices[4].col[2], 1.0f / 255.0f);  // vertex 1's blue
    ASSERT_EQ(s.triangles[0].size(), 3u);
    // Both triangles of the plane go in front of the list, the first from vertex 3 and the second
    // from vertex 5, its third corner.
    EXPECT_EQ(s.triangles[0][0].polygon, 1);
    EXPECT_EQ(s.triangles[0][0].v[0], 3u);
    EXPECT_EQ(s.triangles[0][1].v[0], 5u);
    EXPECT_EQ(s.triangles[0][1].v[2], 6u);
    EXPECT_EQ(s.triangles[0][2].polygon, 0);  // what was there comes after
}

TEST(BackgroundPlane, TexturedThreeCornersBecomeAWidenedRectangle) {
    Memory m;
    // Tag offset 1, skip 3, shadowed with the doubled skip words.
    m.reg(reg::ISP_BACKGND_T, (1u << 27) | (3u << 24) | (0x40u << 3) | 1u);
    m.reg(reg::FPU_SHAD_SCALE, 0x100);
    m.reg(reg::ISP_BACKGND_D, float_bits(0.5f));
    const uint32_t p = 0x100;
    m.word(p, 1u << 25);
    // A vertex is 3 position words plus the 3 skip words counted twice, so 9 words or 36 bytes.
    // Tag offset 1 passes over one whole vertex after the 12-byte header: 0x100 + 12 + 36 = 0x130.
    const uint32_t size = 3 + 3 + 3, first = p + 12 + size * 4;
    const float xy[3][2] = {{0, 0}, {640, 0}, {640, 480}};  // top-left, top-right, bottom-right
    // The bottom-left corner is not in memory. Its u has to follow from the other three: 0 + 1 - 1
    // = 0.
    const float u[3] = {0, 1, 1};
    for (uint32_t k = 0; k < 3; ++k) {
        uint32_t a = first + k * size * 4;
        m.word(a, float_bits(xy[k][0]));
        m.word(a + 4, float_bits(xy[k][1]));
        m.word(a + 12, float_bits(u[k]));
        m.word(a + 16, float_bits(0.25f));
        m.word(a + 20, 0xFF00FF00);
    }
    Scene s;
    add_background_plane(s, m.regs.data(), m.vram.data());
    ASSERT_EQ(s.vertices.size(), 4u);
    EXPECT_EQ(s.polygons[0].shadow, 1);
    // u grows by 1 over 640 pixels, so 256 more pixels on a side move it by 256 / 640 = 0.4, below
    // 0 on the left and above 1 on the right.
    const float want[4][3] = {{-256, 0, -0.4f}, {896, 0, 1.4f}, {-256, 480, -0.4f}, {896, 480, 1.4f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.vertices[size_t(i)].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(s.vertices[size_t(i)].y, want[i][1]) << i;
        EXPECT_FLOAT_EQ(s.vertices[size_t(i)].u, want[i][2]) << i;
        EXPECT_FLOAT_EQ(s.vertices[size_t(i)].v, 0.25f) << i;
        EXPECT_FLOAT_EQ(s.vertices[size_t(i)].z, 0.5f - 0.000001f);
        EXPECT_FLOAT_EQ(s.vertices[size_t(i)].col[1], 1.0f);
    }
}

// A quad of two triangles for polygon `poly` over [x0, x1] x [y0, y1].
void quad(Scene& s, int32_t poly, float x0, float y0, float x1, float y1) {
    // Indices are taken from the current vertex count, so quads can be added in turn. The corners
    // go in as top-left, top-right, bottom-left, bottom-right, and the two triangles share the
    // edge n + 1, n + 2.
    uint32_t n = uint32_t(s.vertices.size());
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
        Vertex v;
        v.x = x, v.y = y, v.z = 1;
        s.vertices.push_back(v);
    }
    // The list comes from the polygon, so s.polygons must be filled before quad() is called.
    uint8_t list = s.polygons[size_t(poly)].list;
    s.triangles[list].push_back({{n, n + 1, n + 2}, poly, 1});
    s.triangles[list].push_back({{n + 2, n + 1, n + 3}, poly, 1});
}

Scene fight(bool with_model) {
    Scene s;
    Polygon model, bar, fade, flat;
    // This flag is the only difference between the two scenes, and hide_2d_layer depends on it.
    model.elan = with_model;
    bar.tex = 1;
    bar.list = kTranslucent;
    fade.tex = 1;
    fade.list = kTranslucent;
    s.polygons = {model, bar, fade, flat};
    quad(s, 0, 100, 100, 300, 300);
    quad(s, 1, 20, 20, 200, 40);  // an energy bar: a few cells
    quad(s, 2, 0, 0, 640, 480);   // a full-width fade: never hidden
    quad(s, 3, 10, 10, 50, 50);   // untextured: not the 2D layer
    return s;
}

// Looks through all lists; one quad counts as 2.
size_t of_polygon(const Scene& s, int32_t poly) {
    size_t n = 0;
    for (const auto& list : s.triangles)
        for (const Triangle& t : list) n += t.polygon == poly;
    return n;
}

TEST(HideTwoDLayer, AFightLosesItsBarsButNotItsFadesOrModels) {
    Scene s = fight(true);
    hide_2d_layer(s, false);
    EXPECT_EQ(of_polygon(s, 0), 2u);
    EXPECT_EQ(of_polygon(s, 1), 0u);
    EXPECT_EQ(of_polygon(s, 2), 2u);
    EXPECT_EQ(of_polygon(s, 3), 2u);
    EXPECT_EQ(s.triangles[kTranslucent].front().polygon, 2);  // order kept

    Scene none = fight(false);  // no geometry-chip polygon: nothing hidden
    hide_2d_layer(none, true);
    EXPECT_EQ(of_polygon(none, 1), 2u);
}

TEST(HideTwoDLayer, AScreenOfTwoDStaysWholeUnlessACameraIsGiven) {
    Scene s = fight(true);
    quad(s, 1, 1, 0, 600, 479);  // the 2D layer now covers most cells
    // hide_2d_layer edits the scene in place, so the second call needs its own copy taken before
    // the first.
    Scene camera = s;
    hide_2d_layer(s, false);
    EXPECT_EQ(of_polygon(s, 1), 4u);
    hide_2d_layer(camera, true);
    EXPECT_EQ(of_polygon(camera, 1), 0u);
}

TEST(PictureSize, AspectWidths) {
    // Aspect 4 takes its width from fit at 480 lines: 480 * 2 = 960, and 480 * 16 / 9 = 853.3
    // comes down to 852. The result stays between 640 (fit 1 would give 480) and 1728 (fit 9 would
    // give 4320). Unknown values, negative ones included, give 640.
    struct Case {
        int32_t aspect;
        float fit;
        uint32_t width;
    } cases[] = {{0, 2, 640}, {1, 2, 768}, {2, 2, 854}, {3, 2, 1138}, {4, 2.0f, 960},
                 {4, 16.0f / 9.0f, 852}, {4, 1.0f, 640}, {4, 9.0f, 1728}, {7, 2, 640}, {-1, 2, 640}};
    for (const Case& c : cases) EXPECT_EQ(aspect_width(c.aspect, c.fit), c.width) << c.aspect << " " << c.fit;
}

TEST(PictureSize, WidenedThreeDComesBackToFourByThree) {
    Scene s;
    Polygon model, flat;
    model.elan = 1;
    s.polygons = {model, flat};
    quad(s, 0, 320, 0, 400, 100);
    quad(s, 1, 320, 0, 400, 100);
    s.volume_triangles.resize(2);
    s.volume_triangles[0].x[0] = 400;
    s.volume_triangles[1].x[0] = 400;
    // The distance from the centre, x = 320, is multiplied by 4/3, so 400 becomes about 426.7.
    // Vertex 1 belongs to both triangles of its quad; scaling it per triangle would carry it to
    // about 462.2. With 1 as the last argument, volume triangle 0 stays and triangle 1 moves.
    narrow_wide_3d(s, (16.0f / 9.0f) / 1.3333334f, 1);
    EXPECT_FLOAT_EQ(s.vertices[1].x, 320 + 80 * (16.0f / 9.0f) / 1.3333334f);  // shared vertex: once
    EXPECT_FLOAT_EQ(s.vertices[0].x, 320);
    EXPECT_FLOAT_EQ(s.vertices[5].x, 400);  // not the geometry chip's
    EXPECT_FLOAT_EQ(s.volume_triangles[0].x[0], 400);
    EXPECT_FLOAT_EQ(s.volume_triangles[1].x[0], 320 + 80 * (16.0f / 9.0f) / 1.3333334f);
}

// VF4_PICK is read once per process, so each case runs in a child.
int pick_in_child(const char* value, float& x, float& y) {
    // The exit status carries only whether picking is on (0) or off (1), so the two floats come
    // back through a pipe.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        setenv("VF4_PICK", value, 1);
        float p[2] = {-1, -1};
        bool on = pick_point(p[0], p[1]);
        // _exit leaves without running the exit handlers or flushing the stdio buffers copied from
        // the test process.
        if (write(fds[1], p, sizeof p) != sizeof p) _exit(2);
        _exit(on ? 0 : 1);
    }
    // The parent's write end must be closed before the read; otherwise a child that dies without
    // writing would leave the read waiting for ever.
    close(fds[1]);
    float p[2] = {-1, -1};
    ssize_t got = read(fds[0], p, sizeof p);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    x = p[0], y = p[1];
    return got == sizeof p && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Pick, PointsParseAsTwoNumbersOrZero) {
    float x, y;
    EXPECT_EQ(pick_in_child("12.5,40", x, y), 0);
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(y, 40.0f);
    // Text that is not a number still turns picking on, at 0, 0.
    EXPECT_EQ(pick_in_child("here", x, y), 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST(Pick, PrintsEveryDrawnTriangleUnderThePointInListOrder) {
    Scene s;
    Polygon a, b, vol;
    a.tcw = 0xAB;
    a.tex = 1;
    b.list = kPunchThrough;
    vol.list = kOpaqueVolume;
    s.polygons = {a, b, vol};
    quad(s, 0, 0, 0, 20, 20);   // the point lies on its shared edge
    quad(s, 1, 5, 5, 15, 15);
    quad(s, 2, 0, 0, 20, 20);   // a modifier-volume list: never printed
    s.triangles[kOpaque].push_back({{0, 0, 1}, 0, 1});  // no area: skipped
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    // The point (10, 10) is on the diagonal of both drawn quads, so each gives two hits.
    print_pick(s, 10, 10, out);
    // The buffer and its size are final only once the stream is closed, and the buffer is then the
    // caller's to free.
    std::fclose(out);
    std::string got(text, size);
    std::free(text);
    size_t lines = 0;
    for (char c : got) lines += c == '\n';
    EXPECT_EQ(lines, 12u) << got;  // three lines for each of four triangles
    EXPECT_EQ(got.find("pick list 0 poly 0 elan 0 tex 1 off 0 tcw 000000ab"), 0u) << got;
    EXPECT_NE(got.find("pick list 4 poly 1"), std::string::npos);
    EXPECT_EQ(got.find("pick list 1"), std::string::npos);
    EXPECT_NE(got.find("     verts (0 0 1) (20 0 1) (0 20 1)\n"), std::string::npos) << got;
}

}  // namespace
