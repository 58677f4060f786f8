// The Create room page: its rows with and without Listed, the steps, what
// CREATE stores and what leaving keeps, its markup and its keys.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "online/lobby/lobby_requests.h"

#include "online/menus/rooms_texts.h"
#include "online/online_texts.h"
#include "tests/online/menus/online_fixture.h"

namespace {

using namespace online_test;
using entry_test::video;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

// Checks the Create room page from its rows to the room it starts. page() builds a separate page
// for looking at rows and markup, while open_page() puts one on the menu so that keys and presses
// reach it. Name and rules are held by the page and reach settings only through CREATE, whereas
// Listed is written at once. Row numbers in the tests assume that the Listed row is there: name 0,
// Listed 1, the rules 2 to 6, CREATE 7.
struct CreateRoom : online_pages {
    ui::menu_page page() { return online_menu::pages::create_room_page(online, settings, menu, changed); }
    void open_page() { menu.push(page()); }
    std::vector<std::string> labels(const ui::menu_page& p) {
        std::vector<std::string> out;
        for (const ui::menu_item& it : p.rows)
            out.push_back(it.label);
        return out;
    }
    // Reads from a newly built page, so it shows what the settings give and not what was changed
    // on an open page.
    std::string value(int row) { return page().rows[static_cast<std::size_t>(row)].value(); }
};

// Only list state 3 takes the Listed row away, and each row below it then moves up by one, so
// CREATE is row 6 instead of 7. The class last goes to the end of the first group: Listed if
// present, otherwise the name.
TEST_F(CreateRoom, RowsWithAndWithoutTheListedRow) {
    const std::vector<std::string> rules = {"Dural", "Players in the room", "Challenger picks the stage",
                                            "Winner may change character", "Ranking matches"};
    struct row {
        std::int32_t list_state;
        bool listed;
    } rows[] = {{-1, true}, {1, true}, {2, true}, {3, false}};
    for (const row& r : rows) {
        online.browse_state = r.list_state;
        ui::menu_page p = page();
        std::vector<std::string> want = {"Name"};
        if (r.listed)
            want.push_back("Listed in Rooms");
        want.insert(want.end(), rules.begin(), rules.end());
        want.push_back("CREATE");
        EXPECT_EQ(labels(p), want) << r.list_state;
        const int create = r.listed ? 7 : 6;
        EXPECT_EQ(p.selection, create);
        EXPECT_EQ(p.title, "Create room");
        EXPECT_TRUE(p.redraw_on_select);
        const std::string html = p.render(create, false);
        EXPECT_EQ(has(html, "<div class=\"row crow last\" id=\"r0\">"), !r.listed) << html;
        EXPECT_EQ(has(html, "<div class=\"row crow last\" id=\"r1\">"), r.listed);
        EXPECT_TRUE(has(html, "<div class=\"crlist scrolls\" data-row=\"0\" style=\"height: 220dp;\">"));
        const int first = r.listed ? 2 : 1;
        EXPECT_TRUE(has(html, "<div class=\"row crow\" id=\"r" + std::to_string(first) +
                                  "\"><div class=\"cl\">Dural</div><div class=\"cv\"><span class=\"arrow back\">"
                                  "\u2039&nbsp;&nbsp;</span>Off<span class=\"arrow\">&nbsp;&nbsp;\u203a</span>"))
            << html;
        EXPECT_TRUE(has(html, "<div class=\"row btn crgo selected\" id=\"r" + std::to_string(create) + "\">CREATE</div>"));
    }
}

// The shown default is the player's name with 'S ROOM, cut at 16 characters: ABCDEFGHIJ'S ROOM has
// 17 and loses its final M. Building and rendering must leave room_name empty.
TEST_F(CreateRoom, TheDefaultNameIsShownButStoredOnlyByCreate) {
    struct row {
        const char* name;
        const char* shown;
    } rows[] = {{"KEN", "KEN'S ROOM"}, {"ABCDEFGHIJ", "ABCDEFGHIJ'S ROO"}};
    for (const row& r : rows) {
        settings.name = r.name;
        ui::menu_page p = page();
        EXPECT_EQ(p.rows[0].value(), r.shown);
        EXPECT_TRUE(has(p.render(0, false), std::string("<span class=\"fbox\">") + r.shown + "</span>"));
        EXPECT_EQ(settings.room_name, "");
    }
    settings.room_name = "DOJO";
    EXPECT_EQ(value(0), "DOJO");
    // Enter on the name opens the room-name page over this one.
    open_page();
    press(0);
    EXPECT_EQ(menu.top_title(), "Room name");
}

TEST_F(CreateRoom, OpensOnCreateWithTheNoteAndHintsOfTheSelection) {
    online.browse_state = 1;
    settings.room_listed = 1;
    open_page();
    EXPECT_EQ(menu.selection(), 7);
    std::string html = screen();
    EXPECT_TRUE(has(html, "<div class=\"crstrip\"><div>Every rule can be changed later in ROOM SETTINGS. Changes "
                          "count from the next pair seated.</div></div>"))
        << html;
    EXPECT_TRUE(has(html, "<div class=\"foot crfoot\"><div class=\"hint\"><div class=\"key\">Enter</div><div>create"));
    EXPECT_FALSE(has(html, "problem"));
    ui::menu_page p = page();
    // The note and the first hint follow the row passed to render. A selection outside the rows,
    // such as -1 or 9, must fall back to the general note and hint. Each note is matched from its
    // start only.
    struct row {
        int selected;
        bool pad;
        std::string note, first_hint;
    } rows[] = {
        {0, false, "Anyone with the code can watch", "<div class=\"key\">Enter</div><div>change the name"},
        {1, false, "Anyone can see it and join. Anyone with the code can watch", "<div>change</div>"},
        {2, true, "Off: Dural isn't on the select", "<div class=\"key\">\u2039 \u203a</div><div>change</div>"},
        {6, false, "Final Tuned, both players with cards.", "<div>change</div>"},
        {7, true, "Every rule can be changed later", "<div class=\"key\">A</div><div>create"},
        {-1, false, "Anyone with the code can watch", "<div>change</div>"},
        {9, false, "Anyone with the code can watch", "<div>change</div>"},
    };
    for (const row& r : rows) {
        html = p.render(r.selected, r.pad);
        EXPECT_TRUE(has(html, "<div class=\"crstrip\"><div>" + r.note)) << r.selected << html;
        EXPECT_TRUE(has(html, r.first_hint)) << r.selected << html;
        EXPECT_TRUE(has(html, r.pad ? "<div class=\"key\">B</div><div>back" : "<div class=\"key\">Esc</div><div>back"));
    }
    // The page was built while the room was listed, yet its next render gives the new text, so the
    // note reads the setting when it is drawn.
    settings.room_listed = 0;
    EXPECT_TRUE(has(p.render(1, false), "<div class=\"crstrip\"><div>Only players with the code. Anyone"));
}

TEST_F(CreateRoom, PlayersAndRankingStepWithWrapAround) {
    // The steps run from No limit over 2 up to 16 and wrap at both ends. A stored number that
    // isn't a step, such as 7 or 32, is shown as it is but moves as if from No limit: right gives
    // 2, left gives 16.
    struct row {
        std::int32_t stored;
        int dir;
        std::string before, after;
    } players[] = {
        {0, 1, "No limit", "2"},   {0, -1, "No limit", "16"}, {16, 1, "16", "No limit"},
        {7, 1, "7", "2"},          {7, -1, "7", "16"},        {2, -1, "2", "No limit"},
        {12, 1, "12", "16"},       {32, 1, "32", "2"},
    };
    for (const row& r : players) {
        settings.rule_max_players = r.stored;
        ui::menu_page p = page();
        EXPECT_EQ(p.rows[3].value(), r.before);
        p.rows[3].change(r.dir);
        EXPECT_EQ(p.rows[3].value(), r.after) << r.stored << " " << r.dir;
        // The stepped value stays in the page; the setting must still hold the old one.
        EXPECT_EQ(settings.rule_max_players, r.stored);
    }
    // The values cycle through Off as 0, When a win ranks up as 1 and Always as 2, so left from 0
    // wraps to 2.
    struct ranking {
        std::int32_t stored;
        int dir;
        std::string after;
    } rankings[] = {{0, 1, "When a win ranks up"}, {0, -1, "Always"}, {2, 1, "Off"}, {1, -1, "Off"}, {1, 1, "Always"}};
    for (const ranking& r : rankings) {
        settings.rule_ranking = r.stored;
        ui::menu_page p = page();
        p.rows[6].change(r.dir);
        EXPECT_EQ(p.rows[6].value(), r.after) << r.stored << " " << r.dir;
    }
}

TEST_F(CreateRoom, ListedIsStoredAtOnceAndRulesOnlyByCreate) {
    settings.room_listed = 1;
    open_page();
    EXPECT_TRUE(has(screen(), "<div class=\"cl\">Listed in Rooms</div><div class=\"cv\"><span class=\"arrow back\">"
                              "\u2039&nbsp;&nbsp;</span>On<"));
    // Each step on Listed goes straight to settings, and the first is seen to report one change.
    // The value has three states and wraps: left takes 1 to 0 and then 0 to 2, and Escape later
    // does not undo it.
    menu.select(1);
    key(SDL_SCANCODE_LEFT, SDLK_LEFT);
    EXPECT_EQ(settings.room_listed, 0);
    EXPECT_EQ(changes, 1);
    key(SDL_SCANCODE_LEFT, SDLK_LEFT);
    EXPECT_EQ(settings.room_listed, 2);
    // Dural toggled on the page, then Escape: the rule stays as stored.
    menu.select(2);
    key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    EXPECT_TRUE(has(screen(), "id=\"r2\"><div class=\"cl\">Dural</div><div class=\"cv\"><span class=\"arrow back\">"
                              "\u2039&nbsp;&nbsp;</span>On<"));
    send(entry_test::escape());
    EXPECT_EQ(menu.stack_count(), 1u);
    EXPECT_FALSE(settings.rule_dural);
    EXPECT_EQ(settings.room_listed, 2);
    EXPECT_EQ(settings.room_name, "");
}

TEST_F(CreateRoom, CreateWithoutALobbyStoresTheChoicesAndShowsWhy) {
    // Together with the empty setting below, this leaves no lobby, whatever environment the tests
    // are run in.
    unsetenv("VF_LOBBY");
    online.local.game = "vf4";  // the identity: only the lobby is missing
    settings.lobby.clear();
    settings.name = "KEN";
    // Both are set before the page opens and are not touched on it. CREATE must turn rule_side off
    // and keep rule_stage, which tells the two apart.
    settings.rule_side = true;
    settings.rule_stage = true;
    open_page();
    menu.select(2);
    key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);  // Dural on
    menu.select(3);
    key(SDL_SCANCODE_LEFT, SDLK_LEFT);   // 16 players
    menu.select(6);
    key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);  // ranking 2 -> 0
    press(7);
    // The choices are stored before the start is tried, so a failed start keeps them, the page
    // stays open with the reason and no room object is made.
    EXPECT_EQ(menu.top_title(), "Create room");
    EXPECT_TRUE(has(screen(), "<div class=\"problem crproblem\">Online play isn't set up in this build (no lobby).</div>"))
        << screen();
    EXPECT_EQ(settings.room_name, "KEN'S ROOM");
    EXPECT_TRUE(settings.rule_dural);
    EXPECT_FALSE(settings.rule_side);
    EXPECT_TRUE(settings.rule_stage);
    EXPECT_EQ(settings.rule_max_players, 16);
    EXPECT_EQ(settings.rule_ranking, 0);
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(online.room2);
    // A message with markup is shown escaped; a later failure replaces it.
    // (English is fixed: a second language carries the message.)
    tr::apply_language(1);
    const std::string kept = tr::str(tr::text{online_text::NO_LOBBY});
    tr::set_text(1, tr::text{online_text::NO_LOBBY}, "no <lobby> & so");
    press(7);
    // The text table is shared by the whole program, so the old text and language are put back
    // before the check.
    tr::set_text(1, tr::text{online_text::NO_LOBBY}, kept);
    tr::apply_language(0);
    EXPECT_TRUE(has(screen(), "<div class=\"problem crproblem\">no &lt;lobby&gt; &amp; so</div>")) << screen();
}

TEST_F(CreateRoom, CreateStartsTheRoomAndGoesBackToTheOnlinePage) {
    online.local.game = "vf4";
    settings.lobby = "http://127.0.0.1:9";  // loopback; nothing answers
    settings.rule_side = true;
    open();  // the Online page, which the room's page replaces
    open_page();
    press(7);
    // Stops the test if there is no room, as the next lines read through it.
    ASSERT_TRUE(online.room2);
    EXPECT_TRUE(online.room2->creating);
    EXPECT_FALSE(online.room2->rule_side);
    EXPECT_EQ(online.start_kind, 7);
    // The root, Online and Create room made three pages. A successful start removes the last one,
    // so two are left with Online on top.
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.top_title(), "Online");
    EXPECT_EQ(settings.room_name, "JOE'S ROOM");
    // Leaves the room first, then waits for the request threads for at most 500 * 10 ms, about
    // five seconds, so that none is still running when the test ends.
    online.room2_leave();
    // The room's start asked the (absent) lobby on threads of its own.
    for (int i = 0; i < 500 && online_threads.load() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(online_threads.load(), 0);
}

// A repeat event comes from a key that is being held, perhaps since the page above was closed, so
// it must not close this page too. The handler's return value and the stack have to agree: one
// page left after going back, two otherwise.
TEST_F(CreateRoom, EscapeBackspaceAndBGoBackButNotARepeat) {
    struct row {
        SDL_Event e;
        bool back;
    } rows[] = {
        {entry_test::key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true), false},
        {entry_test::backspace(true), false},
        {entry_test::escape(), true},
        {entry_test::backspace(), true},
        {entry_test::button(SDL_CONTROLLER_BUTTON_B), true},
        {entry_test::button(SDL_CONTROLLER_BUTTON_A), false},
    };
    for (const row& r : rows) {
        root();
        open_page();
        // The handler is called on a second page built the same way. It acts on the shared menu,
        // so it closes the page that open_page() pushed.
        ui::menu_page p = page();
        EXPECT_EQ(p.on_event(r.e), r.back);
        EXPECT_EQ(menu.stack_count(), r.back ? 1u : 2u);
    }
}

}  // namespace
