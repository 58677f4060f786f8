// The preview's own camera: where the eye stands around the shown fighter,
// the view's width, where the other fighter is hidden, and the game-code
// site whose call would put the game's own camera back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vf4preview {

// The screen shape nearest to a window's ratio: 0 = 4:3, 1 = 16:10,
// 2 = 16:9, 3 = 64:27; 2 when the size is not known.
int shape_for_window(int width, int height);
// The ratio of a shape; 4 takes `custom`, any other shape 4:3.
float shape_ratio(int shape, float custom);

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct CameraInput {
    bool positions_ok = false;
    Vec3 p0, p1;  // the shown fighter (player 1) and the other one
    float yaw = 0, distance = 2.8f, height = 0, aim = 0;
    int shape = 0;
    float custom_ratio = 1.7777778f;
    bool final_tuned = false;  // from GD-ROM: its view is never widened
};

struct CameraView {
    Vec3 eye, target;
    float fov = 0;               // degrees, both of the game's floats
    float visible_fraction = 1;  // tan(pi/8) over the tangent used
    // The hiding record: the other fighter's place in view space, the
    // radius, and the shown fighter's place.
    float other_x = 0, other_z = 0, radius = 1.0f, shown_x = 0, shown_z = 0;
};

CameraView camera_view(const CameraInput& in);

// The camera block's 12 floats: eye twice, target, target 1.0 lower.
void camera_block(const CameraView& v, float out[12]);

// True when the game's camera call stands at `off` (in place or already
// made a no-operation).
bool camera_code_at(const uint8_t* ram, size_t size, uint32_t off);

// Finds the camera call for version index `v` (0 Evolution cartridge,
// 1 Evolution GD-ROM, 2 Final Tuned GD-ROM), remembered for the whole
// process; while it is missing, RAM is searched on the first call and every
// 600th after. When found and not yet a no-operation, `poke` is asked to
// write 0x0009 at it. Returns the site, 0 when none.
uint32_t patch_camera_code(const uint8_t* ram, size_t size, int v,
                           const std::function<void(uint32_t offset, uint16_t word)>& poke);
// Forgets the remembered sites and counters (for tests).
void reset_camera_code();

}  // namespace vf4preview
