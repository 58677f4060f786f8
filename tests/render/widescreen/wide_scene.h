#pragma once
// Synthetic 2D scenes for the widescreen repairs, built directly as Scene
// records: quads by their box, textures as made textures in the cache's
// own table (texture control words with bit 24 set), so no texture memory
// is needed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "render/widescreen/widescreen.h"

namespace qvtest {

struct WideScene {
    naomi2::rend::Scene scene;
    naomi2::rend::TextureCache cache;
    naomi2::rend::WideState state;
    naomi2::rend::WideSwitches sw;
    naomi2::rend::WideInput in;
    naomi2::rend::WideFlags flags;
    uint8_t jumpy = 0;
    std::string log;
    uint32_t next_tcw = 0x1000100;

    WideScene() { sw.debug = 1; }

    // Fog off and blending one / zero unless the words say otherwise.
    int32_t polygon(uint8_t list, uint32_t tcw = 0, uint32_t tsp = 0x20800000u, bool elan = false) {
        naomi2::rend::Polygon p;
        p.list = list;
        p.tex = tcw != 0;
        p.tcw = tcw;
        p.tsp = tsp;
        p.isp = 0xC0000000u;
        p.elan = elan;
        scene.polygons.push_back(p);
        return int32_t(scene.polygons.size() - 1);
    }
    // Two triangles (n, n+1, n+2), (n+2, n+1, n+3) over the corners
    // top-left, top-right, bottom-left, bottom-right; u, v from 0 to 1.
    uint32_t quad(int32_t poly, float x0, float y0, float x1, float y1, float z, const float* rgba = nullptr) {
        uint32_t n = uint32_t(scene.vertices.size());
        for (int k = 0; k < 4; ++k) {
            naomi2::rend::Vertex v;
            v.x = (k & 1) ? x1 : x0;
            v.y = (k & 2) ? y1 : y0;
            v.z = z;
            v.u = (k & 1) ? 1.0f : 0.0f;
            v.v = (k & 2) ? 1.0f : 0.0f;
            if (rgba)
                for (int c = 0; c < 4; ++c) v.col[c] = rgba[c];
            scene.vertices.push_back(v);
        }
        auto& list = scene.triangles[scene.polygons[size_t(poly)].list];
        list.push_back({{n, n + 1, n + 2}, poly, z});
        list.push_back({{n + 2, n + 1, n + 3}, poly, z});
        return n;
    }
    int32_t textured_quad(uint8_t list, uint32_t tcw, float x0, float y0, float x1, float y1, float z) {
        int32_t p = polygon(list, tcw);
        quad(p, x0, y0, x1, y1, z);
        return p;
    }
    // A texture from a texel function (x, y) -> 0xAABBGGRR.
    uint32_t texture(uint32_t w, uint32_t h, const std::function<uint32_t(uint32_t, uint32_t)>& texel) {
        uint32_t tcw = next_tcw++;
        naomi2::rend::DecodedTexture& d = cache.rtt_textures[tcw];
        d.width = w, d.height = h;
        d.level_width[0] = w, d.level_height[0] = h;
        d.texels.resize(size_t(w) * h);
        uint64_t hash = 1469598103934665603ull;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                d.texels[size_t(y) * w + x] = texel(x, y);
                hash = (hash ^ texel(x, y)) * 1099511628211ull;
            }
        d.content_hash = hash;
        d.serial = naomi2::rend::next_texture_serial();
        return tcw;
    }
    uint32_t plain(uint32_t rgba, uint32_t w = 32, uint32_t h = 32) {
        return texture(w, h, [rgba](uint32_t, uint32_t) { return rgba; });
    }
    // The background plane as the picture flow adds it: untextured, first
    // in the opaque list, 256 columns wider on each side.
    int32_t background(float r, float g, float b, const float* right = nullptr) {
        int32_t p = polygon(naomi2::rend::kOpaque);
        scene.polygons[size_t(p)].isp = 0xE0000000u;
        const float left[4] = {r, g, b, 1};
        uint32_t n = uint32_t(scene.vertices.size());
        for (int k = 0; k < 4; ++k) {
            naomi2::rend::Vertex v;
            v.x = (k & 1) ? 896.0f : -256.0f;
            v.y = (k & 2) ? 480.0f : 0.0f;
            v.z = 1e-11f;
            const float* c = (k & 1) && right ? right : left;
            for (int i = 0; i < 4; ++i) v.col[i] = c[i];
            scene.vertices.push_back(v);
        }
        auto& opaque = scene.triangles[naomi2::rend::kOpaque];
        opaque.insert(opaque.begin(), {{{n, n + 1, n + 2}, p, 1e-11f}, {{n + 2, n + 1, n + 3}, p, 1e-11f}});
        in.background = size_t(p);
        return p;
    }
    naomi2::rend::WideFlags run(uint32_t W = 854) {
        in.W = W;
        in.switches = &sw;
        char* text = nullptr;
        size_t size = 0;
        std::FILE* f = open_memstream(&text, &size);
        in.log = f;
        flags = naomi2::rend::widen_scene(scene, in, cache, state, jumpy);
        naomi2::rend::show_background_sides(scene, flags, 1, &sw, f);
        std::fclose(f);
        log += std::string(text, size);
        std::free(text);
        return flags;
    }
    bool logged(const std::string& s) const { return log.find(s) != std::string::npos; }
    bool has_vertex(float x, float y) const {
        for (const auto& v : scene.vertices)
            if (v.x == x && v.y == y) return true;
        return false;
    }
};

// A title screen: a white background plane under eight see-through tiles
// (four across, two down) over a logo, darkening an oval 300 wide and 220 high
// around the middle toward the corners.
inline void title_screen(WideScene& w, float half_width = 300, float half_height = 220) {
    w.background(1, 1, 1);
    // A logo behind the tiles keeps them from being widened as a backdrop.
    w.textured_quad(naomi2::rend::kOpaque, w.plain(0xFF2060C0u), 220, 180, 420, 300, 0.1f);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            const float x0 = float(col * 160), y0 = float(row * 240);
            // 256 x 256 texels (TSP size codes 5) over the 160 x 240 tile.
            uint32_t tcw = w.texture(256, 256, [=](uint32_t x, uint32_t y) {
                float sx = x0 + (float(x) + 0.5f) * 160 / 256, sy = y0 + (float(y) + 0.5f) * 240 / 256;
                float dx = (sx - 320) / half_width, dy = (sy - 240) / half_height;
                float r = std::sqrt(dx * dx + dy * dy);
                float a = std::min(std::max((r - 0.6f) / 0.5f, 0.0f), 1.0f);
                return uint32_t(std::lround(a * 255)) << 24;  // black, more opaque outward
            });
            // Source alpha, destination 1 - alpha, fog off.
            int32_t p = w.polygon(naomi2::rend::kTranslucent, tcw, 0x94800000u | 5u << 3 | 5u);
            w.quad(p, x0, y0, x0 + 160, y0 + 240, 0.2f);
        }
}

}  // namespace qvtest
