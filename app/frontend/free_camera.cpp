#include "app/frontend/free_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace frontend {

void FreeCamera::reset() {
    position[0] = position[1] = position[2] = 0;
    yaw = pitch = 0;
}

void FreeCamera::move(float forward, float right, float up, float fields) {
    const float d = speed * fields;
    // The view looks down -z; forward follows the yaw and the pitch.
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const float ahead[3] = {sy * cp, -sp, -cy * cp};
    const float side[3] = {cy, 0, sy};
    for (int i = 0; i < 3; ++i) position[i] += d * (forward * ahead[i] + right * side[i]);
    position[1] += d * up;
}

void FreeCamera::turn(float dx, float dy) {
    constexpr float kLimit = 1.5f;  // just short of a right angle
    yaw += dx * kTurnPerPixel;
    pitch = std::clamp(pitch + dy * kTurnPerPixel, -kLimit, kLimit);
}

std::array<float, 16> FreeCamera::matrix() const {
    // view = pitch . yaw . translate(-position)
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Rows of the rotation (Rx(pitch) * Ry(yaw)).
    const float r[3][3] = {{cy, 0, sy}, {sp * sy, cp, -sp * cy}, {-cp * sy, sp, cp * cy}};
    std::array<float, 16> m{};
    for (int row = 0; row < 3; ++row) {
        float t = 0;
        for (int c = 0; c < 3; ++c) {
            m[4 * c + row] = r[row][c];
            t -= r[row][c] * position[c];
        }
        m[12 + row] = t;
    }
    m[15] = 1;
    return m;
}

float free_camera_speed(const char* text) {
    if (!text || !*text) return FreeCamera::kDefaultSpeed;
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text || *end || !std::isfinite(v)) return FreeCamera::kDefaultSpeed;
    return std::clamp(v, FreeCamera::kMinSpeed, FreeCamera::kMaxSpeed);
}

}  // namespace frontend
