#pragma once
// What a window size setting means: 480 x n pixels high; 640 x n wide for
// Fit and 4:3, else the shape's ratio times the height, rounded, with bit 0
// cleared. Shapes as in Settings (0 Fit ... 4 21:9).
namespace frontend {

struct PixelSize {
    int w = 0, h = 0;
    bool operator==(const PixelSize&) const = default;
};
PixelSize window_pixels(int shape, int n);
// The width over the height of shapes 1 to 4 (4:3 ... 21:9); 4/3 otherwise.
double shape_ratio(int shape);

}  // namespace frontend
