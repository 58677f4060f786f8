// The Display page, its Picture page and the Screen filter and colors page.
#include <algorithm>
#include <cmath>

#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_rows.h"
#include "app/settings/settings.h"
#include "app/settings/window_size.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

namespace {

// Indexed by Settings::shape. Entry 0 is empty because shape 0 has a translated text of its own,
// which callers choose before they look here.
constexpr const char* kShapeNames[] = {"", "4:3", "16:10", "16:9", "21:9"};

std::string n_text(std::uint16_t id, int n) { return tr::format(tr::text{id}, {{"n", std::to_string(n)}}); }

// True when the three settings leave the colors as they are; 100 is the unchanged level for
// brightness and gamma.
bool colours_neutral(const Settings& s) { return s.crt_colours == 0 && s.brightness == 100 && s.gamma == 100; }

// The position in this table and the next is the stored setting value, so the order must not
// change, and the row ranges 0 to 2 and 0 to 5 have to follow the table lengths.
constexpr std::uint16_t kFilterTexts[] = {tr::OFF, tr::D_SCANLINES, tr::D_CRT};
constexpr std::uint16_t kCrtTexts[] = {tr::OFF, tr::CRT_SEGA, tr::CRT_SONY, tr::CRT_NTSC_JP, tr::CRT_NTSC_US, tr::CRT_PAL};

// The clamp keeps a stored value outside the range from reading past the table: 7 shows the text
// of entry 2.
std::string filter_text(int v) { return tr::str(tr::text{kFilterTexts[std::clamp(v, 0, 2)]}); }

// A row stepping an integer field by step x d, clamped or wrapped.
struct stepper {
    // A pointer to member, so one row builder can serve any 32-bit integer setting.
    std::int32_t Settings::*field;
    int lo, hi, step;
    bool wraps;
};

// The value text is worked out from the settings each time it is asked for, so a change made
// elsewhere shows up too. The extra callback is copied into the row when the page is built.
ui::menu_item step_row(MenuFront& f, std::uint16_t label, std::uint16_t help, stepper st,
                       std::function<std::string(const Settings&)> value, std::function<void()> then = {}) {
    ui::menu_item it = rows::labelled(label, help);
    Settings* s = f.s;
    it.value = [s, value] { return value(*s); };
    it.change = [&f, s, st, then](int d) {
        int& v = s->*st.field;
        // Brightness at 100 with a step of 5 goes to 105, and at 150 it stays at 150. Shape wraps
        // instead: one step up from 4 gives 0. The clamp also brings a stored value from outside
        // the range back into it at the first press.
        v = st.wraps ? rows::wrap(v, d * st.step, st.lo, st.hi) : std::clamp(v + d * st.step, st.lo, st.hi);
        rows::raise(f);
        // Runs last, so the callback finds the new value in the settings.
        rows::call(then);
    };
    return it;
}

// Takes the help as finished text, not as an id, because callers join it from the labels of the
// rows behind the opener. The page itself is built on each press.
ui::menu_item opener(MenuFront& f, std::uint16_t label, std::string help, ui::menu_page (*build)(MenuFront&),
                     std::function<std::string()> value) {
    ui::menu_item it = rows::labelled(label, 0);
    it.help = std::move(help);
    it.value = std::move(value);
    it.action = [&f, build] { f.menu->push(build(f)); };
    return it;
}

std::string joined(std::initializer_list<std::uint16_t> ids) {
    std::vector<std::string> t;
    for (std::uint16_t id : ids)
        t.push_back(tr::str(tr::text{id}));
    return join_list(t);
}

// The shown state: the pending request, else the camera's own.
bool free_camera_shown(const MenuFront& f) {
    // A negative request means none is pending; 0 asks for off and 1 for on. Reading the request
    // first lets the row show the player's choice before the camera has changed.
    if (f.free_camera_request && *f.free_camera_request >= 0)
        return *f.free_camera_request == 1;
    return f.free_camera_on && *f.free_camera_on;
}

// Applied by the front end when the menu closes.
ui::menu_item free_camera_row(MenuFront& f) {
    ui::menu_item it = rows::labelled(tr::D_FREECAM, tr::D_FREECAM_HELP);
    MenuFront* fp = &f;
    // Asked again at each use and not stored, since a match can begin or end while the page
    // exists.
    auto online = [fp] { return fp->online_match && *fp->online_match; };
    it.value = [fp, online] {
        return online() ? tr::str(tr::text{tr::D_FREECAM_NOT_ONLINE}) : rows::on_off(free_camera_shown(*fp));
    };
    it.change = [fp, online](int) {
        // During an online match the press is answered with a toast and the request is left as it
        // was.
        if (online()) {
            fp->menu->toast(tr::str(tr::text{tr::FREECAM_NOT_ONLINE}), 4);
            return;
        }
        // Flips what is shown, not the camera's own state, so a second press takes back the first:
        // with the camera off and the request at -1, the presses give 1, then 0.
        if (fp->free_camera_request)
            *fp->free_camera_request = free_camera_shown(*fp) ? 0 : 1;
    };
    return it;
}

}  // namespace

std::string picture_summary(const Settings& s) {
    std::string shape = s.shape == 0 ? tr::str(tr::text{tr::D_SUM_FIT}) : kShapeNames[std::clamp(s.shape, 0, 4)];
    // Fullscreen comes before the window size, as the size has no effect on what is seen then. A
    // scale below 1 is a window of free size and has no number to show.
    std::string window = s.fullscreen         ? tr::str(tr::text{tr::D_FULLSCREEN})
                         : s.window_scale < 1 ? tr::str(tr::text{tr::D_SUM_WINDOW})
                                              : n_text(tr::D_SUM_WINDOW_N, s.window_scale);
    return join_list({shape, window});
}

std::string screen_summary(const Settings& s) {
    return join_list({filter_text(s.screen_filter), s.crt_colours != 0 ? tr::str(tr::text{tr::D_CRT_COLOURS}) : ""});
}

// The pixel size follows from both the shape and the scale, so a change of shape alters this text
// even though the scale stays. In fullscreen the wording says that the size applies to the window.
std::string window_size_text(const Settings& s) {
    if (s.window_scale < 1)
        return tr::str(tr::text{tr::D_FREE});
    const PixelSize size = window_pixels(s.shape, s.window_scale);
    return tr::format(tr::text{s.fullscreen ? tr::D_WINDOW_N_IN_WINDOW : tr::D_WINDOW_N},
                      {{"n", std::to_string(s.window_scale)}, {"w", std::to_string(size.w)},
                       {"h", std::to_string(size.h)}});
}

ui::menu_page display_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::P_DISPLAY});
    Settings* s = f.s;
    // The help is put together from the labels listed here, not from the page itself, so a row
    // added to the page has to be added to this list as well.
    p.rows.push_back(opener(f, tr::D_PICTURE,
                            joined({tr::D_SHAPE, tr::D_WINDOW_SIZE, tr::D_FULLSCREEN, tr::D_HUD, tr::D_SHOW_FPS}),
                            picture_page, [s] { return picture_summary(*s); }));
    MenuFront* fp = &f;
    p.rows.push_back(opener(f, tr::D_QUALITY,
                            joined({tr::D_SCALE, tr::D_AA, tr::D_RENDERER, tr::D_SMOOTH_MOTION, tr::D_VSYNC,
                                    tr::D_FRAME_LIMIT}),
                            quality_page, [fp] { return quality_summary(*fp); }));
    p.rows.push_back(opener(f, tr::D_SCREEN, joined({tr::D_SCREEN_FILTER, tr::D_CRT_COLOURS, tr::D_BRIGHTNESS, tr::D_GAMMA}),
                            screen_filter_page, [s] { return screen_summary(*s); }));
    p.rows.push_back(free_camera_row(f));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

ui::menu_page picture_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::D_PICTURE});
    // The callback is copied at this point, while the rows further down look theirs up in f when
    // pressed. One set after the page is built is therefore not seen by this row.
    p.rows.push_back(step_row(
        f, tr::D_SHAPE, tr::D_SHAPE_HELP, {&Settings::shape, 0, 4, 1, true},
        [](const Settings& s) {
            return s.shape == 0 ? tr::str(tr::text{tr::D_SHAPE_FIT}) : std::string(kShapeNames[std::clamp(s.shape, 0, 4)]);
        },
        f.apply_window_mode));

    ui::menu_item size = rows::labelled(tr::D_WINDOW_SIZE, tr::D_WINDOW_SIZE_HELP);
    Settings* s = f.s;
    size.value = [s] { return window_size_text(*s); };
    // With at most 3 the choices are 0, 1, 2 and 3, where 0 is the free size. Without the
    // callback, or when it gives a negative number, 0 is the one choice left.
    size.change = [&f, s](int d) {
        // The largest multiple that fits is asked again at each step; a
        // size larger than that (another screen's) wraps into it too.
        const int most = std::max(f.max_window_scale ? f.max_window_scale() : 0, 0);
        s->window_scale = rows::wrap(s->window_scale, d, 0, most);
        rows::raise(f);
        rows::call(f.apply_window_size);
    };
    p.rows.push_back(std::move(size));

    p.rows.push_back(rows::toggle(f, tr::D_FULLSCREEN, tr::D_FULLSCREEN_HELP, &Settings::fullscreen,
                                  [&f](bool) { rows::call(f.apply_window_mode); }));
    // The live flag is the opposite of the setting: HUD on stores 0, HUD off stores 1.
    p.rows.push_back(rows::toggle(f, tr::D_HUD, tr::D_HUD_HELP, &Settings::hud, [&f](bool on) {
        if (f.hide_hud)
            f.hide_hud->store(on ? 0 : 1);
    }));
    // Adds its rows at this place, so the order of the calls is the order on the page.
    add_card_rows(f, p.rows);
    p.rows.push_back(rows::toggle(f, tr::D_SHOW_FPS, tr::D_SHOW_FPS_HELP, &Settings::show_fps,
                                  [&f](bool) { rows::call(f.show_fps_changed); }));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

ui::menu_page screen_filter_page(MenuFront& f) {
    ui::menu_page p;
    p.title = tr::str(tr::text{tr::D_SCREEN});
    p.rows.push_back(step_row(f, tr::D_SCREEN_FILTER, tr::D_SCREEN_FILTER_HELP, {&Settings::screen_filter, 0, 2, 1, true},
                              [](const Settings& s) { return filter_text(s.screen_filter); }));
    ui::menu_item crt =
        step_row(f, tr::D_CRT_COLOURS, tr::D_CRT_COLOURS_HELP, {&Settings::crt_colours, 0, 5, 1, true},
                 [](const Settings& s) { return tr::str(tr::text{kCrtTexts[std::clamp(s.crt_colours, 0, 5)]}); });
    // Brightness and gamma stop at their ends instead of wrapping, so one press too many does not
    // jump from the brightest to the darkest.
    ui::menu_item bright = step_row(f, tr::D_BRIGHTNESS, tr::D_BRIGHTNESS_HELP, {&Settings::brightness, 50, 150, 5, false},
                                    [](const Settings& s) { return rows::percent(s.brightness); });
    ui::menu_item gamma = step_row(f, tr::D_GAMMA, tr::D_GAMMA_HELP, {&Settings::gamma, 50, 200, 5, false},
                                   [](const Settings& s) { return rows::percent(s.gamma); });
    Settings* s = f.s;
    MenuFront* fp = &f;
    // The note appears when both hold: a color setting differs from neutral and the color pass
    // cannot run. With neutral settings nothing is lost, so the rows stay quiet.
    auto note = [s, fp]() -> std::string {
        const bool stuck = fp->colour_pass_unavailable && fp->colour_pass_unavailable();
        return !colours_neutral(*s) && stuck ? tr::str(tr::text{tr::D_NOT_WITH_RENDERER}) : "";
    };
    // The three rows share one note because they depend on the same pass. Status has to be set
    // before the move, which leaves the local item empty of use.
    for (ui::menu_item* it : {&crt, &bright, &gamma}) {
        it->status = note;
        it->status_good = [] { return false; };
        p.rows.push_back(std::move(*it));
    }
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

}  // namespace frontend
