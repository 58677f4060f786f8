// Writes small frame files for the frame fuzz targets to start from: random
// bytes never make a whole frame (a 32 KiB register block comes first), so
// the targets begin from frames that pass the reader and reach the scene
// builder, the textures and the raster.
//   qv_frame_seeds DIR lists|pictures
// "lists": the older layout (no video memory); "pictures": with video
// memory holding a few textures.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/ta/ta_frame_file.h"
#include "tests/support/geometry_builder.h"
#include "tests/support/ta_builder.h"

namespace {

using naomi2::Ta;
using qvtest::PolygonMode;
using qvtest::TaColour;
using qvtest::TaList;
using qvtest::TaStream;

constexpr uint32_t kTextureAt = 0x100000;  // where the textures lie in video memory

void put_reg(Ta::Frame& f, uint32_t offset, uint32_t v) { std::memcpy(&f.regs[offset], &v, 4); }

void add(Ta::Frame& f, const TaStream& s) { f.fifo.insert(f.fifo.end(), s.bytes().begin(), s.bytes().end()); }

Ta::Frame flat_strips() {
    Ta::Frame f;
    TaStream s;
    s.polygon(TaList::opaque)
        .vertex_at(10, 10, 1, {0, 0, 0xFFFF0000u})
        .vertex_at(90, 20, 1, {0, 0, 0xFF00FF00u})
        .vertex_at(20, 80, 2, {0, 0, 0xFF0000FFu})
        .vertex_at(100, 100, 0.5f, {0, 0, 0xFFFFFFFFu}, true)
        .end_of_list();
    s.polygon(TaList::translucent, {TaColour::floating})
        .vertex_at(50, 50, 3, {0, 0x3F800000u, 0x3F000000u, 0x3F800000u})
        .vertex_at(150, 60, 3, {0, 0x3F800000u, 0x3F800000u, 0})
        .vertex_at(70, 140, 3, {0, 0x3F000000u, 0, 0x3F800000u}, true)
        .end_of_list();
    add(f, s);
    return f;
}

// Textured polygons of several pixel formats, sprites and a modifier volume.
Ta::Frame textured() {
    Ta::Frame f;
    TaStream s;
    const uint32_t address = kTextureAt >> 3;
    // Pixel format in bits 27-29, non-twiddled bit 26, VQ bit 30, mipmaps bit 31.
    const uint32_t tcws[] = {address | (1u << 27), address | (1u << 27) | (1u << 26), address | (2u << 27) | (1u << 30),
                             address | (5u << 27), address | (6u << 27) | (1u << 31), address | (3u << 27) | (1u << 26)};
    // Small triangles side by side: the raster's time goes by the pixel.
    float x = 0;
    for (uint32_t tcw : tcws) {
        s.polygon(TaList::opaque, {TaColour::packed, true});
        s.set(2, (3u << 3) | 3u);  // TSP: 64 x 64
        s.set(3, tcw);
        s.vertex_at(x, 0, 1, {0, 0, 0xFFFFFFFFu})
            .vertex_at(x + 48, 0, 1, {0x3F800000u, 0, 0xFFFFFFFFu})
            .vertex_at(x, 48, 1, {0, 0x3F800000u, 0xFFFFFFFFu}, true);
        x += 50;
    }
    s.end_of_list();
    const float a[3] = {50, 60, 2}, b[3] = {90, 60, 2}, c[3] = {90, 100, 2};
    s.sprite(TaList::punch_through, true).set(3, address | (1u << 27));
    s.sprite_vertex(a, b, c, 50, 100, 0, 0x3F800000u >> 16, 0x3F803F80u).end_of_list();
    s.modifier_volume(TaList::opaque_modifier);
    const float corners[9] = {0, 0, 1, 100, 0, 1, 0, 100, 1};
    s.volume_triangle(corners).end_of_list();
    add(f, s);
    return f;
}

// Geometry-chip lists: a lit model strip after a matrix and a material.
Ta::Frame models() {
    Ta::Frame f;
    qvtest::GeometryList g;
    g.projection(320, 320, -240, 240).identity_matrix().light_header(1u << 5, 1, 0, 0x202020);
    g.directional_light(0, 0xFFFFFF, 0, 0, -1).material(0, 0, 0xFFFF8040u, 0);
    g.model(66, qvtest::grid_strip(8, 4, -2, -1)).model(74, qvtest::grid_strip(6, 6, 0, 0));
    f.geometry = g.bytes();
    TaStream s;
    s.polygon(TaList::opaque).strip(3).end_of_list();
    add(f, s);
    return f;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "lists") && std::strcmp(argv[2], "pictures"))) {
        std::fprintf(stderr, "usage: qv_frame_seeds DIR lists|pictures\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    const bool pictures = !std::strcmp(argv[2], "pictures");
    std::vector<uint8_t> vram(naomi2::kTaFrameVramBytes, 0);
    for (uint32_t i = 0; i < 0x8000; ++i) vram[kTextureAt + i] = uint8_t(i * 37 + (i >> 7));
    struct Seed {
        const char* name;
        Ta::Frame frame;
    } seeds[] = {{"flat_strips", flat_strips()}, {"textured", textured()}, {"models", models()}};
    for (Seed& seed : seeds) {
        put_reg(seed.frame, 0x040, 0x00203040);  // border colour
        std::vector<uint8_t> bytes = pictures ? naomi2::encode_ta_frame(seed.frame, vram.data(), vram.size())
                                              : naomi2::encode_ta_frame(seed.frame);
        std::string path = (std::filesystem::path(argv[1]) / seed.name).string();
        if (!write(path, bytes)) {
            std::fprintf(stderr, "qv_frame_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
