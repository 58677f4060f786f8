/*
 * Turns the fighters' positions and the view settings into an eye, a target and a field of view,
 * and keeps the game's own camera call in RAM a no-operation. The geometry functions hold no
 * state: a window gives a shape, the shape a ratio, and camera_view needs that ratio to turn aim
 * into a sideways shift. The patching half remembers its sites and miss counters for the whole
 * process and writes only through the caller's poke.
 */
#include "ui/preview/preview_camera.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vf4preview {

namespace {

constexpr float kRatios[4] = {1.3333334f, 1.6f, 1.7777778f, 2.3703704f};
constexpr float kPi = 3.1415927f;

// Shared by every preview of the process; each value is read and written
// atomically, so previews on several threads may race harmlessly.
std::atomic<uint32_t> g_site[3];
std::atomic<uint32_t> g_calls[3];

uint16_t word_at(const uint8_t* ram, uint32_t off) {
    return static_cast<uint16_t>(ram[off] | ram[off + 1] << 8);
}

}  // namespace

int shape_for_window(int width, int height) {
    if (width <= 0 || height <= 0)
        return 2;
    const float d = static_cast<float>(width) / static_cast<float>(height);
    // The strict comparison below lets the lower shape win a tie. 2000 by 1000 gives 2.0, which is
    // 0.22 from 16:9 and 0.37 from 64:27, so shape 2.
    int best = 0;
    for (int s = 1; s < 4; ++s)
        if (std::fabs(kRatios[s] - d) < std::fabs(kRatios[best] - d))
            best = s;
    return best;
}

float shape_ratio(int shape, float custom) {
    if (shape >= 0 && shape < 4)
        return kRatios[shape];
    return shape == 4 ? custom : kRatios[0];
}

CameraView camera_view(const CameraInput& in) {
    Vec3 p0 = in.p0, p1 = in.p1;
    if (!in.positions_ok) {
        p0 = {-1, 4, 0};
        p1 = {1, 4, 0};
    }
    const float dx = p1.x - p0.x, dz = p1.z - p0.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    float ux = 1, uz = 0;
    // Fighters almost on one spot give no usable direction; the x axis then stands in, and nothing
    // is divided by a tiny length.
    if (len >= 0.1f) {
        ux = dx / len;
        uz = dz / len;
    }
    const float angle = kPi * in.yaw / 180.0f;
    const float s = std::sin(angle), c = std::cos(angle);
    const float t = std::tan(0.3926991f);
    const float r = shape_ratio(in.shape, in.custom_ratio);
    // distance * t * r is half the unwidened view's width at the fighter, so aim 1 moves him by
    // half a picture. Eye and target get the same shift, which slides the view without turning it.
    const float lat = -in.aim * in.distance * t * r;
    // Widens the view by 0.24 units at the fighter's distance: at 2.8 the tangent goes from 0.414
    // to 0.5, the angle from 45 to about 53 degrees, and visible_fraction becomes 0.83.
    float lift = 1.0f, o = t + 0.24f / std::max(0.5f, in.distance);
    if (in.final_tuned) {
        lift = 0.76f;
        o = t;
    }
    CameraView v;
    v.visible_fraction = in.final_tuned ? 1.0f : t / o;
    const float a = in.distance * s + lat * c;
    const float b = in.distance * c - lat * s;
    v.eye = {p0.x + a * ux - b * uz, p0.y + lift + in.height, p0.z + a * uz + b * ux};
    v.target = {p0.x + lat * c * ux + lat * s * uz, p0.y + lift, p0.z + lat * c * uz - lat * s * ux};
    v.fov = 2.0f * std::atan(o) * 180.0f / kPi;
    // The hiding record has the eye at the origin looking down negative z. With aim 0, spacing 2
    // and distance 2.8, the other fighter is at (2, -2.8) for yaw 0 and at (0, -0.8), in front of
    // the shown one, for yaw 90.
    const float l2 = len < 0.1f ? 2.0f : len;
    v.other_x = l2 * c - lat;
    v.other_z = l2 * s - in.distance;
    v.radius = 1.0f;
    v.shown_x = -lat;
    v.shown_z = -in.distance;
    return v;
}

void camera_block(const CameraView& v, float out[12]) {
    const float f[12] = {v.eye.x,    v.eye.y,    v.eye.z,    v.eye.x,    v.eye.y,           v.eye.z,
                         v.target.x, v.target.y, v.target.z, v.target.x, v.target.y - 1.0f, v.target.z};
    std::copy(f, f + 12, out);
}

bool camera_code_at(const uint8_t* ram, size_t size, uint32_t off) {
    // The pattern spans off - 6 to off + 9, so both ends must lie inside RAM before a byte is
    // read.
    if (off < 6 || size_t{off} + 10 > size)
        return false;
    const uint16_t call = word_at(ram, off);
    return (word_at(ram, off - 6) & 0xFF0F) == 0x6603 && word_at(ram, off - 4) == 0xF4CC &&
           ram[off - 1] == 0xD1 && (call == 0x410B || call == 0x0009) && word_at(ram, off + 2) == 0x0009 &&
           word_at(ram, off + 4) == 0xF19D && word_at(ram, off + 6) == 0xF0DC && word_at(ram, off + 8) == 0xF011;
}

uint32_t patch_camera_code(const uint8_t* ram, size_t size, int v,
                           const std::function<void(uint32_t offset, uint16_t word)>& poke) {
    if (v < 0 || v > 2)
        return 0;
    uint32_t off = g_site[v].load();
    // The remembered site is matched against RAM on each call, because a reset or a loaded
    // snapshot may have changed what stands there.
    if (!camera_code_at(ram, size, off)) {
        off = 0;
        g_site[v].store(0);
        // A missing pattern costs one search of the first 4 MiB per 600 calls.
        if (g_calls[v].fetch_add(1) % 600 == 0) {
            for (uint32_t o = 6; size_t{o} + 10 <= size; o += 2) {
                if (camera_code_at(ram, size, o)) {
                    off = o;
                    break;
                }
                // The last offset tried is 0x3FFFF6, whose pattern ends exactly at 4 MiB.
                if (o >= 0x3FFFF5)
                    break;
            }
            g_site[v].store(off);
        }
    }
    if (off != 0 && word_at(ram, off) != 0x0009)
        poke(off, 0x0009);
    return off;
}

void reset_camera_code() {
    for (int v = 0; v < 3; ++v) {
        g_site[v].store(0);
        g_calls[v].store(0);
    }
}

}  // namespace vf4preview
