// The online driver's upkeep of the Online page's screens: a form the
// online state no longer calls for is replaced even when the state moved
// on between two frames.
#include <gtest/gtest.h>

#include <type_traits>

#include "online/menus/online_page.h"
#include "online/online_frame.h"
#include "tests/ui/entry/entry_events.h"

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Upkeep : ::testing::Test {
    Online online;
    ui::game_menu menu;
    OnlineSettings settings;
    OnlineFrameContext c;
    bool running = false, paused = false, swapped = false, watching = false, held = false;
    std::uint16_t carried = 0;
    std::uint64_t ms = 10000;

    void SetUp() override {
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        menu.ticks = [this] { return ms; };
        online.log_sink = [](const std::string&) {};
        settings.name = "JOE";
        c.online = &online;
        c.menu = &menu;
        c.online_settings = &settings;
        c.root_page = [] {
            ui::menu_page p;
            p.title = "PAUSED";
            p.rows.resize(2);
            p.rows[1].key = "online";
            return p;
        };
        c.online_page = [this] { return online_menu::page(online, settings, menu, [] {}); };
        c.online_running = &running;
        c.user_paused = &paused;
        c.carried_start_bits = &carried;
        c.backup_swapped = &swapped;
        c.online_watching = &watching;
        c.hold = [this] { held = true; };
        c.release = [this] { held = false; };
        c.hold_requested = [this] { return held; };
        c.start_key_name = [] { return std::string("START"); };
        c.ticks = [this] { return ms; };
        c.now_ms = [this] { return double(ms); };
        c.log = [](const std::string&) {};
        menu.open(c.root_page());
        menu.push(c.online_page());
    }
    void frame() {
        ms += 16;
        drive_online_frame(c);
    }
};

TEST_F(Upkeep, ARoomThatFailedBetweenTwoFramesGivesWayToTheFailureScreen) {
    frame();
    // Twice: Enter code, then TRY AGAIN, each entering a room whose page is
    // on top and failing before the driver's next frame saw the room.
    for (int i = 0; i < 2; ++i) {
        ++online.attempt;
        online.error = tr::line{};
        online.room2 = std::make_unique<std::remove_reference_t<decltype(*online.room2)>>();
        menu.replace(c.online_page(), -1);
        ASSERT_FALSE(has(menu.screen_doc()->markup(), "COULDN'T CONNECT"));
        online.room2.reset();
        online.error = tr::make_line("There's no room ZZZ-ZZZ.");
        frame();
        EXPECT_TRUE(has(menu.screen_doc()->markup(), "COULDN'T CONNECT")) << i;
    }
    // BACK: the browser, and it stays.
    menu.handle_event(entry_test::escape());
    frame();
    EXPECT_FALSE(has(menu.screen_doc()->markup(), "COULDN'T CONNECT"));
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.top_title(), "Online");
}

}  // namespace
