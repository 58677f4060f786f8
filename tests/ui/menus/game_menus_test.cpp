// Each page's rows as tables against a fake front end: values, wrap and
// clamp, Enter as Right, what reaches the front end and the status notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/menus/game_menus.h"
#include "app/settings/settings.h"
#include "tests/support/menu_rows.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace {

using qv::labels;
using qv::row;

// Googletest builds a new fixture for each test, so settings, counters and hook values start
// fresh. The hooks read these members when called, which lets a test change busy or fell_back
// after building a page and see the row's text follow.
struct fake : ::testing::Test {
    ui::game_menu menu;
    Settings s;
    bool changed = false;
    std::atomic<std::uint8_t> hide_hud{0};
    std::atomic<std::int32_t> gain{100};
    // Music and effects are held in 256ths, so 256 is full volume and 50% is 128; gain holds the
    // percentage itself.
    std::atomic<std::int32_t> music{256}, effects{256};
    // busy and most are answers the front end gives back; modes and sizes count how often a row
    // asked for the window mode or size to be applied.
    int busy = 0, most = 3, modes = 0, sizes = 0;
    bool inbetweens_off = false, fell_back = false, pass_stuck = false;
    std::vector<bool> pacing;
    double hz = 60;
    frontend::MenuFront f;

    // The language is set before any page is built because the tests compare English text. A
    // failed ASSERT here makes googletest skip the test body, so no test runs on a menu that did
    // not load.
    void SetUp() override {
        tr::apply_language(0);
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        f.menu = &menu;
        f.s = &s;
        f.settings_changed = &changed;
        // This hook raises changed as well as counting, so a test that wants to see a row raise
        // the flag itself has to clear it after a row that goes through here.
        f.apply_window_mode = [this] { ++modes, changed = true; };
        f.apply_window_size = [this] { ++sizes; };
        f.max_window_scale = [this] { return most; };
        f.set_presentation_pacing = [this](bool on) { pacing.push_back(on); };
        f.hide_hud = &hide_hud;
        f.audio_gain = &gain;
        f.board_music = &music;
        f.board_effects = &effects;
        f.busy_level = [this] { return busy; };
        f.inbetweens_off = [this] { return inbetweens_off; };
        f.gpu_fell_back = [this] { return fell_back; };
        f.colour_pass_unavailable = [this] { return pass_stuck; };
        f.refresh_hz = [this] { return hz; };
    }
    // The braces zero the whole event, so the key arrives with no modifiers and no repeat count.
    static SDL_Event key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    }
};

// Hooks left unset give no row, which is why Arcade settings, Online and Controls are absent here.
// The walk relies on back() keeping the root's selection: one Down after leaving Display lands on
// Sound, and one more on Quit, which opens a page of its own.
TEST_F(fake, RootHasResumeDisplaySoundThenQuit) {
    bool running = true;
    ui::pause_inputs in;
    in.menu = &menu;
    in.running = &running;
    in.settings_changed = &changed;
    in.display_page = [this] { return frontend::display_page(f); };
    in.sound_page = [this] { return frontend::sound_page(f); };
    EXPECT_EQ(labels(ui::root_page(in)), (std::vector<std::string>{"Resume", "Display", "Sound", "Quit"}));
    ui::open_pause_menu(in);
    menu.handle_event(key(SDLK_DOWN));
    menu.handle_event(key(SDLK_RETURN));
    EXPECT_EQ(menu.top_title(), "Display");
    menu.back();
    menu.handle_event(key(SDLK_DOWN));
    menu.handle_event(key(SDLK_RETURN));
    EXPECT_EQ(menu.top_title(), "Sound");
    menu.back();
    menu.handle_event(key(SDLK_DOWN));
    menu.handle_event(key(SDLK_RETURN));
    EXPECT_EQ(menu.top_title(), "Quit");
}

TEST_F(fake, TheOnlineRowFollowsArcadeSettingsOutsideAMatch) {
    bool running = true;
    ui::pause_inputs in;
    in.menu = &menu;
    in.running = &running;
    in.settings_changed = &changed;
    in.arcade_page = [] {};
    in.controls_page = [] { return ui::menu_page{}; };
    int built = 0;
    in.online_page = [&built] {
        ++built;
        ui::menu_page p;
        p.title = "Online";
        p.rows.resize(1);
        return p;
    };
    ui::menu_page root = ui::root_page(in);
    EXPECT_EQ(labels(root), (std::vector<std::string>{"Resume", "Arcade settings", "Online", "Controls", "Quit"}));
    EXPECT_EQ(row(root, "Online").key, "online");
    EXPECT_EQ(row(root, "Online").help,
              "Play someone over the network: a random opponent, or a friend with a room code.");
    EXPECT_EQ(built, 0);  // built when its row's Enter runs
    menu.open(root);
    // Rows count from 0: Resume, Arcade settings, then Online at 2.
    menu.select(2);
    menu.handle_event(key(SDLK_RETURN));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(menu.top_title(), "Online");
    // The copy keeps all its page hooks, so online_match alone must remove Arcade settings, Online
    // and Quit.
    ui::pause_inputs match = in;
    match.online_match = true;
    EXPECT_EQ(labels(ui::root_page(match)), (std::vector<std::string>{"Resume", "Controls"}));
}

TEST_F(fake, SoundRowsStepByTenAndReachTheGain) {
    struct step {
        const char* label;
        // A pointer to member lets one table drive three settings through the same checks.
        std::int32_t Settings::*field;
        int from, dir, to;
    };
    // Steps are 10 and stop at the ends instead of wrapping: 95 + 10 would be 105 and becomes 100,
    // while 45 goes to 55 without snapping to a multiple of ten.
    const step cases[] = {
        {"Volume", &Settings::volume, 100, +1, 100}, {"Volume", &Settings::volume, 0, -1, 0},
        {"Volume", &Settings::volume, 45, +1, 55},   {"Volume", &Settings::volume, 95, +1, 100},
        {"Music", &Settings::music_volume, 45, -1, 35}, {"Music", &Settings::music_volume, 10, -1, 0},
        {"Effects and voices", &Settings::effects_volume, 40, +1, 50},
    };
    for (const step& c : cases) {
        ui::menu_page p = frontend::sound_page(f);
        s.*c.field = c.from;
        changed = false;
        row(p, c.label).change(c.dir);
        EXPECT_EQ(s.*c.field, c.to) << c.label << " from " << c.from;
        EXPECT_EQ(row(p, c.label).value(), std::to_string(c.to) + "%");
        // Also holds for the cases already at a limit, such as 100 to 100: a press raises the flag
        // even when the number stays put.
        EXPECT_TRUE(changed);
    }
    // These are what the last case of each row left behind: volume 100, music 0 and effects 50,
    // which is 128 in 256ths.
    EXPECT_EQ(gain.load(), 100);
    EXPECT_EQ(music.load(), 0);
    EXPECT_EQ(effects.load(), 50 * 256 / 100);
    s.music_volume = 20;
    ui::menu_page p = frontend::sound_page(f);
    row(p, "Music").change(+1);
    EXPECT_EQ(music.load(), 76);  // 30 x 256 / 100, the remainder dropped
    f.audio_gain = nullptr;  // no sound: the row still changes and saves
    p = frontend::sound_page(f);
    s.volume = 50;
    row(p, "Volume").change(-1);
    EXPECT_EQ(s.volume, 40);
    EXPECT_EQ(gain.load(), 100);
}

TEST_F(fake, EnterStepsTheSoundRowAsRight) {
    s.volume = 30;
    // The page opens with its first row, Volume, selected, so Enter needs no Down before it.
    menu.open(frontend::sound_page(f));
    menu.handle_event(key(SDLK_RETURN));
    EXPECT_EQ(s.volume, 40);
    EXPECT_EQ(gain.load(), 40);
    EXPECT_EQ(labels(frontend::sound_page(f)).back(), "Back");
}

TEST_F(fake, PictureShapeWrapsAndAppliesTheMode) {
    ui::menu_page p = frontend::picture_page(f);
    struct c {
        int from, dir, to;
        const char* text;
    };
    // The five shapes run from 0 to 4 and wrap both ways, so Right from 4 gives 0 and Left from 0
    // gives 4.
    for (const c& k : {c{4, +1, 0, "Fit the window"}, c{0, -1, 4, "21:9"}, c{2, +1, 3, "16:9"}, c{1, -1, 0, "Fit the window"}}) {
        s.shape = k.from;
        row(p, "Picture shape").change(k.dir);
        EXPECT_EQ(s.shape, k.to);
        EXPECT_EQ(row(p, "Picture shape").value(), k.text);
    }
    EXPECT_EQ(modes, 4);
}

TEST_F(fake, WindowSizeWrapsWithinWhatFits) {
    ui::menu_page p = frontend::picture_page(f);
    auto& size = row(p, "Window size");
    struct c {
        int most, from, dir, to;
    };
    // Choices run from 0 (Free) to most, and the results match (from + dir) modulo (most + 1). A
    // stored 5 when only 3 fits gives 6 mod 4 = 2 going right and 4 mod 4 = 0 going left; with
    // most at 0, Free is the one choice.
    for (const c& k : {c{3, 0, -1, 3}, c{3, 3, +1, 0}, c{3, 1, +1, 2}, c{0, 0, +1, 0}, c{0, 0, -1, 0},
                       c{3, 5, +1, 2}, c{3, 5, -1, 0}, c{0, 2, +1, 0}}) {
        // Set after the page was built, so the row has to ask for the limit at each change and not
        // keep an earlier answer.
        most = k.most;
        s.window_scale = k.from;
        size.change(k.dir);
        EXPECT_EQ(s.window_scale, k.to) << k.most << " " << k.from;
    }
    // One call per case, including those where the size stayed at 0.
    EXPECT_EQ(sizes, 8);
    struct t {
        int shape, n;
        bool full;
        const char* text;
    };
    // Heights are 480 times the scale. Widths come from the scaled height and end up even, not
    // from multiplying the 1x width: 16:9 is 852 at 1x but 1706 at 2x, not 1704. The 21:9 shape is
    // a little wider than its name, 3412 where 21/9 of 1440 would be 3360.
    for (const t& k : {t{3, 2, false, "2x (1706 x 960)"}, t{3, 1, false, "1x (852 x 480)"}, t{4, 3, false, "3x (3412 x 1440)"},
                       t{0, 1, false, "1x (640 x 480)"}, t{3, 0, false, "Free"}, t{1, 2, true, "2x (1280 x 960) in a window"}}) {
        s.shape = k.shape, s.window_scale = k.n, s.fullscreen = k.full;
        EXPECT_EQ(size.value(), k.text);
    }
}

TEST_F(fake, SwitchesFlipWhateverTheDirection) {
    ui::menu_page p = frontend::picture_page(f);
    s.hud = true;
    row(p, "HUD").change(-1);
    EXPECT_FALSE(s.hud);
    // The shared flag is the inverse of the setting: HUD off stores 1, HUD on stores 0.
    EXPECT_EQ(hide_hud.load(), 1);
    row(p, "HUD").change(-1);
    EXPECT_EQ(hide_hud.load(), 0);
    EXPECT_EQ(row(p, "HUD").value(), "On");
    row(p, "Fullscreen").change(+1);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(modes, 1);
    // Fullscreen's hook has just raised the flag, so it is cleared to show that Show FPS raises it
    // by itself.
    changed = false;
    row(p, "Show FPS").change(+1);
    EXPECT_TRUE(s.show_fps);
    EXPECT_TRUE(changed);
}

TEST_F(fake, DisplaySummaries) {
    ui::menu_page p = frontend::display_page(f);
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Picture", "Quality", "Screen filter and colors", "Free camera", "Back"}));
    EXPECT_EQ(p.rows[0].help, "Picture shape, Window size, Fullscreen, HUD, Show FPS");
    s.shape = 3, s.window_scale = 2, s.fullscreen = false;
    EXPECT_EQ(p.rows[0].value(), "16:9, Window 2x");
    // window_scale is still 2 here, yet the summary names Fullscreen and leaves the size out.
    s.shape = 0, s.fullscreen = true;
    EXPECT_EQ(p.rows[0].value(), "Fit, Fullscreen");
    s.fullscreen = false, s.window_scale = 0;
    EXPECT_EQ(p.rows[0].value(), "Fit, Window");
    s.scale = 2, s.antialiasing = 2, s.metal = true;
    EXPECT_EQ(p.rows[1].value(), "2x, AA 2x, GPU");
    // Antialiasing is still set to 2 and metal is still true; after a fall back the summary drops
    // the AA part and says CPU.
    fell_back = true;
    EXPECT_EQ(p.rows[1].value(), "2x, CPU");
    // Brightness at 130 does not show in this summary, which speaks of the filter and the CRT
    // colors.
    s.screen_filter = 0, s.crt_colours = 0, s.brightness = 130;
    EXPECT_EQ(p.rows[2].value(), "Off");
    s.screen_filter = 2, s.crt_colours = 1;
    EXPECT_EQ(p.rows[2].value(), "CRT, CRT colors");
    EXPECT_EQ(frontend::join_list({"a", "", "c"}), "a, c");
    EXPECT_EQ(frontend::join_list({"", ""}), "");
}

TEST_F(fake, EffectiveQualityUnderTheGovernor) {
    struct c {
        int s, a, l, e, x;
    };
    // Columns are chosen scale, chosen antialiasing and busy level, then the effective pair, where
    // antialiasing 1 means off. At level 0 the pair's product stays within 8: 3 x 3 = 9 drops to 3
    // x 2, and 5 x 2 = 10 to 5 x 1. Under load antialiasing goes before scale: 4 and 2 at level 4
    // end at 2 and 1. Neither falls below 1, even at level 9.
    for (const c& k : {c{3, 3, 0, 3, 2}, c{5, 2, 0, 5, 1}, c{4, 3, 0, 4, 2}, c{6, 3, 0, 6, 1}, c{4, 2, 4, 2, 1},
                       c{2, 1, 2, 1, 1}, c{1, 1, 9, 1, 1}}) {
        frontend::EffectiveQuality q = frontend::effective_quality(k.s, k.a, k.l);
        EXPECT_EQ(q.scale, k.e) << k.s << " " << k.a << " " << k.l;
        EXPECT_EQ(q.antialiasing, k.x) << k.s << " " << k.a << " " << k.l;
    }
}

TEST_F(fake, QualityRows) {
    ui::menu_page p = frontend::quality_page(f);
    auto& scale = row(p, "Render scale");
    auto& aa = row(p, "Antialiasing");
    // Scale is already at its top of 6, so the press cannot move it, but it still counts as a
    // choice and clears scale_unchosen.
    s.scale = 6, s.scale_unchosen = true;
    scale.change(+1);
    EXPECT_EQ(s.scale, 6);
    EXPECT_FALSE(s.scale_unchosen);
    s.scale = 1;
    scale.change(-1);
    EXPECT_EQ(s.scale, 1);
    s.antialiasing = 3;
    aa.change(+1);
    EXPECT_EQ(s.antialiasing, 3);
    // Three presses, three calls, though all of them were stopped at a limit.
    EXPECT_EQ(modes, 3);

    struct t {
        int s, a, l;
        bool metal, fell;
        const char* scale_text;
        const char* aa_text;
    };
    // The notes explain a gap between the chosen and the effective value, and the choice itself
    // stays in the text. Antialiasing chosen as Off gets no note, whatever the renderer or load.
    // At busy level 2 a 2x scale survives because antialiasing gives way first; with that already
    // off, level 3 lowers the scale to 1x.
    for (const t& k : {t{4, 3, 0, true, false, "4x", "3x (2x at this render scale)"},
                       t{5, 2, 0, true, false, "5x", "2x (off at this render scale)"},
                       t{2, 3, 0, true, false, "2x", "3x"},
                       t{2, 2, 0, true, true, "2x", "2x (off for now: the 3D's on the CPU)"},
                       t{2, 2, 0, false, false, "2x", "2x (off for now: the 3D's on the CPU)"},
                       t{2, 1, 0, false, false, "2x", "Off"},
                       t{2, 2, 2, true, false, "2x", "2x (off for now: the computer is busy)"},
                       t{2, 1, 3, true, false, "2x (lowered to 1x)", "Off"}}) {
        s.scale = k.s, s.antialiasing = k.a, busy = k.l, s.metal = k.metal, fell_back = k.fell;
        EXPECT_EQ(scale.value(), k.scale_text);
        EXPECT_EQ(aa.value(), k.aa_text);
    }

    auto& smooth = row(p, "Smooth motion");
    s.smooth_motion = true;
    inbetweens_off = true;
    EXPECT_EQ(smooth.value(), "On (60 a second for now: the computer is busy)");
    // inbetweens_off is still true, so this also shows that the busy note goes away once the
    // setting is off.
    smooth.change(+1);
    EXPECT_EQ(smooth.value(), "Off");

    row(p, "V-Sync").change(-1);
    // Exactly one call, carrying the opposite of the default, so the check holds whichever way the
    // default is set.
    EXPECT_EQ(pacing, std::vector<bool>{!Settings{}.vsync});
}

TEST_F(fake, FrameLimitWrapsThroughTheList) {
    ui::menu_page p = frontend::quality_page(f);
    auto& limit = row(p, "Frame limit");
    struct c {
        int from, dir, to;
    };
    // The list starts at -1 (the screen's rate), then 0 (off), 30 and 60, and ends at 144,
    // wrapping from there to -1. A value outside the list, such as 75, steps as if it were the
    // first entry, so Right gives 0.
    for (const c& k : {c{144, +1, -1}, c{-1, +1, 0}, c{0, -1, -1}, c{30, +1, 60}, c{75, +1, 0}}) {
        s.frame_limit = k.from;
        limit.change(k.dir);
        EXPECT_EQ(s.frame_limit, k.to) << k.from;
    }
    s.frame_limit = -1;
    // The shown rate is capped at 144, and a refresh rate of 0 is shown as 60.
    hz = 165;
    EXPECT_EQ(limit.value(), "Screen's (144 Hz)");
    hz = 0;
    EXPECT_EQ(limit.value(), "Screen's (60 Hz)");
    s.frame_limit = 120;
    EXPECT_EQ(limit.value(), "120");
    s.frame_limit = 0;
    EXPECT_EQ(limit.value(), "Off");
}

TEST_F(fake, ScreenFilterRowsAndTheColourNote) {
    ui::menu_page p = frontend::screen_filter_page(f);
    struct c {
        const char* label;
        std::int32_t Settings::*field;
        int from, dir, to;
        const char* text;
    };
    // The two lists wrap, filter over 0 to 2 and colors over 0 to 5. Brightness and gamma move by
    // 5 and stop at their ends, so 150 and 200 stay where they are on Right.
    const c cases[] = {
        {"Screen filter", &Settings::screen_filter, 2, +1, 0, "Off"},
        {"Screen filter", &Settings::screen_filter, 0, -1, 2, "CRT"},
        {"CRT colors", &Settings::crt_colours, 5, +1, 0, "Off"},
        {"CRT colors", &Settings::crt_colours, 0, -1, 5, "BT.601 PAL (6500 K, Europe, Australia)"},
        {"Brightness", &Settings::brightness, 150, +1, 150, "150%"},
        {"Brightness", &Settings::brightness, 50, -1, 50, "50%"},
        {"Brightness", &Settings::brightness, 95, -1, 90, "90%"},
        {"Gamma", &Settings::gamma, 200, +1, 200, "200%"},
        {"Gamma", &Settings::gamma, 100, +1, 105, "105%"},
    };
    for (const c& k : cases) {
        s.*k.field = k.from;
        changed = false;
        row(p, k.label).change(k.dir);
        EXPECT_EQ(s.*k.field, k.to) << k.label;
        EXPECT_EQ(row(p, k.label).value(), k.text) << k.label;
        EXPECT_TRUE(changed);
        // Back to the default, because the status checks below need brightness, gamma and colors
        // all untouched.
        s.*k.field = Settings{}.*k.field;
    }
    pass_stuck = true;
    for (const char* l : {"CRT colors", "Brightness", "Gamma"})
        EXPECT_EQ(row(p, l).status(), "") << l;
    // This row has no status callback at all, so the callback itself is tested and not called.
    EXPECT_FALSE(row(p, "Screen filter").status);
    // One changed value is enough for the note on all three rows; with everything at its default
    // they stay blank even though the pass is unavailable.
    s.brightness = 105;
    for (const char* l : {"CRT colors", "Brightness", "Gamma"})
        EXPECT_EQ(row(p, l).status(), "Not with this renderer") << l;
    pass_stuck = false;
    EXPECT_EQ(row(p, "Gamma").status(), "");
}

}  // namespace

namespace {

TEST_F(fake, RendererStepsAutoCpuGpuAndForgetsAFailure) {
    const std::string dir = std::string(QV_BINARY_DIR) + "/tests/gamemenu-renderer";
    std::filesystem::create_directories(dir);
    // Set before the page is built, so that the renderer row can find the marker file planted
    // below.
    f.data_folder = dir;
    ui::menu_page p = frontend::quality_page(f);
    auto& r = row(p, "3D renderer");
    s.renderer3d = 2;
    EXPECT_EQ(r.value(), "Auto (GPU)");
    struct c {
        int dir, to;
        bool metal;
        const char* text;
    };
    // Right goes Auto (2), CPU (0), GPU (1) and back to Auto; metal follows, false for CPU and
    // true for the other two.
    for (const c& k : {c{+1, 0, false, "CPU"}, c{+1, 1, true, "GPU"}, c{+1, 2, true, "Auto (GPU)"}, c{-1, 1, true, "GPU"}}) {
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // the change. It is planted again for each case because every change must remove it along
        // with the stored failure text.
        std::ofstream(dir + "/gpu-start.crashed") << "x";
        s.gpu_3d_failed = "earlier";
        r.change(k.dir);
        EXPECT_EQ(s.renderer3d, k.to);
        EXPECT_EQ(s.metal, k.metal);
        EXPECT_EQ(r.value(), k.text);
        EXPECT_TRUE(s.gpu_3d_failed.empty());
        EXPECT_FALSE(std::filesystem::exists(dir + "/gpu-start.crashed"));
    }
    EXPECT_EQ(modes, 4);
    // The last case left the renderer on GPU, so the text names both the choice and the failure;
    // Auto just names the CPU it ended up on.
    fell_back = true;
    EXPECT_EQ(r.value(), "GPU (failed: CPU)");
    s.renderer3d = 2;
    EXPECT_EQ(r.value(), "Auto (CPU)");
}

TEST_F(fake, QualitySwitchesShowTheirWordsAndReachTheirCopies) {
    // The starting values agree with the default settings, so the checks at the end can pass only
    // if the rows wrote to these copies. The front end holds pointers to these locals, so its rows
    // must not be used after this test's body.
    std::atomic<std::uint8_t> lower{0}, detail{0}, lighting{1};
    std::atomic<bool> soft{false};
    f.lower_busy = &lower;
    f.gpu_lighting = &lighting;
    f.detail_low = &detail;
    f.soft_highlights = &soft;
    ui::menu_page p = frontend::quality_page(f);
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Render scale", "Antialiasing", "3D renderer", "Smooth motion",
                                                   "Lower detail when busy", "Upscaling", "Lighting", "Background detail",
                                                   "Highlights", "V-Sync", "Frame limit", "Back"}));
    struct c {
        const char* label;
        const char* before;
        const char* after;
    };
    // The before words are those of the default settings, so changing one of these defaults means
    // changing this table. Left flips each row, as it does for the picture page's switches.
    for (const c& k : {c{"Lower detail when busy", "Off", "On"}, c{"Upscaling", "Smooth", "Sharp"},
                       c{"Lighting", "Graphics card", "Processor"}, c{"Background detail", "Full", "Low"},
                       c{"Highlights", "Arcade", "Soft"}}) {
        EXPECT_EQ(row(p, k.label).value(), k.before) << k.label;
        changed = false;
        row(p, k.label).change(-1);
        EXPECT_EQ(row(p, k.label).value(), k.after) << k.label;
        EXPECT_TRUE(changed);
    }
    // Upscaling has no shared copy here, so its words and the changed flag are its whole check.
    // Lighting goes from 1 to 0 because 1 stands for the graphics card.
    EXPECT_EQ(lower.load(), 1);
    EXPECT_EQ(detail.load(), 1);
    EXPECT_EQ(lighting.load(), 0);
    EXPECT_TRUE(soft.load());
}

}  // namespace
