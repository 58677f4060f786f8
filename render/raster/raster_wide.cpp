// Pixels eight at a time on hosts with AVX2: draw_lanes's steps
// (raster_textured.cpp) with eight lanes, each lane doing the very same
// operations in the same order (no fused multiply-add, an exact divide),
// so the pictures are the four-lane way's to the bit. Gathers fetch the
// depths, texels and frame pixels that the four-lane way loads one by one.
#include "render/raster/raster_textured.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_RASTER_WIDE 1
#endif

#include "render/raster/raster_edges.h"
#include "render/raster/raster_pixel.h"

namespace naomi2::rend {

#if defined(QV_RASTER_WIDE)

// Every function from here to the pop is built for AVX2, lambdas too;
// fma stays off, so no multiply and add are ever fused.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

#define QV_WIDE [[gnu::always_inline]] inline

using V = __m256;
using VI = __m256i;

QV_WIDE V set1(float f) { return _mm256_set1_ps(f); }
QV_WIDE VI set1i(int32_t i) { return _mm256_set1_epi32(i); }
QV_WIDE VI select8(VI mask, VI a, VI b) { return _mm256_or_si256(_mm256_and_si256(mask, b), _mm256_andnot_si256(mask, a)); }
QV_WIDE V clamp01_8(V c) { return _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), set1(1.0f)); }

QV_WIDE VI lane_mask8(int lanes) {
    const VI bits = _mm256_set_epi32(128, 64, 32, 16, 8, 4, 2, 1);
    return _mm256_cmpeq_epi32(_mm256_and_si256(set1i(lanes), bits), bits);
}

// depth_passes4's compares; the predicates are the SSE compares' (a NaN
// passes only "not equal").
QV_WIDE int depth_passes8(uint8_t mask, V z, V d) {
    switch (mask) {
        case 1: return _mm256_movemask_ps(_mm256_cmp_ps(z, d, _CMP_LT_OS));
        case 2: return _mm256_movemask_ps(_mm256_cmp_ps(z, d, _CMP_EQ_OQ));
        case 3: return _mm256_movemask_ps(_mm256_cmp_ps(z, d, _CMP_LE_OS));
        case 4: return _mm256_movemask_ps(_mm256_cmp_ps(z, d, _CMP_GT_OS));
        case 1 | 4 | 8: return _mm256_movemask_ps(_mm256_cmp_ps(z, d, _CMP_NEQ_UQ));
        case 2 | 4: return _mm256_movemask_ps(_mm256_cmp_ps(z, d, _CMP_GE_OS));
        case 15: return 255;
        default: return 0;
    }
}

// Bit 7 of byte k set for each bit k of a lane mask: the stencil bits
// that eight passing pixels side by side take.
constexpr std::array<uint64_t, 256> kPassBytes = [] {
    std::array<uint64_t, 256> t{};
    for (size_t m = 0; m < 256; ++m)
        for (int k = 0; k < 8; ++k)
            if (m >> k & 1) t[m] |= uint64_t{0x80} << (8 * k);
    return t;
}();

// fog_factor in eight lanes: the same clamps (a NaN product gives 1), the
// exponent and mantissa from the bits, and the table's pair by gathers.
QV_WIDE V fog_factor8(const RasterContext& c, V z) {
    V q = _mm256_mul_ps(set1(c.fog_density), z);
    q = _mm256_blendv_ps(set1(1.0f), q, _mm256_cmp_ps(q, set1(1.0f), _CMP_GE_OQ));
    const V top = set1(255.9999f);
    q = _mm256_blendv_ps(q, top, _mm256_cmp_ps(q, top, _CMP_GT_OQ));
    const VI bits = _mm256_castps_si256(q);
    const VI e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), set1i(126));
    const V m = _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(bits, set1i(0x7FFFFF)), set1i(126 << 23)));
    const V p = _mm256_sub_ps(_mm256_mul_ps(set1(32.0f), m), set1(16.0f));
    const VI ip = _mm256_cvttps_epi32(p);
    const VI index = _mm256_min_epi32(
        _mm256_max_epi32(_mm256_sub_epi32(_mm256_add_epi32(ip, _mm256_slli_epi32(e, 4)), set1i(16)),
                         _mm256_setzero_si256()),
        set1i(127));
    const V frac = _mm256_sub_ps(p, _mm256_cvtepi32_ps(ip));
    const VI at = _mm256_slli_epi32(index, 1);
    const V first = _mm256_i32gather_ps(&c.fog_table[0][0], at, 4);
    const V second = _mm256_i32gather_ps(&c.fog_table[0][1], at, 4);
    return _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(set1(1.0f), frac), first), _mm256_mul_ps(frac, second));
}

// mip_levels4 in eight lanes.
QV_WIDE VI mip_levels8(const Setup& s, const RasterPolygon& p, V z, V w, V uz, V vz) {
    const V w2 = _mm256_mul_ps(w, w);
    auto d = [&](float a, V t, float zd, float size) {
        return _mm256_mul_ps(
            _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(set1(a), z), _mm256_mul_ps(t, set1(zd))), w2), set1(size));
    };
    const V dudx = d(s.u.dx, uz, s.z.dx, s.tex_w), dvdx = d(s.v.dx, vz, s.z.dx, s.tex_h);
    const V dudy = d(s.u.dy, uz, s.z.dy, s.tex_w), dvdy = d(s.v.dy, vz, s.z.dy, s.tex_h);
    const V across = _mm256_add_ps(_mm256_mul_ps(dudx, dudx), _mm256_mul_ps(dvdx, dvdx));
    const V down = _mm256_add_ps(_mm256_mul_ps(dudy, dudy), _mm256_mul_ps(dvdy, dvdy));
    const V qq = _mm256_max_ps(down, across);
    const VI bits = _mm256_castps_si256(qq);
    const V e = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(bits, 23), set1i(0xFF)), set1i(127)));
    const V m = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(bits, set1i(0x7FFFFF))), set1(1.0f / 8388608.0f));
    const V log2 = _mm256_add_ps(e, _mm256_mul_ps(m, _mm256_sub_ps(set1(1.34f), _mm256_mul_ps(set1(0.34f), m))));
    const V lod = _mm256_add_ps(_mm256_mul_ps(set1(0.5f), log2), set1(static_cast<float>(p.level_bias)));
    const V used = _mm256_and_ps(_mm256_cmp_ps(qq, _mm256_setzero_ps(), _CMP_GT_OS),
                                 _mm256_cmp_ps(lod, set1(0.5f), _CMP_GT_OS));
    const VI level = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_add_ps(lod, set1(0.5f)), set1(16.0f)));
    const VI top = set1i(static_cast<int32_t>(s.levels) - 1);
    const VI above = _mm256_cmpgt_epi32(level, top);
    return _mm256_and_si256(select8(above, level, top), _mm256_castps_si256(used));
}

QV_WIDE VI floor_to_int8(V v) {
    const V low = set1(-1073741824.0f), high = set1(1073741824.0f);
    const V over = _mm256_cmp_ps(v, low, _CMP_GT_OS);
    V c = _mm256_or_ps(_mm256_and_ps(over, v), _mm256_andnot_ps(over, low));
    const V below = _mm256_cmp_ps(c, high, _CMP_LT_OS);
    c = _mm256_or_ps(_mm256_and_ps(below, c), _mm256_andnot_ps(below, high));
    const VI i = _mm256_cvttps_epi32(c);
    return _mm256_add_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(c, _mm256_cvtepi32_ps(i), _CMP_LT_OS)));
}

QV_WIDE VI texel_address8(VI c, VI size, bool clamp, bool flip) {
    const VI one = set1i(1);
    if (clamp) {
        const VI top = _mm256_sub_epi32(size, one);
        c = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), c), c);
        return select8(_mm256_cmpgt_epi32(c, top), c, top);
    }
    if (flip) {
        const VI twice = _mm256_sub_epi32(_mm256_add_epi32(size, size), one);
        c = _mm256_and_si256(c, twice);
        return select8(_mm256_cmpgt_epi32(size, c), _mm256_sub_epi32(twice, c), c);
    }
    return _mm256_and_si256(c, _mm256_sub_epi32(size, one));
}

QV_WIDE void spread_weights8(VI w, VI& lo, VI& hi) {
    const VI w16 = _mm256_packs_epi32(w, w);
    const VI pairs = _mm256_unpacklo_epi16(w16, w16);
    lo = _mm256_unpacklo_epi32(pairs, pairs);
    hi = _mm256_unpackhi_epi32(pairs, pairs);
}

QV_WIDE VI blend16(VI a, VI b, VI wa, VI wb) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb)), 8);
}

// bilinear4's sums in each half: every step stays inside its 128-bit
// half, so pixels 0-3 and 4-7 come out in their order.
QV_WIDE VI bilinear8(VI t00, VI t10, VI t01, VI t11, VI fx, VI fy) {
    const VI zero = _mm256_setzero_si256(), full = set1i(256);
    VI ax_lo, ax_hi, bx_lo, bx_hi, ay_lo, ay_hi, by_lo, by_hi;
    spread_weights8(_mm256_sub_epi32(full, fx), ax_lo, ax_hi);
    spread_weights8(fx, bx_lo, bx_hi);
    spread_weights8(_mm256_sub_epi32(full, fy), ay_lo, ay_hi);
    spread_weights8(fy, by_lo, by_hi);
    const VI top_lo = blend16(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t10, zero), ax_lo, bx_lo);
    const VI top_hi = blend16(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t10, zero), ax_hi, bx_hi);
    const VI bottom_lo = blend16(_mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(t11, zero), ax_lo, bx_lo);
    const VI bottom_hi = blend16(_mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(t11, zero), ax_hi, bx_hi);
    return _mm256_packus_epi16(blend16(top_lo, bottom_lo, ay_lo, by_lo), blend16(top_hi, bottom_hi, ay_hi, by_hi));
}

// Entry `level` (0 to levels - 1) of a level table in each lane, by
// permutes: entries 0-7, and 3-10 for the levels past 7.
QV_WIDE VI level_entry(const int32_t* table, VI level, uint32_t levels) {
    const VI low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const VI*>(table)), level);
    if (levels <= 8) return low;
    static_assert(kMaxTextureLevels == 11);
    const VI high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const VI*>(table + 3)),
                                                _mm256_sub_epi32(level, set1i(3)));
    return select8(_mm256_cmpgt_epi32(level, set1i(7)), low, high);
}

// sample_texture4 in eight lanes: the level's sizes and first texel come
// from the decoded texture's own level tables (every entry is set).
QV_WIDE VI sample_texture8(const RasterPolygon& p, const DecodedTexture& t, uint32_t levels, VI level, V u, V v) {
    const VI w = level_entry(reinterpret_cast<const int32_t*>(t.level_width), level, levels);
    const VI h = level_entry(reinterpret_cast<const int32_t*>(t.level_height), level, levels);
    const VI first = level_entry(reinterpret_cast<const int32_t*>(t.level_offset), level, levels);
    const int* texels = reinterpret_cast<const int*>(t.texels.data());
    const V wf = _mm256_cvtepi32_ps(w), hf = _mm256_cvtepi32_ps(h);
    auto fetch = [&](VI x, VI y) {
        return _mm256_i32gather_epi32(texels, _mm256_add_epi32(first, _mm256_add_epi32(_mm256_mullo_epi32(y, w), x)), 4);
    };
    if (!p.filtered) {
        const VI x = texel_address8(floor_to_int8(_mm256_mul_ps(u, wf)), w, p.clamp_u, p.flip_u);
        const VI y = texel_address8(floor_to_int8(_mm256_mul_ps(v, hf)), h, p.clamp_v, p.flip_v);
        return fetch(x, y);
    }
    const V half = set1(0.5f), limit = set1(1073741824.0f), scale = set1(256.0f);
    const V fu = _mm256_sub_ps(_mm256_mul_ps(u, wf), half), fv = _mm256_sub_ps(_mm256_mul_ps(v, hf), half);
    const VI x0 = floor_to_int8(fu), y0 = floor_to_int8(fv);
    const V sign = set1(-0.0f);
    const V gu = _mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, fu), limit, _CMP_LT_OS),
                               _mm256_sub_ps(fu, _mm256_cvtepi32_ps(x0)));
    const V gv = _mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, fv), limit, _CMP_LT_OS),
                               _mm256_sub_ps(fv, _mm256_cvtepi32_ps(y0)));
    const VI fx = _mm256_cvttps_epi32(_mm256_mul_ps(gu, scale)), fy = _mm256_cvttps_epi32(_mm256_mul_ps(gv, scale));
    const VI one = set1i(1);
    const VI xa = texel_address8(x0, w, p.clamp_u, p.flip_u);
    const VI xb = texel_address8(_mm256_add_epi32(x0, one), w, p.clamp_u, p.flip_u);
    const VI ya = texel_address8(y0, h, p.clamp_v, p.flip_v);
    const VI yb = texel_address8(_mm256_add_epi32(y0, one), h, p.clamp_v, p.flip_v);
    return bilinear8(fetch(xa, ya), fetch(xb, ya), fetch(xa, yb), fetch(xb, yb), fx, fy);
}

QV_WIDE void unpack_unorm8(VI rgba, V out[4]) {
    const VI byte = set1i(255);
    const V scale = set1(255.0f);
    out[0] = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(rgba, byte)), scale);
    out[1] = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(rgba, 8), byte)), scale);
    out[2] = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(rgba, 16), byte)), scale);
    out[3] = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(rgba, 24)), scale);
}

QV_WIDE VI pack_unorm8(const V c[4]) {
    const V scale = set1(255.0f), half = set1(0.5f);
    auto byte = [&](V v) { return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, scale), half)); };
    return _mm256_or_si256(_mm256_or_si256(byte(c[0]), _mm256_slli_epi32(byte(c[1]), 8)),
                           _mm256_or_si256(_mm256_slli_epi32(byte(c[2]), 16), _mm256_slli_epi32(byte(c[3]), 24)));
}

// `off(k)` gives the offset colour's channel k, made only when it is read.
template <typename Offset>
QV_WIDE void shade8(const RasterPolygon& p, VI texels, V colour[4], const Offset& off) {
    V tc[4];
    unpack_unorm8(texels, tc);
    if (p.ignore_texture_alpha) tc[3] = set1(1.0f);
    switch (p.shading) {
        case 0:
            for (int k = 0; k < 4; ++k) colour[k] = tc[k];
            break;
        case 1:
            for (int k = 0; k < 3; ++k) colour[k] = _mm256_mul_ps(tc[k], colour[k]);
            colour[3] = tc[3];
            break;
        case 2:
            for (int k = 0; k < 3; ++k)
                colour[k] = _mm256_add_ps(_mm256_mul_ps(tc[3], _mm256_sub_ps(tc[k], colour[k])), colour[k]);
            break;
        default:
            for (int k = 0; k < 4; ++k) colour[k] = _mm256_mul_ps(tc[k], colour[k]);
            break;
    }
    if (p.offset)
        for (int k = 0; k < 3; ++k) colour[k] = _mm256_add_ps(colour[k], off(k));
}

// blend_factor_sse for all four channels of eight pixels, one choice for
// the four: `other` is Dst for the source factor, Src for the destination
// factor.
QV_WIDE void blend_factors8(uint32_t f, const V src[4], const V dst[4], const V other[4], V out[4]) {
    const V one = set1(1.0f);
    V v;
    switch (f) {
        case 0: v = _mm256_setzero_ps(); break;
        case 1: v = one; break;
        case 2:
            for (int k = 0; k < 4; ++k) out[k] = other[k];
            return;
        case 3:
            for (int k = 0; k < 4; ++k) out[k] = _mm256_sub_ps(one, other[k]);
            return;
        case 4: v = src[3]; break;
        case 5: v = _mm256_sub_ps(one, src[3]); break;
        case 6: v = dst[3]; break;
        default: v = _mm256_sub_ps(one, dst[3]); break;
    }
    for (int k = 0; k < 4; ++k) out[k] = v;
}

QV_WIDE VI write_colour8(const RasterPolygon& p, const V colour[4], VI dst_pixels) {
    V src[4];
    for (int k = 0; k < 4; ++k) src[k] = clamp01_8(colour[k]);
    if (p.replace) return pack_unorm8(src);
    V dst[4], out[4], sf[4], df[4];
    unpack_unorm8(dst_pixels, dst);
    blend_factors8(p.src_factor, src, dst, dst, sf);
    blend_factors8(p.dst_factor, src, dst, src, df);
    for (int k = 0; k < 4; ++k)
        out[k] = clamp01_8(_mm256_add_ps(_mm256_mul_ps(src[k], sf[k]), _mm256_mul_ps(dst[k], df[k])));
    return pack_unorm8(out);
}

// draw_lanes for the n pixels (1 to 8) waiting from `first` on; lanes past
// n repeat lane 0's pixel and are left out.
template <bool kTextured, bool kGouraud>
QV_WIDE void draw_lanes8(const TexturedLanes& q, int first, int n) {
    const RasterContext& c = *q.c;
    const RasterPolygon& p = *q.p;
    const Setup& s = *q.s;
    const int list = q.list;
    uint32_t* frame = c.frame;
    float* depth = q.band->depth;
    uint8_t* stencil = q.band->stencil;

    const VI cols = _mm256_loadu_si256(reinterpret_cast<const VI*>(q.col + first));
    const VI rows = _mm256_loadu_si256(reinterpret_cast<const VI*>(q.row + first));
    const VI width = set1i(c.width);
    const VI at_v = _mm256_add_epi32(_mm256_madd_epi16(_mm256_sub_epi32(rows, set1i(q.band->r0)), width), cols);
    const VI pixel_v = _mm256_add_epi32(_mm256_madd_epi16(rows, width), cols);
    alignas(32) int32_t at[8], pixel[8];
    _mm256_store_si256(reinterpret_cast<VI*>(at), at_v);
    _mm256_store_si256(reinterpret_cast<VI*>(pixel), pixel_v);
    // Eight pixels side by side on one row (a row's pixels wait in column
    // order): whole loads and stores instead of gathers and one-by-one
    // writes, of the same values.
    const bool run = n == 8 && q.row[first] == q.row[first + 7] && q.col[first + 7] == q.col[first] + 7;

    const V half = set1(0.5f), one = set1(1.0f);
    const V rx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(cols), half), set1(s.x0));
    const V ry = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(rows), half), set1(s.y0));
    auto at_pixels = [&](const Plane& plane) {
        return _mm256_add_ps(_mm256_add_ps(set1(plane.v0), _mm256_mul_ps(set1(plane.dy), ry)),
                             _mm256_mul_ps(set1(plane.dx), rx));
    };
    const V z = at_pixels(s.z);
    const V d = run ? _mm256_loadu_ps(depth + at[0]) : _mm256_i32gather_ps(depth, at_v, 4);
    int pass = ((1 << n) - 1) & (s.depth_mask == 15 ? 255 : depth_passes8(s.depth_mask, z, d));
    if (pass == 0) return;
    const V w = kTextured || kGouraud ? _mm256_div_ps(one, z) : one;
    VI texels = _mm256_setzero_si256();
    if (kTextured) {
        const V uz = at_pixels(s.u), vz = at_pixels(s.v);
        const VI levels = s.levels >= 2 ? mip_levels8(s, p, z, w, uz, vz) : _mm256_setzero_si256();
        texels = sample_texture8(p, *s.texture, s.levels, levels, _mm256_mul_ps(uz, w), _mm256_mul_ps(vz, w));
    }

    V colour[4];
    for (int k = 0; k < 4; ++k) colour[k] = kGouraud ? _mm256_mul_ps(at_pixels(s.base[k]), w) : set1(s.flat_base[k]);
    // The offset colour only where it is read (with the offset bit): an
    // array of it kept whole was cleared with a string store, which costs
    // more to start than the rest of a partial eight's colour.
    auto off = [&](int k) {
        return kGouraud && s.want_offset ? _mm256_mul_ps(at_pixels(s.offset[k]), w)
                                         : set1(s.want_offset ? s.flat_offset[k] : 0.0f);
    };
    auto fog8 = [&] { return fog_factor8(c, z); };
    if (!p.use_alpha) colour[3] = one;
    if (p.fog == 3) {
        for (int k = 0; k < 3; ++k) colour[k] = set1(c.table_fog[k]);
        colour[3] = fog8();
    }
    if (kTextured) shade8(p, texels, colour, off);
    if (p.colour_clamp && c.clamp_on)
        for (int k = 0; k < 4; ++k)
            colour[k] = _mm256_min_ps(set1(c.clamp_max[k]), _mm256_max_ps(set1(c.clamp_min[k]), colour[k]));
    if (p.fog == 0) {
        const V f = fog8();
        for (int k = 0; k < 3; ++k)
            colour[k] = _mm256_add_ps(colour[k], _mm256_mul_ps(f, _mm256_sub_ps(set1(c.table_fog[k]), colour[k])));
    } else if (p.fog == 1 && p.offset) {
        for (int k = 0; k < 3; ++k)
            colour[k] = _mm256_add_ps(colour[k], _mm256_mul_ps(off(3), _mm256_sub_ps(set1(c.vertex_fog[k]), colour[k])));
    }
    if (list == kListPunchThrough) {
        const V a = clamp01_8(colour[3]);
        const VI alpha = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(a, set1(255.0f)), half));
        pass &= ~_mm256_movemask_ps(
            _mm256_castsi256_ps(_mm256_cmpgt_epi32(set1i(static_cast<int32_t>(c.punch_reference)), alpha)));
        if (pass == 0) return;
        colour[3] = one;
    }

    const VI mask = lane_mask8(pass);
    const bool all = pass == (1 << n) - 1;
    VI dst = _mm256_setzero_si256();
    if (!p.replace || !all)
        dst = run ? _mm256_loadu_si256(reinterpret_cast<const VI*>(frame + pixel[0]))
                  : _mm256_i32gather_epi32(reinterpret_cast<const int*>(frame), pixel_v, 4);
    const VI written = select8(mask, dst, write_colour8(p, colour, dst));
    const V depths = _mm256_blendv_ps(d, z, _mm256_castsi256_ps(mask));
    const bool depth_write = list == kListPunchThrough || (list == kListOpaque && p.depth_write);
    const uint8_t shadow = p.shadow ? 0x80 : 0;
    if (run) {
        _mm256_storeu_si256(reinterpret_cast<VI*>(frame + pixel[0]), written);
        if (list == kListTranslucent) return;
        if (depth_write) _mm256_storeu_ps(depth + at[0], depths);
        uint64_t bytes;
        std::memcpy(&bytes, stencil + at[0], 8);
        const uint64_t hit = kPassBytes[pass];
        bytes = (bytes & ~hit) | (shadow ? hit : 0);
        std::memcpy(stencil + at[0], &bytes, 8);
        return;
    }
    // All eight lanes are written, the last first: lanes past n repeat
    // lane 0's pixel with its value as it was (they never pass), so lane
    // 0 writes it last, and the stores take no branch on n, which varies
    // from triangle to triangle.
    alignas(32) uint32_t out[8];
    _mm256_store_si256(reinterpret_cast<VI*>(out), written);
    for (int k = 7; k >= 0; --k) frame[pixel[k]] = out[k];
    if (list == kListTranslucent) return;
    if (depth_write) {
        alignas(32) float zs[8];
        _mm256_store_ps(zs, depths);
        for (int k = 7; k >= 0; --k) depth[at[k]] = zs[k];
    }
    // Bit 7 of each passing pixel's byte set or cleared: one OR or AND of
    // the lane's byte of the pass table (zero for a lane that fails), read
    // as a byte (shifting the word out costs a shift and a spill a lane).
    uint8_t hit[8];
    std::memcpy(hit, &kPassBytes[pass], 8);
    if (shadow) {
        for (int k = 7; k >= 0; --k) stencil[at[k]] |= hit[k];
    } else {
        for (int k = 7; k >= 0; --k) stencil[at[k]] &= static_cast<uint8_t>(~hit[k]);
    }
}

// ceil_pixel of four doubles: the same clamp (a NaN to -1e9), then the
// rounding toward +infinity, which within +-1e9 is exact and equals
// ceil_pixel's truncation and compare.
QV_WIDE __m128i ceil_pixel4(__m256d v) {
    const __m256d top = _mm256_set1_pd(1e9), bottom = _mm256_set1_pd(-1e9);
    const __m256d over = _mm256_cmp_pd(v, top, _CMP_GT_OS), in = _mm256_cmp_pd(v, bottom, _CMP_GE_OS);
    const __m256d c = _mm256_or_pd(_mm256_and_pd(over, top),
                                   _mm256_andnot_pd(over, _mm256_or_pd(_mm256_and_pd(in, v), _mm256_andnot_pd(in, bottom))));
    return _mm256_cvttpd_epi32(_mm256_round_pd(c, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
}
QV_WIDE __m128i lanes32(__m256d mask) {
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), _mm256_set_epi32(7, 7, 7, 7, 6, 4, 2, 0)));
}

template <bool kLevel>
QV_WIDE void row_spans4(const TriangleEdges& t, int32_t y0, int32_t n, int32_t cx0, int32_t cx1, int32_t* lo,
                        int32_t* hi) {
    // Each edge's side, as a lane mask, once for all rows: the sides fall
    // at random from triangle to triangle, and a branch on them mispredicts.
    const __m128i left[3] = {_mm_set1_epi32(t.a[0] > 0 ? -1 : 0), _mm_set1_epi32(t.a[1] > 0 ? -1 : 0),
                             _mm_set1_epi32(t.a[2] > 0 ? -1 : 0)};
    for (int k = 0; k < n; k += 4) {
        const __m256d cy = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(y0 + k), _mm_set_epi32(3, 2, 1, 0))),
                                         _mm256_set1_pd(0.5));
        __m128i l = _mm_set1_epi32(cx0), h = _mm_set1_epi32(cx1), none = _mm_setzero_si128();
        for (int i = 0; i < 3; ++i) {
            const __m256d rest = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(t.b[i]), cy), _mm256_set1_pd(t.d[i]));
            if (kLevel && t.a[i] == 0) {
                const __m256d zero = _mm256_setzero_pd();
                __m256d drop = _mm256_cmp_pd(rest, zero, _CMP_LT_OS);
                if (!t.owns[i]) drop = _mm256_or_pd(drop, _mm256_cmp_pd(rest, zero, _CMP_EQ_OQ));
                none = _mm_or_si128(none, lanes32(drop));
                continue;
            }
            const __m256d v = _mm256_sub_pd(_mm256_set1_pd(-0.5), _mm256_div_pd(rest, _mm256_set1_pd(t.a[i])));
            none = _mm_or_si128(none, lanes32(_mm256_cmp_pd(v, v, _CMP_UNORD_Q)));
            // Both bounds, the edge's side picking one.
            const __m128i bound = ceil_pixel4(v);
            l = _mm_blendv_epi8(l, _mm_max_epi32(l, bound), left[i]);
            h = _mm_blendv_epi8(_mm_min_epi32(h, _mm_sub_epi32(bound, _mm_set1_epi32(1))), h, left[i]);
        }
        h = _mm_or_si128(_mm_and_si128(none, _mm_sub_epi32(l, _mm_set1_epi32(1))), _mm_andnot_si128(none, h));
        _mm_store_si128(reinterpret_cast<__m128i*>(lo + k), l);
        _mm_store_si128(reinterpret_cast<__m128i*>(hi + k), h);
    }
}

template <bool kTextured, bool kGouraud>
void draw_waiting8(TexturedLanes& q) {
    int first = 0;
    for (; first + 8 <= q.n; first += 8) draw_lanes8<kTextured, kGouraud>(q, first, 8);
    // The fewer than eight left, moved eight at once (the arrays have
    // room past the last): a loop of their count mispredicts its end.
    _mm256_storeu_si256(reinterpret_cast<VI*>(q.col), _mm256_loadu_si256(reinterpret_cast<const VI*>(q.col + first)));
    _mm256_storeu_si256(reinterpret_cast<VI*>(q.row), _mm256_loadu_si256(reinterpret_cast<const VI*>(q.row + first)));
    q.n -= first;
}

template <bool kTextured, bool kGouraud>
void finish_lanes8(const TexturedLanes& q, int first, int n) {
    draw_lanes8<kTextured, kGouraud>(q, first, n);
}

}  // namespace

void wide_row_spans(const TriangleEdges& e, int32_t y0, int32_t n, int32_t cx0, int32_t cx1, int32_t* lo,
                    int32_t* hi) {
    if (e.a[0] == 0 || e.a[1] == 0 || e.a[2] == 0)
        row_spans4<true>(e, y0, n, cx0, cx1, lo, hi);
    else
        row_spans4<false>(e, y0, n, cx0, cx1, lo, hi);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool host_has_wide_lanes() { return __builtin_cpu_supports("avx2"); }

WideLanes wide_lanes(bool textured, bool gouraud) {
    if (textured) {
        return gouraud ? WideLanes{draw_waiting8<true, true>, finish_lanes8<true, true>}
                       : WideLanes{draw_waiting8<true, false>, finish_lanes8<true, false>};
    }
    return gouraud ? WideLanes{draw_waiting8<false, true>, finish_lanes8<false, true>}
                   : WideLanes{draw_waiting8<false, false>, finish_lanes8<false, false>};
}

#else

bool host_has_wide_lanes() { return false; }
WideLanes wide_lanes(bool, bool) { return {}; }
void wide_row_spans(const TriangleEdges&, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) {}

#endif

}  // namespace naomi2::rend
