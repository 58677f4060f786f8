#pragma once
// Internal to the CPU raster: a triangle's pixels drawn four at a time
// (textured ones, and untextured ones that are not one flat colour).
// Spans are short (most rows of a busy picture cover two to four
// pixels), so the four are the triangle's next four covered pixels in
// row order, whatever rows they are on: a triangle writes each of its
// pixels once, so their order does not matter. Each lane does the
// one-pixel steps in the same order, so the values are the same to the
// bit.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "render/raster/raster_context.h"
#include "render/raster/raster_edges.h"
#include "render/raster/raster_setup.h"

namespace naomi2::rend {

// A plane's values in every lane: the row value, down and across.
struct LanePlane {
    __m128 v0, dy, dx;
};

struct TexturedLanes {
    // The triangle's set-up in every lane, made once for all its pixels.
    LanePlane z, u, v, base[4], offset[4];
    __m128 x0, y0, tex_w, tex_h, level_bias;
    __m128i top_level;
    __m128 flat_base[4], flat_offset[4];
    const RasterContext* c = nullptr;
    const Band* band = nullptr;
    const RasterPolygon* p = nullptr;
    const Setup* s = nullptr;
    int list = 0;
    int lanes = 4;  // pixels a step takes: four, or eight (AVX2) or sixteen (AVX-512)
    void (*draw)(TexturedLanes&) = nullptr;  // every whole four (or eight) waiting
    void (*finish_lanes)(const TexturedLanes&, int, int) = nullptr;  // the last n
    // The pixels waiting, in row order: spans are stored eight or sixteen
    // columns at a time (past a span's end they are overwritten by the
    // next). Room past the last for add_rows' sixteen and the wide
    // steps' moves of eight or sixteen.
    static constexpr int kWaiting = 64;
    int n = 0;
    alignas(16) int32_t col[kWaiting + 16], row[kWaiting + 16];

    TexturedLanes(const RasterContext& context, const Band& b, const RasterPolygon& polygon, const Setup& setup,
                  int l);

    void add_span(int32_t y, int32_t lo, int32_t hi) {
        const __m128i rows = _mm_set1_epi32(y);
        // The count in a local: the stores are int32s, as n is, and
        // would make every step read it back.
        int waiting = n;
        for (;;) {
            const __m128i x = _mm_add_epi32(_mm_set1_epi32(lo), _mm_set_epi32(3, 2, 1, 0));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(col + waiting), x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(col + waiting + 4), _mm_add_epi32(x, _mm_set1_epi32(4)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + waiting), rows);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + waiting + 4), rows);
            const int32_t m = std::min(hi - lo + 1, 8);
            waiting += m;
            if (waiting > kWaiting - 8) {
                n = waiting;
                draw(*this);
                waiting = n;
            }
            lo += m;
            if (lo > hi) break;
        }
        n = waiting;
    }
    // add_span for each covered row of `spans` from `first` to `last`,
    // all inside the rows it holds. Apart from the triangle's set-up, so
    // that the loop keeps its few values in registers.
    void add_rows(const RowSpans& spans, int32_t first, int32_t last);
    // Draws the pixels still waiting.
    void finish();
};

// The eight-lane steps (raster_wide.cpp), for hosts with AVX2, and the
// sixteen-lane ones (raster_wide16.cpp), for hosts with AVX-512.
struct WideLanes {
    void (*draw)(TexturedLanes&) = nullptr;
    void (*finish)(const TexturedLanes&, int, int) = nullptr;
    int lanes = 8;
};
WideLanes wide_lanes(bool textured, bool gouraud);
WideLanes wide_lanes16(bool textured, bool gouraud);
// Sixteen bytes over 255 as the sixteen-lane steps make them (AVX-512 hosts).
void over255_lanes16(const int32_t bytes[16], float out[16]);

}  // namespace naomi2::rend
