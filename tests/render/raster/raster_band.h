#pragma once
// One band of a picture drawn triangle by triangle through the raster's
// own triangle path, for the tests that hold its ways to one another.
#include <cstdint>
#include <random>
#include <vector>

#include "render/raster/raster_context.h"
#include "render/scene/scene.h"
#include "render/texture/texture_cache.h"

namespace qvtest {

struct BandOut {
    std::vector<uint32_t> frame;
    std::vector<float> depth;
    std::vector<uint8_t> stencil;
};

// A band of `width` x 16 holding random pixels and stencil bytes, and
// depths from `depth(rng)`, drawn frame, depth, stencil pixel by pixel.
template <typename Depth>
BandOut random_band(int32_t width, std::mt19937& rng, Depth depth) {
    BandOut out;
    out.frame.resize(static_cast<size_t>(width) * 16);
    out.depth.resize(out.frame.size());
    out.stencil.resize(out.frame.size());
    for (size_t i = 0; i < out.frame.size(); ++i) {
        out.frame[i] = static_cast<uint32_t>(rng());
        out.depth[i] = depth(rng);
        out.stencil[i] = static_cast<uint8_t>(rng());
    }
    return out;
}

// The scene's triangles, list by list, into `out`: rows 0 to 15 of a
// `width`-wide picture, drawn over what it already holds. Textures are
// looked up in `cache` (from `vram`) when one is given. The wide lanes
// are eight, or sixteen with `sixteen_lanes` (AVX-512 hosts only).
inline void draw_into_band(BandOut& out, int32_t width, const naomi2::rend::Scene& scene,
                           const std::vector<uint8_t>& regs, bool one_by_one, bool wide_lanes,
                           naomi2::rend::TextureCache* cache = nullptr, const uint8_t* vram = nullptr,
                           bool sixteen_lanes = false) {
    using namespace naomi2::rend;
    const int32_t rows = static_cast<int32_t>(out.frame.size() / static_cast<size_t>(width));
    RasterContext c;
    c.scene = &scene;
    read_raster_registers(c, regs.data(), 1);
    c.frame = out.frame.data();
    c.width = width;
    c.height = rows;
    c.one_by_one = one_by_one;
    c.wide_lanes = wide_lanes;
    c.sixteen_lanes = sixteen_lanes;
    if (cache != nullptr) cache->begin_picture();
    for (const Polygon& p : scene.polygons) {
        RasterPolygon rp;
        static_cast<PolygonModes&>(rp) = raster_polygon(p, width, rows, 1, 0);
        if (p.tex && cache != nullptr) rp.texture = cache->decode(p.tcw, p.tsp, vram, regs.data());
        c.polygons.push_back(rp);
    }
    Band band;
    band.r0 = 0;
    band.r1 = rows;
    band.c0 = 0;
    band.c1 = width;
    band.depth = out.depth.data();
    band.stencil = out.stencil.data();
    for (int list = 0; list < 3; ++list)
        for (const Triangle& t : scene.triangles[list == 0 ? kOpaque : list == 1 ? kPunchThrough : kTranslucent])
            raster_triangle(c, band, t, list);
}

}  // namespace qvtest
