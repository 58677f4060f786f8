// Modifier volumes and their shadow in one band: parity of the volume
// surfaces in front of the stored depth in stencil bit 1, closed into bit 0
// by inclusion or exclusion volumes, then the darkening of every shadowed
// pixel that a volume encloses.
#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "render/raster/raster_context.h"
#include "render/raster/raster_edges.h"

namespace naomi2::rend {

void raster_volume_triangle(const RasterContext& c, const Band& band, const VolumeTriangle& t, bool set_not_toggle,
                            int cull, bool closing, int closing_mode) {
    const int32_t r0 = band.r0, r1 = band.r1;
    const double area = triangle_area(t.x, t.y);
    if (!(area != 0) || std::isnan(area)) return;
    if (!closing && cull != 0) {
        if (std::fabs(area) < c.min_area) return;
        if ((cull == 2 && area < 0) || (cull == 3 && area > 0)) return;
    }
    const int32_t cx0 = std::max(band.c0, first_centre(min3(t.x[0], t.x[1], t.x[2])));
    const int32_t cx1 = std::min(band.c1 - 1, last_centre(max3(t.x[0], t.x[1], t.x[2])));
    const int32_t ry0 = std::max(r0, first_centre(min3(t.y[0], t.y[1], t.y[2])));
    const int32_t ry1 = std::min(r1 - 1, last_centre(max3(t.y[0], t.y[1], t.y[2])));
    if (cx0 > cx1 || ry0 > ry1) return;
    TriangleEdges triangle_edges;
    triangle_edges.set_up(t.x, t.y, area);
    // The band's spans two rows at a time, as the polygons take theirs.
    RowSpans edges;
    edges.set_up(triangle_edges, ry0, ry1, cx0, cx1, c.span_step());

    // Depth linear in screen space, relative to corner 0.
    const double d1 = double(t.z[1]) - t.z[0], d2 = double(t.z[2]) - t.z[0];
    const float zdx = static_cast<float>((d1 * (double(t.y[2]) - t.y[0]) - d2 * (double(t.y[1]) - t.y[0])) / area);
    const float zdy = static_cast<float>((d2 * (double(t.x[1]) - t.x[0]) - d1 * (double(t.x[2]) - t.x[0])) / area);

    for (int32_t row = ry0; row <= ry1; ++row) {
        int32_t lo = cx0, hi = cx1;
        if (!edges.span(row, lo, hi)) continue;
        const size_t at = band.at(c, row);
        uint8_t* stencil = band.stencil + at;
        if (closing) {
            for (int32_t col = lo; col <= hi; ++col) {
                const uint8_t b = stencil[col];
                const uint8_t b0 = b & 1, b1 = (b >> 1) & 1;
                const uint8_t bit = closing_mode == 1 ? (b0 | b1) : (b0 & (b1 ^ 1));
                stencil[col] = static_cast<uint8_t>((b & ~3) | bit);
            }
            continue;
        }
        const float* depth = band.depth + at;
        const float z_row = t.z[0] + zdy * ((static_cast<float>(row) + 0.5f) - t.y[0]);
        for (int32_t col = lo; col <= hi; ++col) {
            const float z = z_row + zdx * ((static_cast<float>(col) + 0.5f) - t.x[0]);
            if (!(depth[col] < z)) continue;
            stencil[col] = set_not_toggle ? (stencil[col] | 2) : (stencil[col] ^ 2);
        }
    }
}

void raster_volumes(const RasterContext& c, const Band& band) {
    const Scene& s = *c.scene;
    const size_t total = s.volume_triangles.size();
    size_t group_first = 0;
    bool group_open = false;
    for (const Volume& vol : s.opaque_volumes) {
        if (vol.count == 0 || vol.first >= total) continue;
        const size_t end = std::min<size_t>(total, size_t{vol.first} + vol.count);
        if (!group_open) {
            group_first = vol.first;
            group_open = true;
        }
        const int mode = static_cast<int>(vol.isp >> 29);
        const int cull = static_cast<int>((vol.isp >> 27) & 3);
        const bool set = mode != 0 && vol.toggle == 0;
        for (size_t i = vol.first; i < end; ++i)
            raster_volume_triangle(c, band, s.volume_triangles[i], set, cull, false, 0);
        if (mode == 1 || mode == 2) {
            for (size_t i = group_first; i < end; ++i)
                raster_volume_triangle(c, band, s.volume_triangles[i], false, 0, true, mode);
            group_open = false;
        }
    }

    // Shadowed pixels (marked and inside a volume) are darkened; every
    // pixel's volume bits go. Sixteen stencil bytes at a time: most runs
    // of sixteen hold no shadowed pixel.
    auto darken = [&](uint32_t& px) {
        uint32_t out = px & 0xFF000000u;
        for (int k = 0; k < 24; k += 8)
            out |= static_cast<uint32_t>(static_cast<float>(px >> k & 255) * c.shadow_scale) << k;
        px = out;
    };
    // darken for the pixels of four side by side whose bits are set in
    // `lanes`, each lane doing its steps (the products are below 255, so
    // the truncating conversion is the cast's); the others are written
    // back as they were.
    const __m128 scale = _mm_set1_ps(c.shadow_scale);
    auto darken4 = [&](uint32_t* px, unsigned lanes) {
        __m128i* at = reinterpret_cast<__m128i*>(px);
        const __m128i p = _mm_loadu_si128(at), byte = _mm_set1_epi32(255);
        __m128i out = _mm_and_si128(p, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        const __m128i channels[3] = {_mm_and_si128(p, byte), _mm_and_si128(_mm_srli_epi32(p, 8), byte),
                                     _mm_and_si128(_mm_srli_epi32(p, 16), byte)};
        for (int k = 0; k < 3; ++k) {
            const __m128i v = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(channels[k]), scale));
            out = _mm_or_si128(out, k == 0 ? v : k == 1 ? _mm_slli_epi32(v, 8) : _mm_slli_epi32(v, 16));
        }
        const __m128i bits = _mm_set_epi32(8, 4, 2, 1);
        const __m128i mask = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(lanes)), bits), bits);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(mask, out), _mm_andnot_si128(mask, p)));
    };
    const __m128i shadowed = _mm_set1_epi8(static_cast<char>(0x81)), keep = _mm_set1_epi8(static_cast<char>(0x80));
    for (int32_t row = band.r0; row < band.r1; ++row) {
        uint8_t* stencil = band.stencil + band.at(c, row);
        uint32_t* frame = c.frame + static_cast<size_t>(row) * static_cast<size_t>(c.width);
        int32_t col = band.c0;
        for (; col + 16 <= band.c1; col += 16) {
            __m128i* at = reinterpret_cast<__m128i*>(stencil + col);
            const __m128i st = _mm_loadu_si128(at);
            const unsigned hits =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(st, shadowed), shadowed)));
            if (hits != 0)
                for (int quad = 0; quad < 4; ++quad)
                    if (const unsigned lanes = hits >> (4 * quad) & 15) darken4(frame + col + 4 * quad, lanes);
            _mm_storeu_si128(at, _mm_and_si128(st, keep));
        }
        for (; col < band.c1; ++col) {
            uint8_t& st = stencil[col];
            if ((st & 0x81) == 0x81) darken(frame[col]);
            st &= 0x80;
        }
    }
}

}  // namespace naomi2::rend
