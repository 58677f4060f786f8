// The pause menu over the demo set's picture: Esc opens it and the fields
// stop, Down and Enter reach Quit, Resume lets the game go on, and a toast's
// pixels come and go (never with OMBREL_NO_TOASTS). Fields and passes are
// counted, never time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frontend/frontend_run.h"
#include "tests/support/demo_run.h"
#include "tests/support/sdl_keys.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kIdle = 0xFFC04020u;  // the demo strip, nothing held

struct MenuRun {
    qv::DemoRun run;
    fs::path dir;
    explicit MenuRun(const char* name) : run("menu-inproc", name), dir(run.dir) {
        unsetenv("OMBREL_NO_TOASTS");
        unsetenv("VF_LANG");
    }
    int start(frontend::TestHooks* hooks) { return run.start({"--interp", "--no-sound", "--window", QV_DEMO_SET}, hooks); }
};

using qv::push_key;

TEST(MenuRun, EscOpensTheMenuTheFieldsStopAndQuitEndsCleanly) {
    MenuRun run("quit");
    enum { waiting, opened, held, quitting } phase = waiting;
    uint64_t open_fields = 0, passes = 0;
    uint32_t open_centre = 0;
    bool opened_seen = false;
    frontend::TestHooks hooks;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t centre, uint32_t, ui::game_menu& menu) {
        if (phase == waiting && centre == kIdle && fields >= 6) {
            push_key(SDLK_ESCAPE);
            phase = opened;
            return true;
        }
        if (phase == opened && menu.is_open()) {
            opened_seen = true;
            open_fields = fields;
            phase = held;
            passes = 0;
            return true;
        }
        if (phase == held && ++passes == 30) {
            open_centre = centre;
            // Still held: at most the field under way when it opened.
            EXPECT_LE(fields, open_fields + 1);
            EXPECT_EQ(menu.top_title(), "");
            push_key(SDLK_UP);      // wraps round to Quit, the last row
            push_key(SDLK_RETURN);  // the Quit page
            push_key(SDLK_DOWN);
            push_key(SDLK_RETURN);  // Quit
            phase = quitting;
        }
        return fields < 2000 && passes < 2000;
    };
    ASSERT_EQ(run.start(&hooks), 0);
    EXPECT_TRUE(opened_seen);
    EXPECT_EQ(phase, quitting);
    EXPECT_NE(open_centre, kIdle) << "the menu never showed over the picture";
    EXPECT_TRUE(run.run.settings_saved());
}

TEST(MenuRun, ResumeLetsTheGameGoOnInJapaneseToo) {
    MenuRun run("resume");
    setenv("VF_LANG", "ja", 1);
    enum { waiting, opened, resumed } phase = waiting;
    uint64_t at = 0, passes = 0;
    bool went_on = false;
    frontend::TestHooks hooks;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t centre, uint32_t, ui::game_menu& menu) {
        if (phase == waiting && centre == kIdle && fields >= 6) {
            push_key(SDLK_ESCAPE);
            phase = opened;
        } else if (phase == opened && menu.is_open() && ++passes == 10) {
            push_key(SDLK_RETURN);  // Resume
            phase = resumed;
            at = fields;
        } else if (phase == resumed && !menu.is_open() && fields >= at + 10) {
            went_on = centre == kIdle;
            return false;
        }
        return fields < 2000;
    };
    ASSERT_EQ(run.start(&hooks), 0);
    unsetenv("VF_LANG");
    EXPECT_TRUE(went_on);
}

// The pixel where toasts show: before, while and after a short toast.
struct ToastSeen {
    uint32_t before = 0;
    bool changed = false, back = false;
};

ToastSeen watch_toast(MenuRun& run) {
    ToastSeen seen;
    uint64_t shown_at = 0;
    frontend::TestHooks hooks;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t centre, uint32_t toast, ui::game_menu& menu) {
        if (!shown_at) {
            if (centre != kIdle || fields < 6) return fields < 2000;
            seen.before = toast;
            menu.toast("A toast", 0.25);
            shown_at = fields;
            return true;
        }
        if (toast != seen.before) seen.changed = true;
        if (seen.changed && toast == seen.before && !menu.toast_showing()) {
            seen.back = true;
            return false;
        }
        return fields < shown_at + 120;
    };
    EXPECT_EQ(run.start(&hooks), 0);
    return seen;
}

TEST(MenuRun, AToastComesAndGoesAndNeverWithNoToasts) {
    {
        MenuRun run("toast");
        ToastSeen s = watch_toast(run);
        EXPECT_TRUE(s.changed);
        EXPECT_TRUE(s.back);
    }
    {
        MenuRun run("no-toasts");
        setenv("OMBREL_NO_TOASTS", "1", 1);
        ToastSeen s = watch_toast(run);
        unsetenv("OMBREL_NO_TOASTS");
        EXPECT_FALSE(s.changed);
    }
}

}  // namespace
