// The weights of one frame's pictures, for the front end's drawing thread.
#include <algorithm>

#include "render/renderer.h"

namespace naomi2::rend {

std::vector<float> inbetween_weights(const InBetweenAsk& ask) {
    constexpr size_t kMaxPictures = 16;
    if (ask.single) return {1.0f};
    if (ask.refresh_hz > 0 && ask.field_hz > 0) {
        // One picture on each display refresh that falls inside the field.
        double step = ask.field_hz / ask.refresh_hz;
        double t = ask.first_refresh > 0 && ask.first_refresh <= step ? ask.first_refresh : step;
        std::vector<float> w;
        for (; t <= 1.0 + 1e-9 && w.size() < kMaxPictures; t += step) w.push_back(float(std::min(t, 1.0)));
        return w;
    }
    int n = std::clamp(ask.count, 1, 4);
    if (ask.count < 2) return {1.0f};
    std::vector<float> w;
    for (int k = 1; k <= n; ++k) w.push_back(float(k) / float(n));
    return w;
}

}  // namespace naomi2::rend
