// The creator's room settings page over a hand-made room: the rows'
// values, the steps, the exact bodies the lobby is sent, the owner-only
// refusal and closing the room.
#include "online/online_texts.h"
#include "tests/online/menus/room2_fixture.h"
#include "tests/online/wait.h"
#include "tests/support/online_parts.h"

namespace {

using namespace online_test;
using v = std::vector<std::string>;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

struct RoomSettings : room_pages {
    // Builds the page directly, so its rows can be read and changed without the menu host.
    ui::menu_page page() { return online_menu::pages::room2_settings_page(online, settings, menu, changed); }
    // A room this member created. The quote inside the key is deliberate: a sent body is right
    // only if it comes out escaped, as OK\"1.
    Online::Room2& owned() {
        Online::Room2& r = room(0);
        r.owner_key = "OK\"1";
        r.room_name = "KEN'S ROOM";
        return r;
    }
    // What each row shows at this moment. Rows without a value, such as Close the room and Back,
    // give an empty string, which keeps the indexes in step with the rows.
    std::vector<std::string> values(const ui::menu_page& p) {
        std::vector<std::string> out;
        for (const ui::menu_item& it : p.rows)
            out.push_back(it.value ? it.value() : "");
        return out;
    }
    // Searches from the newest request back, since one test sends the same operation many times.
    // Empty when none of that kind was recorded.
    std::string last_body(const std::string& op) {
        for (auto it = rooms2_of(online).room2_requests.rbegin(); it != rooms2_of(online).room2_requests.rend(); ++it)
            if (it->op == op)
                return it->body;
        return "";
    }
    void TearDown() override {
        rooms2_of(online).room2_requests.clear();
        room_pages::TearDown();
    }
};

TEST_F(RoomSettings, RowsAndTheirValues) {
    settings.rule_dural = true;
    settings.rule_max_players = 8;
    settings.rule_stage = false;
    settings.rule_ranking = 1;
    // Out of the room: the create room page's rules and Listed off.
    ui::menu_page p = page();
    EXPECT_EQ(p.title, "Room settings");
    EXPECT_EQ(p.selection, -1);
    EXPECT_EQ(qv::labels(p), (v{"Listed in Rooms", "Dural", "Players in the room", "Challenger picks the stage",
                                "Winner may change character", "Ranking matches", "Close the room", "Back"}));
    EXPECT_EQ(values(p), (v{"Off", "On", "8", "Off", "Off", "When a win ranks up", "", ""}));
    for (const ui::menu_item& it : p.rows)
        EXPECT_TRUE(it.key.empty());
    // With no room there is nothing to edit: the change is ignored and Dural still reads On.
    p.rows[1].change(1);
    EXPECT_EQ(values(p)[1], "On");

    // In a room whose rules the lobby gave.
    Online::Room2& r = owned();
    // p was built before this room existed and is not built again. Its value functions read the
    // room when called, which is why the same page now shows the room's rules.
    r.listed = true;
    r.has_rules = true;
    r.rule_dural = false;
    r.rule_max = 0;
    r.rule_stage = true;
    r.rule_change = true;
    // Beyond the 0 to 2 that the row steps through, yet still shown as a setting, Always.
    r.rule_ranking = 5;
    EXPECT_EQ(values(p), (v{"On", "Off", "No limit", "On", "On", "Always", "", ""}));
    r.rule_ranking = 0;
    EXPECT_EQ(values(p)[5], "Off");
}

// Both rows wrap round at their ends. Players go through a fixed list in which 0 means no limit:
// up from 16 gives 0, down from 0 gives 16. A number not on the list steps as if it were 0, so 7
// goes up to 2 and down to 16. Ranking goes round 0, 1, 2.
TEST_F(RoomSettings, StepsOfPlayersAndRanking) {
    struct row {
        int row;
        std::int32_t from;
        int dir;
        std::int32_t to;
    } rows[] = {{2, 16, 1, 0}, {2, 0, -1, 16}, {2, 7, 1, 2}, {2, 7, -1, 16}, {2, 4, 1, 5}, {2, 10, -1, 8},
                {5, 2, 1, 0},  {5, 0, -1, 2},  {5, 1, 1, 2},  {5, 1, -1, 0}};
    for (const row& c : rows) {
        Online::Room2& r = owned();
        // Makes the step start from the room's own values instead of the create room page's.
        r.has_rules = true;
        (c.row == 2 ? r.rule_max : r.rule_ranking) = c.from;
        page().rows[static_cast<std::size_t>(c.row)].change(c.dir);
        EXPECT_EQ(c.row == 2 ? online.room2->rule_max : online.room2->rule_ranking, c.to)
            << c.row << " " << c.from << " " << c.dir;
    }
}

TEST_F(RoomSettings, TheBodiesTheLobbyIsSent) {
    Online::Room2& r = owned();
    // Rules the lobby did not send: the create room page's, with the edit.
    settings.rule_side = true;
    settings.rule_max_players = 4;
    // Set on the room while has_rules is off, so it must not count: the body below says custom
    // false, as the settings do.
    r.rule_custom = true;
    const std::int32_t version = r.view_version;
    ui::menu_page p = page();
    p.rows[1].change(1);
    // One edit sends the full set of rules, not just the changed one: side and max come from the
    // settings, dural from the press.
    EXPECT_EQ(last_body("rules"), "{\"code\":\"ABCDEF\",\"owner_key\":\"OK\\\"1\",\"rules\":{\"side\":true,\"dural\":true,"
                                  "\"custom\":false,\"max\":4,\"stage\":true,\"change\":false,\"ranking\":2}}");
    // From the first edit on the room holds rules of its own, and later edits build on those.
    EXPECT_TRUE(online.room2->has_rules);
    EXPECT_TRUE(online.room2->rule_dural);
    EXPECT_FALSE(online.room2->rule_custom);
    EXPECT_EQ(online.room2->rule_max, 4);
    // The revision moves so that an open page showing the room knows to build itself again.
    EXPECT_EQ(online.room2->view_version, version + 1);
    EXPECT_EQ(count("online: Rooms 2: the room's rules: the winner may change side yes, character no, Dural yes, "
                    "players at most 4, the challenger's stage select yes"),
              1);
    // Three steps down from 4 in all: 3 here, then 2, then 0, which is sent as 0 and logged as no
    // limit.
    p.rows[2].change(-1);
    EXPECT_TRUE(has(last_body("rules"), "\"max\":3,"));
    p.rows[2].change(-1);
    p.rows[2].change(-1);
    EXPECT_TRUE(has(last_body("rules"), "\"max\":0,"));
    EXPECT_EQ(count("players at most no limit"), 1);

    // The body carries the ready time held between 5000 and 60000 ms, while the log names the
    // room's own value in seconds: 2000 is sent as 5000 and logged as 2 s. A negative time is
    // logged as 0 s.
    struct row {
        std::int32_t ready_ms;
        const char* sent;
        const char* said;
    } rows[] = {{15000, "15000", "the ready check 15 s"},
                {2000, "5000", "the ready check 2 s"},
                {90000, "60000", "the ready check 90 s"},
                {1000, "5000", "the ready check 1 s"},
                {120000, "60000", "the ready check 120 s"},
                {-7, "5000", "the ready check 0 s"},
                {10000000, "60000", "the ready check 10000 s"}};
    // Follows the flag that each press flips, so the rows take turns between listed and not
    // listed, starting with listed.
    bool listed = false;
    for (const row& c : rows) {
        online.room2->ready_ms = c.ready_ms;
        p.rows[0].change(1);
        listed = !listed;
        EXPECT_EQ(online.room2->listed, listed);
        EXPECT_EQ(last_body("settings"), std::string("{\"code\":\"ABCDEF\",\"owner_key\":\"OK\\\"1\",\"room\":\"KEN'S "
                                                     "ROOM\",\"listed\":") +
                                             (listed ? "true" : "false") + ",\"ready_ms\":" + c.sent + "}");
        // Exactly one, although the log keeps the earlier rows' lines: no two rows share the same
        // wording.
        EXPECT_EQ(count(std::string("online: Rooms 2: the room's settings: ") + (listed ? "listed" : "not listed") +
                        ", " + c.said),
                  1)
            << c.ready_ms;
    }
}

TEST_F(RoomSettings, OnlyTheCreatorChangesTheRoom) {
    Online::Room2& r = room(2);
    r.has_rules = true;
    r.rule_dural = false;
    const std::int32_t version = r.view_version;
    ui::menu_page p = page();
    p.rows[1].change(1);
    EXPECT_FALSE(online.room2->rule_dural);
    // A refused edit leaves the revision alone, so no page is rebuilt for it.
    EXPECT_EQ(online.room2->view_version, version);
    EXPECT_TRUE(rooms2_of(online).room2_requests.empty());
    EXPECT_EQ(count("online: Rooms 2: the room's rules not changed: only its creator can"), 1);
    ASSERT_EQ(online.messages.size(), 1u);
    EXPECT_EQ(online.messages.back().kind, 6);
    EXPECT_EQ(tr::render(online.messages.back().line, 0), "Only the room's creator can change its rules.");
    // Listed flips the shown flag and sends nothing.
    p.rows[0].change(1);
    EXPECT_TRUE(online.room2->listed);
    EXPECT_TRUE(rooms2_of(online).room2_requests.empty());

    // Out of the room: nothing changes, nothing is sent.
    online.room2.reset();
    settings.rule_dural = false;
    p.rows[1].change(1);
    p.rows[0].change(1);
    // The page shows the create room page's rules when out of the room, but must not write to
    // them.
    EXPECT_FALSE(settings.rule_dural);
    EXPECT_TRUE(rooms2_of(online).room2_requests.empty());
    // Still the one message from the refused rule: neither the Listed presses nor the edit without
    // a room add another.
    EXPECT_EQ(online.messages.size(), 1u);
}

TEST_F(RoomSettings, CloseTakesEveryPageOfTheRoomAway) {
    owned();
    open();
    ASSERT_EQ(menu.top_title(), "Online");
    press_label("ROOM SETTINGS");
    ASSERT_EQ(menu.top_title(), "Room settings");
    // Row 6 is Close the room, row 7 Back.
    press(6);
    EXPECT_EQ(online.room2, nullptr);
    // Three pages were open: root, Online and the settings. The settings page goes, and the Online
    // page left on top shows its out-of-room form.
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.top_title(), "Online");
    EXPECT_TRUE(has(rows_markup() + screen(), "QUICK MATCH"));
    // The code ABCDEF is logged in two halves with a dash.
    EXPECT_EQ(count("online: Rooms 2: closed room ABC-DEF"), 1);
    ASSERT_FALSE(online.messages.empty());
    EXPECT_EQ(online.messages.back().kind, 6);
    EXPECT_EQ(tr::render(online.messages.back().line, 0), "The room was closed.");
    EXPECT_TRUE(qvtest::online_threads_gone());

    // Not the creator: Close only goes back.
    room(2);
    open();
    // Pushed by hand, because the room page offers ROOM SETTINGS to the creator alone.
    menu.push(page());
    press(6);
    EXPECT_NE(online.room2, nullptr);
    EXPECT_EQ(menu.top_title(), "Online");
    // Still the line from the first close; this press added none.
    EXPECT_EQ(count("closed room"), 1);
    // Back leaves this page alone.
    menu.push(page());
    press(7);
    EXPECT_EQ(menu.top_title(), "Online");
}

}  // namespace
