// One triangle of a drawn list into one band: culling, bounds, spans from
// the edge functions, perspective-correct attributes and the pixel
// pipeline from the depth test to the write.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/raster/raster_context.h"
#include "render/raster/raster_edges.h"
#include "render/raster/raster_pixel.h"
#include "render/raster/raster_simd.h"

namespace naomi2::rend {

namespace {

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

bool skipped_by_cull(int cull, double area, float min_area) {
    if (cull == 0) return false;
    if (std::fabs(area) < min_area) return true;
    return (cull == 2 && area < 0) || (cull == 3 && area > 0);
}

// Depth compare modes as masks of the outcomes less (1), equal (2),
// greater (4) and unordered (8): a NaN passes only "not equal" and "always".
constexpr uint8_t kDepthPasses[8] = {0, 1, 2, 3, 4, 1 | 4 | 8, 2 | 4, 15};

[[gnu::always_inline]] inline bool depth_passes(uint8_t mask, float z, float d) {
    const uint32_t lt = z < d, eq = z == d, gt = z > d;
    const uint32_t outcome = lt | eq << 1 | gt << 2 | (1 - (lt | eq | gt)) << 3;
    return (mask & outcome) != 0;
}
[[gnu::always_inline]] inline void set_up(Setup& s, const RasterPolygon& p, const Vertex* const v[3], double area, int list) {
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
        s.levels_of.set_up(*s.texture, s.levels);
    }
    s.depth_mask = kDepthPasses[list == kListOpaque ? p.depth_mode : 6];
}

// The mip level of a pixel from the screen derivatives of u and v.
[[gnu::always_inline]] inline uint32_t mip_level(const RasterPolygon& p, const Setup& s, float z, float w, float uz, float vz) {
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

// The mip levels of four pixels, each lane doing mip_level's steps (a
// lane that mip_level leaves early gives level 0 here too).
[[gnu::always_inline]] inline __m128i mip_levels4(const RasterPolygon& p, const Setup& s, __m128 z, __m128 w, __m128 uz,
                                                  __m128 vz) {
    const __m128 w2 = _mm_mul_ps(w, w);
    const __m128 tw = _mm_set1_ps(s.tex_w), th = _mm_set1_ps(s.tex_h);
    const __m128 zdx = _mm_set1_ps(s.z.dx), zdy = _mm_set1_ps(s.z.dy);
    auto d = [&](float a, __m128 t, __m128 zd, __m128 size) {
        return _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(a), z), _mm_mul_ps(t, zd)), w2), size);
    };
    const __m128 dudx = d(s.u.dx, uz, zdx, tw), dvdx = d(s.v.dx, vz, zdx, th);
    const __m128 dudy = d(s.u.dy, uz, zdy, tw), dvdy = d(s.v.dy, vz, zdy, th);
    const __m128 across = _mm_add_ps(_mm_mul_ps(dudx, dudx), _mm_mul_ps(dvdx, dvdx));
    const __m128 down = _mm_add_ps(_mm_mul_ps(dudy, dudy), _mm_mul_ps(dvdy, dvdy));
    const __m128 q = _mm_max_ps(down, across);  // std::max(across, down), NaN too
    // approx_log2
    const __m128i bits = _mm_castps_si128(q);
    const __m128 e = _mm_cvtepi32_ps(
        _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF)), _mm_set1_epi32(127)));
    const __m128 m = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(bits, _mm_set1_epi32(0x7FFFFF))),
                                _mm_set1_ps(1.0f / 8388608.0f));
    const __m128 log2 =
        _mm_add_ps(e, _mm_mul_ps(m, _mm_sub_ps(_mm_set1_ps(1.34f), _mm_mul_ps(_mm_set1_ps(0.34f), m))));
    const __m128 lod = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.5f), log2), _mm_set1_ps(static_cast<float>(p.level_bias)));
    const __m128 used = _mm_and_ps(_mm_cmpgt_ps(q, _mm_setzero_ps()), _mm_cmpgt_ps(lod, _mm_set1_ps(0.5f)));
    // Used lanes are above 1 and not NaN: the truncation is the cast's.
    const __m128i level = _mm_cvttps_epi32(_mm_min_ps(_mm_add_ps(lod, _mm_set1_ps(0.5f)), _mm_set1_ps(16.0f)));
    const __m128i top = _mm_set1_epi32(static_cast<int>(s.levels - 1));
    const __m128i above = _mm_cmpgt_epi32(level, top);
    const __m128i held = _mm_or_si128(_mm_and_si128(above, top), _mm_andnot_si128(above, level));
    return _mm_and_si128(held, _mm_castps_si128(used));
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

// One row's span, lo to hi; kTextured and kGouraud take the two biggest
// choices out of the pixel loop. A textured span goes four pixels at a
// time up to its texture samples: each lane does the one-pixel steps, so
// the values are the same to the bit; from the samples on, pixel by pixel.
template <bool kTextured, bool kGouraud>
[[gnu::always_inline]] inline void draw_span(const RasterContext& c, const Band& band, const RasterPolygon& p, const Setup& s, int list,
               int32_t row, int32_t lo, int32_t hi) {
    const float ry = (static_cast<float>(row) + 0.5f) - s.y0;
    const float z_row = s.z.row(ry);
    __m128 base_row = _mm_setzero_ps(), offset_row = _mm_setzero_ps();
    if (kGouraud) {
        base_row = _mm_set_ps(s.base[3].row(ry), s.base[2].row(ry), s.base[1].row(ry), s.base[0].row(ry));
        if (s.want_offset)
            offset_row = _mm_set_ps(s.offset[3].row(ry), s.offset[2].row(ry), s.offset[1].row(ry), s.offset[0].row(ry));
    }
    const __m128 base_dx = _mm_loadu_ps(s.base_dx), offset_dx = _mm_loadu_ps(s.offset_dx);
    const __m128 flat_base = _mm_loadu_ps(s.flat_base);
    const __m128 flat_offset = s.want_offset ? _mm_loadu_ps(s.flat_offset) : _mm_setzero_ps();
    const __m128 table_fog = _mm_set_ps(0.0f, c.table_fog[2], c.table_fog[1], c.table_fog[0]);
    const __m128 vertex_fog = _mm_set_ps(0.0f, c.vertex_fog[2], c.vertex_fog[1], c.vertex_fog[0]);
    const __m128 clamp_min = _mm_loadu_ps(c.clamp_min), clamp_max = _mm_loadu_ps(c.clamp_max);
    const bool clamp = p.colour_clamp && c.clamp_on;
    const float u_row = kTextured ? s.u.row(ry) : 0, v_row = kTextured ? s.v.row(ry) : 0;
    const bool in_clip_rows = row >= p.clip_y0 && row < p.clip_y1;
    uint32_t* frame = c.frame + static_cast<size_t>(row) * static_cast<size_t>(c.width);
    float* depth = band.depth + band.at(c, row);
    uint8_t* stencil = band.stencil + band.at(c, row);

    // From the sample on: z, the interpolated colours, the texel.
    auto finish = [&](int32_t col, float z, __m128 colour, __m128 off, uint32_t texel) __attribute__((always_inline)) {
        if (!p.use_alpha) colour = rgb_with_alpha(colour, _mm_set1_ps(1.0f));
        if (p.fog == 3) colour = rgb_with_alpha(table_fog, _mm_set1_ps(fog_factor(c, z)));
        if (kTextured) colour = shade(p, texel, colour, off);
        if (clamp) colour = _mm_min_ps(clamp_max, _mm_max_ps(clamp_min, colour));
        if (p.fog == 0) {
            const __m128 f = _mm_set1_ps(fog_factor(c, z));
            colour = rgb_with_alpha(_mm_add_ps(colour, _mm_mul_ps(f, _mm_sub_ps(table_fog, colour))), colour);
        } else if (p.fog == 1 && p.offset) {
            colour = rgb_with_alpha(_mm_add_ps(colour, _mm_mul_ps(splat(off, 3), _mm_sub_ps(vertex_fog, colour))),
                                    colour);
        }
        if (list == kListPunchThrough) {
            const float a = clamp01(_mm_cvtss_f32(splat(colour, 3)));
            if (c.punch_reference > static_cast<uint32_t>(std::floor(a * 255.0f + 0.5f))) return;
            colour = rgb_with_alpha(colour, _mm_set1_ps(1.0f));
        }
        frame[col] = write_colour_sse(p, colour, frame[col]);
        if (list == kListTranslucent) return;
        if (list == kListPunchThrough || p.depth_write) depth[col] = z;
        stencil[col] = static_cast<uint8_t>((stencil[col] & 0x7F) | (p.shadow ? 0x80 : 0));
    };

    int32_t col = lo;
    if (kTextured && (p.clip_mode != 3 || !in_clip_rows)) {
        const __m128i step = _mm_set_epi32(3, 2, 1, 0);
        const __m128 half = _mm_set1_ps(0.5f), x0 = _mm_set1_ps(s.x0), one = _mm_set1_ps(1.0f);
        const __m128 zr = _mm_set1_ps(z_row), zdx = _mm_set1_ps(s.z.dx);
        const __m128 ur = _mm_set1_ps(u_row), udx = _mm_set1_ps(s.u.dx);
        const __m128 vr = _mm_set1_ps(v_row), vdx = _mm_set1_ps(s.v.dx);
        // The last four may reach past the span (and the row: the band's
        // depth rows have room after them); those lanes are left out.
        for (; col <= hi; col += 4) {
            const __m128 rx = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(col), step)), half), x0);
            const __m128 z = _mm_add_ps(zr, _mm_mul_ps(zdx, rx));
            const int inside = hi - col >= 3 ? 15 : (1 << (hi - col + 1)) - 1;
            const int pass =
                inside & (s.depth_mask == 15 ? 15 : depth_passes4(s.depth_mask, z, _mm_loadu_ps(depth + col)));
            if (pass == 0) continue;
            const __m128 w = _mm_div_ps(one, z);
            const __m128 uz = _mm_add_ps(ur, _mm_mul_ps(udx, rx)), vz = _mm_add_ps(vr, _mm_mul_ps(vdx, rx));
            alignas(16) float zs[4];
            alignas(16) int32_t levels[4] = {0, 0, 0, 0};
            _mm_store_ps(zs, z);
            if (s.levels >= 2) _mm_store_si128(reinterpret_cast<__m128i*>(levels), mip_levels4(p, s, z, w, uz, vz));
            uint32_t texels[4];
            sample_texture4(p, s.levels_of, levels, _mm_mul_ps(uz, w), _mm_mul_ps(vz, w), pass, texels);
            // The lanes' colours, turned from channel-per-register into
            // pixel-per-register.
            __m128 colour[4] = {flat_base, flat_base, flat_base, flat_base};
            __m128 off[4] = {flat_offset, flat_offset, flat_offset, flat_offset};
            if (kGouraud) {
                for (int k = 0; k < 4; ++k) {
                    const __m128 ch = _mm_mul_ps(
                        _mm_add_ps(_mm_set1_ps(s.base[k].row(ry)), _mm_mul_ps(_mm_set1_ps(s.base_dx[k]), rx)), w);
                    colour[k] = ch;
                }
                _MM_TRANSPOSE4_PS(colour[0], colour[1], colour[2], colour[3]);
                if (s.want_offset) {
                    for (int k = 0; k < 4; ++k)
                        off[k] = _mm_mul_ps(
                            _mm_add_ps(_mm_set1_ps(s.offset[k].row(ry)), _mm_mul_ps(_mm_set1_ps(s.offset_dx[k]), rx)),
                            w);
                    _MM_TRANSPOSE4_PS(off[0], off[1], off[2], off[3]);
                }
            }
            for (int k = 0; k < 4; ++k) {
                if (!(pass >> k & 1)) continue;
                finish(col + k, zs[k], colour[k], off[k], texels[k]);
            }
        }
    }
    for (; col <= hi; ++col) {
        if (p.clip_mode == 3 && in_clip_rows && col >= p.clip_x0 && col < p.clip_x1) continue;
        const float rx = (static_cast<float>(col) + 0.5f) - s.x0;
        const float z = z_row + s.z.dx * rx;
        if (s.depth_mask != 15 && !depth_passes(s.depth_mask, z, depth[col])) continue;
        const float w = 1.0f / z;

        __m128 colour = flat_base, off = flat_offset;
        if (kGouraud) {
            const __m128 vrx = _mm_set1_ps(rx), vw = _mm_set1_ps(w);
            colour = _mm_mul_ps(_mm_add_ps(base_row, _mm_mul_ps(base_dx, vrx)), vw);
            if (s.want_offset) off = _mm_mul_ps(_mm_add_ps(offset_row, _mm_mul_ps(offset_dx, vrx)), vw);
        }
        uint32_t texel = 0;
        if (kTextured) {
            const float uz = u_row + s.u.dx * rx, vz = v_row + s.v.dx * rx;
            const uint32_t level = s.levels >= 2 ? mip_level(p, s, z, w, uz, vz) : 0;
            texel = sample_texture(p, s.levels_of, level, uz * w, vz * w);
        }
        finish(col, z, colour, off, texel);
    }
}

// A flat, untextured triangle whose fog does not hang on depth has one
// colour for all its pixels: draw_span's steps made once. False when the
// punch-through test turns every pixel away.
bool flat_colour(const RasterContext& c, const RasterPolygon& p, const Setup& s, int list, __m128& colour) {
    const __m128 vertex_fog = _mm_set_ps(0.0f, c.vertex_fog[2], c.vertex_fog[1], c.vertex_fog[0]);
    const __m128 off = s.want_offset ? _mm_loadu_ps(s.flat_offset) : _mm_setzero_ps();
    colour = _mm_loadu_ps(s.flat_base);
    if (!p.use_alpha) colour = rgb_with_alpha(colour, _mm_set1_ps(1.0f));
    if (p.colour_clamp && c.clamp_on)
        colour = _mm_min_ps(_mm_loadu_ps(c.clamp_max), _mm_max_ps(_mm_loadu_ps(c.clamp_min), colour));
    if (p.fog == 1 && p.offset)
        colour = rgb_with_alpha(_mm_add_ps(colour, _mm_mul_ps(splat(off, 3), _mm_sub_ps(vertex_fog, colour))), colour);
    if (list == kListPunchThrough) {
        const float a = clamp01(_mm_cvtss_f32(splat(colour, 3)));
        if (c.punch_reference > static_cast<uint32_t>(std::floor(a * 255.0f + 0.5f))) return false;
        colour = rgb_with_alpha(colour, _mm_set1_ps(1.0f));
    }
    return true;
}

bool is_flat(const RasterPolygon& p, bool textured) {
    return !textured && !p.gouraud && p.fog != 0 && p.fog != 3;
}

// One row of a flat triangle: only depth, and the frame pixel for a
// blend, vary across it. A replacing colour over an "always" depth test
// (the background plane) goes four pixels at a time, each lane doing the
// scalar steps, so the depths are the same to the bit.
void draw_flat_span(const RasterContext& c, const Band& band, const RasterPolygon& p, const Setup& s, int list,
                    __m128 colour, int32_t row, int32_t lo, int32_t hi) {
    const float ry = (static_cast<float>(row) + 0.5f) - s.y0;
    const float z_row = s.z.row(ry);
    const uint32_t packed = pack_unorm(clamp01_sse(colour));
    const bool in_clip_rows = row >= p.clip_y0 && row < p.clip_y1;
    const bool write_depth = list == kListPunchThrough || p.depth_write;
    const uint8_t shadow = p.shadow ? 0x80 : 0;
    uint32_t* frame = c.frame + static_cast<size_t>(row) * static_cast<size_t>(c.width);
    float* depth = band.depth + band.at(c, row);
    uint8_t* stencil = band.stencil + band.at(c, row);
    int32_t col = lo;
    if (s.depth_mask == 15 && p.replace && (p.clip_mode != 3 || !in_clip_rows) && list != kListTranslucent) {
        const __m128 half = _mm_set1_ps(0.5f), x0 = _mm_set1_ps(s.x0);
        const __m128 zr = _mm_set1_ps(z_row), zdx = _mm_set1_ps(s.z.dx);
        const __m128i step = _mm_set_epi32(3, 2, 1, 0);
        const uint32_t keep = 0x7F7F7F7Fu, set = shadow * 0x01010101u;
        // Frame, depths and stencil one after the other: the frame's
        // stream runs at the speed of a fill.
        const int32_t end = lo + (hi - lo + 1) / 4 * 4;
        std::fill(frame + lo, frame + end, packed);
        if (write_depth) {
            for (int32_t k = lo; k < end; k += 4) {
                const __m128 cols = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(k), step));
                const __m128 rx = _mm_sub_ps(_mm_add_ps(cols, half), x0);
                _mm_storeu_ps(depth + k, _mm_add_ps(zr, _mm_mul_ps(zdx, rx)));
            }
        }
        for (int32_t k = lo; k < end; k += 4) {
            uint32_t st;
            std::memcpy(&st, stencil + k, 4);
            st = (st & keep) | set;
            std::memcpy(stencil + k, &st, 4);
        }
        col = end;
    }
    for (; col <= hi; ++col) {
        if (p.clip_mode == 3 && in_clip_rows && col >= p.clip_x0 && col < p.clip_x1) continue;
        const float rx = (static_cast<float>(col) + 0.5f) - s.x0;
        const float z = z_row + s.z.dx * rx;
        if (s.depth_mask != 15 && !depth_passes(s.depth_mask, z, depth[col])) continue;
        frame[col] = p.replace ? packed : write_colour_sse(p, colour, frame[col]);
        if (list == kListTranslucent) continue;
        if (write_depth) depth[col] = z;
        stencil[col] = static_cast<uint8_t>((stencil[col] & 0x7F) | shadow);
    }
}

// The rows of a flat triangle, as draw_rows.
void draw_flat_rows(const RasterContext& c, const Band& band, const RasterPolygon& polygon, const Vertex* const v[3],
                    double area, int list, const TriangleEdges& edges, int32_t row, int32_t lo, int32_t hi,
                    int32_t cx0, int32_t cx1, int32_t ry1) {
    const RasterPolygon p = polygon;
    Setup s;
    set_up(s, p, v, area, list);
    __m128 colour;
    if (!flat_colour(c, p, s, list, colour)) return;
    for (;;) {
        draw_flat_span(c, band, p, s, list, colour, row, lo, hi);
        for (++row; row <= ry1; ++row) {
            lo = cx0;
            hi = cx1;
            if (edges.span(row, lo, hi)) break;
        }
        if (row > ry1) return;
    }
}

// A triangle's rows from the first that covers a centre. The polygon and
// set-up are copied into locals first: the stencil writes are bytes, which
// may alias anything, and would otherwise make every pixel reload them
// (the set-up is inlined, so its address never leaves this function).
template <bool kTextured, bool kGouraud>
void draw_rows(const RasterContext& c, const Band& band, const RasterPolygon& polygon, const Vertex* const v[3],
               double area, int list, const TriangleEdges& edges, int32_t row, int32_t lo, int32_t hi, int32_t cx0,
               int32_t cx1, int32_t ry1) {
    const RasterPolygon p = polygon;
    Setup s;
    set_up(s, p, v, area, list);
    for (;;) {
        draw_span<kTextured, kGouraud>(c, band, p, s, list, row, lo, hi);
        for (++row; row <= ry1; ++row) {
            lo = cx0;
            hi = cx1;
            if (edges.span(row, lo, hi)) break;
        }
        if (row > ry1) return;
    }
}

using RowsFunction = void (*)(const RasterContext&, const Band&, const RasterPolygon&, const Vertex* const[3], double,
                              int, const TriangleEdges&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

}  // namespace

void raster_triangle(const RasterContext& c, const Band& band, const Triangle& t, int list) {
    const int32_t r0 = band.r0, r1 = band.r1;
    const Scene& scene = *c.scene;
    const RasterPolygon& p = c.polygons[static_cast<size_t>(t.polygon)];
    const Vertex* const v[3] = {&scene.vertices[t.v[0]], &scene.vertices[t.v[1]], &scene.vertices[t.v[2]]};
    const float x[3] = {v[0]->x, v[1]->x, v[2]->x};
    const float y[3] = {v[0]->y, v[1]->y, v[2]->y};
    const double area = triangle_area(x, y);
    if (!(area != 0) || std::isnan(area)) return;
    if (skipped_by_cull(p.cull, area, c.min_area)) return;

    int32_t cx0 = std::max(band.c0, first_centre(std::min({x[0], x[1], x[2]})));
    int32_t cx1 = std::min(band.c1 - 1, last_centre(std::max({x[0], x[1], x[2]})));
    int32_t ry0 = std::max(r0, first_centre(std::min({y[0], y[1], y[2]})));
    int32_t ry1 = std::min(r1 - 1, last_centre(std::max({y[0], y[1], y[2]})));
    if (p.clip_mode == 2) {
        cx0 = std::max(cx0, p.clip_x0);
        cx1 = std::min(cx1, p.clip_x1 - 1);
        ry0 = std::max(ry0, p.clip_y0);
        ry1 = std::min(ry1, p.clip_y1 - 1);
    }
    if (cx0 > cx1 || ry0 > ry1) return;

    TriangleEdges edges;
    edges.set_up(x, y, area);
    const bool textured = p.textured && p.texture;
    // Many small triangles cover no centre of a band at all: set up only
    // from the first row that has a span.
    for (int32_t row = ry0; row <= ry1; ++row) {
        int32_t lo = cx0, hi = cx1;
        if (!edges.span(row, lo, hi)) continue;
        const RowsFunction rows = is_flat(p, textured) ? draw_flat_rows
                                  : textured ? (p.gouraud ? draw_rows<true, true> : draw_rows<true, false>)
                                             : (p.gouraud ? draw_rows<false, true> : draw_rows<false, false>);
        rows(c, band, p, v, area, list, edges, row, lo, hi, cx0, cx1, ry1);
        return;
    }
}

}  // namespace naomi2::rend
