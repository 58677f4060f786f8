// The customise page's camera (presets, keys, pads and easing) and the
// picture callback that tries the cell under the selection on.
#include <algorithm>
#include <cmath>

#include "ui/customise/page.h"

namespace customise {

// Holds the camera's state and moves it once per drawn picture. place_camera sets it at once when
// the page opens; after that on_picture tries on the selected cell, picks a new aim when the
// category, fighter, close-up or fit changes, adds held keys and pad sticks, and eases towards the
// target. Only then does it send a changed camera to the host and draw. The input code writes the
// same variables between pictures, so all of this belongs to one thread.
int32_t last_row = -1;
uint64_t row_time_ns = 0;
Camera cam, cam_target, cam_sent{-1.0f, -1.0f, -1.0f};
int32_t cam_for_category = -1, cam_for_fighter = -1;
uint8_t cam_for_closeup = 0;
float cam_for_fit = 1.0f, picture_fit = 1.0f;
uint8_t cam_animating = 0, cam_resetting = 0;
uint64_t last_frame_ns = 0;
uint8_t dragging = 0;
uint8_t held_keys[10] = {};
SDL_FRect picture_box{};

std::function<uint64_t()> clock_ns = [] {
    const uint64_t f = SDL_GetPerformanceFrequency();
    const uint64_t c = SDL_GetPerformanceCounter();
    // Whole seconds and the remainder are scaled apart because c times 1000000000 would overflow
    // 64 bits: with a 10 MHz counter that takes about 31 minutes.
    return static_cast<uint64_t>(c / f * 1000000000ull + (c % f) * 1000000000ull / f);
};

// SDL_GetMouseState is in window points; the picture box is in render pixels.
std::function<bool(float&, float&)> pointer_position = [](float& x, float& y) {
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    SDL_Window* w = SDL_GetMouseFocus();
    // With the pointer over none of the program's windows there is no position to give.
    if (!w)
        return false;
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GetWindowSizeInPixels(w, &pw, &ph);
    // In a window 1000 points and 2000 pixels wide, point 300 becomes pixel 600. A width of zero
    // leaves the value unscaled.
    x = static_cast<float>(mx) * (ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f);
    y = static_cast<float>(my) * (wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0f);
    return true;
};

namespace {

// Indexed by the game's fighter number, not by the place in fighter_order.
constexpr float kSizes[16] = {0.174f, 0.181f, 0.2f,  0.226f, 0.16f, 0.222f, 0.138f, 0.193f,
                              0.266f, 0.176f, 0.228f, 0.2f, 0.15f,  0.19f,  0.169f, 0.204f};

// These index held_keys, so the order has to match kCameraKeys in the input code.
enum { kM, kU, kK, kI, kL, kJ, kS, kW, kD, kA };

void limits(Camera& c) {
    c.yaw = std::fmod(std::fmod(c.yaw, 360.0f) + 360.0f, 360.0f);
    c.distance = std::clamp(c.distance, 0.6f, 4.2f);
    c.height = std::clamp(c.height, 0.0f, 1.0f);
}

bool closeup_now() { return category == 5 && trying >= 16; }

float stick(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
    // A dead zone of a fifth of the range, so a stick that does not rest quite at zero neither
    // drifts the camera nor stops its easing.
    return std::fabs(v) < 0.2f ? 0.0f : v;
}

}  // namespace

// Works out the preset for a category. For fighter 2, t is 0.2, b 1.456 and c about 1.030;
// category 6 at fit 1 then gives distance 2.72 and height about 0.498. picture_fit is read from
// the shared variable, so it has to be up to date before the call.
Camera set_camera(int32_t k, int32_t f, bool closeup) {
    const float t = kSizes[f >= 0 && f <= 15 ? f : 0];
    const float b = 1.92f - 2.32f * t;
    const float c = 1.5f / b;
    const float d = std::sqrt(c);
    const float g = picture_fit;
    const float m = 0.5f - (0.5f + (1.92f - b) / -2.32f) * 0.7777778f;
    // Divides the height offset by the magnification; the floor of 1 keeps a small magnification
    // from enlarging the offset.
    auto e_of = [](float v) { return std::max(v / 0.7777778f, 1.0f); };
    Camera out;
    if (k == 5 && closeup) {
        out = {160.0f, 2.8f / (5.0f * d), m + 0.05f * g / e_of(5.0f * d)};
    } else if (k == 0) {
        out = {135.0f, 2.8f / (1.93f * d), m + 0.1f * g / e_of(1.93f * d)};
    } else if (k == 1) {
        out = {150.0f, 2.8f / (3.29f * d), m + 0.08f * g / e_of(3.29f * d)};
    } else if (k == 2) {
        out = {135.0f, 2.8f / (1.81f * c), m + 0.33f * g / e_of(1.81f * c)};
    } else if (k == 3) {
        out = {115.0f, 2.8f / (1.6f * c), 0.7547893f - 0.4f * g / e_of(1.6f * c)};
    } else if (k == 5) {
        out = {155.0f, 2.8f / (3.5f * d), m + 0.08f * g / e_of(3.5f * d)};
    } else {
        out = {135.0f, 2.8f / c, 0.7547893f - 0.34f * g / e_of(c)};
    }
    out.height = std::clamp(out.height, 0.0f, 1.0f);
    return out;
}

void place_camera(Host& host) {
    picture_fit = host.picture_fit ? host.picture_fit() : 1.0f;
    // No camera within the limits equals this, so the next picture is sure to send its camera to
    // the host.
    cam_sent = {-1.0f, -1.0f, -1.0f};
    cam = cam_target = set_camera(category, page_fighter(), false);
    cam_for_category = category;
    cam_for_fighter = page_fighter();
    cam_for_fit = picture_fit;
    cam_for_closeup = 0;
    cam_animating = cam_resetting = 0;
    // Zero makes the first picture's time step 0, so the time the page was closed does not move
    // the camera.
    last_frame_ns = 0;
    dragging = 0;
    std::fill(std::begin(held_keys), std::end(held_keys), uint8_t{0});
}

void on_picture(Host& host, SDL_Renderer* r, const SDL_FRect& box) {
    const uint64_t now = clock_ns();
    // Try-on, once the selection has rested.
    if (now - row_time_ns >= 150000000ull) {
        // Reached after 150 ms on one row, so running quickly through the cells does not ask for a
        // look at each one.
        if (trying >= 0 && choice_exists(host, category, trying) && (category > 3 || host.has_items)) {
            naomi2::Vf4Look l = current_look(host);
            put_choice(host, l, category, trying);
            apply_look(host, single_costume(l));
        } else {
            apply_look(host, shown_look(host));
        }
    }
    picture_fit = host.picture_fit ? host.picture_fit() : 1.0f;
    float dt = 0.0f;
    if (last_frame_ns != 0 && last_frame_ns < now)
        dt = std::min(static_cast<float>(static_cast<double>(now - last_frame_ns) / 1e9), 0.1f);
    // The aim.
    const uint8_t c = closeup_now() ? 1 : 0;
    bool anew = category != cam_for_category || page_fighter() != cam_for_fighter || c != cam_for_closeup;
    if (!anew && std::fabs(picture_fit - cam_for_fit) > 0.005f)
        anew = cam_animating || cam == cam_target;
    if (anew) {
        cam_for_category = category;
        cam_for_fighter = page_fighter();
        cam_for_fit = picture_fit;
        cam_for_closeup = c;
        cam_target = set_camera(category, page_fighter(), c != 0);
        cam_animating = 1;
        // A new aim ends the reset, so input can stop the easing again.
        cam_resetting = 0;
    }
    if (dt > 0.0f) {
        float rot = (held_keys[kA] || held_keys[kJ] ? -1.0f : 0.0f) + (held_keys[kD] || held_keys[kL] ? 1.0f : 0.0f);
        float zoom = (held_keys[kW] || held_keys[kI] ? -1.0f : 0.0f) + (held_keys[kS] || held_keys[kK] ? 1.0f : 0.0f);
        float h = (held_keys[kU] ? 1.0f : 0.0f) + (held_keys[kM] ? -1.0f : 0.0f);
        // Every open pad; nothing new is opened.
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
            // Gives null for a device that is not open, which is then passed over.
            SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
            if (!pad)
                continue;
            rot += stick(pad, SDL_CONTROLLER_AXIS_RIGHTX);
            h -= stick(pad, SDL_CONTROLLER_AXIS_RIGHTY);
            zoom += stick(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) - stick(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        }
        // Input takes over from ordinary easing. During a reset it is still added below, but the
        // easing goes on.
        if ((rot != 0.0f || zoom != 0.0f || h != 0.0f) && !cam_resetting)
            cam_animating = 0;
        cam.yaw = cam.yaw + rot * 120.0f * dt;
        cam.distance += zoom * 1.6f * dt;
        cam.height += h * -0.45f * dt;
        limits(cam);
        if (cam_animating) {
            // The exponential makes the easing independent of the frame rate: a step of 1/60 s
            // covers about 18 percent of what is left, and two half steps come to the same.
            const float k = 1.0f - std::exp(-12.0f * dt);
            // Takes the shorter way round: from 350 to 10 the difference is -340, which becomes
            // 200 and then +20 degrees.
            const float d = std::fmod(std::fmod(cam_target.yaw - cam.yaw, 360.0f) + 540.0f, 360.0f) - 180.0f;
            cam.yaw += k * d;
            cam.distance += k * (cam_target.distance - cam.distance);
            cam.height += k * (cam_target.height - cam.height);
            if (std::fabs(d) < 0.2f && std::fabs(cam_target.distance - cam.distance) < 0.002f &&
                std::fabs(cam_target.height - cam.height) < 0.002f) {
                // Easing alone would only come ever nearer. The exact copy ends it, and lets the
                // fit test above see the camera on its target.
                cam = cam_target;
                cam_animating = cam_resetting = 0;
            }
            limits(cam);
        }
    }
    last_frame_ns = now;
    picture_box = box;
    // A camera at rest is not sent again. A changed one goes out before the draw below.
    if (!(cam == cam_sent)) {
        if (host.move_camera)
            host.move_camera(cam.yaw, cam.distance, cam.height);
        cam_sent = cam;
    }
    if (host.draw_picture)
        host.draw_picture(r, box);
}

}  // namespace customise
