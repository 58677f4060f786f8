#pragma once
// The free camera: a view the player flies round the fight, laid over the
// game's own in view space. W A S D move, R and F rise and sink, the mouse
// (in relative mode) looks round. Main thread only; the drawing thread
// gets its matrix through DrawSettings.
#include <array>

namespace frontend {

struct FreeCamera {
    static constexpr float kDefaultSpeed = 1.5f;  // view units a field
    static constexpr float kMinSpeed = 0.1875f, kMaxSpeed = 48.0f;
    static constexpr float kTurnPerPixel = 0.004f;  // radians

    bool on = false;
    float position[3] = {0, 0, 0};
    float yaw = 0, pitch = 0;
    float speed = kDefaultSpeed;

    // Back where the game's own camera is, looking where it looks.
    void reset();
    // One step of the keys held, each -1..1, for `fields` fields of time.
    void move(float forward, float right, float up, float fields);
    // Mouse motion in pixels; the pitch stops short of straight up or down.
    void turn(float dx, float dy);
    // Column-major, applied before the game's own view matrices.
    std::array<float, 16> matrix() const;
};

// OMBREL_FREECAM_SPEED, held within kMinSpeed..kMaxSpeed; the default
// when it is unset or not a number.
float free_camera_speed(const char* text);

}  // namespace frontend
