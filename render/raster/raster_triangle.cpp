// One triangle of a drawn list into one band: culling, bounds, spans from
// the edge functions, perspective-correct attributes and the pixel
// pipeline from the depth test to the write.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "render/raster/raster_context.h"
#include "render/raster/raster_edges.h"
#include "render/raster/raster_pixel.h"
#include "render/raster/raster_setup.h"
#include "render/raster/raster_simd.h"
#include "render/raster/raster_textured.h"

namespace naomi2::rend {

namespace {

bool skipped_by_cull(int cull, double area, float min_area) {
    if (cull == 0) return false;
    if (std::fabs(area) < min_area) return true;
    return (cull == 2 && area < 0) || (cull == 3 && area > 0);
}

// One row's span, lo to hi, pixel by pixel; kTextured and kGouraud take
// the two biggest choices out of the pixel loop. Rows go this way only
// inside a "draw outside" clip's rows (raster_textured.cpp draws the
// others four at a time): it is the reference the four-pixel way is held
// to.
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

// A flat, untextured triangle has one colour for all its pixels when its
// fog does not hang on depth, or its depth is the same at every pixel:
// draw_span's steps made once. False when the punch-through test turns
// every pixel away.
bool flat_colour(const RasterContext& c, const RasterPolygon& p, const Setup& s, int list, __m128& colour) {
    const __m128 table_fog = _mm_set_ps(0.0f, c.table_fog[2], c.table_fog[1], c.table_fog[0]);
    const __m128 vertex_fog = _mm_set_ps(0.0f, c.vertex_fog[2], c.vertex_fog[1], c.vertex_fog[0]);
    const __m128 off = s.want_offset ? _mm_loadu_ps(s.flat_offset) : _mm_setzero_ps();
    // Both depth gradients are 0 here for table fog, and the corners are
    // finite, so every pixel's depth is corner 0's (above 0) to the bit.
    const bool table = p.fog == 0 || p.fog == 3;
    const float fog = table ? fog_factor(c, s.z.v0) : 0.0f;
    colour = _mm_loadu_ps(s.flat_base);
    if (!p.use_alpha) colour = rgb_with_alpha(colour, _mm_set1_ps(1.0f));
    if (p.fog == 3) colour = rgb_with_alpha(table_fog, _mm_set1_ps(fog));
    if (p.colour_clamp && c.clamp_on)
        colour = _mm_min_ps(_mm_loadu_ps(c.clamp_max), _mm_max_ps(_mm_loadu_ps(c.clamp_min), colour));
    if (p.fog == 0) {
        const __m128 f = _mm_set1_ps(fog);
        colour = rgb_with_alpha(_mm_add_ps(colour, _mm_mul_ps(f, _mm_sub_ps(table_fog, colour))), colour);
    } else if (p.fog == 1 && p.offset) {
        colour = rgb_with_alpha(_mm_add_ps(colour, _mm_mul_ps(splat(off, 3), _mm_sub_ps(vertex_fog, colour))), colour);
    }
    if (list == kListPunchThrough) {
        const float a = clamp01(_mm_cvtss_f32(splat(colour, 3)));
        if (c.punch_reference > static_cast<uint32_t>(std::floor(a * 255.0f + 0.5f))) return false;
        colour = rgb_with_alpha(colour, _mm_set1_ps(1.0f));
    }
    return true;
}

// Corners of one finite depth give both depth gradients 0 (the corners'
// x and y are finite: the binning leaves out the others).
bool one_depth(const Vertex* const v[3]) {
    return v[0]->z == v[1]->z && v[1]->z == v[2]->z && std::isfinite(v[0]->z);
}

bool is_flat(const RasterPolygon& p, bool textured, const Vertex* const v[3]) {
    if (textured || p.gouraud) return false;
    return (p.fog != 0 && p.fog != 3) || one_depth(v);
}

// The blend's result does not hang on the frame pixel: the destination
// factor is zero and the source factor reads no destination.
bool writes_one_colour(const RasterPolygon& p) {
    return p.dst_factor == 0 && (p.src_factor <= 1 || p.src_factor == 4 || p.src_factor == 5);
}

// One row of a flat triangle: only depth, and the frame pixel for a
// blend, vary across it. One written colour over an "always" depth test
// (the background plane) goes four pixels at a time, each lane doing the
// scalar steps, so the depths are the same to the bit.
void draw_flat_span(const RasterContext& c, const Band& band, const RasterPolygon& p, const Setup& s, int list,
                    __m128 colour, int32_t row, int32_t lo, int32_t hi) {
    const float ry = (static_cast<float>(row) + 0.5f) - s.y0;
    const float z_row = s.z.row(ry);
    const bool one_colour = writes_one_colour(p);
    const uint32_t packed = write_colour_sse(p, colour, 0);
    const bool in_clip_rows = row >= p.clip_y0 && row < p.clip_y1;
    const bool write_depth = list == kListPunchThrough || p.depth_write;
    const uint8_t shadow = p.shadow ? 0x80 : 0;
    uint32_t* frame = c.frame + static_cast<size_t>(row) * static_cast<size_t>(c.width);
    float* depth = band.depth + band.at(c, row);
    uint8_t* stencil = band.stencil + band.at(c, row);
    int32_t col = lo;
    if (s.depth_mask == 15 && one_colour && (p.clip_mode != 3 || !in_clip_rows) && list != kListTranslucent) {
        const __m128 half = _mm_set1_ps(0.5f), x0 = _mm_set1_ps(s.x0);
        const __m128 zr = _mm_set1_ps(z_row), zdx = _mm_set1_ps(s.z.dx);
        const __m128i step = _mm_set_epi32(3, 2, 1, 0);
        const uint32_t keep = 0x7F7F7F7Fu, set = shadow * 0x01010101u;
        // Frame, depths and stencil one after the other: the frame's
        // stream runs at the speed of a fill, four pixels a store.
        const int32_t end = lo + (hi - lo + 1) / 4 * 4;
        const __m128i colour4 = _mm_set1_epi32(static_cast<int>(packed));
        for (int32_t k = lo; k < end; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + k), colour4);
        if (write_depth) {
            for (int32_t k = lo; k < end; k += 4) {
                const __m128 cols = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(k), step));
                const __m128 rx = _mm_sub_ps(_mm_add_ps(cols, half), x0);
                _mm_storeu_ps(depth + k, _mm_add_ps(zr, _mm_mul_ps(zdx, rx)));
            }
        }
        // Sixteen stencil bytes a step, then four.
        int32_t k = lo;
        const __m128i keep16 = _mm_set1_epi8(0x7F), set16 = _mm_set1_epi8(static_cast<char>(shadow));
        for (; k + 16 <= end; k += 16) {
            __m128i* at = reinterpret_cast<__m128i*>(stencil + k);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), keep16), set16));
        }
        for (; k < end; k += 4) {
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
        frame[col] = one_colour ? packed : write_colour_sse(p, colour, frame[col]);
        if (list == kListTranslucent) continue;
        if (write_depth) depth[col] = z;
        stencil[col] = static_cast<uint8_t>((stencil[col] & 0x7F) | shadow);
    }
}

// The rows of a flat triangle, as draw_rows.
void draw_flat_rows(const RasterContext& c, const Band& band, const RasterPolygon& polygon, const Vertex* const v[3],
                    double area, int list, const RowSpans& edges, int32_t row, int32_t lo, int32_t hi,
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
               double area, int list, const RowSpans& edges, int32_t row, int32_t lo, int32_t hi, int32_t cx0,
               int32_t cx1, int32_t ry1) {
    const RasterPolygon p = polygon;
    // The four-pixel way makes row * width with 16-bit multiplies.
    const bool lanes_fit = c.width < 32768 && c.height < 32768;
    Setup s;
    // Only the eight-lane steps leave the level table alone, and they take
    // every row but those of a "draw outside" clip.
    set_up(s, p, v, area, list, !c.wide_lanes || c.one_by_one || !lanes_fit || p.clip_mode == 3);
    auto next_row = [&] {
        for (++row; row <= ry1; ++row) {
            lo = cx0;
            hi = cx1;
            if (edges.span(row, lo, hi)) return true;
        }
        return false;
    };
    if (!c.one_by_one) {
        TexturedLanes lanes(c, band, p, s, list);
        // Rows that all take the lanes and all hold their spans: queued
        // straight from the spans.
        const bool clipped = p.clip_mode == 3 && row < p.clip_y1 && ry1 >= p.clip_y0;
        if (lanes_fit && !clipped && ry1 - edges.y0 < edges.n) {
            lanes.add_rows(edges, row, ry1);
        } else {
            do {
                if (lanes_fit && (p.clip_mode != 3 || row < p.clip_y0 || row >= p.clip_y1)) {
                    lanes.add_span(row, lo, hi);
                } else {
                    draw_span<kTextured, kGouraud>(c, band, p, s, list, row, lo, hi);
                }
            } while (next_row());
        }
        lanes.finish();
    } else {
        do draw_span<kTextured, kGouraud>(c, band, p, s, list, row, lo, hi);
        while (next_row());
    }
}

using RowsFunction = void (*)(const RasterContext&, const Band&, const RasterPolygon&, const Vertex* const[3], double,
                              int, const RowSpans&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

}  // namespace

void raster_triangle(const RasterContext& c, const Band& band, const Triangle& t, int list) {
    const int32_t r0 = band.r0, r1 = band.r1;
    const Scene& scene = *c.scene;
    const RasterPolygon& p = c.polygons[static_cast<size_t>(t.polygon)];
    // Depth compare "never" (the opaque list's own mode) passes no pixel.
    if (list == kListOpaque && p.depth_mode == 0) return;
    const Vertex* const v[3] = {&scene.vertices[t.v[0]], &scene.vertices[t.v[1]], &scene.vertices[t.v[2]]};
    const float x[3] = {v[0]->x, v[1]->x, v[2]->x};
    const float y[3] = {v[0]->y, v[1]->y, v[2]->y};
    const double area = triangle_area(x, y);
    if (!(area != 0) || std::isnan(area)) return;
    if (skipped_by_cull(p.cull, area, c.min_area)) return;

    int32_t cx0 = std::max(band.c0, first_centre(min3(x[0], x[1], x[2])));
    int32_t cx1 = std::min(band.c1 - 1, last_centre(max3(x[0], x[1], x[2])));
    int32_t ry0 = std::max(r0, first_centre(min3(y[0], y[1], y[2])));
    int32_t ry1 = std::min(r1 - 1, last_centre(max3(y[0], y[1], y[2])));
    if (p.clip_mode == 2) {
        cx0 = std::max(cx0, p.clip_x0);
        cx1 = std::min(cx1, p.clip_x1 - 1);
        ry0 = std::max(ry0, p.clip_y0);
        ry1 = std::min(ry1, p.clip_y1 - 1);
    }
    if (cx0 > cx1 || ry0 > ry1) return;

    TriangleEdges triangle_edges;
    triangle_edges.set_up(x, y, area);
    RowSpans edges;
    edges.set_up(triangle_edges, ry0, ry1, cx0, cx1, c.span_step());
    const bool textured = p.textured && p.texture;
    // Many small triangles cover no centre of a band at all: set up only
    // from the first row that has a span (a band's rows are all in the
    // spans).
    int32_t first = ry0;
    if (ry1 - ry0 < edges.n) {
        first = edges.first_covered();
        if (first < 0) return;
    }
    for (int32_t r = first; r <= ry1; ++r) {
        int32_t lo = cx0, hi = cx1;
        if (!edges.span(r, lo, hi)) continue;
        const RowsFunction rows = is_flat(p, textured, v) && !c.one_by_one ? draw_flat_rows
                                  : textured ? (p.gouraud ? draw_rows<true, true> : draw_rows<true, false>)
                                             : (p.gouraud ? draw_rows<false, true> : draw_rows<false, false>);
        rows(c, band, p, v, area, list, edges, r, lo, hi, cx0, cx1, ry1);
        return;
    }
}

}  // namespace naomi2::rend
