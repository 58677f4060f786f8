// Whole runs of the front end in this process on the demo set, under SDL's
// dummy video and disk audio drivers: the picture shows the strip's colour,
// a virtual pad's button changes it within a few fields, the sound file
// holds the square wave, and the backup memory saved at quit is read back
// by the next start. Fields are counted, never time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/frontend/frontend_run.h"
#include "tests/support/demo_run.h"
#include "tests/support/sanitized_run.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kIdle = 0xFFC04020u;     // bytes 20 40 C0 FF: nothing held
constexpr uint32_t kPunch = 0xFF02A0E0u;    // bytes E0 A0 02 FF: punch held

std::vector<uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DemoRun : qv::DemoRun {
    explicit DemoRun(const char* name) : qv::DemoRun("frontend-inproc", name) {}
};

TEST(FrontEndRun, APadButtonChangesThePictureAndTheWaveIsHeard) {
    DemoRun run("pad");
    SDL_Joystick* pad = nullptr;
    uint64_t idle_seen = 0, pressed_at = 0, changed_at = 0;
    frontend::TestHooks hooks;
    hooks.each_pass = [&](uint64_t fields, uint32_t centre) {
        if (!pad) {
            const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
            EXPECT_GE(index, 0) << SDL_GetError();
            pad = SDL_JoystickOpen(index);
            EXPECT_NE(pad, nullptr) << SDL_GetError();
            return pad != nullptr;
        }
        if (!pressed_at) {
            if (centre == kIdle && fields >= 6) {
                idle_seen = fields;
                pressed_at = fields;
                SDL_JoystickSetVirtualButton(pad, 0, 1);  // south: player 1's punch
            }
        } else if (centre == kPunch && !changed_at) {
            changed_at = fields;
        }
        // Go on for a second of sound after the change: the disk driver
        // writes at the pace of real time, so a short run on a loaded
        // machine holds too little of the wave to judge.
        return fields < (changed_at ? std::max<uint64_t>(changed_at + 1, 60) : 80);
    };
    ASSERT_EQ(run.start({"--interp", "--window", QV_DEMO_SET}, &hooks), 0);
    if (pad) SDL_JoystickClose(pad);
    ASSERT_GT(idle_seen, 0u) << "the strip never showed its idle colour";
    ASSERT_GT(changed_at, 0u) << "the button never changed the colour";
    // Input, the field that reads it, its frame and the drawing: a few fields.
    EXPECT_LE(changed_at - pressed_at, 10u);

    // The disk driver's file holds the square wave's two levels.
    const std::vector<uint8_t> pcm = read_all(run.dir / "out.pcm");
    size_t high = 0, low = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const int16_t v = int16_t(pcm[i] | pcm[i + 1] << 8);
        high += v == 8192;
        low += v == -8192;
    }
    EXPECT_GT(high, 1000u);
    EXPECT_GT(low, 1000u);
}

void push_key(SDL_Scancode code) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
}

// The same picture through SDL's GL renderer on Mesa's EGL (offscreen);
// F12 saves it, Pause stops the fields until it is pressed again.
bool offscreen_renderer_works() {
    if (SDL_VideoInit("offscreen") != 0) return false;
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 64, 64, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
    const bool ok = r != nullptr;
    if (r) SDL_DestroyRenderer(r);
    if (w) SDL_DestroyWindow(w);
    SDL_VideoQuit();
    return ok;
}

TEST(FrontEndRun, TheOffscreenGlRendererShowsTheStripAndPauseHolds) {
    DemoRun run("offscreen");
#ifdef QV_SANITIZED_RUN
    GTEST_SKIP() << "the GL driver is unloaded before the leak check";
#endif
    if (!offscreen_renderer_works()) GTEST_SKIP() << "no EGL for SDL's offscreen driver here";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    enum { waiting, paused, resumed } phase = waiting;
    uint64_t pressed_at = 0, passes = 0, after_pause = 0;
    bool seen = false;
    frontend::TestHooks hooks;
    hooks.each_pass = [&](uint64_t fields, uint32_t centre) {
        if (phase == waiting && centre == kIdle) {
            seen = true;
            push_key(SDL_SCANCODE_F12);
            push_key(SDL_SCANCODE_PAUSE);
            phase = paused;
            pressed_at = fields;
            passes = 0;
            return true;
        }
        if (phase == paused && ++passes == 40) {
            after_pause = fields;
            push_key(SDL_SCANCODE_PAUSE);
            phase = resumed;
            return true;
        }
        if (phase == resumed) return fields < after_pause + 3;
        return fields < 60;
    };
    ASSERT_EQ(run.start({"--interp", "--no-sound", QV_DEMO_SET}, &hooks), 0);
    ASSERT_TRUE(seen);
    // The budget stops rising at the press: at most the two fields it
    // already allowed run, however slow the board.
    EXPECT_LE(after_pause, pressed_at + 2) << "fields ran while paused";
    EXPECT_EQ(phase, resumed);
    size_t shots = 0;
    for (const auto& e : fs::directory_iterator(run.dir / "data" / "Screenshots")) {
        const std::vector<uint8_t> png = read_all(e.path());
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
        ++shots;
    }
    EXPECT_EQ(shots, 1u);
}

// F3 holds the game thread, saves, resets the board and lets it go on: the
// BIOS starts again and draws its strip.
TEST(FrontEndRun, F3RestartsTheGame) {
    DemoRun run("restart");
    uint64_t pressed_at = 0;
    bool drawn_again = false;
    frontend::TestHooks hooks;
    hooks.each_pass = [&](uint64_t fields, uint32_t centre) {
        if (!pressed_at && centre == kIdle && fields >= 4) {
            pressed_at = fields;
            push_key(SDL_SCANCODE_F3);
        } else if (pressed_at && fields > pressed_at + 8 && centre == kIdle) {
            drawn_again = true;
            return false;
        }
        return fields < 80;
    };
    ASSERT_EQ(run.start({"--interp", "--no-sound", QV_DEMO_SET}, &hooks), 0);
    EXPECT_GT(pressed_at, 0u);
    EXPECT_TRUE(drawn_again);
    EXPECT_TRUE(fs::exists(run.dir / "data" / "vf4cart" / "sram.bin"));
}

// SDL's render resets (targets, then the whole device) are answered: the
// window and menus make their textures again and the strip shows on.
TEST(FrontEndRun, RendererResetsMakeTheTexturesAgain) {
    DemoRun run("render-reset");
    int sent = 0;
    uint64_t sent_at = 0;
    bool shown_after = false;
    frontend::TestHooks hooks;
    hooks.each_pass = [&](uint64_t fields, uint32_t centre) {
        if (sent < 2 && centre == kIdle && fields >= 4) {
            SDL_Event e{};
            e.type = sent++ == 0 ? SDL_RENDER_TARGETS_RESET : SDL_RENDER_DEVICE_RESET;
            SDL_PushEvent(&e);
            sent_at = fields;
        } else if (sent == 2 && fields > sent_at + 2 && centre == kIdle) {
            shown_after = true;
            return false;
        }
        return fields < 80;
    };
    testing::internal::CaptureStderr();
    const int status = run.start({"--interp", "--no-sound", QV_DEMO_SET}, &hooks);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(shown_after);
    EXPECT_NE(log.find("display: the renderer's targets were reset; made again"), std::string::npos) << log;
    EXPECT_NE(log.find("display: the renderer's device and textures were reset; made again"), std::string::npos);
}

TEST(FrontEndRun, TheBackupMemorySavedAtQuitIsReadBack) {
    DemoRun run("backup");
    ASSERT_EQ(run.start({"--interp", "--no-sound", "--fields", "4", QV_DEMO_SET}, nullptr), 0);
    const fs::path set = run.dir / "data" / "vf4cart";
    ASSERT_EQ(fs::file_size(set / "eeprom.bin"), 128u);
    ASSERT_EQ(fs::file_size(set / "sram.bin"), 32768u);
    ASSERT_TRUE(run.settings_saved());
    // The first start builds the game's system block from its defaults,
    // with the PC play style's free play (coin byte 26) and two players.
    const std::vector<uint8_t> first = read_all(set / "eeprom.bin");
    EXPECT_EQ(first[2 + 7], 26);
    EXPECT_EQ(first[2 + 6] & 0x30, 0x10);
    // The demo BIOS leaves both alone: what the second start reads comes
    // back whole at its quit.
    std::vector<uint8_t> eeprom(128), sram(32768);
    for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = uint8_t(i * 7 + 1);
    for (size_t i = 0; i < sram.size(); ++i) sram[i] = uint8_t(i * 13 + 5);
    std::ofstream(set / "eeprom.bin", std::ios::binary).write(reinterpret_cast<char*>(eeprom.data()), 128);
    std::ofstream(set / "sram.bin", std::ios::binary).write(reinterpret_cast<char*>(sram.data()), 32768);
    ASSERT_EQ(run.start({"--interp", "--no-sound", "--fields", "4", QV_DEMO_SET}, nullptr), 0);
    EXPECT_EQ(read_all(set / "eeprom.bin"), eeprom);
    EXPECT_EQ(read_all(set / "sram.bin"), sram);
    EXPECT_FALSE(fs::exists(set / "sram.bin.tmp"));
}

// Recompiled, the quit keeps the recompiler's recorded lists beside the
// backup memory; the next start reads them back, and a damaged file is
// passed over.
TEST(FrontEndRun, TheRecompilersListsAreKeptForTheNextStart) {
    DemoRun run("reclists");
    ASSERT_EQ(run.start({"--no-sound", "--fields", "4", QV_DEMO_SET}, nullptr), 0);
    const fs::path lists = run.dir / "data" / "vf4cart" / "reclists.txt";
    const std::vector<uint8_t> first = read_all(lists);
    const std::string header = "quorvane recompiler lists 1";
    ASSERT_GE(first.size(), header.size());
    EXPECT_EQ(std::string(first.begin(), first.begin() + header.size()), header);
    ASSERT_EQ(run.start({"--no-sound", "--fields", "4", QV_DEMO_SET}, nullptr), 0);
    EXPECT_EQ(read_all(lists), first);
    std::ofstream(lists, std::ios::binary) << "not a list\n";
    ASSERT_EQ(run.start({"--no-sound", "--fields", "4", QV_DEMO_SET}, nullptr), 0);
    EXPECT_EQ(read_all(lists), first);
}

TEST(FrontEndRun, AMissingSetEndsWithStatusOne) {
    DemoRun run("missing");
    EXPECT_EQ(run.start({"--fields", "4", (run.dir / "nowhere" / "vf4cart.zip").string()}, nullptr), 1);
}

}  // namespace
