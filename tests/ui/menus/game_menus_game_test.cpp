// The Game, Version and Arcade settings pages and the Free camera row as
// tables against a fake front end: values, wrap and clamp, Enter as Right,
// what reaches the front end, and the notes under rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/frontend/free_camera.h"
#include "app/frontend/frontend_start.h"
#include "ui/menus/game_menus.h"
#include "tests/support/menu_rows.h"
#include "app/data/rom_folders.h"
#include "app/settings/settings.h"
#include "board/board.h"
#include "board/romset/romset.h"
#include "game/vf4.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace {

using qv::labels;
using qv::row;

namespace fs = std::filesystem;

// Fixture for the menu page tests. The front end struct `f` holds pointers to the fixture's own
// members and callbacks that count calls, so a test sets a member, runs a row and reads the result
// straight from the fixture. Rows look through `f` when they run, so a member changed after a page
// was built still counts.
struct game_fake : ::testing::Test {
    ui::game_menu menu;
    Settings s;
    bool changed = false, running = true, relaunch = false;
    int restarts = 0, reopens = 0, dialogs = 0;
    bool dialog_shown = true;
    std::atomic<std::uint8_t> red_face{1}, service{0};
    std::atomic<std::int32_t> card_language{0};
    std::unique_ptr<FileChoice> pick;
    FileChoice* last_dialog = nullptr;
    std::string note;
    naomi2::GameSettings values;
    bool arcade_changed = false, read_ok = false, paused = true, online = false, camera_on = false;
    int syncs = 0, reads = 0, camera_request = -1;
    std::vector<std::uint8_t> rom, sram;
    frontend::MenuFront f;

    // The order matters: VF_LANG is dropped before the language is set, as it would win over the
    // setting, and the game list is filled before vf4cart is looked up in it. If the menu fails to
    // load its assets, the fatal assert ends SetUp and gtest skips the test body.
    void SetUp() override {
        unsetenv("VF_LANG");
        setenv("OMBREL_NO_TOASTS", "1", 1);
        tr::apply_language(0);
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        init_game_list();
        f.menu = &menu;
        f.s = &s;
        f.settings_changed = &changed;
        f.running = &running;
        f.relaunch_requested = &relaunch;
        f.restart_game = [this] { ++restarts; };
        f.reopen_at_game_page = [this] { ++reopens; };
        f.red_face_live = &red_face;
        f.menu_card_language = &card_language;
        f.current_set = find_game_set("vf4cart");
        f.version_pick = &pick;
        f.add_version_note = &note;
        // Stands in for the system's file chooser. It answers nothing itself: it keeps the address
        // of the FileChoice, and the test delivers the answer later through on_file_chosen.
        // Returning false plays a system with no chooser.
        f.show_zip_dialog = [this](FileChoice& r, const std::string& name) {
            ++dialogs;
            last_dialog = &r;
            EXPECT_EQ(name, "MAME ROM sets (zip)");
            return dialog_shown;
        };
        f.arcade_values = &values;
        f.arcade_changed = &arcade_changed;
        f.arcade_read_ok = &read_ok;
        // Decodes `rom` and `sram` at the time of the call, so a test may fill them after SetUp.
        // The count shows when a page uses its pending values instead of reading again.
        f.read_arcade = [this](naomi2::GameSettings& v) {
            ++reads;
            return naomi2::game_settings_read(rom.data(), rom.data() + rom.size(), sram.data(), v);
        };
        f.user_paused = &paused;
        f.sync_pause_audio = [this] { ++syncs; };
        f.service_request = &service;
        f.free_camera_request = &camera_request;
        f.free_camera_on = &camera_on;
        f.online_match = &online;
    }
    // The environment and the current language belong to the whole process, so a test that left
    // German on would change the labels the next one looks for.
    void TearDown() override {
        unsetenv("VF_LANG");
        tr::apply_language(0);
    }
    // Hands the key straight to the menu instead of SDL's queue, so its effect can be checked as
    // soon as this returns.
    static void press(ui::game_menu& m, SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        m.handle_event(e);
    }
    // A synthetic game image of the first version and a valid backup block.
    void make_backup(std::uint32_t length = 0x100) {
        rom.assign(0x500, 0);
        const std::uint32_t serial = naomi2::kSerialBdm;
        std::memcpy(&rom[0x134], &serial, 4);
        sram.assign(0x8000, 0);
        // The length is stored twice and so is the CRC below; both copies have to agree with the
        // data for the block to count as valid. The CRC covers `length` bytes from 0x218, so 0x100
        // covers 0x218 to 0x317.
        std::memcpy(&sram[0x200], &length, 4);
        std::memcpy(&sram[0x1FC], &length, 4);
        // Every setting starts at its least value, which gives the tests known first values, such
        // as difficulty 0 and rounds 1.
        naomi2::GameSettings start;
        for (int i = 0; i < naomi2::kSettingCount; ++i)
            start.value[i] = naomi2::game_setting_ranges()[i].min;
        const std::uint16_t crc = naomi2::backup_crc16(&sram[0x218], std::int32_t(length));
        std::memcpy(&sram[0x1F8], &crc, 2);
        std::memcpy(&sram[0x208], &crc, 2);
        // Comes after the check values, since the write goes into a block that is already valid.
        // The CRC above was taken while the data was still all zero.
        ASSERT_TRUE(naomi2::game_settings_write(rom.data(), rom.data() + rom.size(), sram.data(), start));
    }
};

TEST_F(game_fake, RootShowsGameAndArcadeSettingsAfterSound) {
    ui::pause_inputs in;
    in.menu = &menu;
    in.running = &running;
    in.settings_changed = &changed;
    // A row shows only when its page is given.
    in.game_page = [this] { return frontend::game_page(f); };
    EXPECT_EQ(labels(ui::root_page(in)), (std::vector<std::string>{"Resume", "Game", "Quit"}));
    // This page opens itself and returns nothing, while the game, sound and display callbacks
    // return a page for the root menu to open.
    in.arcade_page = [this] { frontend::arcade_settings_page(f); };
    in.sound_page = [this] { return frontend::sound_page(f); };
    in.display_page = [this] { return frontend::display_page(f); };
    ui::menu_page root = ui::root_page(in);
    EXPECT_EQ(labels(root), (std::vector<std::string>{"Resume", "Display", "Sound", "Game", "Arcade settings", "Quit"}));
    EXPECT_EQ(row(root, "Game").help, "Language, play style, reset, the game's version and the log file.");
    // A match played or watched keeps only the rows that leave it alone, with no way to quit.
    for (int k = 0; k < 2; ++k) {
        // Each pass starts from a fresh copy of the inputs, so just one flag is on at a time:
        // online_match for k = 0, watching for k = 1.
        ui::pause_inputs match = in;
        (k == 0 ? match.online_match : match.watching) = true;
        // An update is due here to show that even its notice adds no row during a match.
        match.update_due = true;
        match.update_tag = "v9.9";
        const ui::menu_page m = ui::root_page(match);
        EXPECT_EQ(labels(m), (std::vector<std::string>{"Resume", "Display", "Sound"})) << k;
        EXPECT_EQ(m.rows[0].help, "Back to the match (it goes on while the menu's open).") << k;
        EXPECT_EQ(m.selection, -1) << k;
    }
    ui::open_pause_menu(in);
    menu.set_heading("PAUSED");
    // Three steps from Resume pass Display and Sound and land on Game.
    press(menu, SDLK_DOWN);
    press(menu, SDLK_DOWN);
    press(menu, SDLK_DOWN);
    press(menu, SDLK_RETURN);
    EXPECT_EQ(menu.top_title(), "Game");
    // Going back keeps Game selected in the root menu, so a single Down reaches Arcade settings.
    press(menu, SDLK_ESCAPE);
    press(menu, SDLK_DOWN);
    press(menu, SDLK_RETURN);
    EXPECT_EQ(menu.top_title(), "Arcade settings: a change restarts the game when the menu closes");
}

TEST_F(game_fake, GamePageRowsInOrder) {
    ui::menu_page p = frontend::game_page(f);
    EXPECT_EQ(p.title, "Game");
    EXPECT_EQ(labels(p), (std::vector<std::string>{"Language", "Play style", "Cabinet", "Shun's red face",
                                                   "Reset game", "Version", "Add a version", "Log file",
                                                   "Check for updates", "Back"}));
    EXPECT_EQ(row(p, "Version").value(), "Virtua Fighter 4");
    EXPECT_EQ(row(p, "Reset game").help,
              "Restarts the game, like switching the arcade off and on. Its settings are kept. (F3)");
}

// The choices form a ring with auto between the last language, tr, and the first, en. A code that
// isn't in the list counts as auto, so klingon and +1 gives en.
TEST_F(game_fake, LanguageStepsWrapThroughAutoAndTheThirteen) {
    struct step {
        const char* from;
        int d;
        const char* to;
        const char* shown;
    };
    // A null `shown` marks the steps that end on auto. Its text goes on after "Auto (" with a part
    // that depends on the computer, so only the start is compared.
    const step table[] = {
        {"auto", +1, "en", "English"}, {"auto", -1, "tr", "Türkçe"}, {"tr", +1, "auto", nullptr},
        {"en", -1, "auto", nullptr},   {"ja", +1, "zh-Hans", "简体中文"}, {"klingon", +1, "en", "English"},
        {"pt-BR", -1, "es", "Español"},
    };
    for (const step& t : table) {
        s.language = t.from;
        changed = false;
        const int before = reopens;
        ui::menu_page p = frontend::game_page(f);
        row(p, "Language").change(t.d);
        EXPECT_EQ(s.language, t.to) << t.from << " " << t.d;
        EXPECT_TRUE(changed);
        // One step asks for one rebuild of the menu, because the labels already on screen are in
        // the former language.
        EXPECT_EQ(reopens, before + 1);
        ui::menu_page again = frontend::game_page(f);
        const std::string v = again.rows[0].value();
        if (t.shown)
            EXPECT_EQ(v, t.shown);
        else
            EXPECT_EQ(v.rfind("Auto (", 0), 0u) << v;
        // Back to English before the next case, whose new page is searched by the English label
        // "Language".
        tr::apply_language(0);
    }
}

// The language in use follows each step at once, but VF_LANG wins over it: the step still saves
// zh-Hans while the menu and the card text use German.
TEST_F(game_fake, LanguageFollowsTheSettingUnlessVfLangIsSet) {
    s.language = "auto";
    // Built once while English is on. The page keeps the labels it was built with, so "Language"
    // still finds the row after the steps to Korean and Japanese.
    ui::menu_page p = frontend::game_page(f);
    row(p, "Language").change(+1);  // en
    row(p, "Language").change(+1);  // ko
    EXPECT_EQ(tr::current_language(), tr::parse_language("ko"));
    row(p, "Language").change(+1);  // ja
    EXPECT_EQ(tr::current_language(), tr::parse_language("ja"));
    setenv("VF_LANG", "de", 1);
    row(p, "Language").change(+1);  // zh-Hans saved, the menu stays German
    EXPECT_EQ(s.language, "zh-Hans");
    EXPECT_EQ(tr::current_language(), tr::parse_language("de"));
    EXPECT_EQ(card_language.load(), 1);  // German card text
}

TEST_F(game_fake, PlayStyleCabinetAndResetRestart) {
    ui::menu_page p = frontend::game_page(f);
    s.arcade = false;
    EXPECT_EQ(row(p, "Play style").value(), "PC");
    // With two values, Left and Right both flip the row, so -1 turns PC into Arcade.
    row(p, "Play style").change(-1);
    EXPECT_TRUE(s.arcade);
    EXPECT_EQ(row(p, "Play style").value(), "Arcade");
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(changed);
    struct cab {
        int from, to;
        const char* shown;
    };
    // One player becomes two, and the other values tried become one. That brings a count out of
    // range, such as 5 or 0, back to a valid one at the first step.
    for (const cab& c : {cab{2, 1, "1 player"}, cab{1, 2, "2 players"}, cab{5, 1, "1 player"}, cab{0, 1, "1 player"}}) {
        s.cabinet_players = c.from;
        row(p, "Cabinet").change(+1);
        EXPECT_EQ(s.cabinet_players, c.to) << c.from;
        EXPECT_EQ(row(p, "Cabinet").value(), c.shown);
    }
    // One restart from Play style and one from each of the four Cabinet steps.
    EXPECT_EQ(restarts, 5);
    row(p, "Reset game").action();
    EXPECT_EQ(restarts, 6);
    EXPECT_TRUE(running);
    // With no restart set up, the program quits to start again.
    f.restart_game = nullptr;
    // The page was built while restart_game was set, yet the action now takes the other path: rows
    // consult `f` when they run, so `f` must outlive its pages. Clearing `running` ends the
    // program and `relaunch` asks for it to be started again.
    row(p, "Reset game").action();
    EXPECT_FALSE(running);
    EXPECT_TRUE(relaunch);
}

TEST_F(game_fake, SwitchesFlipAndReachTheFrontEnd) {
    ui::menu_page p = frontend::game_page(f);
    s.red_face = true;
    // Changes both the saved setting and the atomic copy that the running game reads, so the
    // switch works without a restart.
    row(p, "Shun's red face").change(+1);
    EXPECT_FALSE(s.red_face);
    EXPECT_EQ(red_face.load(), 0);
    EXPECT_EQ(row(p, "Shun's red face").value(), "Off");
    row(p, "Shun's red face").change(-1);
    EXPECT_EQ(red_face.load(), 1);
    s.log = true;
    row(p, "Log file").change(-1);
    EXPECT_FALSE(s.log);
    const int before = reopens;
    s.update_check = true;
    row(p, "Check for updates").change(+1);
    EXPECT_FALSE(s.update_check);
    // This switch rebuilds the page as well as flipping the setting, unlike the red face and the
    // log file.
    EXPECT_EQ(reopens, before + 1);
    EXPECT_EQ(row(p, "Check for updates").value(), "Off");
}

TEST_F(game_fake, EnterStepsAsRightOnTheGamePage) {
    menu.open(frontend::game_page(f));
    s.arcade = false;
    press(menu, SDLK_DOWN);    // Play style
    press(menu, SDLK_RETURN);  // as Right
    EXPECT_TRUE(s.arcade);
    s.language = "auto";
    // The language's Enter rebuilds the menu through the front end's hook.
    f.reopen_at_game_page = [this] {
        // Runs inside the row's own key handling: Enter calls the row's change, which calls this
        // hook, which replaces the open page. The menu therefore has to cope with its page being
        // swapped before handle_event returns.
        ++reopens;
        menu.open(frontend::game_page(f));
    };
    press(menu, SDLK_UP);
    press(menu, SDLK_RETURN);
    EXPECT_EQ(s.language, "en");
    EXPECT_EQ(menu.top_title(), "Game");
}

// Follows a choice through its whole life: Enter opens the dialog, on_file_chosen marks the answer
// as ready, and take_version_pick uses it up. Until that last call the row stays busy and a
// further Enter is ignored.
TEST_F(game_fake, AddAVersionOpensOneDialogAndShowsItsNote) {
    ui::menu_page p = frontend::game_page(f);
    // A reference into the page's rows, valid as long as `p` lives and its rows aren't moved. The
    // row's value and status are worked out anew at each call.
    ui::menu_item& add = row(p, "Add a version");
    EXPECT_EQ(add.value(), "");
    // Opening the dialog clears the note, so an old reason doesn't stay under the row while a new
    // file is chosen.
    note = "an old note";
    add.action();
    add.action();  // a second Enter while it is open does nothing
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(note, "");
    EXPECT_EQ(add.value(), "choosing...");
    EXPECT_FALSE(frontend::take_version_pick(f));  // not done yet

    // A file that is not one of the sets: the reason stays under the row.
    const char* const chosen[] = {"/nowhere/tekken.zip", nullptr};
    // The chosen paths arrive as a list ended by a null pointer.
    on_file_chosen(*last_dialog, chosen);
    EXPECT_TRUE(frontend::take_version_pick(f));
    // Taking the answer also releases the choice, which lets the next Enter open a new dialog.
    EXPECT_EQ(pick, nullptr);
    EXPECT_EQ(add.value(), "");
    EXPECT_NE(add.status().find("tekken.zip"), std::string::npos) << add.status();

    // A usable set: stored as its zip path, the note cleared.
    const fs::path dir = fs::path(QV_BINARY_DIR) / "tests" / "gamemenu-addversion";
    // Clears what an earlier run left behind, so the folder holds just the two files written here.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // One byte is enough for the choice to be accepted: at this stage the set is known by its
    // file's name, and the zip's contents aren't read.
    std::ofstream(dir / "vf4evoct.zip") << "x";
    std::ofstream(dir / "naomi2.zip") << "x";
    add.action();
    EXPECT_EQ(note, "");
    const std::string path = (dir / "vf4evoct.zip").string();
    const char* const good[] = {path.c_str(), nullptr};
    changed = false;
    on_file_chosen(*last_dialog, good);
    EXPECT_TRUE(frontend::take_version_pick(f));
    EXPECT_EQ(s.zips["vf4evoct"], path);
    EXPECT_TRUE(changed);
    EXPECT_EQ(note, "");

    // Cancelled, or no chooser at all: dropped without a word.
    add.action();
    // A list with nothing before its null end means the dialog was cancelled. The temporary vector
    // lives until the end of this statement, so the list may be used only during the call.
    on_file_chosen(*last_dialog, std::vector<const char*>{nullptr}.data());
    EXPECT_TRUE(frontend::take_version_pick(f));
    // When the chooser can't be shown, the choice counts as finished at once, so take_version_pick
    // succeeds without on_file_chosen having run.
    dialog_shown = false;
    add.action();
    EXPECT_TRUE(frontend::take_version_pick(f));
    EXPECT_EQ(note, "");
    // The ignored second Enter doesn't count. The other four do: the wrong file, the usable set,
    // the cancelled choice and the chooser that couldn't be shown, which is counted before its
    // false return.
    EXPECT_EQ(dialogs, 4);
}

// Adds a ROM folder of its own with vf4cart as the running set. HOME points to an empty folder, so
// sets in the user's real home can't turn up as found and change the rows.
struct version_fake : game_fake {
    fs::path dir;
    void SetUp() override {
        game_fake::SetUp();
        // One folder a test: ctest runs them side by side.
        dir = fs::path(QV_BINARY_DIR) / "tests" / "gamemenu-versions" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "roms");
        setenv("HOME", (dir / "home").c_str(), 1);
        f.data_folder = (dir / "data").string();
        std::ofstream(dir / "roms" / "vf4cart.zip") << "x";
        std::ofstream(dir / "roms" / "naomi2.zip") << "x";
        s.game = "vf4cart";
        s.zips["vf4cart"] = (dir / "roms" / "vf4cart.zip").string();
    }
};

TEST_F(version_fake, OnlyTheRunningSetShowsPlayingTheRestNotFound) {
    {
        ui::menu_page p = frontend::make_version_page(f);
        EXPECT_EQ(labels(p), (std::vector<std::string>{"Virtua Fighter 4 Evolution",
                                                       "Virtua Fighter 4 Evolution (GD-ROM)",
                                                       "Virtua Fighter 4 Final Tuned", "Virtua Fighter 4",
                                                       "Virtua Fighter 4 (GD-ROM)", "Back"}));
        // The page opens on the running set, vf4cart, which is at index 3 of the list.
        EXPECT_EQ(p.selection, 3);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(p.rows[i].value(), i == 3 ? "Playing" : "Not found") << i;
            // Rows that can't be switched to have no action at all, the running set's included.
            // That is why Enter on them does nothing further down.
            EXPECT_EQ(static_cast<bool>(p.rows[i].action), false) << i;
        }
        EXPECT_EQ(p.rows[3].help, "Which Virtua Fighter 4 to play, of the versions found with your ROMs. Each "
                                  "keeps its own arcade settings.");
        EXPECT_EQ(p.rows[0].help, "vf4evoct.zip wasn't found.");
    }
    // The running set's row says Playing even once its file has gone.
    fs::remove(dir / "roms" / "vf4cart.zip");
    EXPECT_EQ(frontend::make_version_page(f).rows[3].value(), "Playing");
    std::ofstream(dir / "roms" / "vf4cart.zip") << "x";
    menu.open(frontend::game_page(f));
    frontend::version_page(f);
    EXPECT_EQ(menu.top_title(), "Version");
    EXPECT_EQ(menu.selection(), 3);  // vf4cart, fourth of the list
    // The Version page lies on top of the Game page, so Back returns there.
    EXPECT_EQ(menu.stack_count(), 2u);
    // Enter on a set that isn't there does nothing; on the running one neither.
    press(menu, SDLK_RETURN);
    EXPECT_EQ(menu.top_title(), "Version");
    press(menu, SDLK_UP);
    press(menu, SDLK_RETURN);
    EXPECT_EQ(menu.top_title(), "Version");
    EXPECT_FALSE(changed);
}

TEST_F(version_fake, ASetFoundBesideOffersTheSwitchWithCancelFirst) {
    std::ofstream(dir / "roms" / "vf4evoct.zip") << "x";
    {
        ui::menu_page p = frontend::make_version_page(f);
        EXPECT_EQ(p.rows[0].value(), "");
        EXPECT_EQ(p.rows[0].help, "The game saves and starts again in Virtua Fighter 4 Evolution. Each version "
                                  "keeps its own arcade settings: nothing is lost.");
        EXPECT_TRUE(static_cast<bool>(p.rows[0].action));
    }
    menu.open(frontend::game_page(f));
    frontend::version_page(f);
    for (int i = 0; i < 3; ++i)
        press(menu, SDLK_UP);  // Virtua Fighter 4 Evolution
    press(menu, SDLK_RETURN);
    EXPECT_EQ(menu.top_title(), "Switch to Virtua Fighter 4 Evolution?");
    // The question opens on its second row, Cancel, so pressing Enter twice by mistake doesn't
    // switch the game.
    EXPECT_EQ(menu.selection(), 1);
    press(menu, SDLK_RETURN);  // Cancel
    EXPECT_EQ(menu.top_title(), "Version");
    EXPECT_FALSE(changed);
    EXPECT_EQ(s.game, "vf4cart");
    // After Cancel the Version page still has Evolution selected, so Enter asks again, and Up
    // moves from Cancel to the switch.
    press(menu, SDLK_RETURN);
    press(menu, SDLK_UP);
    press(menu, SDLK_RETURN);  // Switch and restart
    // The switch stores both the set and the path of its zip and marks the settings as changed, so
    // they are saved before the program quits and starts again with them.
    EXPECT_EQ(s.game, "vf4evoct");
    EXPECT_EQ(s.zips["vf4evoct"], (dir / "roms" / "vf4evoct.zip").string());
    EXPECT_TRUE(changed);
    EXPECT_FALSE(running);
    EXPECT_TRUE(relaunch);
}

TEST_F(game_fake, ArcadeRowsValuesAndClamp) {
    make_backup();
    {
        ui::menu_page p = frontend::make_arcade_settings_page(f);
        EXPECT_EQ(labels(p), (std::vector<std::string>{"Difficulty", "Rounds to win (vs CPU)",
                                                       "Rounds to win (vs player)", "Energy (vs CPU)",
                                                       "Energy (vs player)", "Time limit", "Stage select",
                                                       "Continue", "Versus finish", "Service menu", "Back"}));
        EXPECT_EQ(p.help, "The game starts again when the menu closes, to use the changes here.");
        EXPECT_EQ(p.rows[0].value(), "Very easy");
        EXPECT_EQ(p.rows[1].value(), "1");
        EXPECT_EQ(p.rows[3].value(), "180");
        EXPECT_EQ(p.rows[5].value(), "30 s");
        EXPECT_EQ(p.rows[6].value(), "Random");
        EXPECT_EQ(p.rows[7].value(), "On");
        EXPECT_EQ(p.rows[8].value(), "Off");
        EXPECT_EQ(reads, 1);
        // The page made above read the block once; the count starts again for the page opened
        // through the menu.
        reads = 0;
    }
    menu.open(frontend::game_page(f));
    frontend::arcade_settings_page(f);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(read_ok);
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.selection(), 0);

    struct row_case {
        naomi2::Setting setting;
        int value;
        const char* shown;
    };
    using S = naomi2::Setting;
    // Values are stored as small numbers and shown as text: energy 0 is 180 and 3 is 240, time
    // limit 0 is 30 s and 2 is 60 s. Continue runs the other way round from what one might expect:
    // 0 is On and 1 is Off.
    const row_case table[] = {
        {S::difficulty, 0, "Very easy"}, {S::difficulty, 4, "Very hard"},   {S::difficulty, 7, "-"},
        {S::rounds_cpu, 3, "3"},         {S::energy_cpu, 0, "180"},          {S::energy_player, 3, "240"},
        {S::time_limit, 0, "30 s"},      {S::time_limit, 2, "60 s"},         {S::stage_select, 1, "Selective"},
        {S::continue_play, 0, "On"},     {S::continue_play, 1, "Off"},       {S::versus_finish, 0, "Off"},
        {S::versus_finish, 1, "1 win"},  {S::versus_finish, 2, "2 wins"},    {S::versus_finish, 5, "5 wins"},
    };
    for (const row_case& c : table) {
        const int n = static_cast<int>(c.setting);
        // The range is checked before the call, so arcade_value_text gets only values it has a
        // text for. Difficulty ends at 4, so 7 takes the "-" branch.
        const bool in = c.value >= naomi2::game_setting_ranges()[n].min && c.value <= naomi2::game_setting_ranges()[n].max;
        EXPECT_EQ(in ? frontend::arcade_value_text(n, c.value) : std::string("-"), c.shown) << n << " " << c.value;
    }

    // Through the page: Right at the top of the range and on a value out of
    // range changes nothing; Enter steps as Right.
    values[S::difficulty] = 4;
    press(menu, SDLK_RIGHT);
    EXPECT_EQ(values[S::difficulty], 4);
    EXPECT_FALSE(arcade_changed);
    // An out-of-range value is left as it is, not pulled to the nearest limit, so looking at the
    // page can't alter what the game stored.
    values[S::difficulty] = 7;
    press(menu, SDLK_LEFT);
    EXPECT_EQ(values[S::difficulty], 7);
    EXPECT_FALSE(arcade_changed);
    values[S::difficulty] = 2;
    press(menu, SDLK_RETURN);
    EXPECT_EQ(values[S::difficulty], 3);
    // Only a step that really moved a value sets this flag; the clamped and refused steps above
    // left it false.
    EXPECT_TRUE(arcade_changed);
    press(menu, SDLK_DOWN);  // rounds vs CPU, 1..5
    values[S::rounds_cpu] = 1;
    press(menu, SDLK_LEFT);
    EXPECT_EQ(values[S::rounds_cpu], 1);
    values[S::time_limit] = 2;
    // From row 1, rounds against the CPU, four steps down reach row 5, the time limit.
    for (int i = 0; i < 4; ++i)
        press(menu, SDLK_DOWN);  // time limit
    press(menu, SDLK_RIGHT);
    EXPECT_EQ(values[S::time_limit], 2);

    // Back and in again: the edit is shown, not read again.
    press(menu, SDLK_ESCAPE);
    frontend::arcade_settings_page(f);
    // With an edit pending the page keeps the values in memory. Reading the block again would
    // bring back difficulty 0 and lose the 3.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(values[S::difficulty], 3);
}

// Edits through the page, then what the front end's restart does when the
// menu closes: the board's backup block holds them, with its check values.
TEST_F(game_fake, ArcadeEditsReachTheBoardsBackupBlockWhenWritten) {
    // A length other than the default, so the check values have to be worked out over the length
    // in the block and not over a fixed one.
    make_backup(0x180);
    naomi2::Board board(std::vector<std::uint8_t>(64, 0x09), {}, {});
    board.media.rom = rom;
    // Copies as many bytes as the board's array has, so `sram` must be at least that long.
    std::memcpy(board.sram, sram.data(), sizeof board.sram);
    // Reads the board's own memory, so `back` below shows what the game would find there and not
    // the values pending in the menu.
    f.read_arcade = [&board](naomi2::GameSettings& v) {
        const std::vector<std::uint8_t>& r = board.media.rom;
        return naomi2::game_settings_read(r.data(), r.data() + r.size(), board.sram, v);
    };
    frontend::ArcadePending pending;
    f.arcade_values = &pending.values;
    f.arcade_changed = &pending.changed;
    f.arcade_read_ok = &pending.read_ok;
    menu.open(frontend::game_page(f));
    frontend::arcade_settings_page(f);
    ASSERT_TRUE(pending.read_ok);
    press(menu, SDLK_RIGHT);  // difficulty: Easy
    // Eight steps lead from Difficulty at row 0 to Versus finish at row 8; the two Rights then
    // take it from 0 to 2.
    for (int i = 0; i < 8; ++i)
        press(menu, SDLK_DOWN);  // versus finish
    press(menu, SDLK_RIGHT);
    press(menu, SDLK_RIGHT);
    ASSERT_TRUE(pending.changed);
    // Nothing reaches the game before the write.
    naomi2::GameSettings back;
    ASSERT_TRUE(f.read_arcade(back));
    EXPECT_EQ(back[naomi2::Setting::difficulty], 0);

    testing::internal::CaptureStderr();
    // Puts all pending values into the board's block, prints the given line and clears the changed
    // flag. The flag is what makes the second call below do nothing.
    frontend::write_arcade_values(board, pending, "Arcade: the game's settings changed, saved for its start");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Arcade: the game's settings changed, saved for its start\n");
    EXPECT_FALSE(pending.changed);
    ASSERT_TRUE(f.read_arcade(back));
    EXPECT_EQ(back[naomi2::Setting::difficulty], 1);
    EXPECT_EQ(back[naomi2::Setting::versus_finish], 2);
    // A setting that wasn't edited keeps its value, as the pending set was filled from the block
    // when the page opened.
    EXPECT_EQ(back[naomi2::Setting::rounds_cpu], 1);
    // Nothing pending: nothing written, nothing said.
    testing::internal::CaptureStderr();
    frontend::write_arcade_values(board, pending, "again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(game_fake, ArcadeBeforeTheFirstStartShowsTheNoteServiceSelected) {
    // With both the image and the backup memory zero there is no valid block to read, so the page
    // shows its note in place of the setting rows.
    rom.assign(0x500, 0);
    sram.assign(0x8000, 0);
    menu.open(frontend::game_page(f));
    {
        ui::menu_page p = frontend::make_arcade_settings_page(f);
        EXPECT_EQ(labels(p), (std::vector<std::string>{
                                 "These appear once the game has saved its settings, after its first start.",
                                 "Service menu", "Back"}));
        EXPECT_TRUE(p.rows[0].info);
        EXPECT_EQ(p.help, "");
    }
    frontend::arcade_settings_page(f);
    EXPECT_FALSE(read_ok);
    EXPECT_EQ(menu.selection(), 1);  // Service menu; the note can't be selected
    // The service row closes the menu, ends the pause, brings the sound in line with that and
    // leaves a request for the game to pick up.
    press(menu, SDLK_RETURN);
    EXPECT_FALSE(menu.is_open());
    EXPECT_FALSE(paused);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(service.load(), 1);
}

TEST_F(game_fake, FreeCameraRowRequestsAndRefusesOnline) {
    ui::menu_page p = frontend::display_page(f);
    ui::menu_item& cam = row(p, "Free camera");
    EXPECT_EQ(cam.value(), "Off");
    // The row only leaves a request: 1 for on, 0 for off, -1 for none. It shows the request if
    // there is one and otherwise the camera's real state, so the new value appears before the
    // camera has changed.
    cam.change(+1);
    EXPECT_EQ(camera_request, 1);
    EXPECT_EQ(cam.value(), "On");
    cam.change(-1);  // toggled twice: back where it started
    EXPECT_EQ(camera_request, 0);
    EXPECT_EQ(cam.value(), "Off");
    camera_on = true;
    camera_request = -1;
    EXPECT_EQ(cam.value(), "On");
    cam.change(+1);
    EXPECT_EQ(camera_request, 0);
    online = true;
    EXPECT_EQ(cam.value(), "Not while playing online");
    // Online the row refuses the step, so the earlier request of 0 stays as it was.
    cam.change(+1);
    EXPECT_EQ(camera_request, 0);
}

TEST(FreeCamera, SpeedFromTheEnvironmentHeldInRange) {
    struct c {
        const char* text;
        float speed;
    };
    // The whole text must be a number, so "2x", "fast" and "nan" give the default 1.5. Numbers are
    // held between 0.1875 and 48: "0.01" becomes 0.1875 and "100" becomes 48.
    for (const c& t : {c{nullptr, 1.5f}, c{"", 1.5f}, c{"fast", 1.5f}, c{"3", 3.0f}, c{"0.01", 0.1875f},
                       c{"100", 48.0f}, c{"0.1875", 0.1875f}, c{"48", 48.0f}, c{"2x", 1.5f}, c{"nan", 1.5f}})
        EXPECT_FLOAT_EQ(frontend::free_camera_speed(t.text), t.speed) << (t.text ? t.text : "(unset)");
}

TEST(FreeCamera, MovesBySpeedAndFieldsAndResets) {
    frontend::FreeCamera cam;
    cam.speed = 2;
    auto m = cam.matrix();
    // In a 4 x 4 matrix stored as 16 numbers, the indexes 0, 5, 10 and 15 are the diagonal, so
    // this checks for the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    // Distance is input times speed times fields: 1 x 2 x 3 = 6.
    cam.move(1, 0, 0, 3);  // forward is -z
    EXPECT_FLOAT_EQ(cam.position[2], -6);
    m = cam.matrix();
    EXPECT_FLOAT_EQ(m[14], 6);  // a point ahead comes nearer
    // acos(-1) is pi, so half of it divided by the turn per pixel is the mouse travel for a
    // quarter turn. Forward then points along +x, which the next move shows within rounding.
    cam.turn(std::acos(-1.0f) / 2 / frontend::FreeCamera::kTurnPerPixel, 0);  // a quarter turn right
    cam.move(1, 0, 0, 1);
    EXPECT_NEAR(cam.position[0], 2, 1e-4);
    cam.move(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(cam.position[1], 2);
    // A huge turn stops at about straight up or down; pi / 2 is about 1.5708. Going past it would
    // turn the view upside down.
    cam.turn(0, 1e6);
    EXPECT_LT(cam.pitch, 1.571f);
    cam.reset();
    EXPECT_EQ(cam.position[0], 0);
    EXPECT_EQ(cam.yaw, 0);
    EXPECT_EQ(cam.pitch, 0);
}

// What the Play style and Cabinet rows' restart applies: only to a system
// block the game has made itself, or, on a set's first start, to the block
// built from the game's defaults.
TEST(PlayStyle, AppliedToTheGamesOwnSystemBlockOrBuiltAtAFirstStart) {
    naomi2::Board board(std::vector<std::uint8_t>(64, 0x09), {}, {});
    board.media.rom.assign(0x500, 0);
    const std::uint32_t serial = naomi2::kSerialBdm;
    std::memcpy(&board.media.rom[0x134], &serial, 4);
    Settings s;
    // Points into the board's memory, so each change apply_play_style makes shows up here without
    // fetching the block again.
    std::uint8_t* block = naomi2::system_block(board);
    std::memset(block, 0, 36);
    testing::internal::CaptureStderr();
    // A zeroed block isn't one the game has made, so the call reports no change and leaves all 36
    // bytes alone.
    EXPECT_FALSE(frontend::apply_play_style(board, s));
    EXPECT_TRUE(std::all_of(block, block + 36, [](std::uint8_t v) { return v == 0; }));
    // The game's own block, as its first start leaves it.
    const std::vector<std::uint8_t>& rom = board.media.rom;
    // Built with false and 2, the block already agrees with arcade play and two players, so the
    // first call after it has nothing to change and returns false.
    ASSERT_TRUE(naomi2::game_settings_defaults(block, rom.data(), rom.data() + rom.size(), false, 2));
    s.arcade = true;
    s.cabinet_players = 2;
    EXPECT_FALSE(frontend::apply_play_style(board, s));  // already so
    s.cabinet_players = 1;
    EXPECT_TRUE(frontend::apply_play_style(board, s));
    // The two bits under 0x30 in this byte carry the cabinet: 0 for one player, 0x10 for two.
    EXPECT_EQ(block[2 + 6] & 0x30, 0);
    s.cabinet_players = 2;
    EXPECT_TRUE(frontend::apply_play_style(board, s));
    EXPECT_EQ(block[2 + 6] & 0x30, 0x10);
    const std::vector<std::uint8_t> arcade(block, block + 36);
    s.arcade = false;  // PC: free play
    EXPECT_TRUE(frontend::apply_play_style(board, s));
    EXPECT_NE(std::vector<std::uint8_t>(block, block + 36), arcade);
    EXPECT_EQ(block[2 + 7], 26);
    // A set's first start (no eeprom.bin): the block the game would make, as
    // PC play, whatever the board held before.
    for (std::uint8_t fill : {std::uint8_t(0), std::uint8_t(0x5A)}) {
        // Tried over zeros and over 0x5A bytes: with the last argument true the block is built
        // from the defaults, so its former contents must not show through.
        std::memset(block, fill, 36);
        EXPECT_TRUE(frontend::apply_play_style(board, s, true)) << int(fill);
        EXPECT_EQ(std::memcmp(block + 3, &serial, 4), 0) << int(fill);
        EXPECT_EQ(block[2 + 7], 26) << int(fill);
        EXPECT_EQ(block[2 + 6] & 0x30, 0x10) << int(fill);
    }
    // One line for each of the five calls that returned true, in order; the two that returned
    // false print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "game: arcade play style, 1-player cabinet\ngame: arcade play style, 2-player cabinet\n"
              "game: PC play style, 2-player cabinet\ngame: PC play style, 2-player cabinet\n"
              "game: PC play style, 2-player cabinet\n");
}

}  // namespace
