// The PC play style skips the boot screen: whole runs of the front end in
// this process on the boot-screen set (a BIOS that shows magenta and plays
// a square wave for 300 fields, then starts a silent green game), under
// SDL's dummy video and disk audio drivers. PC shows no magenta and hands
// on no sound before the game's first picture, at the start, after F3 and
// after a change of play style; Arcade shows the boot screen and its sound
// first. Passes and fields are counted, never time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frontend/frontend_run.h"
#include "tests/support/demo_run.h"
#include "tests/support/sanitized_run.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBios = 0xFFC020C0u;  // bytes C0 20 C0 FF
constexpr uint32_t kGame = 0xFF40C020u;  // bytes 20 C0 40 FF

void push_key(SDL_Scancode code) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&e);
    }
}

struct BootRun : qv::DemoRun {
    std::atomic<bool> game_seen{false};
    std::atomic<uint64_t> loud_before_game{0}, loud{0};
    frontend::TestHooks hooks;
    explicit BootRun(const char* name, const char* settings) : qv::DemoRun("frontend-boot", name) {
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "settings.ini") << "update_check = 0\n" << settings;
        hooks.each_sound = [this](const std::vector<int16_t>&, const std::vector<int16_t>& after) {
            for (int16_t v : after)
                if (v != 0) {
                    loud.fetch_add(1);
                    if (!game_seen) loud_before_game.fetch_add(1);
                    break;
                }
        };
    }
};

TEST(BootSkip, PcShowsTheGameFirstAtTheStartAndAfterF3) {
    BootRun run("pc", "arcade = 0\n");
    uint64_t passes = 0, bios_passes = 0, game_passes = 0, f3_at = 0, pictures_at_f3 = 0, pictures = 0;
    run.hooks.each_picture = [&](uint64_t, uint32_t, uint32_t) { ++pictures; };
    run.hooks.each_pass = [&](uint64_t, uint32_t centre) {
        ++passes;
        if (centre == kBios) ++bios_passes;
        if (centre == kGame) {
            run.game_seen = true;
            ++game_passes;
        }
        if (game_passes == 30 && !f3_at) {
            f3_at = passes;
            pictures_at_f3 = pictures;
            push_key(SDL_SCANCODE_F3);
        }
        // The second boot runs unshown too; then a few pictures of the game.
        return passes < 20000 && !(f3_at && pictures > pictures_at_f3 + 30);
    };
    testing::internal::CaptureStderr();
    const int status = run.start({"--interp", "--window", QV_BOOT_SET}, &run.hooks);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << log;
    EXPECT_GT(game_passes, 30u) << log;
    EXPECT_EQ(bios_passes, 0u) << "the boot screen showed in PC";
    ASSERT_NE(f3_at, 0u);
    EXPECT_NE(log.find("game: restarted"), std::string::npos);
    EXPECT_GT(pictures, pictures_at_f3 + 30) << "no game pictures after F3";
    EXPECT_EQ(run.loud.load(), 0u) << "the boot's sound was handed on";
}

TEST(BootSkip, ArcadeShowsTheBootScreenAndItsSoundFirst) {
    BootRun run("arcade", "arcade = 1\n");
    uint64_t passes = 0, bios_passes = 0, game_passes = 0;
    bool game_before_bios = false;
    run.hooks.each_pass = [&](uint64_t, uint32_t centre) {
        ++passes;
        if (centre == kBios) ++bios_passes;
        if (centre == kGame) {
            game_before_bios = game_before_bios || bios_passes == 0;
            run.game_seen = true;
            ++game_passes;
        }
        return passes < 20000 && game_passes < 30;
    };
    ASSERT_EQ(run.start({"--interp", "--window", QV_BOOT_SET}, &run.hooks), 0);
    EXPECT_GT(bios_passes, 30u);
    EXPECT_EQ(game_passes, 30u);
    EXPECT_FALSE(game_before_bios);
    EXPECT_GT(run.loud_before_game.load(), 60u) << "the boot screen's sound";
}

// From Arcade to PC in the Game page: the restart it makes skips the boot.
TEST(BootSkip, ChangingToPcSkipsTheNextBoot) {
    BootRun run("style", "arcade = 1\n");
    uint64_t passes = 0, game_passes = 0, bios_after = 0, game_after = 0;
    int step = 0;
    run.hooks.each_menu_pass = [&](uint64_t, uint32_t centre, uint32_t, ui::game_menu& menu) {
        ++passes;
        const bool open = menu.is_open();
        if (step == 0 && centre == kGame && ++game_passes == 10) {
            push_key(SDL_SCANCODE_ESCAPE);
            step = 1;
        } else if (step == 1 && open && menu.top_title().empty()) {
            for (SDL_Scancode k : {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN})
                push_key(k);
            step = 2;
        } else if (step == 2 && open && menu.top_title() == "Game") {
            for (SDL_Scancode k : {SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE})
                push_key(k);
            step = 3;
        } else if (step == 3 && !open) {
            step = 4;
        } else if (step == 4) {
            if (centre == kBios) ++bios_after;
            if (centre == kGame) ++game_after;
        }
        return passes < 20000 && game_after < 60;
    };
    testing::internal::CaptureStderr();
    ASSERT_EQ(run.start({"--interp", "--window", QV_BOOT_SET}, &run.hooks), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(step, 4) << log;
    EXPECT_NE(log.find("game: restarted"), std::string::npos) << log;
    EXPECT_EQ(game_after, 60u);
    EXPECT_EQ(bios_after, 0u) << "the boot screen showed after the change to PC";
}

}  // namespace
