#pragma once
// Small scenes for the CPU raster's tests, built in a few lines: polygons
// by their words, triangles by their corners.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "render/raster/cpu_raster.h"
#include "render/scene/scene.h"
#include "render/texture/texture_cache.h"

namespace qvtest {

namespace isp {
constexpr uint32_t depth(uint32_t mode) { return mode << 29; }
constexpr uint32_t cull(uint32_t mode) { return mode << 27; }
inline constexpr uint32_t kNoDepthWrite = 1u << 26;
}  // namespace isp

namespace tsp {
constexpr uint32_t blend(uint32_t src, uint32_t dst) { return src << 29 | dst << 26; }
constexpr uint32_t fog(uint32_t mode) { return mode << 22; }
constexpr uint32_t shading(uint32_t mode) { return mode << 6; }
inline constexpr uint32_t kUseAlpha = 1u << 20;
inline constexpr uint32_t kIgnoreTextureAlpha = 1u << 19;
inline constexpr uint32_t kBilinear = 1u << 13;
inline constexpr uint32_t kReplace = 1u << 29;  // one / zero, no fog
}  // namespace tsp

inline naomi2::rend::Vertex vertex(float x, float y, float z, uint32_t rgba = 0xFFFFFFFFu, float u = 0,
                                   float v = 0) {
    naomi2::rend::Vertex out;
    out.x = x;
    out.y = y;
    out.z = z;
    out.u = u;
    out.v = v;
    for (int i = 0; i < 4; ++i) out.col[i] = static_cast<float>(rgba >> (8 * i) & 255) / 255.0f;
    return out;
}

struct RasterScene {
    naomi2::rend::Scene scene;
    std::vector<uint8_t> regs = std::vector<uint8_t>(0x8000, 0);
    std::vector<uint8_t> vram;  // texture memory, made on first texture
    naomi2::rend::TextureCache cache;
    naomi2::rend::RasterParams params;

    void reg(uint32_t offset, uint32_t value) { std::memcpy(&regs[offset], &value, 4); }

    // What the shading ways read besides the polygons: the shadow scale,
    // the punch-through reference, both fog colours, the fog density and
    // table, and a colour clamp that cuts every channel.
    void shading_registers() {
        reg(0x74, 96);           // shadow scale
        reg(0x11C, 0x70);        // punch-through reference
        reg(0xB0, 0x00806040);   // table fog colour
        reg(0xB4, 0x00204060);   // vertex fog colour
        reg(0xB8, 0x0000C002);   // fog density
        reg(0xBC, 0xE0F0C0D0u);  // colour clamp, top
        reg(0xC0, 0x10203008u);  // and bottom
        for (uint32_t i = 0; i < 128; ++i) reg(0x200 + 4 * i, (i * 2) << 8 | (255 - i));
    }

    // A polygon in list 0, 2 or 4; fog off unless the words say otherwise.
    int32_t polygon(uint8_t list, uint32_t isp, uint32_t tsp = tsp::fog(2) | tsp::kReplace,
                    uint32_t tcw = 0, bool textured = false) {
        naomi2::rend::Polygon p;
        p.list = list;
        p.isp = isp;
        p.tsp = tsp;
        p.tcw = tcw;
        p.tex = textured;
        p.gouraud = 1;
        scene.polygons.push_back(p);
        return static_cast<int32_t>(scene.polygons.size() - 1);
    }
    naomi2::rend::Polygon& last() { return scene.polygons.back(); }

    void triangle(int32_t polygon, const naomi2::rend::Vertex& a, const naomi2::rend::Vertex& b,
                  const naomi2::rend::Vertex& c) {
        const uint32_t first = static_cast<uint32_t>(scene.vertices.size());
        scene.vertices.push_back(a);
        scene.vertices.push_back(b);
        scene.vertices.push_back(c);
        naomi2::rend::Triangle t;
        t.v[0] = first;
        t.v[1] = first + 1;
        t.v[2] = first + 2;
        t.polygon = polygon;
        t.depth = std::min({a.z, b.z, c.z});
        scene.triangles[scene.polygons[static_cast<size_t>(polygon)].list].push_back(t);
    }

    std::vector<uint32_t> draw(uint32_t width, uint32_t height, uint32_t fill = 0) {
        if (vram.empty()) vram.assign(0x1000000, 0);
        std::vector<uint32_t> pixels(size_t{width} * height, fill);
        naomi2::rend::cpu_raster_picture(scene, regs.data(), vram.data(), cache, pixels.data(), width, height,
                                         params);
        return pixels;
    }
};

// A busy picture for 320 x 240: 600 triangles, every second textured
// (bilinear, some mipmapped), a third translucent, a quarter shadowed, and
// ten modifier volumes alternately including and excluding.
inline void busy_scene(RasterScene& s) {
    using naomi2::rend::kOpaque;
    using naomi2::rend::kTranslucent;
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-20.0f, 340.0f), size(-30.0f, 30.0f), z(0.05f, 1.0f);
    s.vram.assign(0x1000000, 0);
    for (uint32_t i = 0; i < 0x20000; ++i) s.vram[i] = static_cast<uint8_t>(rng());
    s.reg(0x74, 100);
    for (int i = 0; i < 600; ++i) {
        const bool translucent = i % 3 == 0, textured = i % 2 == 0;
        const uint32_t t = (translucent ? tsp::blend(4, 5) : tsp::kReplace) | tsp::fog(2) | tsp::kUseAlpha |
                           (textured ? tsp::kBilinear | tsp::shading(1) | 2u << 3 | 2u : 0);
        const uint32_t tcw = (i % 5 == 0 ? 1u << 31 : 0) | (1u << 27) | (static_cast<uint32_t>(i % 7) * 0x400);
        const int32_t p = s.polygon(translucent ? kTranslucent : kOpaque, isp::depth(6), t, tcw, textured);
        s.last().shadow = i % 4 == 0;
        const float x = pos(rng), y = pos(rng) * 0.75f, zz = z(rng);
        s.triangle(p, vertex(x, y, zz, rng(), 0, 0), vertex(x + size(rng), y + size(rng), zz, rng(), 1.5f, 0),
                   vertex(x + size(rng), y + size(rng), zz * 0.8f, rng(), 0, 2.0f));
    }
    for (int i = 0; i < 10; ++i) {
        naomi2::rend::Volume v;
        v.first = static_cast<uint32_t>(s.scene.volume_triangles.size());
        v.count = 2;
        v.isp = (i % 2 ? 1u : 2u) << 29;
        for (int k = 0; k < 2; ++k) {
            const float x = pos(rng), y = pos(rng) * 0.75f;
            s.scene.volume_triangles.push_back({{x, x + 60, x}, {y, y, y + 60}, {1.0f, 1.0f, 1.0f}});
        }
        s.scene.opaque_volumes.push_back(v);
    }
}

// A 64 x 64 picture with one triangle and one modifier-volume triangle
// whose apex lies far off the picture along one axis: the shadowed white
// background, a green polygon band across columns (or rows) 4-20 and a
// volume band across 36-52, darkening what it covers by half.
struct FarCase {
    const char* name;
    bool along_x;      // the apex lies far along x (else y)
    float apex;        // its coordinate on that axis: far below 0 or beyond 64
    bool polygon_kept; // the polygon survives the rasters' left-out rule
};

// A pixel of the far picture by its place along the far axis and across it.
inline size_t far_pixel(const FarCase& k, int along, int across) {
    return static_cast<size_t>(k.along_x ? across * 64 + along : along * 64 + across);
}

inline void far_scene(RasterScene& s, const FarCase& k) {
    using naomi2::rend::kOpaque;
    s.reg(0x74, 128);
    const int32_t back = s.polygon(kOpaque, isp::depth(7));
    s.last().shadow = 1;
    s.triangle(back, vertex(0, 0, 0.2f), vertex(64, 0, 0.2f), vertex(0, 64, 0.2f));
    s.triangle(back, vertex(64, 0, 0.2f), vertex(64, 64, 0.2f), vertex(0, 64, 0.2f));
    const float base = k.apex < 0 ? 60.0f : 4.0f;
    auto at = [&](float along, float across, float z, float out[3]) {
        out[0] = k.along_x ? along : across;
        out[1] = k.along_x ? across : along;
        out[2] = z;
    };
    float a[3], b[3], c[3];
    at(base, 4, 0.8f, a);
    at(base, 20, 0.8f, b);
    at(k.apex, 12, 0.8f, c);
    const int32_t p = s.polygon(kOpaque, isp::depth(7));
    s.triangle(p, vertex(a[0], a[1], a[2], 0xFF00FF00), vertex(b[0], b[1], b[2], 0xFF00FF00),
               vertex(c[0], c[1], c[2], 0xFF00FF00));
    at(base, 36, 0.5f, a);
    at(base, 52, 0.5f, b);
    at(k.apex, 44, 0.5f, c);
    s.scene.volume_triangles.push_back({{a[0], b[0], c[0]}, {a[1], b[1], c[1]}, {a[2], b[2], c[2]}});
    naomi2::rend::Volume v;
    v.isp = 1u << 29;  // inclusion, closed by its one triangle
    v.toggle = 1;
    v.first = 0;
    v.count = 1;
    s.scene.opaque_volumes.push_back(v);
}

// Vertices out at 3e9 (beyond the int range) and 1e20 on every side; 1e30
// keeps a polygon only along y, since far-off x leaves it out.
inline constexpr FarCase kFarCases[] = {
    {"y 3e9", false, 3e9f, true},     {"y -3e9", false, -3e9f, true},   {"x 3e9", true, 3e9f, true},
    {"x -3e9", true, -3e9f, true},    {"y 1e20", false, 1e20f, true},   {"y -1e20", false, -1e20f, true},
    {"x 1e20", true, 1e20f, true},    {"x -1e20", true, -1e20f, true},  {"y 1e30", false, 1e30f, true},
    {"y -1e30", false, -1e30f, true}, {"x 1e30", true, 1e30f, false},   {"x -1e30", true, -1e30f, false},
};

}  // namespace qvtest
