// The front end's pure rules (see frontend_rules.h).
#include "app/frontend/frontend_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace frontend {

// Turns plain values into the front end's decisions, without touching a device, a window or a
// clock. Most functions depend only on their arguments; Resampler, SavePoint and Governor carry
// state from call to call, so their results depend on the order of calls. Held keys and pad state
// become one bit word through control_bits, and pads are given out in passes of falling priority.
// The sound path scales samples and resamples them at a changeable ratio. Governor counts busy and
// calm fields to pick a level, which governed_quality turns into settings and governor_line into
// text.
uint32_t control_bits(int control) {
    // The entries stand in the order of the control numbers, so a new control needs its entry at
    // the same place.
    static constexpr std::array<uint32_t, control_count> bits = {
        bit_up, bit_down, bit_left, bit_right, bit_guard, bit_punch, bit_kick,
        bit_guard | bit_punch, bit_punch | bit_kick, bit_guard | bit_kick, bit_guard | bit_punch | bit_kick,
        bit_start, bit_coin, 0,  // the menu control raises the menu request, no bit
    };
    return control >= 0 && control < control_count ? bits[size_t(control)] : 0;
}

namespace {

// Codes of 0 and below count as unbound, and a code past the end of the list reads as not held.
bool key_held(const std::vector<bool>& keys, int32_t code) {
    return code > 0 && size_t(code) < keys.size() && keys[size_t(code)];
}

// The two trigger codes are tested first because triggers are axes, not entries in buttons.
bool pad_held(const PadState& p, int32_t button) {
    if (button == pad_left_trigger) return p.axes[4] > pad_press_threshold;
    if (button == pad_right_trigger) return p.axes[5] > pad_press_threshold;
    return button >= 0 && size_t(button) < p.buttons.size() && p.buttons[size_t(button)];
}

}  // namespace

uint32_t input_word(const Controls& c, const std::vector<bool>& keys, const PadState* pad) {
    uint32_t word = 0;
    for (int i = 0; i < control_count; ++i) {
        bool held = key_held(keys, c.keys[size_t(i)]) || key_held(keys, c.keys2[size_t(i)]);
        // Pad bindings below control_guard are skipped; the directions are read from the d-pad and
        // left stick further down.
        if (pad && i >= control_guard)
            held = held || pad_held(*pad, c.pads[size_t(i)]) || pad_held(*pad, c.pads2[size_t(i)]);
        if (held) word |= control_bits(i);
    }
    if (pad) {
        const PadState& p = *pad;
        // Stick up is the negative side of the y axis. Bits are only added, so keys and pad
        // together can hold opposite directions.
        if (p.buttons[pad_dpad_up] || p.axes[1] < -pad_press_threshold) word |= bit_up;
        if (p.buttons[pad_dpad_down] || p.axes[1] > pad_press_threshold) word |= bit_down;
        if (p.buttons[pad_dpad_left] || p.axes[0] < -pad_press_threshold) word |= bit_left;
        if (p.buttons[pad_dpad_right] || p.axes[0] > pad_press_threshold) word |= bit_right;
    }
    return word;
}

std::array<int, 2> assign_gamepads(const std::array<std::string, 2>& choices, const std::vector<PadInfo>& pads,
                                   const std::array<int32_t, 2>& before, bool keep, bool swapped) {
    std::array<int, 2> out = {-1, -1};
    std::vector<bool> taken(pads.size(), false);
    auto give = [&](int player, int pad) {
        out[size_t(player)] = pad;
        taken[size_t(pad)] = true;
    };
    // The swap exchanges who gets what; choices are read in the players' order.
    if (keep)
        for (int p = 0; p < 2; ++p) {
            // The earlier results were stored after the swap, so it is undone here and done again
            // at the end. With before {7, 9} and swapped, player 0 looks for 9, and the last swap
            // puts that pad back in slot 1.
            const int32_t was = before[size_t(swapped ? 1 - p : p)];
            if (was < 0 || choices[size_t(p)] == "none") continue;
            for (size_t i = 0; i < pads.size(); ++i)
                if (pads[i].id == was && !taken[i]) {
                    give(p, int(i));
                    break;
                }
        }
    // Two pads with the same GUID still go to different players, since a taken pad is passed over.
    for (int p = 0; p < 2; ++p) {
        if (out[size_t(p)] >= 0 || choices[size_t(p)] == "auto" || choices[size_t(p)] == "none") continue;
        for (size_t i = 0; i < pads.size(); ++i)
            if (!taken[i] && pads[i].guid == choices[size_t(p)]) {
                give(p, int(i));
                break;
            }
    }
    auto leftover = [&](int p) {
        for (size_t i = 0; i < pads.size(); ++i)
            if (!taken[i]) {
                give(p, int(i));
                return;
            }
    };
    for (int p = 0; p < 2; ++p)
        if (out[size_t(p)] < 0 && choices[size_t(p)] == "auto") leftover(p);
    // Left here are players whose named pad is absent or taken; they come after "auto" so that
    // they cannot take its pad.
    for (int p = 0; p < 2; ++p)
        if (out[size_t(p)] < 0 && choices[size_t(p)] != "none") leftover(p);
    if (swapped) std::swap(out[0], out[1]);
    return out;
}

PixelSize window_points(PixelSize pixels, double density) {
    density = std::max(density, 0.25);
    return {int(std::lround(pixels.w / density)), int(std::lround(pixels.h / density))};
}

int max_window_scale(int shape, double density, PixelSize usable, PixelSize borders) {
    int best = 0;
    for (int n = 1; n <= 16; ++n) {
        PixelSize pt = window_points(window_pixels(shape, n), density);
        // Either dimension failing ends the search, which relies on sizes growing with n.
        if (pt.w + borders.w > usable.w || pt.h + borders.h > usable.h) break;
        best = n;
    }
    return best;
}

double clamp_fit_aspect(double window_ratio) {
    // Written as a negated test so that NaN also falls back to 4:3.
    if (!(window_ratio > 0)) return 4.0 / 3.0;
    return std::clamp(window_ratio, 4.0 / 3.0, 3.6);
}

// Match shapes count from 0 and settings keep 0 for Fit, hence the plus one: match shape 2 becomes
// setting 3.
int shown_shape(int setting, int match_shape) { return match_shape >= 0 && match_shape < 4 ? match_shape + 1 : setting; }

double shape_aspect(int shape, double window_ratio) {
    if (shape <= 0 || shape > 4) return clamp_fit_aspect(window_ratio);
    return shape_ratio(shape);
}

int nearest_shape_mode(double aspect) {
    int best = 0;
    // best is one below the shape number, and the strict comparison leaves a tie with the lower
    // shape.
    for (int shape = 1; shape <= 4; ++shape)
        if (std::abs(shape_ratio(shape) - aspect) < std::abs(shape_ratio(best + 1) - aspect)) best = shape - 1;
    return best;
}

void apply_gain(int16_t* samples, size_t count, int volume_percent) {
    if (volume_percent >= 100) return;
    // Gain in 16.16 fixed point: 50 % gives 32768, so a sample of 1000 becomes 500. Negative
    // volumes count as silence.
    const int32_t g = std::max(volume_percent, 0) * 65536 / 100;
    for (size_t i = 0; i < count; ++i) {
        const int32_t v = int32_t((int64_t(samples[i]) * g) >> 16);
        samples[i] = int16_t(std::clamp(v, -32768, 32767));
    }
}

double rate_bend(double queued_pairs, double target_pairs) {
    if (!(target_pairs > 0)) return 1.0;
    // With 2200 pairs queued for a target of 2000, off is 0.1 and the result 1.002.
    const double off = (queued_pairs - target_pairs) / target_pairs;
    // Full bend at a quarter of the target off.
    return 1.0 + std::clamp(off * 0.02, -0.005, 0.005);
}

void Resampler::run(const int16_t* in, size_t pairs, double ratio, std::vector<int16_t>& out) {
    if (pairs == 0) return;
    // The first pair also serves as the kept one, so the stream does not start with a ramp up from
    // zero.
    if (!primed_) {
        last_[0] = in[0];
        last_[1] = in[1];
        primed_ = true;
    }
    // Position 0 is the last pair kept from before, 1..pairs the new ones.
    auto at = [&](size_t i, int ch) -> double { return i == 0 ? last_[ch] : in[(i - 1) * 2 + size_t(ch)]; };
    // Staying below pairs keeps at(i + 1) inside the input. The ratio must be above 0, or the loop
    // would not end.
    while (pos_ < double(pairs)) {
        const size_t i = size_t(pos_);
        const double f = pos_ - double(i);
        for (int ch = 0; ch < 2; ++ch) {
            const double v = at(i, ch) + (at(i + 1, ch) - at(i, ch)) * f;
            out.push_back(int16_t(std::clamp(std::lround(v), -32768L, 32767L)));
        }
        pos_ += ratio;
    }
    // The overshoot carries into the next call: 4 pairs at ratio 1.5 are read at 0, 1.5 and 3, and
    // the next call starts at 0.5.
    pos_ -= double(pairs);
    last_[0] = in[(pairs - 1) * 2];
    last_[1] = in[(pairs - 1) * 2 + 1];
}

uint32_t clock_seed(const char* vf4_clock, uint32_t host_seed, bool noon) {
    uint32_t seed = vf4_clock && std::string(vf4_clock) == "fixed" ? 631152000u : host_seed;
    // Drops the seconds since midnight and adds twelve hours: 631152000 is a whole number of days
    // and becomes 631195200.
    if (noon) seed = seed - seed % 86400u + 43200u;
    return seed;
}

bool SavePoint::due(bool changed, bool menu_open, bool menu_closed_now, int64_t now_ns) {
    if (!changed) {
        seen_ = -1;
        return false;
    }
    // The 3 s also run while the menu is open. Once due, it stays due until saved() is called or
    // the flag drops.
    if (seen_ < 0) seen_ = now_ns;
    if (menu_open) return false;
    return menu_closed_now || now_ns - seen_ >= 3'000'000'000LL;
}

Quality governed_quality(int level, int scale, int antialiasing) {
    Quality q{std::max(scale, 1), std::max(antialiasing, 1), true};
    if (level >= 1) q.inbetweens = false;
    if (level >= 2) {
        if (q.antialiasing > 1)
            q.antialiasing = 1;
        else
            q.scale = std::max(q.scale - 1, 1);
    }
    // Scale 3 with antialiasing 4 at level 4 ends at scale 1 without antialiasing: level 2 spends
    // its step on antialiasing, 3 and 4 on scale.
    for (int l = 3; l <= level; ++l) q.scale = std::max(q.scale - 1, 1);
    return q;
}

double Governor::mean_ms(int level) const {
    return level >= 0 && level < kLevels && fields_[size_t(level)] > 0 ? mean_[size_t(level)] : -1.0;
}

std::string governor_line(const Governor& g, int before, const Quality& now) {
    const std::string what = std::string(now.inbetweens ? "in-betweens on" : "in-betweens off") + ", " +
                             (now.antialiasing > 1 ? "antialiasing on" : "antialiasing off") + ", scale " +
                             std::to_string(now.scale) + "x";
    char head[128];
    // The governor must already have stepped, since its present level is compared with before.
    const double was = std::max(g.mean_ms(before), 0.0), lifted = g.mean_ms(g.level());
    if (g.level() > before)
        std::snprintf(head, sizeof head, "drawing busy (%.1f ms a field): ", was);
    else if (lifted >= 0)
        std::snprintf(head, sizeof head, "drawing calm (%.1f ms a field, %.1f with the cut lifted): ", was, lifted);
    else
        std::snprintf(head, sizeof head, "drawing calm (%.1f ms a field): ", was);
    return head + what;
}

bool Governor::add(double draw_ms, double field_ms) {
    // A mean over the first 30 fields at a level, then a running one of
    // about as many.
    const size_t at = size_t(std::clamp(level_, 0, kLevels - 1));
    // Once n stays at 30 each field moves the mean by a thirtieth of its difference: 13 ms against
    // a mean of 10 gives 10.1.
    const int n = std::min(fields_[at] + 1, 30);
    mean_[at] += (draw_ms - mean_[at]) / n;
    fields_[at] = std::min(fields_[at] + 1, 1 << 30);
    // Thirty busy fields in a row (drawing over 90 % of a field) step up;
    // 300 calm ones (under 50 %) step down.
    if (draw_ms > field_ms * 0.9) {
        calm_ = 0;
        // At level 8, the last index of the arrays, the count goes on but no step follows.
        if (++busy_ >= 30 && level_ < 8) {
            ++level_;
            busy_ = 0;
            return true;
        }
    } else if (draw_ms < field_ms * 0.5) {
        busy_ = 0;
        if (++calm_ >= 300 && level_ > 0) {
            --level_;
            calm_ = 0;
            return true;
        }
    } else {
        // A field in between breaks both runs. For a 16 ms field that is from 8 to 14.4 ms.
        busy_ = calm_ = 0;
    }
    return false;
}

std::vector<std::string> relaunch_arguments(const std::vector<std::string>& argv) {
    std::vector<std::string> out;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i > 0 && argv[i] == "--game") {
            // A trailing "--game" without a value just ends the loop.
            ++i;  // and its value
            continue;
        }
        if (i > 0 && argv[i].rfind("--game=", 0) == 0) continue;
        out.push_back(argv[i]);
    }
    return out;
}

}  // namespace frontend
