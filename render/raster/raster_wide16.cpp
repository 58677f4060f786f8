// Pixels sixteen at a time on hosts with AVX-512 (F, BW, DQ, VL): the
// eight-lane steps (raster_wide.cpp) with sixteen lanes and mask registers,
// each lane doing the very same operations in the same order (no fused
// multiply-add, an exact divide), so the pictures are the eight-lane way's
// to the bit. The one departure, a byte over 255, gives the divide's own
// result for every byte (over255_16). A busy picture's triangles cover a
// few dozen pixels each, so a triangle takes half as many steps; the one
// partial step left at its end costs little more than an eight-lane one.
// A triangle's spans are found here eight rows a step (row_spans8).
// GCC 12's AVX-512 intrinsics start from undefined registers, which its
// uninitialised-use check reports at every inlined call.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include "render/raster/raster_textured.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set only on x86. Without it, the stubs at the end of the file take the place of the real
// functions, under the same names and signatures.
#define QV_RASTER_WIDE16 1
#endif

namespace naomi2::rend {

#if defined(QV_RASTER_WIDE16)

// Every function from here to the pop is built for AVX-512, lambdas too;
// fp-contract is off for the whole tree, so no multiply and add are fused.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl")
#endif

namespace {

#define QV_WIDE16 [[gnu::always_inline]] inline

using V = __m512;
using VI = __m512i;
using M = __mmask16;

QV_WIDE16 V set1(float f) { return _mm512_set1_ps(f); }
QV_WIDE16 VI set1i(int32_t i) { return _mm512_set1_epi32(i); }
// The order of max_ps's operands matters: it gives its second when either is a NaN, so a NaN
// colour becomes 0 here and never reaches the conversion to bytes.
QV_WIDE16 V clamp01_16(V c) { return _mm512_min_ps(_mm512_max_ps(c, _mm512_setzero_ps()), set1(1.0f)); }

// depth_passes8's compares, straight into a mask.
QV_WIDE16 int depth_passes16(uint8_t mask, V z, V d) {
    // The mask is a set of accepted outcomes: 1 for less, 2 for equal, 4 for greater, 8 for
    // unordered. So 3 is "less or equal", and 13 is "not equal", which alone of the real compares
    // lets a NaN pass. A combination not listed passes nothing.
    switch (mask) {
        case 1: return _mm512_cmp_ps_mask(z, d, _CMP_LT_OS);
        case 2: return _mm512_cmp_ps_mask(z, d, _CMP_EQ_OQ);
        case 3: return _mm512_cmp_ps_mask(z, d, _CMP_LE_OS);
        case 4: return _mm512_cmp_ps_mask(z, d, _CMP_GT_OS);
        case 1 | 4 | 8: return _mm512_cmp_ps_mask(z, d, _CMP_NEQ_UQ);
        case 2 | 4: return _mm512_cmp_ps_mask(z, d, _CMP_GE_OS);
        case 15: return 0xFFFF;
        default: return 0;
    }
}

// The exponent picks a group of sixteen table rows and the top four mantissa bits a row in it; the
// rest is the weight between the row's two values. For q = 3: e = 2, m = 0.75, p = 8, so index = 8
// + 32 - 16 = 24 and frac = 0.
QV_WIDE16 V fog_factor16(const RasterContext& c, V z) {
    V q = _mm512_mul_ps(set1(c.fog_density), z);
    // This clamp comes first because its compare also fails for a NaN, which then becomes 1. From
    // here on q is a positive normal number, so the plain shift below yields the exponent with no
    // sign bit to mask off.
    q = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(q, set1(1.0f), _CMP_GE_OQ), set1(1.0f), q);
    const V top = set1(255.9999f);
    // Staying under 256 keeps e at 8 or less, so the highest row is 15 + 128 - 16 = 127, the
    // table's last.
    q = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(q, top, _CMP_GT_OQ), q, top);
    const VI bits = _mm512_castps_si512(q);
    const VI e = _mm512_sub_epi32(_mm512_srli_epi32(bits, 23), set1i(126));
    const V m = _mm512_castsi512_ps(_mm512_or_si512(_mm512_and_si512(bits, set1i(0x7FFFFF)), set1i(126 << 23)));
    const V p = _mm512_sub_ps(_mm512_mul_ps(set1(32.0f), m), set1(16.0f));
    const VI ip = _mm512_cvttps_epi32(p);
    const VI index = _mm512_min_epi32(
        _mm512_max_epi32(_mm512_sub_epi32(_mm512_add_epi32(ip, _mm512_slli_epi32(e, 4)), set1i(16)),
                         _mm512_setzero_si512()),
        set1i(127));
    const V frac = _mm512_sub_ps(p, _mm512_cvtepi32_ps(ip));
    // A row is two floats, so the index is doubled: row 24 reads floats 48 and 49. Both ends of
    // the segment sit in the one row, so row 127 needs no row after it.
    const VI at = _mm512_slli_epi32(index, 1);
    const V first = _mm512_i32gather_ps(at, &c.fog_table[0][0], 4);
    const V second = _mm512_i32gather_ps(at, &c.fog_table[0][1], 4);
    return _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(set1(1.0f), frac), first), _mm512_mul_ps(frac, second));
}

// Picks a level from how many texels one step across or down the screen covers, taking the longer
// of the two steps. With qq = 16 (four texels a pixel) log2 is 4, lod is 2 with no bias, and the
// level is 2. Lanes that fail `used` get level 0.
QV_WIDE16 VI mip_levels16(const Setup& s, const RasterPolygon& p, V z, V w, V uz, V vz) {
    const V w2 = _mm512_mul_ps(w, w);
    // The quotient rule: the planes hold u times z, so the slope of uz / z is (a * z - uz * zd) /
    // z², and w2 is that 1 / z². Multiplying by the texture's size turns it into texels a pixel.
    auto d = [&](float a, V t, float zd, float size) {
        return _mm512_mul_ps(
            _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(set1(a), z), _mm512_mul_ps(t, set1(zd))), w2), set1(size));
    };
    const V dudx = d(s.u.dx, uz, s.z.dx, s.tex_w), dvdx = d(s.v.dx, vz, s.z.dx, s.tex_h);
    const V dudy = d(s.u.dy, uz, s.z.dy, s.tex_w), dvdy = d(s.v.dy, vz, s.z.dy, s.tex_h);
    const V across = _mm512_add_ps(_mm512_mul_ps(dudx, dudx), _mm512_mul_ps(dvdx, dvdx));
    const V down = _mm512_add_ps(_mm512_mul_ps(dudy, dudy), _mm512_mul_ps(dvdy, dvdy));
    const V qq = _mm512_max_ps(down, across);
    const VI bits = _mm512_castps_si512(qq);
    const V e = _mm512_cvtepi32_ps(_mm512_sub_epi32(_mm512_and_si512(_mm512_srli_epi32(bits, 23), set1i(0xFF)), set1i(127)));
    const V m = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_and_si512(bits, set1i(0x7FFFFF))), set1(1.0f / 8388608.0f));
    // An approximate log2: the exponent plus a curve through the mantissa that is 0 at m = 0 and 1
    // at m = 1, so it joins up at each power of two. The halving on the next line is there because
    // qq is a squared length.
    const V log2 = _mm512_add_ps(e, _mm512_mul_ps(m, _mm512_sub_ps(set1(1.34f), _mm512_mul_ps(set1(0.34f), m))));
    const V lod = _mm512_add_ps(_mm512_mul_ps(set1(0.5f), log2), set1(static_cast<float>(p.level_bias)));
    const M used = _mm512_cmp_ps_mask(qq, _mm512_setzero_ps(), _CMP_GT_OS) &
                   _mm512_cmp_ps_mask(lod, set1(0.5f), _CMP_GT_OS);
    const VI level = _mm512_cvttps_epi32(_mm512_min_ps(_mm512_add_ps(lod, set1(0.5f)), set1(16.0f)));
    // The top level where a lane's is above it: the signed minimum.
    return _mm512_maskz_min_epi32(used, level, set1i(static_cast<int32_t>(s.levels) - 1));
}

// Truncates, then takes one off where that rounded up: -0.25 truncates to 0 and becomes -1, while
// 2.0 stays 2. Values are first held within 2^30 either way, which keeps the conversion in range
// and leaves room for the caller to add 1 without overflow. A NaN fails the first compare and
// becomes the low limit.
QV_WIDE16 VI floor_to_int16(V v) {
    const V low = set1(-1073741824.0f), high = set1(1073741824.0f);
    V c = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, low, _CMP_GT_OS), low, v);
    c = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(c, high, _CMP_LT_OS), high, c);
    const VI i = _mm512_cvttps_epi32(c);
    return _mm512_mask_sub_epi32(i, _mm512_cmp_ps_mask(c, _mm512_cvtepi32_ps(i), _CMP_LT_OS), i, set1i(1));
}

// Brings any texel coordinate into 0 to size - 1, clamp taking precedence over flip. The flip and
// repeat ways work by bit masks, so they need a size that is a power of two. With size 8, repeat
// turns -1 into 7; flip works modulo 16 and turns 9 into 15 - 9 = 6 and -1 into 0.
QV_WIDE16 VI texel_address16(VI c, VI size, bool clamp, bool flip) {
    const VI one = set1i(1);
    if (clamp) return _mm512_min_epi32(_mm512_max_epi32(c, _mm512_setzero_si512()), _mm512_sub_epi32(size, one));
    if (flip) {
        const VI twice = _mm512_sub_epi32(_mm512_add_epi32(size, size), one);
        c = _mm512_and_si512(c, twice);
        return _mm512_mask_sub_epi32(c, _mm512_cmpge_epi32_mask(c, size), twice, c);
    }
    return _mm512_and_si512(c, _mm512_sub_epi32(size, one));
}

// Turns each 32-bit weight into four 16-bit copies, one for each channel of its pixel. In each
// quarter lo holds the weights of pixels 0 and 1 and hi those of 2 and 3, the same split that the
// byte unpacks in bilinear16 make of the texels.
QV_WIDE16 void spread_weights16(VI w, VI& lo, VI& hi) {
    const VI w16 = _mm512_packs_epi32(w, w);
    const VI pairs = _mm512_unpacklo_epi16(w16, w16);
    lo = _mm512_unpacklo_epi32(pairs, pairs);
    hi = _mm512_unpackhi_epi32(pairs, pairs);
}

// The two weights must add up to 256: the sum is then at most 255 * 256 = 65280, which fits 16
// unsigned bits. It can pass 32767, so the shift has to be the logical one. With 100 and 200
// weighted 192 and 64: 32000 >> 8 = 125.
QV_WIDE16 VI blend16(VI a, VI b, VI wa, VI wb) {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, wa), _mm512_mullo_epi16(b, wb)), 8);
}

// bilinear8's sums in each 128-bit quarter, so pixels come out in order.
QV_WIDE16 VI bilinear16(VI t00, VI t10, VI t01, VI t11, VI fx, VI fy) {
    const VI zero = _mm512_setzero_si512(), full = set1i(256);
    VI ax_lo, ax_hi, bx_lo, bx_hi, ay_lo, ay_hi, by_lo, by_hi;
    // Across first, then down, each step dropping its fraction. Blending in the other order could
    // round differently and break the match with the eight-lane way.
    spread_weights16(_mm512_sub_epi32(full, fx), ax_lo, ax_hi);
    spread_weights16(fx, bx_lo, bx_hi);
    spread_weights16(_mm512_sub_epi32(full, fy), ay_lo, ay_hi);
    spread_weights16(fy, by_lo, by_hi);
    const VI top_lo = blend16(_mm512_unpacklo_epi8(t00, zero), _mm512_unpacklo_epi8(t10, zero), ax_lo, bx_lo);
    const VI top_hi = blend16(_mm512_unpackhi_epi8(t00, zero), _mm512_unpackhi_epi8(t10, zero), ax_hi, bx_hi);
    const VI bottom_lo = blend16(_mm512_unpacklo_epi8(t01, zero), _mm512_unpacklo_epi8(t11, zero), ax_lo, bx_lo);
    const VI bottom_hi = blend16(_mm512_unpackhi_epi8(t01, zero), _mm512_unpackhi_epi8(t11, zero), ax_hi, bx_hi);
    return _mm512_packus_epi16(blend16(top_lo, bottom_lo, ay_lo, by_lo), blend16(top_hi, bottom_hi, ay_hi, by_hi));
}

// Entry `level` of a level table in each lane: all eleven in one register
// (the load reads none past them), one permute.
QV_WIDE16 VI level_entry16(const uint32_t* table, VI level) {
    // The load mask 0x7FF has one bit for each of the eleven entries, so the two must change
    // together.
    static_assert(kMaxTextureLevels == 11);
    return _mm512_permutexvar_epi32(level, _mm512_maskz_loadu_epi32(0x7FF, table));
}

// Sizes and first texel are looked up lane by lane, since neighbouring pixels may use different
// levels. All levels lie in one texel array, and a texel's place is first + y * w + x, so x and y
// must have been through texel_address16 before a fetch.
QV_WIDE16 VI sample_texture16(const RasterPolygon& p, const DecodedTexture& t, VI level, V u, V v) {
    const VI w = level_entry16(t.level_width, level);
    const VI h = level_entry16(t.level_height, level);
    const VI first = level_entry16(t.level_offset, level);
    const int* texels = reinterpret_cast<const int*>(t.texels.data());
    const V wf = _mm512_cvtepi32_ps(w), hf = _mm512_cvtepi32_ps(h);
    auto fetch = [&](VI x, VI y) {
        return _mm512_i32gather_epi32(_mm512_add_epi32(first, _mm512_add_epi32(_mm512_mullo_epi32(y, w), x)), texels,
                                      4);
    };
    if (!p.filtered) {
        const VI x = texel_address16(floor_to_int16(_mm512_mul_ps(u, wf)), w, p.clamp_u, p.flip_u);
        const VI y = texel_address16(floor_to_int16(_mm512_mul_ps(v, hf)), h, p.clamp_v, p.flip_v);
        return fetch(x, y);
    }
    const V half = set1(0.5f), limit = set1(1073741824.0f), scale = set1(256.0f);
    // Texel centres lie at half positions, hence the half taken off: u = 0.5 on a width of 8 gives
    // 3.5, so texels 3 and 4 are mixed with fx = 128.
    const V fu = _mm512_sub_ps(_mm512_mul_ps(u, wf), half), fv = _mm512_sub_ps(_mm512_mul_ps(v, hf), half);
    const VI x0 = floor_to_int16(fu), y0 = floor_to_int16(fv);
    // Where the coordinate is a NaN or beyond the floor's limits, x0 is not its floor and the
    // difference is no fraction; the weight is then 0 and the first texel is used alone. A
    // coordinate just below a whole number can round to a fraction of 1, so fx may be 256, which
    // the blend takes as weights 0 and 256.
    const V gu = _mm512_maskz_sub_ps(_mm512_cmp_ps_mask(_mm512_abs_ps(fu), limit, _CMP_LT_OS), fu,
                                     _mm512_cvtepi32_ps(x0));
    const V gv = _mm512_maskz_sub_ps(_mm512_cmp_ps_mask(_mm512_abs_ps(fv), limit, _CMP_LT_OS), fv,
                                     _mm512_cvtepi32_ps(y0));
    const VI fx = _mm512_cvttps_epi32(_mm512_mul_ps(gu, scale)), fy = _mm512_cvttps_epi32(_mm512_mul_ps(gv, scale));
    const VI one = set1i(1);
    const VI xa = texel_address16(x0, w, p.clamp_u, p.flip_u);
    // The neighbour is stepped before it is wrapped, so it obeys the edge rule itself: past texel
    // 7 of 8 comes 0 when repeating and 7 again when clamping.
    const VI xb = texel_address16(_mm512_add_epi32(x0, one), w, p.clamp_u, p.flip_u);
    const VI ya = texel_address16(y0, h, p.clamp_v, p.flip_v);
    const VI yb = texel_address16(_mm512_add_epi32(y0, one), h, p.clamp_v, p.flip_v);
    return bilinear16(fetch(xa, ya), fetch(xb, ya), fetch(xa, yb), fetch(xb, yb), fx, fy);
}

// A byte over 255, the divide's own result: the product with 1/255 is
// corrected by its remainder (two fused steps), which for every one of
// the 256 bytes gives the correctly rounded quotient (the wide-lanes test
// checks all of them), quicker than the divide.
QV_WIDE16 V over255_16(VI b) {
    const V x = _mm512_cvtepi32_ps(b), r = set1(1.0f / 255.0f);
    const V q = _mm512_mul_ps(x, r);
    // The inner step is the remainder x - 255 * q with a single rounding. It has to stay fused: a
    // separately rounded product would lose the very error being measured.
    return _mm512_fmadd_ps(_mm512_fnmadd_ps(q, set1(255.0f), x), r, q);
}

QV_WIDE16 void unpack_unorm16(VI rgba, V out[4]) {
    const VI byte = set1i(255);
    out[0] = over255_16(_mm512_and_si512(rgba, byte));
    out[1] = over255_16(_mm512_and_si512(_mm512_srli_epi32(rgba, 8), byte));
    out[2] = over255_16(_mm512_and_si512(_mm512_srli_epi32(rgba, 16), byte));
    // The logical shift leaves only the top byte, so this channel needs no mask.
    out[3] = over255_16(_mm512_srli_epi32(rgba, 24));
}

QV_WIDE16 VI pack_unorm16(const V c[4]) {
    const V scale = set1(255.0f), half = set1(0.5f);
    // Adding a half before truncating rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The
    // channels must already lie in 0 to 1, as a value over 255 would spill into the next channel's
    // bits.
    auto byte = [&](V v) { return _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(v, scale), half)); };
    return _mm512_or_si512(_mm512_or_si512(byte(c[0]), _mm512_slli_epi32(byte(c[1]), 8)),
                           _mm512_or_si512(_mm512_slli_epi32(byte(c[2]), 16), _mm512_slli_epi32(byte(c[3]), 24)));
}

// On entry `colour` is the untextured colour and on return the textured one, changed in place.
template <typename Offset>
QV_WIDE16 void shade16(const RasterPolygon& p, VI texels, V colour[4], const Offset& off) {
    V tc[4];
    unpack_unorm16(texels, tc);
    // Done before the switch because the alpha steers the shading as well: in case 2 an alpha of 1
    // puts the texture's colour in place of the base colour.
    if (p.ignore_texture_alpha) tc[3] = set1(1.0f);
    switch (p.shading) {
        case 0:
            for (int k = 0; k < 4; ++k) colour[k] = tc[k];
            break;
        case 1:
            for (int k = 0; k < 3; ++k) colour[k] = _mm512_mul_ps(tc[k], colour[k]);
            colour[3] = tc[3];
            break;
        // Mixes by the texture's alpha and keeps the base alpha: alpha 0.25, texel 0.8 and base
        // 0.4 give 0.25 * 0.4 + 0.4 = 0.5.
        case 2:
            for (int k = 0; k < 3; ++k)
                colour[k] = _mm512_add_ps(_mm512_mul_ps(tc[3], _mm512_sub_ps(tc[k], colour[k])), colour[k]);
            break;
        default:
            for (int k = 0; k < 4; ++k) colour[k] = _mm512_mul_ps(tc[k], colour[k]);
            break;
    }
    if (p.offset)
        for (int k = 0; k < 3; ++k) colour[k] = _mm512_add_ps(colour[k], off(k));
}

// Choices 2 and 3 differ from channel to channel and return early; the rest give one value to all
// four channels. For source factor 4 and destination factor 5 with a source alpha of 0.25, the
// result is a quarter of the source plus three quarters of the destination.
QV_WIDE16 void blend_factors16(uint32_t f, const V src[4], const V dst[4], const V other[4], V out[4]) {
    const V one = set1(1.0f);
    V v;
    switch (f) {
        case 0: v = _mm512_setzero_ps(); break;
        case 1: v = one; break;
        case 2:
            for (int k = 0; k < 4; ++k) out[k] = other[k];
            return;
        case 3:
            for (int k = 0; k < 4; ++k) out[k] = _mm512_sub_ps(one, other[k]);
            return;
        case 4: v = src[3]; break;
        case 5: v = _mm512_sub_ps(one, src[3]); break;
        case 6: v = dst[3]; break;
        default: v = _mm512_sub_ps(one, dst[3]); break;
    }
    for (int k = 0; k < 4; ++k) out[k] = v;
}

QV_WIDE16 VI write_colour16(const RasterPolygon& p, const V colour[4], VI dst_pixels) {
    V src[4];
    for (int k = 0; k < 4; ++k) src[k] = clamp01_16(colour[k]);
    // This path never reads `dst_pixels`, which is why draw_lanes16 may pass zeros instead of
    // loading the frame.
    if (p.replace) return pack_unorm16(src);
    V dst[4], out[4], sf[4], df[4];
    unpack_unorm16(dst_pixels, dst);
    blend_factors16(p.src_factor, src, dst, dst, sf);
    blend_factors16(p.dst_factor, src, dst, src, df);
    // The sum is clamped again, since two terms within range can add up to more than 1, which
    // pack_unorm16 can't take.
    for (int k = 0; k < 4; ++k)
        out[k] = clamp01_16(_mm512_add_ps(_mm512_mul_ps(src[k], sf[k]), _mm512_mul_ps(dst[k], df[k])));
    return pack_unorm16(out);
}

// draw_lanes8 for the n pixels (1 to 16) waiting from `first` on; lanes
// past n repeat lane 0's pixel and are left out.
template <bool kTextured, bool kGouraud>
QV_WIDE16 void draw_lanes16(const TexturedLanes& q, int first, int n) {
    // The steps go from cheap to dear, with a way out after each test: addresses and depth, then
    // the divide, texture and colour, then the punch-through test, then the writes. Nothing is
    // stored before both tests are done, so a pixel that fails leaves frame, depth and stencil as
    // they were.
    const RasterContext& c = *q.c;
    const RasterPolygon& p = *q.p;
    const Setup& s = *q.s;
    const int list = q.list;
    uint32_t* frame = c.frame;
    float* depth = q.band->depth;
    uint8_t* stencil = q.band->stencil;

    // Lanes past n take lane 0's pixel here (TexturedLanes::finish leaves
    // them as they are: its four-byte stores would stall these loads).
    const int lanes = (1 << n) - 1;
    const M waiting = static_cast<M>(lanes);
    // Idle lanes still take part in the gathers and the one-by-one stores, so they need the
    // address of a real pixel. The masked load fills them with lane 0's position and reads nothing
    // of the entries past n.
    const VI cols = _mm512_mask_loadu_epi32(set1i(q.col[first]), waiting, q.col + first);
    const VI rows = _mm512_mask_loadu_epi32(set1i(q.row[first]), waiting, q.row + first);
    const VI width = set1i(c.width);
    // Depth and stencil start at the band's first row, the frame at row 0. With r0 = 32, width
    // 640, row 34 and column 5, `at` is 2 * 640 + 5 = 1285 and `pixel` is 34 * 640 + 5 = 21765.
    // The 16-bit multiply gives the full product only while rows and width are below 32768.
    const VI at_v = _mm512_add_epi32(_mm512_madd_epi16(_mm512_sub_epi32(rows, set1i(q.band->r0)), width), cols);
    const VI pixel_v = _mm512_add_epi32(_mm512_madd_epi16(rows, width), cols);
    alignas(64) int32_t at[16], pixel[16];
    _mm512_store_si512(at, at_v);
    _mm512_store_si512(pixel, pixel_v);
    // Comparing the ends is enough only because a row's pixels wait in rising column order:
    // sixteen of them spanning sixteen columns leave no gap.
    const bool run = n == 16 && q.row[first] == q.row[first + 15] && q.col[first + 15] == q.col[first] + 15;

    const V half = set1(0.5f), one = set1(1.0f);
    const V rx = _mm512_sub_ps(_mm512_add_ps(_mm512_cvtepi32_ps(cols), half), set1(s.x0));
    const V ry = _mm512_sub_ps(_mm512_add_ps(_mm512_cvtepi32_ps(rows), half), set1(s.y0));
    // The order of the two additions is part of the result, as float sums round at each step;
    // regrouping them would change low bits.
    auto at_pixels = [&](const Plane& plane) {
        return _mm512_add_ps(_mm512_add_ps(set1(plane.v0), _mm512_mul_ps(set1(plane.dy), ry)),
                             _mm512_mul_ps(set1(plane.dx), rx));
    };
    const V z = at_pixels(s.z);
    // Loaded even when the depth test lets everything pass, because lanes that fail a later test
    // get their old depth written back.
    const V d = run ? _mm512_loadu_ps(depth + at[0]) : _mm512_i32gather_ps(at_v, depth, 4);
    int pass = lanes & (s.depth_mask == 15 ? 0xFFFF : depth_passes16(s.depth_mask, z, d));
    if (pass == 0) return;
    // The planes hold values already multiplied by z, and w undoes that at each pixel. A flat,
    // untextured triangle reads neither w nor such a plane, so it skips the divide.
    const V w = kTextured || kGouraud ? _mm512_div_ps(one, z) : one;
    VI texels = _mm512_setzero_si512();
    if (kTextured) {
        const V uz = at_pixels(s.u), vz = at_pixels(s.v);
        const VI levels = s.levels >= 2 ? mip_levels16(s, p, z, w, uz, vz) : _mm512_setzero_si512();
        texels = sample_texture16(p, *s.texture, levels, _mm512_mul_ps(uz, w), _mm512_mul_ps(vz, w));
    }

    V colour[4];
    for (int k = 0; k < 4; ++k) colour[k] = kGouraud ? _mm512_mul_ps(at_pixels(s.base[k]), w) : set1(s.flat_base[k]);
    // shade16 asks for channels 0 to 2; channel 3 serves as the weight of the vertex fog below.
    auto off = [&](int k) {
        return kGouraud && s.want_offset ? _mm512_mul_ps(at_pixels(s.offset[k]), w)
                                         : set1(s.want_offset ? s.flat_offset[k] : 0.0f);
    };
    auto fog16 = [&] { return fog_factor16(c, z); };
    if (!p.use_alpha) colour[3] = one;
    // This fog replaces the base colour before texturing, with the fog amount as its alpha, so it
    // must follow the use_alpha step, which would otherwise overwrite that alpha.
    if (p.fog == 3) {
        for (int k = 0; k < 3; ++k) colour[k] = set1(c.table_fog[k]);
        colour[3] = fog16();
    }
    if (kTextured) shade16(p, texels, colour, off);
    // The clamp applies to the shaded colour, before the fog below is mixed in. With this operand
    // order a NaN passes through unchanged and becomes 0 at the later clamp01_16.
    if (p.colour_clamp && c.clamp_on)
        for (int k = 0; k < 4; ++k)
            colour[k] = _mm512_min_ps(set1(c.clamp_max[k]), _mm512_max_ps(set1(c.clamp_min[k]), colour[k]));
    if (p.fog == 0) {
        // Moves the colour towards the fog and leaves alpha alone: f = 0.25, colour 0.8 and fog
        // 0.4 give 0.7.
        const V f = fog16();
        for (int k = 0; k < 3; ++k)
            colour[k] = _mm512_add_ps(colour[k], _mm512_mul_ps(f, _mm512_sub_ps(set1(c.table_fog[k]), colour[k])));
    } else if (p.fog == 1 && p.offset) {
        for (int k = 0; k < 3; ++k)
            colour[k] = _mm512_add_ps(colour[k], _mm512_mul_ps(off(3), _mm512_sub_ps(set1(c.vertex_fog[k]), colour[k])));
    }
    if (list == kListPunchThrough) {
        // Alpha is rounded to a byte as in pack_unorm16 and compared with the reference; equal
        // passes. With a reference of 128, an alpha of 0.5 rounds to 128 and is kept. The pixels
        // that remain are then treated as opaque.
        const V a = clamp01_16(colour[3]);
        const VI alpha = _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(a, set1(255.0f)), half));
        pass &= ~static_cast<int>(_mm512_cmpgt_epi32_mask(set1i(static_cast<int32_t>(c.punch_reference)), alpha));
        if (pass == 0) return;
        colour[3] = one;
    }

    const M mask = static_cast<M>(pass);
    const bool all = pass == lanes;
    VI dst = _mm512_setzero_si512();
    // The old pixels are needed for blending or to keep the lanes that fail. When replacing with
    // all waiting lanes passing, dst stays zero, so idle lanes carry 0 in `written`; that does no
    // harm only because lane 0 is stored after them.
    if (!p.replace || !all)
        dst = run ? _mm512_loadu_si512(frame + pixel[0]) : _mm512_i32gather_epi32(pixel_v, frame, 4);
    const VI written = _mm512_mask_mov_epi32(dst, mask, write_colour16(p, colour, dst));
    const V depths = _mm512_mask_mov_ps(d, mask, z);
    // Punch-through pixels write depth whatever the polygon's flag says, opaque ones only with it.
    // Translucent ones leave by the early returns below, touching neither depth nor stencil.
    const bool depth_write = list == kListPunchThrough || (list == kListOpaque && p.depth_write);
    const uint8_t shadow = p.shadow ? 0x80 : 0;
    if (run) {
        _mm512_storeu_si512(frame + pixel[0], written);
        if (list == kListTranslucent) return;
        if (depth_write) _mm512_storeu_ps(depth + at[0], depths);
        // Bit 7 of each passing pixel's byte set or cleared.
        __m128i* bytes = reinterpret_cast<__m128i*>(stencil + at[0]);
        const __m128i old = _mm_loadu_si128(bytes);
        // The lower seven bits of each stencil byte are carried over; the masked move then keeps
        // the whole old byte where a lane failed.
        const __m128i set = _mm_or_si128(_mm_and_si128(old, _mm_set1_epi8(0x7F)), _mm_set1_epi8(static_cast<char>(shadow)));
        _mm_storeu_si128(bytes, _mm_mask_mov_epi8(old, mask, set));
        return;
    }
    // All sixteen lanes are written, the last first: lanes past n repeat
    // lane 0's pixel with its value as it was (they never pass), so lane
    // 0 writes it last, and the stores take no branch on n.
    alignas(64) uint32_t out[16];
    _mm512_store_si512(out, written);
    for (int k = 15; k >= 0; --k) frame[pixel[k]] = out[k];
    if (list == kListTranslucent) return;
    if (depth_write) {
        alignas(64) float zs[16];
        _mm512_store_ps(zs, depths);
        for (int k = 15; k >= 0; --k) depth[at[k]] = zs[k];
    }
    // Bit 7 of each passing pixel's byte: 0x80 in the byte of a lane that
    // passes, 0 in one that fails, ORed in or cleared.
    alignas(16) uint8_t hit[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(hit), _mm_maskz_mov_epi8(mask, _mm_set1_epi8(static_cast<char>(0x80))));
    // Each lane reads the byte afresh before changing it, and failed or idle lanes have a hit of
    // 0, so a repeat of lane 0's pixel changes nothing.
    if (shadow) {
        for (int k = 15; k >= 0; --k) stencil[at[k]] |= hit[k];
    } else {
        for (int k = 15; k >= 0; --k) stencil[at[k]] &= static_cast<uint8_t>(~hit[k]);
    }
}

// ceil_pixel of eight doubles, as the four-row way: the clamp (a NaN to
// -1e9), then the exact rounding toward +infinity.
QV_WIDE16 __m256i ceil_pixel8(__m512d v) {
    const __m512d top = _mm512_set1_pd(1e9), bottom = _mm512_set1_pd(-1e9);
    // 1e9 fits a 32-bit integer, so after both clamps the conversion can't overflow. Results round
    // up: 3.2 gives 4 and 3.0 stays 3.
    __m512d c = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, bottom, _CMP_GE_OS), bottom, v);
    c = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, top, _CMP_GT_OS), c, top);
    return _mm512_cvttpd_epi32(_mm512_roundscale_pd(c, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
}

// Finds for each of n rows from y0 the first and last covered column, both inclusive and within
// cx0 to cx1. Rows are written in whole eights, so for n = 10 sixteen entries of lo and hi are
// stored and the arrays must have room for them.
template <bool kLevel>
QV_WIDE16 void row_spans8(const TriangleEdges& t, int32_t y0, int32_t n, int32_t cx0, int32_t cx1, int32_t* lo,
                          int32_t* hi) {
    // Each edge's side, once for all rows, as the four-row way.
    const __mmask8 left[3] = {static_cast<__mmask8>(t.a[0] > 0 ? 0xFF : 0),
                              static_cast<__mmask8>(t.a[1] > 0 ? 0xFF : 0),
                              static_cast<__mmask8>(t.a[2] > 0 ? 0xFF : 0)};
    for (int k = 0; k < n; k += 8) {
        const __m512d cy = _mm512_add_pd(
            _mm512_cvtepi32_pd(_mm256_add_epi32(_mm256_set1_epi32(y0 + k), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0))),
            _mm512_set1_pd(0.5));
        __m256i l = _mm256_set1_epi32(cx0), h = _mm256_set1_epi32(cx1);
        __mmask8 none = 0;
        for (int i = 0; i < 3; ++i) {
            const __m512d rest = _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(t.b[i]), cy), _mm512_set1_pd(t.d[i]));
            // An edge with a = 0 has no crossing to solve for: the whole row is on one side. Rows
            // exactly on the edge stay only if the triangle owns it. The check also keeps the
            // divide below away from zero.
            if (kLevel && t.a[i] == 0) {
                const __m512d zero = _mm512_setzero_pd();
                none |= _mm512_cmp_pd_mask(rest, zero, _CMP_LT_OS);
                if (!t.owns[i]) none |= _mm512_cmp_pd_mask(rest, zero, _CMP_EQ_OQ);
                continue;
            }
            // Solves a * (x + 0.5) + rest = 0 for x. With a = 2 and rest = -9, v is 4 and the span
            // starts at pixel 4, whose centre lies on the edge. With a = -2 and rest = 9, v is
            // again 4 but the span ends at 3. Two triangles sharing that edge thus draw the pixel
            // once.
            const __m512d v = _mm512_sub_pd(_mm512_set1_pd(-0.5), _mm512_div_pd(rest, _mm512_set1_pd(t.a[i])));
            // An unordered result means no usable crossing, so the row is dropped.
            none |= _mm512_cmp_pd_mask(v, v, _CMP_UNORD_Q);
            const __m256i bound = ceil_pixel8(v);
            // A left edge may only raise l and a right edge only lower h; the masks leave the
            // other bound as it was.
            l = _mm256_mask_max_epi32(l, left[i], l, bound);
            const __m256i last = _mm256_sub_epi32(bound, _mm256_set1_epi32(1));
            h = _mm256_mask_min_epi32(h, static_cast<__mmask8>(~left[i]), h, last);
        }
        // A dropped row becomes empty by setting its last column one before its first.
        h = _mm256_mask_sub_epi32(h, none, l, _mm256_set1_epi32(1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + k), l);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + k), h);
    }
}

// Draws the full sixteens and leaves the rest at the front of the arrays, in order. With 37
// waiting, two steps draw 32, the last 5 move to the front and q.n becomes 5. The move can read up
// to sixteen entries past q.n.
template <bool kTextured, bool kGouraud>
void draw_waiting16(TexturedLanes& q) {
    int first = 0;
    for (; first + 16 <= q.n; first += 16) draw_lanes16<kTextured, kGouraud>(q, first, 16);
    // The fewer than sixteen left, moved sixteen at once (the arrays have
    // room past the last).
    _mm512_storeu_si512(q.col, _mm512_loadu_si512(q.col + first));
    // Each load is complete before its store, so source and destination may overlap, and with
    // first at 0 the move is harmless.
    _mm512_storeu_si512(q.row, _mm512_loadu_si512(q.row + first));
    q.n -= first;
}

// Draws the partial group that draw_waiting16 leaves. q is const here, so its count stays as it
// was.
template <bool kTextured, bool kGouraud>
void finish_lanes16(const TexturedLanes& q, int first, int n) {
    draw_lanes16<kTextured, kGouraud>(q, first, n);
}

}  // namespace

// Lets code outside this file run over255_16 on its own. It uses AVX-512 without checking, so
// host_has_lanes16 must have returned true before the call.
void over255_lanes16(const int32_t bytes[16], float out[16]) {
    _mm512_storeu_ps(out, over255_16(_mm512_loadu_si512(bytes)));
}

void wide_row_spans16(const TriangleEdges& e, int32_t y0, int32_t n, int32_t cx0, int32_t cx1, int32_t* lo,
                      int32_t* hi) {
    // The test for level edges is made once per triangle, so the common case runs a loop without
    // it. Like the drawing functions, this needs a host for which host_has_lanes16 is true.
    if (e.a[0] == 0 || e.a[1] == 0 || e.a[2] == 0)
        row_spans8<true>(e, y0, n, cx0, cx1, lo, hi);
    else
        row_spans8<false>(e, y0, n, cx0, cx1, lo, hi);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Stands after the pop, so it is built without AVX-512 and can run on any x86 host. All four
// features are required because the functions above are built for all four together.
bool host_has_lanes16() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return has;
}

// Only picks function pointers, so no AVX-512 code runs here. The final 16 matches the step of
// draw_waiting16.
WideLanes wide_lanes16(bool textured, bool gouraud) {
    if (textured) {
        return gouraud ? WideLanes{draw_waiting16<true, true>, finish_lanes16<true, true>, 16}
                       : WideLanes{draw_waiting16<true, false>, finish_lanes16<true, false>, 16};
    }
    return gouraud ? WideLanes{draw_waiting16<false, true>, finish_lanes16<false, true>, 16}
                   : WideLanes{draw_waiting16<false, false>, finish_lanes16<false, false>, 16};
}

#else

// With this answer false the stubs below should not be reached: they leave their output arrays
// unwritten and return an empty WideLanes.
bool host_has_lanes16() { return false; }
void over255_lanes16(const int32_t*, float*) {}
void wide_row_spans16(const TriangleEdges&, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) {}
WideLanes wide_lanes16(bool, bool) { return {}; }

#endif

}  // namespace naomi2::rend
