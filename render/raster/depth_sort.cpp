// A three-pass radix sort over the 32-bit depth keys: bits 0-10, 11-21 and
// 22-31, each pass stable, skipped when every record falls into one bucket.
#include "render/raster/depth_sort.h"

#include <array>
#include <algorithm>

namespace naomi2::rend {

namespace {

struct Pass {
    uint32_t shift, buckets;
};
constexpr Pass kPasses[3] = {{0, 2048}, {11, 2048}, {22, 1024}};

}  // namespace

void sort_by_depth(std::vector<Triangle>& triangles, std::vector<Triangle>& scratch) {
    const size_t n = triangles.size();
    if (n < 2) return;
    // The arrays outlive the call on each thread, so the counts of the last sort must be cleared
    // first.
    thread_local std::array<uint32_t, 2048> histogram[3];
    for (auto& h : histogram) h.fill(0);
    // One read counts all three digits: passes only reorder the records, so the counts stay true.
    for (const Triangle& t : triangles) {
        const uint32_t k = depth_sort_key(t.depth);
        ++histogram[0][k & 2047];
        ++histogram[1][(k >> 11) & 2047];
        ++histogram[2][k >> 22];
    }
    scratch.resize(n);
    Triangle* from = triangles.data();
    Triangle* to = scratch.data();
    for (int p = 0; p < 3; ++p) {
        const Pass& pass = kPasses[p];
        const uint32_t mask = pass.buckets - 1;
        auto& h = histogram[p];
        // If the first record's bucket holds all n, the pass would change nothing; from and to
        // stay unswapped.
        if (h[(depth_sort_key(from[0].depth) >> pass.shift) & mask] == n) continue;
        uint32_t sum = 0;
        // Counts become start positions: 2, 0, 3 turn into 0, 2, 2.
        for (uint32_t b = 0; b < pass.buckets; ++b) {
            const uint32_t c = h[b];
            h[b] = sum;
            sum += c;
        }
        // Walking forward keeps equal digits in order, which preserves the earlier passes' work.
        for (size_t i = 0; i < n; ++i) {
            const uint32_t b = (depth_sort_key(from[i].depth) >> pass.shift) & mask;
            to[h[b]++] = from[i];
        }
        std::swap(from, to);
    }
    // After an odd number of passes run, the result lies in scratch.
    if (from != triangles.data()) std::copy(from, from + n, triangles.data());
}

}  // namespace naomi2::rend
