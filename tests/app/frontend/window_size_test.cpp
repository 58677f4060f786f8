// The main window under SDL's dummy video driver (a 1024 x 768 display):
// the window sizes of the Picture page, Free left alone by every change
// that reapplies the window mode, and fullscreen given back as the window
// was.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/frontend/frontend_window.h"
#include "app/settings/settings.h"

namespace {

using frontend::Window;

struct WindowOnDummy : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    static SDL_Rect placement(const Window& w) {
        SDL_Rect r{};
        SDL_GetWindowPosition(w.sdl(), &r.x, &r.y);
        SDL_GetWindowSize(w.sdl(), &r.w, &r.h);
        return r;
    }
    // A window the player has placed and sized by hand.
    static Settings placed(int x, int y, int w, int h) {
        Settings s;
        s.window_x = x, s.window_y = y, s.window_w = w, s.window_h = h;
        s.window_scale = 0;
        return s;
    }
};

bool same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// The Quality page's rows (render scale, antialiasing, 3D renderer) and the
// shape all end in apply_window_mode.
TEST_F(WindowOnDummy, FreeIsNeverOverridden) {
    Settings s = placed(30, 40, 900, 500);
    Window w;
    std::string error;
    ASSERT_TRUE(w.open(s, error)) << error;
    const SDL_Rect before = placement(w);
    ASSERT_TRUE(same(before, SDL_Rect{30, 40, 900, 500}));
    struct Change {
        const char* what;
        void (*apply)(Settings&);
    } changes[] = {
        {"render scale", [](Settings& t) { t.scale = 4; }},
        {"antialiasing", [](Settings& t) { t.antialiasing = 3; }},
        {"3D renderer", [](Settings& t) { t.renderer3d = 0; }},
        {"shape", [](Settings& t) { t.shape = 4; }},
    };
    for (const Change& c : changes) {
        c.apply(s);
        w.apply_window_mode(s);
        EXPECT_TRUE(same(placement(w), before)) << c.what;
        EXPECT_EQ(s.window_scale, 0) << c.what;
        EXPECT_FALSE(w.apply_window_size(s)) << c.what;
        EXPECT_TRUE(same(placement(w), before)) << c.what;
    }
}

TEST_F(WindowOnDummy, MultiplesSizeTheWindowAndTooLargeIsLowered) {
    Settings s = placed(0, 0, 900, 500);
    Window w;
    std::string error;
    ASSERT_TRUE(w.open(s, error)) << error;
    struct Case {
        int shape, scale;
        bool lowered;
        int scale_after, w, h;
    } cases[] = {
        {1, 1, false, 1, 640, 480},
        {3, 1, false, 1, 852, 480},
        {3, 2, true, 1, 852, 480},   // 1706 x 960 is past the 1024 x 768 display
        {4, 1, true, 0, 852, 480},   // 1138 wide fits nowhere: Free, the window stays
        {2, 1, false, 1, 768, 480},
    };
    for (const Case& c : cases) {
        s.shape = c.shape;
        s.window_scale = c.scale;
        EXPECT_EQ(w.apply_window_size(s), c.lowered) << c.shape << " x" << c.scale;
        EXPECT_EQ(s.window_scale, c.scale_after) << c.shape << " x" << c.scale;
        const SDL_Rect r = placement(w);
        EXPECT_EQ(r.w, c.w) << c.shape << " x" << c.scale;
        EXPECT_EQ(r.h, c.h) << c.shape << " x" << c.scale;
    }
    s.shape = 4;
    EXPECT_EQ(w.most_window_scale(s), 0);
    s.shape = 1;
    EXPECT_EQ(w.most_window_scale(s), 1);
}

TEST_F(WindowOnDummy, LeavingFullscreenGivesTheWindowBack) {
    struct Case {
        const char* what;
        int scale;
        SDL_Rect back;
    } cases[] = {
        {"Free", 0, {30, 40, 900, 500}},
        {"1x at 4:3", 1, {30, 40, 640, 480}},  // the multiple holds, in its old place
    };
    for (const Case& c : cases) {
        Settings s = placed(30, 40, c.scale ? 640 : 900, c.scale ? 480 : 500);
        s.shape = 1;
        s.window_scale = c.scale;
        Window w;
        std::string error;
        ASSERT_TRUE(w.open(s, error)) << error;
        s.fullscreen = true;
        w.apply_window_mode(s);
        EXPECT_TRUE(SDL_GetWindowFlags(w.sdl()) & SDL_WINDOW_FULLSCREEN) << c.what;
        s.fullscreen = false;
        w.apply_window_mode(s);
        const SDL_Rect r = placement(w);
        EXPECT_TRUE(same(r, c.back)) << c.what << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

// Started in fullscreen, the window goes back to the place settings.ini kept.
TEST_F(WindowOnDummy, StartedFullscreenGoesBackToTheKeptPlace) {
    Settings s = placed(50, 60, 800, 450);
    s.fullscreen = true;
    Window w;
    std::string error;
    ASSERT_TRUE(w.open(s, error)) << error;
    s.fullscreen = false;
    w.apply_window_mode(s);
    const SDL_Rect r = placement(w);
    EXPECT_TRUE(same(r, SDL_Rect{50, 60, 800, 450})) << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

}  // namespace
