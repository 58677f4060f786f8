#pragma once
// Internal to the CPU raster: what a triangle's pixels read (its planes,
// made once it has a pixel in a band) and the steps both pixel ways share:
// the depth compares, the mip level and the one-pixel shading.
#include <algorithm>
#include <array>
#include <cstdint>

#include "render/raster/raster_context.h"
#include "render/raster/raster_pixel.h"
#include "render/raster/raster_simd.h"

namespace naomi2::rend {

// A plane through the three corners, set up in double precision and
// evaluated in single precision relative to corner 0.
struct Plane {
    float dx = 0, dy = 0, v0 = 0;

    void set_up(const double x[3], const double y[3], double a0, double a1, double a2, double inv_area) {
        const double d1 = a1 - a0, d2 = a2 - a0;
        dx = static_cast<float>((d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) * inv_area);
        dy = static_cast<float>((d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) * inv_area);
        v0 = static_cast<float>(a0);
    }
    float row(float ry) const { return v0 + dy * ry; }  // ry = centre y - corner 0's y
};

// What a triangle's pixels read, made once it has a pixel in the band.
struct Setup {
    float x0 = 0, y0 = 0;
    Plane z, base[4], offset[4], u, v;
    float flat_base[4] = {}, flat_offset[4] = {};
    float base_dx[4] = {}, offset_dx[4] = {};  // the planes' dx, for the lanes
    const DecodedTexture* texture = nullptr;
    bool want_offset = false;
    uint32_t levels = 0;
    float tex_w = 0, tex_h = 0;
    uint8_t depth_mask = 0;
    TextureLevels levels_of;
};

// Depth compare modes as masks of the outcomes less (1), equal (2),
// greater (4) and unordered (8): a NaN passes only "not equal" and "always".
inline constexpr uint8_t kDepthPasses[8] = {0, 1, 2, 3, 4, 1 | 4 | 8, 2 | 4, 15};

[[gnu::always_inline]] inline bool depth_passes(uint8_t mask, float z, float d) {
    const uint32_t lt = z < d, eq = z == d, gt = z > d;
    const uint32_t outcome = lt | eq << 1 | gt << 2 | (1 - (lt | eq | gt)) << 3;
    return (mask & outcome) != 0;
}
// `levels_of` is filled only with `pixel_levels`: the eight-lane steps
// read the decoded texture's own tables.
[[gnu::always_inline]] inline void set_up(Setup& s, const RasterPolygon& p, const Vertex* const v[3], double area,
                                          int list, bool pixel_levels = true) {
    const double xd[3] = {v[0]->x, v[1]->x, v[2]->x}, yd[3] = {v[0]->y, v[1]->y, v[2]->y};
    const double zd[3] = {v[0]->z, v[1]->z, v[2]->z};
    const double inv = 1.0 / area;
    s.x0 = v[0]->x;
    s.y0 = v[0]->y;
    s.z.set_up(xd, yd, zd[0], zd[1], zd[2], inv);
    auto perspective = [&](Plane& plane, float a0, float a1, float a2) {
        plane.set_up(xd, yd, a0 * zd[0], a1 * zd[1], a2 * zd[2], inv);
    };
    s.texture = p.textured ? p.texture : nullptr;
    s.want_offset = (s.texture && p.offset) || p.fog == 1;
    for (int i = 0; i < 4; ++i) {
        s.flat_base[i] = v[2]->col[i];
        s.flat_offset[i] = v[2]->spc[i];
        if (p.gouraud) {
            perspective(s.base[i], v[0]->col[i], v[1]->col[i], v[2]->col[i]);
            if (s.want_offset) perspective(s.offset[i], v[0]->spc[i], v[1]->spc[i], v[2]->spc[i]);
        }
        s.base_dx[i] = s.base[i].dx;
        s.offset_dx[i] = s.offset[i].dx;
    }
    if (s.texture) {
        perspective(s.u, v[0]->u, v[1]->u, v[2]->u);
        perspective(s.v, v[0]->v, v[1]->v, v[2]->v);
        s.levels = p.filtered ? s.texture->level_count : 1;
        s.tex_w = static_cast<float>(s.texture->width);
        s.tex_h = static_cast<float>(s.texture->height);
        if (pixel_levels) s.levels_of.set_up(*s.texture, s.levels);
    }
    s.depth_mask = kDepthPasses[list == kListOpaque ? p.depth_mode : 6];
}

// The mip level of a pixel from the screen derivatives of u and v.
[[gnu::always_inline]] inline uint32_t mip_level(const RasterPolygon& p, const Setup& s, float z, float w, float uz,
                                                  float vz) {
    // d(U/Z) = (dU Z - U dZ) / Z^2, in texels of level 0.
    const float w2 = w * w;
    const float dudx = (s.u.dx * z - uz * s.z.dx) * w2 * s.tex_w;
    const float dvdx = (s.v.dx * z - vz * s.z.dx) * w2 * s.tex_h;
    const float dudy = (s.u.dy * z - uz * s.z.dy) * w2 * s.tex_w;
    const float dvdy = (s.v.dy * z - vz * s.z.dy) * w2 * s.tex_h;
    const float q = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    if (!(q > 0)) return 0;
    const float lod = 0.5f * approx_log2(q) + static_cast<float>(p.level_bias);
    if (!(lod > 0.5f)) return 0;
    return std::min(s.levels - 1, static_cast<uint32_t>(std::min(lod + 0.5f, 16.0f)));
}

// The shading instruction and offset colour, the four channels in the
// four lanes; `off`'s alpha (the vertex fog factor) is not added.
[[gnu::always_inline]] inline __m128 shade(const RasterPolygon& p, uint32_t texel, __m128 colour, __m128 off) {
    __m128 tc = unpack_unorm(texel);
    if (p.ignore_texture_alpha) tc = rgb_with_alpha(tc, _mm_set1_ps(1.0f));
    switch (p.shading) {
        case 0: colour = tc; break;
        case 1: colour = rgb_with_alpha(_mm_mul_ps(tc, colour), tc); break;
        case 2:
            colour = rgb_with_alpha(_mm_add_ps(_mm_mul_ps(splat(tc, 3), _mm_sub_ps(tc, colour)), colour), colour);
            break;
        default: colour = _mm_mul_ps(tc, colour); break;
    }
    if (p.offset) colour = rgb_with_alpha(_mm_add_ps(colour, off), colour);
    return colour;
}

// Depth compare of four pixels, as depth_passes in each lane: each mode
// of kDepthPasses is one compare (NaN passes only "not equal").
[[gnu::always_inline]] inline int depth_passes4(uint8_t mask, __m128 z, __m128 d) {
    switch (mask) {
        case 1: return _mm_movemask_ps(_mm_cmplt_ps(z, d));
        case 2: return _mm_movemask_ps(_mm_cmpeq_ps(z, d));
        case 3: return _mm_movemask_ps(_mm_cmple_ps(z, d));
        case 4: return _mm_movemask_ps(_mm_cmpgt_ps(z, d));
        case 1 | 4 | 8: return _mm_movemask_ps(_mm_cmpneq_ps(z, d));
        case 2 | 4: return _mm_movemask_ps(_mm_cmpge_ps(z, d));
        case 15: return 15;
        default: return 0;
    }
}

}  // namespace naomi2::rend
