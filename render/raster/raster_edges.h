#pragma once
// Internal to the CPU raster: the edge functions of a triangle in double
// precision, with the ownership rule that draws a shared edge once.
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
            // smaller y.
            owns[i] = a[i] > 0 || (a[i] == 0 && b[i] < 0);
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

// Bounding rows or columns of covered centres, before cutting.
inline int32_t first_centre(float lo) { return ceil_pixel(double(lo) - 0.5); }
inline int32_t last_centre(float hi) { return floor_pixel(double(hi) - 0.5); }

}  // namespace naomi2::rend
