// What a window size setting means (see window_size.h).
#include "app/settings/window_size.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {
// 21:9 is the renderer's 1138 columns over 480 lines, not 21/9.
constexpr double kShapeRatio[] = {4.0 / 3.0, 4.0 / 3.0, 16.0 / 10.0, 16.0 / 9.0, 64.0 / 27.0};
}  // namespace

double shape_ratio(int shape) { return shape >= 1 && shape <= 4 ? kShapeRatio[shape] : 4.0 / 3.0; }

PixelSize window_pixels(int shape, int n) {
    n = std::max(n, 1);
    const int h = 480 * n;
    if (shape <= 1 || shape > 4) return {640 * n, h};
    return {int(std::lround(h * kShapeRatio[shape])) & ~1, h};
}

}  // namespace frontend
