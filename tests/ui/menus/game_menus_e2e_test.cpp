// The game menus in the running front end: keys reach the Picture page's
// shape and the Sound page's volume, which the next pictures and samples
// show, and Game > Version switches set; the settings the run writes at
// quit keep each. Passes and fields are counted, never time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/frontend/frontend_run.h"
#include "game/vf4.h"
#include "tests/support/demo_run.h"
#include "tests/board/media/cart_sets.h"
#include "tests/support/sdl_keys.h"
#include "ui/menu.h"
#include "ui/tr.h"

namespace {

namespace fs = std::filesystem;

using qv::push_key;

// Steps run one after the other once the menu shows the title each waits
// for; the first opens the menu after six fields. At most 3000 passes.
struct MenuScript {
    struct Step {
        std::string title;  // the top page's title the step waits for
        std::function<void()> keys;
    };
    std::vector<Step> steps;
    std::vector<std::string> titles;  // as each step saw them
    std::size_t done = 0;
    uint64_t passes = 0;
    bool opened = false;
    // When above 0: once every step has run, quit after the menu has been
    // closed for this many passes.
    int quit_when_closed = 0;
    int closed_passes = 0;

    frontend::TestHooks hooks() {
        frontend::TestHooks h;
        h.each_menu_pass = [this](uint64_t fields, uint32_t, uint32_t, ui::game_menu& menu) {
            ++passes;
            if (!opened) {
                if (fields >= 6) {
                    push_key(SDLK_ESCAPE);
                    opened = true;
                }
            } else if (done < steps.size() && menu.is_open() &&
                       (steps[done].title.empty() || menu.top_title() == steps[done].title)) {
                titles.push_back(menu.top_title());
                steps[done++].keys();
            } else if (quit_when_closed > 0 && done == steps.size() && !menu.is_open() &&
                       ++closed_passes == quit_when_closed) {
                SDL_Event q{};
                q.type = SDL_QUIT;
                SDL_PushEvent(&q);
            }
            return passes < 3000;
        };
        return h;
    }
    // Runs the front end on a set with the script, its standard error kept in `log`.
    int run_logged(qv::DemoRun& run, const std::string& zip, std::string& log) {
        frontend::TestHooks h = hooks();
        testing::internal::CaptureStderr();
        const int status = run.start({"--interp", "--no-sound", "--window", zip}, &h);
        log = testing::internal::GetCapturedStderr();
        return status;
    }
};

void keys(std::initializer_list<SDL_Keycode> list) {
    for (SDL_Keycode k : list) push_key(k);
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(GameMenuRun, PictureShapeAndVolumeChangeFromTheMenu) {
    qv::DemoRun run("gamemenu-inproc", "shape-volume");
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");
    MenuScript script;
    script.steps = {
        // Display, Picture, then the shape as Right: 16:9 to 21:9.
        {"", [] { keys({SDLK_DOWN, SDLK_RETURN, SDLK_RETURN, SDLK_RETURN}); }},
        // Back to the root (Display still selected), Sound, the volume 100 to 90.
        {"Picture", [] { keys({SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_DOWN, SDLK_RETURN, SDLK_LEFT}); }},
        // Back to the game.
        {"Sound", [] { keys({SDLK_ESCAPE, SDLK_ESCAPE}); }},
    };

    struct Shown {
        uint64_t fields;
        uint32_t w, h;
    };
    std::vector<Shown> pictures;
    size_t shown_before = 0;
    // Each field's sound as the share of its level the volume leaves; the
    // game thread writes, the main thread reads.
    std::mutex sound_lock;
    std::vector<double> levels;
    size_t sounds_at_close = 0;
    uint64_t fields_at_close = 0;
    bool closed = false, quit = false;

    frontend::TestHooks hooks = script.hooks();
    hooks.each_picture = [&](uint64_t fields, uint32_t w, uint32_t h) { pictures.push_back({fields, w, h}); };
    hooks.each_sound = [&](const std::vector<int16_t>& before, const std::vector<int16_t>& after) {
        double in = 0, out = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            in += std::abs(double(before[i]));
            out += std::abs(double(after[i]));
        }
        std::lock_guard<std::mutex> g(sound_lock);
        levels.push_back(in > 0 ? out / in : -1.0);
    };
    // The script opens the menu only once a picture has shown, and the run
    // goes on for 30 fields after the menu closed.
    auto steps = hooks.each_menu_pass;
    hooks.each_menu_pass = [&, steps](uint64_t fields, uint32_t centre, uint32_t toast, ui::game_menu& menu) {
        if (!script.opened) {
            if (pictures.empty()) return script.passes++ < 3000;
            shown_before = pictures.size();
        }
        const bool go_on = steps(fields, centre, toast, menu);
        if (script.done == script.steps.size() && !menu.is_open() && !closed) {
            closed = true;
            fields_at_close = fields;
            std::lock_guard<std::mutex> g(sound_lock);
            sounds_at_close = levels.size();
        } else if (closed && !quit && fields >= fields_at_close + 30) {
            quit = true;
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
        }
        return go_on;
    };
    ASSERT_EQ(run.start({"--interp", "--window", QV_DEMO_SET}, &hooks), 0);
    EXPECT_EQ(script.done, 3u);
    EXPECT_EQ(script.titles, (std::vector<std::string>{"", "Picture", "Sound"}));
    EXPECT_TRUE(quit);
    const std::string ini = read_text(run.dir / "data" / "settings.ini");
    EXPECT_NE(ini.find("shape = 21:9"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nvolume = 90"), std::string::npos) << ini;

    // Pictures drawn before the menu opened are 16:9 (854 x 480 arcade
    // pixels at the render scale); the first ones drawn after it closed may
    // still be in flight, the later ones are 21:9 (1138 x 480).
    ASSERT_GT(shown_before, 0u);
    for (size_t i = 0; i < shown_before; ++i)
        EXPECT_EQ(uint64_t(pictures[i].w) * 480, uint64_t(pictures[i].h) * 854) << pictures[i].w << " x " << pictures[i].h;
    const Shown& last = pictures.back();
    EXPECT_GE(last.fields, fields_at_close + 20);
    EXPECT_EQ(uint64_t(last.w) * 480, uint64_t(last.h) * 1138) << last.w << " x " << last.h;

    // The first fields carry the sound whole; every field pushed once the
    // menu closed, after the first, carries 90 % of it.
    std::lock_guard<std::mutex> g(sound_lock);
    ASSERT_GT(levels.size(), sounds_at_close + 10);
    for (size_t i = 0; i < sounds_at_close && i < 4; ++i) {
        if (levels[i] >= 0) {
            EXPECT_NEAR(levels[i], 1.0, 0.001) << "field " << i;
        }
    }
    int loud_after = 0;
    for (size_t i = sounds_at_close + 1; i < levels.size(); ++i)
        if (levels[i] >= 0) {
            EXPECT_NEAR(levels[i], 0.9, 0.01) << "field " << i;
            ++loud_after;
        }
    EXPECT_GT(loud_after, 5);
}

// Game > Version: a second set beside the running one is switched to; with
// OMBREL_NO_RELAUNCH the program only quits, with the new set already saved.
TEST(GameMenuRun, VersionSwitchQuitsWithTheNewSetSaved) {
    qv::DemoRun run("gamemenu-inproc", "switch");
    const fs::path dir = run.dir;
    fs::create_directories(dir / "roms");
    fs::create_directories(dir / "home");
    const fs::path demo = fs::path(QV_DEMO_SET).parent_path();
    fs::copy_file(demo / "vf4cart.zip", dir / "roms" / "vf4cart.zip");
    fs::copy_file(demo / "naomi2.zip", dir / "roms" / "naomi2.zip");
    fs::copy_file(demo / "vf4cart.zip", dir / "roms" / "vf4evoct.zip");
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");
    MenuScript script;
    script.steps = {
        // Game, then Version, which opens on the running set's row.
        {"",
         [] {
             keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
             // Past the three profile rows.
             keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN,
                   SDLK_RETURN});
         }},
        {"Version", [] { keys({SDLK_UP, SDLK_UP, SDLK_UP, SDLK_RETURN}); }},  // Virtua Fighter 4 Evolution
        {"Switch to Virtua Fighter 4 Evolution?", [] { keys({SDLK_UP, SDLK_RETURN}); }},  // Switch and restart
    };
    std::string log;
    const int status = script.run_logged(run, (dir / "roms" / "vf4cart.zip").string(), log);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(script.done, 3u);
    EXPECT_LT(script.passes, 3000u) << "the switch did not end the run";
    EXPECT_EQ(script.titles, (std::vector<std::string>{"", "Version", "Switch to Virtua Fighter 4 Evolution?"}));
    EXPECT_NE(log.find("Game > Version: Virtua Fighter 4 Evolution, the game starts again\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("starting again ("), std::string::npos) << log;
    const std::string ini = read_text(dir / "data" / "settings.ini");
    EXPECT_NE(ini.find("\ngame = vf4evoct\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("zip_vf4evoct = " + (dir / "roms" / "vf4evoct.zip").string()), std::string::npos) << ini;
}

// Display > Quality: with the governor forced on, the smooth-motion row says
// the computer is busy, as the drawing thread has the in-betweens off.
TEST(GameMenuRun, TheSmoothMotionRowSaysWhenTheGovernorCutIt) {
    qv::DemoRun run("gamemenu-inproc", "governor");
    setenv("OMBREL_NO_TOASTS", "1", 1);
    setenv("OMBREL_GOVERNOR", "1", 1);
    unsetenv("VF_LANG");
    MenuScript script;
    script.steps = {
        {"", [] { keys({SDLK_DOWN, SDLK_RETURN}); }},         // Display
        {"Display", [] { keys({SDLK_DOWN, SDLK_RETURN}); }},  // Quality
    };
    std::string quality;
    frontend::TestHooks hooks = script.hooks();
    auto steps = hooks.each_menu_pass;
    hooks.each_menu_pass = [&, steps](uint64_t fields, uint32_t centre, uint32_t toast, ui::game_menu& menu) {
        if (menu.is_open() && menu.top_title() == "Quality" && quality.empty()) {
            quality = menu.menu_doc()->markup();
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
        }
        return steps(fields, centre, toast, menu);
    };
    const int status = run.start({"--interp", "--no-sound", "--window", QV_DEMO_SET}, &hooks);
    unsetenv("OMBREL_GOVERNOR");
    ASSERT_EQ(status, 0);
    EXPECT_NE(quality.find(tr::str(tr::text{tr::D_SMOOTH_BUSY})), std::string::npos) << quality;
}

// Display > Free camera: the request is applied when the menu closes, at the
// speed OMBREL_FREECAM_SPEED gives (held within its range).
TEST(GameMenuRun, FreeCameraStartsWhenTheMenuClosesAtTheGivenSpeed) {
    qv::DemoRun run("gamemenu-inproc", "freecam");
    setenv("OMBREL_NO_TOASTS", "1", 1);
    setenv("OMBREL_FREECAM_SPEED", "96", 1);
    unsetenv("VF_LANG");
    MenuScript script;
    script.steps = {
        {"", [] { keys({SDLK_DOWN, SDLK_RETURN}); }},  // Display
        // Free camera on, back to the root, Resume.
        {"Display", [] { keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN, SDLK_BACKSPACE, SDLK_UP, SDLK_RETURN}); }},
    };
    script.quit_when_closed = 3;
    std::string log;
    const int status = script.run_logged(run, QV_DEMO_SET, log);
    unsetenv("OMBREL_FREECAM_SPEED");
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(script.done, 2u);
    EXPECT_NE(log.find("free camera: on (speed 48)\n"), std::string::npos) << log;
}

// Arcade settings in the running program on a set whose backup block is
// valid: an edit is written into the backup memory and the game restarted
// when the menu closes, and the quit saves it in sram.bin.
TEST(GameMenuRun, ArcadeEditRestartsTheGameWhenTheMenuCloses) {
    qv::DemoRun run("gamemenu-inproc", "arcade");
    const fs::path dir = run.dir;
    fs::create_directories(dir / "roms");
    fs::create_directories(dir / "data" / "vf4cart");
    fs::copy_file(fs::path(QV_DEMO_SET).parent_path() / "naomi2.zip", dir / "roms" / "naomi2.zip");
    // The program chip carries the first version's serial; the demo BIOS
    // never starts it.
    media_test::SetOptions o;
    o.program.assign(0x138, 0);
    const uint32_t serial = naomi2::kSerialBdm;
    std::memcpy(&o.program[0x134], &serial, 4);
    const std::vector<uint8_t> rom = o.program;
    ASSERT_TRUE(zipw::write_file((dir / "roms" / "vf4cart.zip").string(),
                                 zipw::make_zip(media_test::set_members(media_test::bank_list(), o))));
    // A backup block the game would have made, every setting at its least.
    std::vector<uint8_t> sram(0x8000, 0);
    const uint32_t length = 0x100;
    std::memcpy(&sram[0x200], &length, 4);
    std::memcpy(&sram[0x1FC], &length, 4);
    const uint16_t crc = naomi2::backup_crc16(&sram[0x218], int32_t(length));
    std::memcpy(&sram[0x1F8], &crc, 2);
    std::memcpy(&sram[0x208], &crc, 2);
    naomi2::GameSettings least;
    for (int i = 0; i < naomi2::kSettingCount; ++i) least.value[i] = naomi2::game_setting_ranges()[i].min;
    ASSERT_TRUE(naomi2::game_settings_write(rom.data(), rom.data() + rom.size(), sram.data(), least));
    std::ofstream(dir / "data" / "vf4cart" / "sram.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(sram.data()), std::streamsize(sram.size()));
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");

    MenuScript script;
    const std::string title = "Arcade settings: a change restarts the game when the menu closes";
    script.steps = {
        {"", [] { keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}); }},  // Arcade settings
        // Difficulty to Easy, back, Resume.
        {title,
         [] { keys({SDLK_RIGHT, SDLK_BACKSPACE, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_RETURN}); }},
    };
    script.quit_when_closed = 3;
    std::string log;
    const int status = script.run_logged(run, (dir / "roms" / "vf4cart.zip").string(), log);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(script.done, 2u);
    const size_t saved = log.find("Arcade: the game's settings changed, saved for its start\n");
    ASSERT_NE(saved, std::string::npos) << log;
    EXPECT_NE(log.find("game: restarted\n", saved), std::string::npos) << log;
    EXPECT_EQ(log.find("saved for its next start"), std::string::npos) << log;
    std::ifstream in(dir / "data" / "vf4cart" / "sram.bin", std::ios::binary);
    std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(after.size(), sram.size());
    naomi2::GameSettings back;
    ASSERT_TRUE(naomi2::game_settings_read(rom.data(), rom.data() + rom.size(), after.data(), back));
    EXPECT_EQ(back[naomi2::Setting::difficulty], 1);
    EXPECT_EQ(back[naomi2::Setting::rounds_cpu], 1);
}

}  // namespace

namespace {

void type_text(const char* text) {
    for (const char* c = text; *c; ++c) {
        push_key(SDL_Keycode(*c));
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = *c;
        SDL_PushEvent(&e);
    }
}

}  // namespace

// Progress on the synthetic Final Tuned set: the Comment row's page stores
// what is typed in player 1's profile, and looks.ini keeps it at quit.
TEST(GameMenuRun, ProgressCommentTypedIsSavedInLooksIni) {
    qv::DemoRun run("gamemenu-inproc", "progress-comment");
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");
    fs::create_directories(run.dir / "data");
    std::ofstream(run.dir / "data" / "settings.ini") << "update_check = 0\n";
    MenuScript script;
    script.steps = {
        {"", [] { keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}); }},  // Progress
        {"", [] { keys({SDLK_DOWN, SDLK_RETURN}); }},                                    // Comment
        {"Write your comment", [] {
             type_text("gg");
             keys({SDLK_RETURN});
         }},
        {"", [] { keys({SDLK_BACKSPACE, SDLK_ESCAPE}); }},
    };
    script.quit_when_closed = 3;
    std::string log;
    const int status =
        script.run_logged(run, std::string(QV_BINARY_DIR) + "/tests/game/roms/vf4tuned.zip", log);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(script.done, 4u) << log;
    ASSERT_GE(script.titles.size(), 2u);
    EXPECT_EQ(script.titles[1].rfind("Progress", 0), 0u);
    const std::string ini = read_text(run.dir / "data" / "looks.ini");
    const std::size_t p1 = ini.find("PLAYER 1");
    ASSERT_NE(p1, std::string::npos) << ini;
    EXPECT_NE(ini.find("comment = gg", p1), std::string::npos) << ini;
}
