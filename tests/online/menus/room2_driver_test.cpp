// The room page under the online driver's page upkeep: opened on its own
// when the player is left alone at the table (on LEAVE ROOM, with nothing
// to watch), rebuilt on the room's revision with the player kept on the
// same button, and left alone under the room settings page.
#include "online/online_frame.h"
#include "tests/online/menus/room2_fixture.h"

namespace {

using namespace online_test;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

struct RoomPageDriver : room_pages {
    OnlineFrameContext c;
    bool running = false, paused = true, swapped = true, watching = false, held = false;
    std::uint16_t carried = 0;

    void SetUp() override {
        room_pages::SetUp();
        menu.close();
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
        // As the front end builds it: told whether the driver opened it.
        c.online_page = [this] {
            online_menu::auto_opened = c.state.online_page_auto;
            ui::menu_page p = online_menu::page(online, settings, menu, changed);
            online_menu::auto_opened = false;
            return p;
        };
        c.online_running = &running;
        c.user_paused = &paused;
        c.carried_start_bits = &carried;
        c.backup_swapped = &swapped;
        c.online_watching = &watching;
        c.hold = [this] { held = true; };
        c.release = [this] { held = false; };
        c.hold_requested = [this] { return held; };
        c.start_key_name = [] { return std::string("START"); };
        c.ticks = [this] { return ticks; };
        c.now_ms = [this] { return online.now_ms; };
        c.log = [this](const std::string& l) { lines.push_back(l); };
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ticks += 100;
            online.now_ms += 100;
            drive_online_frame(c);
        }
    }
};

TEST_F(RoomPageDriver, OpenedOnItsOwnRebuiltOnTheRevisionNotUnderItsSettings) {
    Online::Room2& r = room(0);
    r.owner_key = "ownerkey";
    r.has_seat_a = true;
    r.seat_a = member("ANN");
    frames(40);
    ASSERT_TRUE(menu.is_open());
    EXPECT_EQ(menu.top_title(), "Online");
    EXPECT_EQ(selected_label(), "LEAVE ROOM");

    // The player moves to READY; a state of the room moves the revision.
    menu.select(0);
    EXPECT_EQ(selected_label(), "READY: ON");
    online.room2->line_pos = 1;
    online.room2->called = online.room2->has_call = true;
    online.room2->call_deadline = online.now_ms + 15000;
    ++online.room2->view_version;
    frames(1);
    EXPECT_EQ(qv::labels(build())[0], "READY NOW");
    EXPECT_EQ(menu.selection(), 0);
    EXPECT_TRUE(has(screen(), "id=\"r0\">READY NOW</div>"));

    // Under the settings page nothing is rebuilt; back on the room page it is.
    menu.select(3);  // ROOM SETTINGS: READY NOW, SKIP THIS TURN, LEAVE LINE, ROOM SETTINGS
    ASSERT_EQ(selected_label(), "ROOM SETTINGS");
    pad(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(menu.top_title(), "Room settings");
    online.room2->called = online.room2->has_call = false;
    ++online.room2->view_version;
    frames(2);
    EXPECT_EQ(menu.top_title(), "Room settings");
    menu.back();
    frames(1);
    EXPECT_TRUE(has(screen(), "id=\"r0\">READY: ON</div>")) << screen();
    EXPECT_EQ(selected_label(), "ROOM SETTINGS");
}

}  // namespace
