// Pixels four at a time, from the planes to the write: the
// steps of draw_span's one-pixel way (raster_triangle.cpp) with one pixel
// in each lane and one colour channel in each register.
#include "render/raster/raster_textured.h"

#include <emmintrin.h>

#include <algorithm>

#include "render/raster/raster_lanes.h"
#include "render/raster/raster_pixel.h"

namespace naomi2::rend {

namespace {

// The mip levels of four pixels, each lane doing mip_level's steps (a
// lane that mip_level leaves early gives level 0 here too).
[[gnu::always_inline]] inline __m128i mip_levels4(const TexturedLanes& q, __m128 z, __m128 w, __m128 uz, __m128 vz) {
    const __m128 w2 = _mm_mul_ps(w, w);
    auto d = [&](__m128 a, __m128 t, __m128 zd, __m128 size) {
        return _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(a, z), _mm_mul_ps(t, zd)), w2), size);
    };
    const __m128 dudx = d(q.u.dx, uz, q.z.dx, q.tex_w), dvdx = d(q.v.dx, vz, q.z.dx, q.tex_h);
    const __m128 dudy = d(q.u.dy, uz, q.z.dy, q.tex_w), dvdy = d(q.v.dy, vz, q.z.dy, q.tex_h);
    const __m128 across = _mm_add_ps(_mm_mul_ps(dudx, dudx), _mm_mul_ps(dvdx, dvdx));
    const __m128 down = _mm_add_ps(_mm_mul_ps(dudy, dudy), _mm_mul_ps(dvdy, dvdy));
    const __m128 qq = _mm_max_ps(down, across);  // std::max(across, down), NaN too
    // approx_log2
    const __m128i bits = _mm_castps_si128(qq);
    const __m128 e = _mm_cvtepi32_ps(
        _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF)), _mm_set1_epi32(127)));
    const __m128 m = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(bits, _mm_set1_epi32(0x7FFFFF))),
                                _mm_set1_ps(1.0f / 8388608.0f));
    const __m128 log2 =
        _mm_add_ps(e, _mm_mul_ps(m, _mm_sub_ps(_mm_set1_ps(1.34f), _mm_mul_ps(_mm_set1_ps(0.34f), m))));
    const __m128 lod = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.5f), log2), q.level_bias);
    const __m128 used = _mm_and_ps(_mm_cmpgt_ps(qq, _mm_setzero_ps()), _mm_cmpgt_ps(lod, _mm_set1_ps(0.5f)));
    // Used lanes are above 1 and not NaN: the truncation is the cast's.
    const __m128i level = _mm_cvttps_epi32(_mm_min_ps(_mm_add_ps(lod, _mm_set1_ps(0.5f)), _mm_set1_ps(16.0f)));
    const __m128i above = _mm_cmpgt_epi32(level, q.top_level);
    const __m128i held = _mm_or_si128(_mm_and_si128(above, q.top_level), _mm_andnot_si128(above, level));
    return _mm_and_si128(held, _mm_castps_si128(used));
}

// The n pixels (1 to 4) waiting from `first` on; lanes past n repeat
// lane 0's pixel and are left out. Untextured, the steps skip the texel
// as draw_span does.
template <bool kTextured, bool kGouraud>
[[gnu::always_inline]] inline void draw_lanes(const TexturedLanes& q, int first, int n) {
    const RasterContext& c = *q.c;
    const RasterPolygon& p = *q.p;
    const Setup& s = *q.s;
    const int list = q.list;
    uint32_t* frame = c.frame;
    float* depth = q.band->depth;
    uint8_t* stencil = q.band->stencil;

    const __m128i cols = _mm_load_si128(reinterpret_cast<const __m128i*>(q.col + first));
    const __m128i rows = _mm_load_si128(reinterpret_cast<const __m128i*>(q.row + first));
    // Rows and widths are below 2^15: one 16-bit multiply-add makes row * width.
    const __m128i width = _mm_set1_epi32(c.width);
    alignas(16) int32_t at[4], pixel[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at),
                    _mm_add_epi32(_mm_madd_epi16(_mm_sub_epi32(rows, _mm_set1_epi32(q.band->r0)), width), cols));
    _mm_store_si128(reinterpret_cast<__m128i*>(pixel), _mm_add_epi32(_mm_madd_epi16(rows, width), cols));

    const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
    const __m128 rx = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(cols), half), q.x0);
    const __m128 ry = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(rows), half), q.y0);
    // A plane at the pixels: its row value, then across, as the one-pixel way.
    auto at_pixels = [&](const LanePlane& plane) {
        return _mm_add_ps(_mm_add_ps(plane.v0, _mm_mul_ps(plane.dy, ry)), _mm_mul_ps(plane.dx, rx));
    };
    const __m128 z = at_pixels(q.z);
    const __m128 d = _mm_set_ps(depth[at[3]], depth[at[2]], depth[at[1]], depth[at[0]]);
    int pass = ((1 << n) - 1) & (s.depth_mask == 15 ? 15 : depth_passes4(s.depth_mask, z, d));
    if (pass == 0) return;
    const __m128 w = kTextured || kGouraud ? _mm_div_ps(one, z) : one;
    __m128i texels = _mm_setzero_si128();
    if (kTextured) {
        const __m128 uz = at_pixels(q.u), vz = at_pixels(q.v);
        alignas(16) int32_t levels[4] = {0, 0, 0, 0};
        if (s.levels >= 2) _mm_store_si128(reinterpret_cast<__m128i*>(levels), mip_levels4(q, z, w, uz, vz));
        texels = sample_texture4(p, s.levels_of, levels, _mm_mul_ps(uz, w), _mm_mul_ps(vz, w));
    }

    __m128 colour[4], off[4];
    for (int k = 0; k < 4; ++k) {
        colour[k] = kGouraud ? _mm_mul_ps(at_pixels(q.base[k]), w) : q.flat_base[k];
        off[k] = kGouraud && s.want_offset ? _mm_mul_ps(at_pixels(q.offset[k]), w) : q.flat_offset[k];
    }
    auto fog4 = [&] {
        alignas(16) float zs[4], f[4];
        _mm_store_ps(zs, z);
        for (int k = 0; k < 4; ++k) f[k] = fog_factor(c, zs[k]);
        return _mm_load_ps(f);
    };
    if (!p.use_alpha) colour[3] = one;
    if (p.fog == 3) {
        for (int k = 0; k < 3; ++k) colour[k] = _mm_set1_ps(c.table_fog[k]);
        colour[3] = fog4();
    }
    if (kTextured) shade4(p, texels, colour, off);
    if (p.colour_clamp && c.clamp_on)
        for (int k = 0; k < 4; ++k)
            colour[k] = _mm_min_ps(_mm_set1_ps(c.clamp_max[k]), _mm_max_ps(_mm_set1_ps(c.clamp_min[k]), colour[k]));
    if (p.fog == 0) {
        const __m128 f = fog4();
        for (int k = 0; k < 3; ++k)
            colour[k] = _mm_add_ps(colour[k], _mm_mul_ps(f, _mm_sub_ps(_mm_set1_ps(c.table_fog[k]), colour[k])));
    } else if (p.fog == 1 && p.offset) {
        for (int k = 0; k < 3; ++k)
            colour[k] = _mm_add_ps(colour[k], _mm_mul_ps(off[3], _mm_sub_ps(_mm_set1_ps(c.vertex_fog[k]), colour[k])));
    }
    if (list == kListPunchThrough) {
        const __m128 a = clamp01_sse(colour[3]);
        const __m128i alpha = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(255.0f)), half));
        pass &= ~_mm_movemask_ps(
            _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int32_t>(c.punch_reference)), alpha)));
        if (pass == 0) return;
        colour[3] = one;
    }

    // The pixels left out are written back as they were: all four are
    // this triangle's own (lanes past n repeat lane 0 and are not written).
    const __m128i mask = lane_mask(pass);
    const bool all = pass == (1 << n) - 1;
    __m128i dst = _mm_setzero_si128();
    if (!p.replace || !all)
        dst = _mm_set_epi32(static_cast<int32_t>(frame[pixel[3]]), static_cast<int32_t>(frame[pixel[2]]),
                            static_cast<int32_t>(frame[pixel[1]]), static_cast<int32_t>(frame[pixel[0]]));
    alignas(16) uint32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), select_epi32(mask, dst, write_colour4(p, colour, dst)));
    for (int k = 0; k < n; ++k) frame[pixel[k]] = out[k];
    if (list == kListTranslucent) return;
    if (list == kListPunchThrough || p.depth_write) {
        alignas(16) float zs[4];
        _mm_store_ps(zs, _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(mask), z), _mm_andnot_ps(_mm_castsi128_ps(mask), d)));
        for (int k = 0; k < n; ++k) depth[at[k]] = zs[k];
    }
    const uint8_t shadow = p.shadow ? 0x80 : 0;
    for (int k = 0; k < n; ++k) {
        const uint8_t b = stencil[at[k]];
        stencil[at[k]] = pass >> k & 1 ? static_cast<uint8_t>((b & 0x7F) | shadow) : b;
    }
}

// Every whole four waiting; the rest move to the front.
template <bool kTextured, bool kGouraud>
void draw_waiting(TexturedLanes& q) {
    int first = 0;
    for (; first + 4 <= q.n; first += 4) draw_lanes<kTextured, kGouraud>(q, first, 4);
    for (int k = first; k < q.n; ++k) {
        q.col[k - first] = q.col[k];
        q.row[k - first] = q.row[k];
    }
    q.n -= first;
}

}  // namespace

TexturedLanes::TexturedLanes(const RasterContext& context, const Band& b, const RasterPolygon& polygon,
                             const Setup& setup, int l)
    : c(&context), band(&b), p(&polygon), s(&setup), list(l) {
    if (context.wide_lanes) {
        // The eight- and sixteen-lane steps read the set-up itself.
        const bool textured = setup.texture != nullptr;
        const WideLanes wide =
            context.sixteen_lanes ? wide_lanes16(textured, polygon.gouraud) : wide_lanes(textured, polygon.gouraud);
        lanes = wide.lanes;
        draw = wide.draw;
        finish_lanes = wide.finish;
        return;
    }
    draw = setup.texture ? (polygon.gouraud ? draw_waiting<true, true> : draw_waiting<true, false>)
                         : (polygon.gouraud ? draw_waiting<false, true> : draw_waiting<false, false>);
    finish_lanes = setup.texture ? (polygon.gouraud ? draw_lanes<true, true> : draw_lanes<true, false>)
                                 : (polygon.gouraud ? draw_lanes<false, true> : draw_lanes<false, false>);
    auto lanes_of = [](const Plane& plane) {
        return LanePlane{_mm_set1_ps(plane.v0), _mm_set1_ps(plane.dy), _mm_set1_ps(plane.dx)};
    };
    z = lanes_of(setup.z);
    u = lanes_of(setup.u);
    v = lanes_of(setup.v);
    for (int k = 0; k < 4; ++k) {
        base[k] = lanes_of(setup.base[k]);
        offset[k] = lanes_of(setup.offset[k]);
        flat_base[k] = _mm_set1_ps(setup.flat_base[k]);
        flat_offset[k] = _mm_set1_ps(setup.want_offset ? setup.flat_offset[k] : 0.0f);
    }
    x0 = _mm_set1_ps(setup.x0);
    y0 = _mm_set1_ps(setup.y0);
    tex_w = _mm_set1_ps(setup.tex_w);
    tex_h = _mm_set1_ps(setup.tex_h);
    level_bias = _mm_set1_ps(static_cast<float>(polygon.level_bias));
    top_level = _mm_set1_epi32(static_cast<int32_t>(setup.levels) - 1);
}

// Sixteen columns a row are stored at once (past the span's end they are
// overwritten by the next): rows of a small triangle are short, and a
// loop over eights mispredicts its end as their lengths vary.
void TexturedLanes::add_rows(const RowSpans& spans, int32_t first, int32_t last) {
    const __m128i step = _mm_set_epi32(3, 2, 1, 0), four = _mm_set1_epi32(4);
    int waiting = n;
    for (int32_t k = first - spans.y0; k <= last - spans.y0; ++k) {
        const int32_t lo = spans.lo[k], hi = spans.hi[k];
        if (lo > hi) continue;
        const int32_t y = spans.y0 + k;
        const __m128i rows = _mm_set1_epi32(y);
        __m128i x = _mm_add_epi32(_mm_set1_epi32(lo), step);
        for (int i = 0; i < 16; i += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(col + waiting + i), x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + waiting + i), rows);
            x = _mm_add_epi32(x, four);
        }
        const int32_t length = hi - lo + 1;
        waiting += std::min(length, 16);
        if (length > 16) {
            n = waiting;
            add_span(y, lo + 16, hi);
            waiting = n;
        }
        if (waiting > kWaiting - 16) {
            n = waiting;
            draw(*this);
            waiting = n;
        }
    }
    n = waiting;
}

void TexturedLanes::finish() {
    draw(*this);
    if (n == 0) return;
    // The sixteen-lane steps fill the lanes past n themselves.
    for (int k = n; k < lanes && lanes < 16; ++k) {
        col[k] = col[0];
        row[k] = row[0];
    }
    finish_lanes(*this, 0, n);
    n = 0;
}

}  // namespace naomi2::rend
