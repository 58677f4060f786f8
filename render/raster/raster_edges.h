#pragma once
// Internal to the CPU raster: the edge functions of a triangle in double
// precision, with the ownership rule that draws a shared edge once.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace naomi2::rend {

// Twice the signed area; 0 or NaN is degenerate.
inline double triangle_area(const float x[3], const float y[3]) {
    return (double(x[1]) - x[0]) * (double(y[2]) - y[0]) - (double(x[2]) - x[0]) * (double(y[1]) - y[0]);
}

// Every integer conversion of a picture coordinate goes through these two.
// Values far off the picture are held at +-1e9 first, so the conversion's
// truncation gives the answer and a bound moved by one stays far from the
// int limits; a NaN counts as far below.
inline double pixel_range(double v) { return v > 1e9 ? 1e9 : (v >= -1e9 ? v : -1e9); }
inline int32_t ceil_pixel(double v) {
    const double c = pixel_range(v);
    const int32_t i = static_cast<int32_t>(c);
    return i + (c > static_cast<double>(i) ? 1 : 0);
}
inline int32_t floor_pixel(double v) {
    const double c = pixel_range(v);
    const int32_t i = static_cast<int32_t>(c);
    return i - (c < static_cast<double>(i) ? 1 : 0);
}

struct TriangleEdges {
    double a[3], b[3], d[3];
    bool owns[3];  // centres exactly on the edge belong to this triangle

    // E(x, y) = a x + b y + d, inside >= 0. Each edge runs from corner i to
    // i + 1; its coefficients are exact negations of the neighbour's for the
    // same edge, so both find the same crossing.
    void set_up(const float x[3], const float y[3], double area) {
        const double s = area < 0 ? -1.0 : 1.0;
        for (int i = 0; i < 3; ++i) {
            const int j = i == 2 ? 0 : i + 1;
            a[i] = s * (double(y[i]) - y[j]);
            b[i] = s * (double(x[j]) - x[i]);
            d[i] = s * (double(x[i]) * y[j] - double(x[j]) * y[i]);
            // Toward larger x, or a horizontal edge with the inside toward
            // smaller y. Bitwise: a branch on the edge's side, which is
            // random from triangle to triangle, mispredicts.
            owns[i] = (a[i] > 0) | ((a[i] == 0) & (b[i] < 0));
        }
    }

    // Narrows [lo, hi] to row y's covered columns; false when none.
    bool span(int32_t y, int32_t& lo, int32_t& hi) const {
        const double cy = y + 0.5;
        for (int i = 0; i < 3; ++i) {
            const double rest = b[i] * cy + d[i];
            if (a[i] == 0) {
                if (rest < 0 || (rest == 0 && !owns[i])) return false;
                continue;
            }
            const double t = -0.5 - rest / a[i];
            if (std::isnan(t)) return false;  // an edge through infinities
            if (a[i] > 0) {
                lo = std::max(lo, owns[i] ? ceil_pixel(t) : floor_pixel(t) + 1);
            } else {
                hi = std::min(hi, owns[i] ? floor_pixel(t) : ceil_pixel(t) - 1);
            }
        }
        return lo <= hi;
    }
};

// ceil_pixel of two doubles, in the two low int32 lanes: the same clamp
// (a NaN to -1e9), truncation and compare.
[[gnu::always_inline]] inline __m128i pixel_range2(__m128d v, __m128d& c) {
    const __m128d top = _mm_set1_pd(1e9), bottom = _mm_set1_pd(-1e9);
    const __m128d over = _mm_cmpgt_pd(v, top), in = _mm_cmpge_pd(v, bottom);
    c = _mm_or_pd(_mm_and_pd(over, top), _mm_andnot_pd(over, _mm_or_pd(_mm_and_pd(in, v), _mm_andnot_pd(in, bottom))));
    return _mm_cvttpd_epi32(c);
}
// A double compare's two 64-bit masks as the two low int32 lanes.
[[gnu::always_inline]] inline __m128i low_lanes(__m128d mask) {
    return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(3, 3, 2, 0));
}
[[gnu::always_inline]] inline __m128i ceil_pixel2(__m128d v) {
    __m128d c;
    const __m128i i = pixel_range2(v, c);
    return _mm_sub_epi32(i, low_lanes(_mm_cmpgt_pd(c, _mm_cvtepi32_pd(i))));
}
// Rows y0 to y0 + n - 1 of RowSpans four at a time in AVX lanes (hosts
// with AVX2 only, raster_wide.cpp), or eight at a time in AVX-512 lanes
// (raster_wide16.cpp): the same double operations as the two-row way, lo
// and hi written in fours or eights.
void wide_row_spans(const TriangleEdges& e, int32_t y0, int32_t n, int32_t cx0, int32_t cx1, int32_t* lo,
                    int32_t* hi);
void wide_row_spans16(const TriangleEdges& e, int32_t y0, int32_t n, int32_t cx0, int32_t cx1, int32_t* lo,
                      int32_t* hi);

// A triangle's spans over a run of rows, found before any is drawn: two
// rows at a time in SSE2 lanes (four or eight, as `step` asks), each lane
// doing span's double operations in span's order, so the spans are span's
// to the bit.
// A horizontal edge keeps or drops each lane's row as span does (a NaN
// keeps it).
struct RowSpans {
    static constexpr int kRows = 32;  // a band's rows
    const TriangleEdges* edges = nullptr;
    int32_t y0 = 0, n = 0;
    alignas(32) int32_t lo[kRows + 8], hi[kRows + 8];

    // Rows y0 to y1 within [cx0, cx1]; rows past kRows are left to span.
    // step 4 needs AVX2, 8 AVX-512.
    void set_up(const TriangleEdges& e, int32_t first, int32_t y1, int32_t cx0, int32_t cx1, int step = 2) {
        edges = &e;
        y0 = first;
        n = std::min(y1 - first + 1, kRows);
        if (step == 8)
            wide_row_spans16(e, y0, n, cx0, cx1, lo, hi);
        else if (step == 4)
            wide_row_spans(e, y0, n, cx0, cx1, lo, hi);
        else if (e.a[0] == 0 || e.a[1] == 0 || e.a[2] == 0)
            rows<true>(e, cx0, cx1);
        else
            rows<false>(e, cx0, cx1);
    }

    // The first of its rows that covers a centre, as span's first true
    // from y0 on, or -1 when none does; four rows a compare, so that the
    // uncovered rows above a small triangle take no branch each.
    int32_t first_covered() const {
        for (int k = 0; k < n; k += 4) {
            const __m128i empty = _mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lo + k)),
                                                  _mm_load_si128(reinterpret_cast<const __m128i*>(hi + k)));
            const int rows = n - k >= 4 ? 15 : (1 << (n - k)) - 1;
            const int covered = ~_mm_movemask_ps(_mm_castsi128_ps(empty)) & rows;
            if (covered != 0) return y0 + k + __builtin_ctz(static_cast<unsigned>(covered));
        }
        return -1;
    }

    // As TriangleEdges::span, for lo and hi coming in as set_up's cx0 and cx1.
    bool span(int32_t y, int32_t& l, int32_t& h) const {
        const int32_t k = y - y0;
        if (k >= n) return edges->span(y, l, h);
        l = lo[k];
        h = hi[k];
        return l <= h;
    }

private:
    // kLevel: the triangle has a horizontal edge.
    template <bool kLevel>
    [[gnu::always_inline]] void rows(const TriangleEdges& t, int32_t cx0, int32_t cx1) {
        for (int k = 0; k < n; k += 2) {
            const __m128d cy = _mm_add_pd(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, y0 + k + 1, y0 + k)), _mm_set1_pd(0.5));
            __m128i l = _mm_set1_epi32(cx0), h = _mm_set1_epi32(cx1), none = _mm_setzero_si128();
            for (int i = 0; i < 3; ++i) {
                const __m128d rest = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(t.b[i]), cy), _mm_set1_pd(t.d[i]));
                if (kLevel && t.a[i] == 0) {
                    // Below the edge, or on it without owning it: no span.
                    const __m128d zero = _mm_setzero_pd();
                    __m128d drop = _mm_cmplt_pd(rest, zero);
                    if (!t.owns[i]) drop = _mm_or_pd(drop, _mm_cmpeq_pd(rest, zero));
                    none = _mm_or_si128(none, low_lanes(drop));
                    continue;
                }
                const __m128d v = _mm_sub_pd(_mm_set1_pd(-0.5), _mm_div_pd(rest, _mm_set1_pd(t.a[i])));
                none = _mm_or_si128(none, low_lanes(_mm_cmpunord_pd(v, v)));
                // A sloped edge owns its centres exactly when it bounds
                // the left: span's ceil_pixel ways.
                const __m128i bound = ceil_pixel2(v);
                if (t.a[i] > 0) {
                    const __m128i above = _mm_cmpgt_epi32(bound, l);
                    l = _mm_or_si128(_mm_and_si128(above, bound), _mm_andnot_si128(above, l));
                } else {
                    const __m128i last = _mm_sub_epi32(bound, _mm_set1_epi32(1));
                    const __m128i below = _mm_cmplt_epi32(last, h);
                    h = _mm_or_si128(_mm_and_si128(below, last), _mm_andnot_si128(below, h));
                }
            }
            // A NaN row has no span: its hi goes below its lo.
            h = _mm_or_si128(_mm_and_si128(none, _mm_sub_epi32(l, _mm_set1_epi32(1))), _mm_andnot_si128(none, h));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(lo + k), l);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(hi + k), h);
        }
    }
};

// std::min({a, b, c}) and std::max({a, b, c}) to the bit, NaNs too (each
// keeps the value so far unless the next compares below, or above, it),
// without the branches those compile to: corners fall either way at
// random, so every other one was mispredicted.
inline float min3(float a, float b, float c) {
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(c), _mm_min_ss(_mm_set_ss(b), _mm_set_ss(a))));
}
inline float max3(float a, float b, float c) {
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(c), _mm_max_ss(_mm_set_ss(b), _mm_set_ss(a))));
}

// Bounding rows or columns of covered centres, before cutting.
inline int32_t first_centre(float lo) { return ceil_pixel(double(lo) - 0.5); }
inline int32_t last_centre(float hi) { return floor_pixel(double(hi) - 0.5); }

}  // namespace naomi2::rend
