#pragma once
// The front end's pure rules: input words from keys and pads, the pad
// assignment, window sizes, the audio gain and rate bend, the clock seed,
// the save points, the quality governor and the relaunch arguments. No SDL
// here, so each rule is tested on made-up inputs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/controls.h"
#include "app/settings/window_size.h"

namespace frontend {

// Input word bits of the I/O board (player 1's word also carries TEST).
inline constexpr uint32_t bit_coin = 0x80000, bit_test = 0x40000, bit_start = 0x8000, bit_service = 0x4000,
                          bit_up = 0x2000, bit_down = 0x1000, bit_left = 0x0800, bit_right = 0x0400,
                          bit_punch = 0x0200, bit_kick = 0x0100, bit_guard = 0x0080;

// The bits one control presses.
uint32_t control_bits(int control);

// What a pad reports this pass: positional buttons (SDL game-controller
// numbering) and the six axes.
struct PadState {
    std::array<bool, 32> buttons{};
    std::array<int16_t, 6> axes{};  // left x, left y, right x, right y, left trigger, right trigger
};
// SDL's d-pad buttons and the axis past which a trigger or stick counts.
inline constexpr int pad_dpad_up = 11, pad_dpad_down = 12, pad_dpad_left = 13, pad_dpad_right = 14;
inline constexpr int16_t pad_press_threshold = 16000;

// One player's word: keys (scancode -> held) and the pad given, if any.
// Pad directions come from the d-pad and the left stick always; pads bind
// only the controls from guard on.
uint32_t input_word(const Controls& c, const std::vector<bool>& keys, const PadState* pad);

// The keys the front end itself reads (SDL scancodes).
struct FrontKeys {
    int tab = 43, pause = 72, f2 = 59, f3 = 60, f12 = 69, nine = 38, escape = 41;
};

// Which pad (index into pads, or -1) each player gets. A player naming a
// pad's GUID text gets it first, then "auto" players in player order, then
// any player whose choice is not "none" takes a pad left over. With keep,
// a player's earlier pad (before: its instance id, -1 none) stays while it
// is still present, wherever it now is in the list. swapped exchanges the
// two results.
std::array<int, 2> assign_gamepads(const std::array<std::string, 2>& choices, const std::vector<PadInfo>& pads,
                                   const std::array<int32_t, 2>& before, bool keep, bool swapped);

// The size in window points for a pixel density (floored at 0.25).
PixelSize window_points(PixelSize pixels, double density);
// The largest n from 1 to 16 whose window with its borders fits the usable
// bounds; 0 when even 1 does not.
int max_window_scale(int shape, double density, PixelSize usable, PixelSize borders);
// The picture aspect of a shape; Fit is the window's own ratio, within 4/3 .. 3.6.
double shape_aspect(int shape, double window_ratio);
double clamp_fit_aspect(double window_ratio);
// The named shape (0 4:3, 1 16:10, 2 16:9, 3 21:9) nearest to a picture
// aspect: what a "fit" host tells its peer it plays at.
int nearest_shape_mode(double aspect);
// The shape the picture is shown in: an online match's own shape (0 4:3 ..
// 3 21:9) while one is in force, else the setting's.
int shown_shape(int setting, int match_shape);

// Gain: volume percent applied to samples, saturating.
void apply_gain(int16_t* samples, size_t count, int volume_percent);
// The playback rate ratio that holds about `target` stereo pairs queued:
// above 1 plays faster (fewer output pairs), bent by at most 0.5 %.
double rate_bend(double queued_pairs, double target_pairs);
// A linear resampler whose ratio may change between calls.
class Resampler {
public:
    // Appends the resampled stereo pairs of `in` (interleaved L, R) to out.
    void run(const int16_t* in, size_t pairs, double ratio, std::vector<int16_t>& out);

private:
    double pos_ = 0;          // in input pairs, from the last pair kept
    int16_t last_[2] = {0, 0};
    bool primed_ = false;
};

// The board clock's seed: VF4_CLOCK=fixed gives 631152000, else the host's;
// with `noon` moved to 12:00 of its day.
uint32_t clock_seed(const char* vf4_clock, uint32_t host_seed, bool noon);

// settings.ini's save point: while the flag is up and the menu is closed,
// write when the menu closed in this pass or 3 s have passed since the flag
// was first seen. Times in nanoseconds from an injected clock.
class SavePoint {
public:
    bool due(bool changed, bool menu_open, bool menu_closed_now, int64_t now_ns);
    void saved() { seen_ = -1; }

private:
    int64_t seen_ = -1;
};

// The quality governor: levels go up while drawing cannot keep up with the
// fields and down when it is calm. Level 1 turns in-betweens off, 2 turns
// antialiasing off (or takes the scale a step down), each further level a
// scale step down, never below 1x.
struct Quality {
    int scale = 1;
    int antialiasing = 1;
    bool inbetweens = true;
    bool operator==(const Quality&) const = default;
};
Quality governed_quality(int level, int scale, int antialiasing);
class Governor {
public:
    static constexpr int kLevels = 9;
    // One field's drawing time against the field's own time; returns true
    // when the level changed.
    bool add(double draw_ms, double field_ms);
    int level() const { return level_; }
    void force(int level) { level_ = level; }
    // The drawing time of a field at a level, over about its last 30 fields
    // drawn there; below 0 when none was.
    double mean_ms(int level) const;

private:
    int level_ = 0;
    int busy_ = 0, calm_ = 0;
    std::array<double, kLevels> mean_{};
    std::array<int, kLevels> fields_{};
};
// The log line of a step from `before` to the governor's level now, without
// the program's name: "drawing busy (%.1f ms a field): ..." going up,
// "drawing calm (%.1f ms a field, %.1f with the cut lifted): ..." going
// down (the second figure as last measured at the level now taken; the
// clause left out when it never drew there).
std::string governor_line(const Governor& g, int before, const Quality& now);

// The arguments of a start again: the same less "--game" and its value and
// "--game=...". argv[0] stays first.
std::vector<std::string> relaunch_arguments(const std::vector<std::string>& argv);

}  // namespace frontend
