// The Quality page: what is set and, under the busy governor or a GPU that
// fell back, what is in effect.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_rows.h"
#include "app/settings/settings.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

namespace {

std::string n_x(int n) { return tr::format(tr::text{tr::N_X}, {{"n", std::to_string(n)}}); }

// Scale times antialiasing stays at most 8.
int cut_antialiasing(int a, int e) {
    // The result is 1 to 3, with anything under 2 taken as 1. For a = 3, scale 2 keeps 3 (product
    // 6), scales 3 and 4 give 2 (6 and 8), and scale 5 gives 1, as 5 * 2 is still over 8. For a =
    // 2, scale 4 still fits and scale 5 drops to 1.
    const int g = a >= 2 ? std::min(a, 3) : 1;
    if (a >= 2 && g * e >= 9)
        return (a == 2 || e * (g - 1) < 9) ? g - 1 : g - 2;
    return g;
}

// A missing callback counts as not busy, so the set quality is then taken as the one in effect,
// apart from the scale limit.
int busy(const MenuFront& f) { return f.busy_level ? f.busy_level() : 0; }
bool fell_back(const MenuFront& f) { return f.gpu_fell_back && f.gpu_fell_back(); }
bool gpu_draws(const MenuFront& f) { return f.s->metal && !fell_back(f); }

std::string antialiasing_text(const MenuFront& f) {
    const Settings& s = *f.s;
    const int a = s.antialiasing;
    const std::string off = tr::str(tr::text{tr::OFF_LOWER});
    // With the CPU renderer the chosen level is still named, next to "off" as what applies now, so
    // the player sees that the choice is kept.
    if (!s.metal)
        return a < 2 ? tr::str(tr::text{tr::OFF})
                     : tr::format(tr::text{tr::D_AA_NOW_CPU}, {{"n", std::to_string(a)}, {"now", off}});
    const int x = fell_back(f) ? 1 : effective_quality(s.scale, a, busy(f)).antialiasing;
    // Names one cause when less is in effect than was set, testing the fallback first, then the
    // scale, then the load. Scale 3 with antialiasing 3 is cut to 2 by the scale alone; scale 1
    // with antialiasing 3 at busy level 2 has room for 3, so the load is named.
    if (a >= 2 && x < a) {
        const std::uint16_t form = fell_back(f) ? tr::D_AA_NOW_CPU
                                   : cut_antialiasing(a, std::max(s.scale, 1)) < a ? tr::D_AA_NOW_SCALE
                                                                                  : tr::D_AA_NOW_BUSY;
        return tr::format(tr::text{form}, {{"n", std::to_string(a)}, {"now", x >= 2 ? n_x(x) : off}});
    }
    return x < 2 ? tr::str(tr::text{tr::OFF}) : n_x(x);
}

// The order here is the order the frame limit row steps through. 0 is off and -1, kept last,
// follows the screen; the row's change handler relies on that last place and on there being six
// entries.
constexpr int kLimits[] = {0, 30, 60, 120, 144, -1};

std::string frame_limit_text(const MenuFront& f) {
    const int v = f.s->frame_limit;
    if (v == 0)
        return tr::str(tr::text{tr::OFF});
    // A positive value that isn't in the list falls through and is described as following the
    // screen, just like -1.
    if (v > 0 && std::find(std::begin(kLimits), std::end(kLimits), v) != std::end(kLimits))
        return std::to_string(v);
    double hz = f.refresh_hz ? f.refresh_hz() : 0;
    // Written as a negated comparison so that a NaN rate also ends up as 60, along with zero and
    // negative rates.
    if (!(hz > 0))
        hz = 60;
    // The shown rate is capped at 144 and rounded: 59.94 reads as 60, and a 165 Hz screen reads as
    // 144.
    return tr::format(tr::text{tr::D_FRAME_LIMIT_SCREEN}, {{"n", std::to_string(std::lround(std::min(hz, 144.0)))}});
}

}  // namespace

// Antialiasing is given up before scale. With scale 4 and antialiasing 3, level 1 changes nothing,
// level 2 turns antialiasing off and keeps scale 4, and level 3 lowers the scale to 3. With
// antialiasing off, level 2 already lowers the scale to 3. Scale stops at 1.
EffectiveQuality effective_quality(int scale, int antialiasing, int busy_level) {
    EffectiveQuality q;
    q.scale = std::max(scale - std::max(busy_level - 1 - (antialiasing >= 2 ? 1 : 0), 0), 1);
    q.antialiasing = antialiasing >= 2 && busy_level >= 2 ? 1 : cut_antialiasing(antialiasing, q.scale);
    return q;
}

// Reports what is in effect, not what is set. The antialiasing part is left empty when the CPU
// draws, since the level worked out from the settings doesn't apply there.
std::string quality_summary(const MenuFront& f) {
    const EffectiveQuality q = effective_quality(f.s->scale, f.s->antialiasing, busy(f));
    const bool gpu = gpu_draws(f);
    return join_list({n_x(q.scale),
                      q.antialiasing > 1 && gpu ? tr::format(tr::text{tr::D_SUM_AA}, {{"n", n_x(q.antialiasing)}}) : "",
                      tr::str(tr::text{gpu ? tr::R3D_GPU : tr::R3D_CPU})});
}

// The value functions work their text out on each call, so a changed busy level or a GPU fallback
// shows up without rebuilding the page. They hold pointers to f and its settings, which must
// outlive the page.
ui::menu_page quality_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::D_QUALITY});
    Settings* s = f.s;
    MenuFront* fp = &f;

    ui::menu_item scale = rows::labelled(tr::D_SCALE, tr::D_SCALE_HELP);
    scale.value = [fp, s] {
        const int e = effective_quality(s->scale, s->antialiasing, busy(*fp)).scale;
        // Both numbers appear only when they differ: scale 4 without antialiasing at busy level 3
        // is shown as 4 set and 2 in effect.
        return e == s->scale ? n_x(s->scale)
                             : tr::format(tr::text{tr::D_SCALE_LOWERED},
                                          {{"n", std::to_string(s->scale)}, {"now", std::to_string(e)}});
    };
    scale.change = [fp, s](int d) {
        // Scale stops at its ends rather than wrapping. A press at either end still clears
        // scale_unchosen, so it counts as a choice.
        s->scale = std::clamp(s->scale + d, 1, 6);
        s->scale_unchosen = false;
        rows::call(fp->apply_window_mode);
    };
    p.rows.push_back(std::move(scale));

    ui::menu_item aa = rows::labelled(tr::D_AA, tr::D_AA_HELP);
    aa.value = [fp] { return antialiasing_text(*fp); };
    aa.change = [fp, s](int d) {
        // 1 is the off position here; the texts and the quality sums treat everything below 2 as
        // off.
        s->antialiasing = std::clamp(s->antialiasing + d, 1, 3);
        rows::call(fp->apply_window_mode);
    };
    p.rows.push_back(std::move(aa));

    // Auto, CPU, GPU in that order; a new choice forgets any earlier failure.
    ui::menu_item renderer = rows::labelled(tr::D_RENDERER, tr::D_RENDERER_HELP);
    renderer.value = [fp, s] {
        const bool fell = fell_back(*fp);
        if (s->renderer3d == 0)
            return tr::str(tr::text{tr::R3D_CPU});
        if (s->renderer3d == 1)
            return tr::str(tr::text{fell ? tr::D_R3D_FAILED : tr::R3D_GPU});
        return tr::format(tr::text{tr::AUTO_IS}, {{"what", tr::str(tr::text{fell ? tr::R3D_CPU : tr::R3D_GPU})}});
    };
    renderer.change = [fp, s](int d) {
        // Maps row positions to renderer3d values: position 0 is Auto (2), 1 is CPU (0), 2 is GPU
        // (1). One step up from GPU goes from position 2 to 0, which stores 2. An unknown stored
        // value starts from Auto.
        static constexpr int order[] = {2, 0, 1};
        const int at = s->renderer3d == 0 ? 1 : s->renderer3d == 1 ? 2 : 0;
        s->renderer3d = order[rows::wrap(at, d, 0, 2)];
        // metal is derived from renderer3d and has to be set with it, before apply_window_mode
        // runs, because gpu_draws and antialiasing_text read metal alone.
        s->metal = s->renderer3d != 0;
        s->gpu_3d_failed.clear();
        // Without a data folder the path would begin at the file system's root, so nothing is
        // removed then.
        if (!fp->data_folder.empty())
            std::remove((fp->data_folder + "/gpu-start.crashed").c_str());  // gone already is fine
        rows::raise(*fp);
        rows::call(fp->apply_window_mode);
    };
    p.rows.push_back(std::move(renderer));

    ui::menu_item smooth = rows::toggle(f, tr::D_SMOOTH_MOTION, tr::D_SMOOTH_MOTION_VF4_HELP, &Settings::smooth_motion);
    // Replaces the plain on/off text the toggle came with, so that a setting that is on but
    // currently suspended reads as busy.
    smooth.value = [fp, s] {
        if (!s->smooth_motion)
            return tr::str(tr::text{tr::OFF});
        const bool off = fp->inbetweens_off && fp->inbetweens_off();
        return tr::str(tr::text{off ? tr::D_SMOOTH_BUSY : tr::ON});
    };
    p.rows.push_back(std::move(smooth));

    // Makes a toggle's follow-up that mirrors the new value into a live copy. The pointer is
    // captured by value and may be null, in which case only the setting changes.
    auto store = [](auto* copy) {
        return [copy](bool on) {
            if (copy)
                copy->store(on);
        };
    };
    p.rows.push_back(rows::toggle(f, tr::D_LOWER_BUSY, tr::D_LOWER_BUSY_HELP, &Settings::lower_busy, store(f.lower_busy)));
    struct named {
        std::uint16_t label, help, on, off;
        bool Settings::*field;
        std::function<void(bool)> then;
    };
    for (const named& n : {named{tr::D_UPSCALE, tr::D_UPSCALE_HELP, tr::D_UPSCALE_SHARP, tr::D_UPSCALE_SMOOTH,
                                 &Settings::upscale_sharp, {}},
                           named{tr::D_LIGHTING, tr::D_LIGHTING_HELP, tr::D_LIGHTING_GPU, tr::D_LIGHTING_CPU,
                                 &Settings::gpu_lighting, store(f.gpu_lighting)},
                           named{tr::D_DETAIL, tr::D_DETAIL_HELP, tr::D_DETAIL_LOW, tr::D_DETAIL_FULL,
                                 &Settings::detail_low, store(f.detail_low)},
                           named{tr::D_HIGHLIGHTS, tr::D_HIGHLIGHTS_HELP, tr::D_HIGHLIGHTS_SOFT, tr::D_HIGHLIGHTS_ARCADE,
                                 &Settings::soft_highlights, store(f.soft_highlights)}}) {
        ui::menu_item it = rows::toggle(f, n.label, n.help, n.field, n.then);
        // n is captured by copy because the list it refers to is gone once the loop ends, while
        // this function is called later.
        it.value = [s, n] { return tr::str(tr::text{s->*n.field ? n.on : n.off}); };
        p.rows.push_back(std::move(it));
    }

    p.rows.push_back(rows::toggle(f, tr::D_VSYNC, tr::D_VSYNC_HELP, &Settings::vsync, [fp](bool on) {
        if (fp->set_presentation_pacing)
            fp->set_presentation_pacing(on);
    }));

    ui::menu_item limit = rows::labelled(tr::D_FRAME_LIMIT, tr::D_FRAME_LIMIT_HELP);
    limit.value = [fp] { return frame_limit_text(*fp); };
    limit.change = [fp, s](int d) {
        const int* at = std::find(std::begin(kLimits), std::end(kLimits), s->frame_limit);
        // A stored limit that isn't in the list starts from the last entry, matching how
        // frame_limit_text describes it: from 90, up wraps to 0 and down goes to 144. The 5 here
        // and in the wrap is the last index of kLimits.
        const int i = at == std::end(kLimits) ? 5 : int(at - std::begin(kLimits));
        s->frame_limit = kLimits[rows::wrap(i, d, 0, 5)];
        rows::raise(*fp);
    };
    p.rows.push_back(std::move(limit));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

}  // namespace frontend
