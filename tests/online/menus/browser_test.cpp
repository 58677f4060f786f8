// The browser's keys, its row actions and its markup.
#include "tests/online/menus/online_fixture.h"

namespace {

using namespace online_test;
using entry_test::video;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

// Drives the room browser's menu page and checks the selection, the window position and the markup
// that come out. A test fills online.browse_rows, opens or builds the page, sends keys, pad
// buttons or wheel events, and then reads the menu, the settings or the rendered string. Two
// positions matter: the menu's selected row, where rows 0 to 7 are fixed and the first room is row
// 8, and top, the index of the first visible room. top lives in browser_state(), outside the page,
// so it carries over from one built page to the next until something changes it.
struct Browser : online_pages {
    // Replaces the list with n rooms named R0, R1 and so on, then raises browse_changes as the
    // sign that the rows are new.
    void list(int n) {
        online.browse_rows.clear();
        for (int i = 0; i < n; ++i)
            online.browse_rows.push_back(room("R" + std::to_string(i), "", "H" + std::to_string(i)));
        ++online.browse_changes;
    }
    int top() { return online_menu::browser_state().top; }
    // Builds a fresh page for each call, so settings and rows changed just before are in the
    // markup; only browser_state() carries over.
    std::string render(int selected, bool pad = false) { return build().render(selected, pad); }
    // In SDL a positive y is a turn away from the user, so wheel(1) scrolls up and wheel(-1) down.
    SDL_Event wheel(int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        return e;
    }
};

// The steps run on one open page and each starts where the one before it ended, so their order
// can't be changed without new numbers. Room i is row 8 + i, so 25 rooms end at row 32, and with
// ten visible rooms top can't pass 15. Page down from room 0 gives room 10, row 18, and top moves
// just far enough to show it: 10 - 9 = 1. Page up from room 24 gives room 14, which lies above top
// 15, so top becomes 14.
TEST_F(Browser, PagingTheWheelAndTheEdgesOfTheList) {
    list(25);
    open();
    struct step {
        const char* what;
        std::function<void()> act;
        int selection, top;
    } steps[] = {
        {"room 0", [&] { online_menu::select_room(menu, 25, 0); }, 8, 0},
        {"page down", [&] { key(SDL_SCANCODE_PAGEDOWN); }, 18, 1},
        {"again", [&] { pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); }, 28, 11},
        {"to the last", [&] { key(SDL_SCANCODE_PAGEDOWN); }, 32, 15},
        {"down on the last", [&] { key(SDL_SCANCODE_DOWN); }, 32, 15},
        {"page up", [&] { key(SDL_SCANCODE_PAGEUP); }, 22, 14},
        {"wheel up", [&] { send(wheel(1)); }, 19, 11},
        {"up", [&] { key(SDL_SCANCODE_UP); }, 18, 10},
        {"room 1", [&] { online_menu::select_room(menu, 25, 1); }, 9, 1},
        {"wheel up from room 1", [&] { send(wheel(1)); }, 8, 0},
        {"up on the first room: the filter in force", [&] { key(SDL_SCANCODE_UP); }, 5, 0},
        {"left on All", [&] { key(SDL_SCANCODE_LEFT); }, 5, 0},
        {"right", [&] { pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }, 6, 0},
        {"up from a filter", [&] { key(SDL_SCANCODE_UP); }, 1, 0},
        {"left on QUICK MATCH", [&] { key(SDL_SCANCODE_LEFT); }, 1, 0},
        {"right to More", [&] { for (int i = 0; i < 5; ++i) key(SDL_SCANCODE_RIGHT); }, 4, 0},
        {"page down from a fixed row", [&] { key(SDL_SCANCODE_PAGEDOWN); }, 18, 1},
        {"page up from the name", [&] { menu.select(0); key(SDL_SCANCODE_PAGEUP); }, 8, 0},
        {"wheel down from a fixed row", [&] { menu.select(2); send(wheel(-1)); }, 11, 0},
    };
    // A page moves by ten rooms and a wheel notch by three, both held inside the list: one notch
    // up from room 1 stops at room 0. From a fixed row they count as if from the first visible
    // room, so page down with top 0 lands on room 10 and wheel down on room 3, row 11. Left and
    // right stop at the ends of their group: five presses from QUICK MATCH, row 1, stay on More,
    // row 4.
    for (const step& s : steps) {
        s.act();
        EXPECT_EQ(menu.selection(), s.selection) << s.what;
        EXPECT_EQ(top(), s.top) << s.what;
    }
    // Down on a filter row selects the first visible room.
    online_menu::select_room(menu, 25, 20);
    // Selecting room 20 has scrolled the window to 20 - 9 = 11, and going to a fixed row leaves it
    // there. Down must therefore land on room 11, row 19, and not on room 0.
    menu.select(7);
    key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(menu.selection(), 8 + top());
    EXPECT_EQ(top(), 11);
}

// Calls the page's own handler to see its return value, where false means that the page did not
// take the event. With no rooms there is nowhere to scroll or go down to, but Up from a filter row
// is still the page's own move.
TEST_F(Browser, AnEmptyListLeavesTheKeysToTheMenu) {
    list(0);
    ui::menu_page p = build();
    p.selection = 5;
    menu.push(p);
    EXPECT_FALSE(p.on_event(wheel(1)));
    EXPECT_FALSE(p.on_event(entry_test::key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN)));
    EXPECT_FALSE(p.on_event(entry_test::key(SDL_SCANCODE_DOWN, SDLK_DOWN)));
    EXPECT_TRUE(p.on_event(entry_test::key(SDL_SCANCODE_UP, SDLK_UP)));
}

// Builds the room page for four kinds of row, then checks which page Tab and the pad's Y open from
// the browser. The first action offered is the one selected, so the selection is 0 in each case.
TEST_F(Browser, TabOpensTheNameOrTheRoomPage) {
    Online::RoomRow quick = room("", "", "ANN", true);
    quick.random = true;
    quick.watch = "QXKMPA";
    // The copy keeps its watch code and changes only the play state and a player, so the missing
    // WATCH comes from playing being false and not from a missing code.
    Online::RoomRow over = quick;
    over.playing = false;
    over.p1 = "BOB";
    Online::RoomRow r2 = room("LOUNGE", "ABCDEF", "CY", true);
    r2.room2 = true;
    Online::RoomRow hosted = room("DOJO", "GHJKMN", "DEE", true);
    online.browse_watch = true;
    // A quick match has no room code and so no JOIN. A playing Rooms 2 room offers JOIN without
    // WATCH, while the other playing room with a code offers both, WATCH first.
    struct row {
        Online::RoomRow r;
        std::vector<std::string> labels;
        int selection;
    } rows[] = {
        {quick, {"WATCH", "Back"}, 0},
        {over, {"Back"}, 0},
        {r2, {"JOIN", "Back"}, 0},
        {hosted, {"WATCH", "JOIN", "Back"}, 0},
    };
    for (const row& x : rows) {
        ui::menu_page p = online_menu::pages::room_view(online, settings, menu, changed, x.r);
        std::vector<std::string> labels;
        for (auto& it : p.rows)
            labels.push_back(it.label);
        EXPECT_EQ(labels, x.labels) << x.r.name;
        EXPECT_EQ(p.selection, x.selection);
        EXPECT_EQ(p.title, "Room");
    }
    online.browse_rows = {hosted};
    ++online.browse_changes;
    open();
    // Row 3 is a fixed row, where Tab leads to the name page. Row 8 is the one listed room, where
    // the same action leads to that room's page.
    menu.select(3);
    key(SDL_SCANCODE_TAB);
    EXPECT_EQ(menu.top_title(), "Your name");
    menu.back();
    menu.select(8);
    pad(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(menu.top_title(), "Room");
    key(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(menu.top_title(), "Online");
}

// The press must store the filter, report one change and rebuild the page in place: the stack
// stays at two pages, the root and Online. Row 6 stores filter 1 because the filters begin at row
// 5 with All as 0.
TEST_F(Browser, FilterRowsStoreRebuildAndKeepTheirRow) {
    list(25);
    open();
    // Scrolls down first, to top 11. Selecting a fixed row does not scroll, so a top of 0 after
    // the press shows that the filter change itself put the window back to the start.
    online_menu::select_room(menu, 25, 20);
    press(6);
    EXPECT_EQ(settings.rooms_filter, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(menu.selection(), 6);
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_TRUE(has(screen(), "class=\"row bf on selected\" id=\"r6\""));
}

// Three searches are asked for in turn: one that starts, one that is refused with a reason, and
// one that has to wait for a name. The refused one is counted in asked too, which is why the final
// size is 3.
TEST_F(Browser, QuickMatchStartsOrShowsWhy) {
    open();
    press(1);
    EXPECT_EQ(asked, std::vector<std::string>{"random"});
    EXPECT_EQ(online.mode, 2);
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.top_title(), "Online");
    // Puts the state back to before the first search, as the same online object serves the whole
    // test, and makes the next request fail.
    online.mode = 0;
    online.quick_match = false;
    answer = false;
    online_menu::open_online_page(online, settings, menu, changed);
    press(1);
    EXPECT_TRUE(has(screen(), "<div class=\"bproblem\">no pool</div>"));
    // Without a name the name page comes first, and the search after it.
    settings.name.clear();
    answer = true;
    press(1);
    EXPECT_EQ(menu.top_title(), "Your name");
    send(entry_test::text("ann"));
    send(entry_test::enter());
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(online.mode, 2);
}

TEST_F(Browser, TheRowsOpenTheirPages) {
    struct row {
        int row;
        const char* title;
    } rows[] = {{0, "Your name"}, {2, "Create room"}, {3, "Enter code"}, {4, "More"}};
    for (const row& r : rows) {
        // Opens the browser anew for each row, since the loop below goes back until only the root
        // page is left.
        open();
        press(r.row);
        EXPECT_EQ(menu.top_title(), r.title);
        while (menu.stack_count() > 1)
            menu.back();
    }
}

// The markup.

TEST_F(Browser, CountTextsWindowAndScrollBar) {
    // The bar appears from 11 rooms on, as ten fit the window. Its height is the visible share of
    // the 404dp track: 404 * 10 / 11 gives 367, and 404 * 10 / 100 gives 40. At the end of the
    // list it touches the bottom of the track, 224 + 404 = 628: 261 + 367 for 11 rooms and 588 +
    // 40 for 100. The selected row sets the window, so row 107, room 99, shows rooms 91 to 100.
    struct row {
        int rooms, select;
        std::string count, bar;
    } rows[] = {
        {0, 1, "<div class=\"bcount\"></div>", ""},
        {1, 1, ">1 room<", ""},
        {10, 1, ">10 rooms<", ""},
        {11, 1, ">1\u201310 of 11<", "<div class=\"bsbt\" style=\"top: 224dp; height: 367dp;\"></div>"},
        {11, 18, ">2\u201311 of 11<", "<div class=\"bsbt\" style=\"top: 261dp; height: 367dp;\"></div>"},
        {100, 107, ">91\u2013100 of 100<", "<div class=\"bsbt\" style=\"top: 588dp; height: 40dp;\"></div>"},
    };
    for (const row& r : rows) {
        // Without this the window of the previous case would still be in force and the count text
        // would start from the wrong room.
        online_menu::reset_browser_state();
        list(r.rooms);
        std::string html = render(r.select);
        EXPECT_TRUE(has(html, r.count)) << r.rooms << " " << r.select;
        EXPECT_EQ(has(html, "<div class=\"bsb\" style=\"top: 224dp; height: 404dp;\"></div>"), !r.bar.empty());
        if (!r.bar.empty()) {
            EXPECT_TRUE(has(html, r.bar)) << html;
        }
        // Counts each place where the letters brow occur in the whole page, so any other class or
        // text that contains them would break this count.
        int shown = 0;
        for (std::size_t at = html.find("brow"); at != std::string::npos; at = html.find("brow", at + 1))
            ++shown;
        EXPECT_EQ(shown, std::min(r.rooms, 10));
    }
}

// Renders one quick match, one Rooms 2 room and one open room together. Names, the game title and
// the player's own name carry markup characters, which must come out as entities.
TEST_F(Browser, RoomRowsAndEscapedTexts) {
    Online::RoomRow quick = room("", "", "ANN", true);
    quick.random = true;
    quick.watch = "QXKMPA";
    quick.p2 = "BOB";
    quick.c1 = "JP";
    quick.s1 = 2;
    quick.s2 = 1;
    quick.watchers = 4;
    Online::RoomRow r2 = room("", "ABCDEF", "C<Y&", true);
    r2.room2 = true;
    // The name has 17 characters and is shown as 15 and an ellipsis. The cut is counted on the raw
    // text and the escaping comes after it; the other way round, the entities would use up the
    // length and could be cut in half.
    Online::RoomRow open_room = room("<B>&CO SEVENTEEN!", "GHJKMN", "DEE");
    open_room.c1 = "zz";
    online.browse_rows = {quick, r2, open_room};
    online.browse_watch = true;
    settings.name = "A<B&";
    online.own_country = "JP";
    online.game_title = "Virtua <Fighter>";
    // The page does not keep the order of browse_rows: the quick match is stored first but is row
    // 9, not row 8, and row 10 is the Rooms 2 room.
    std::string html = render(10);
    EXPECT_TRUE(has(html, "<div class=\"c1\"><span class=\"qm\">QUICK MATCH</span></div>"));
    EXPECT_TRUE(has(html, "<div class=\"c2\"><span class=\"nohost\">\u2014</span></div>"));
    EXPECT_TRUE(has(html, "<span class=\"mark\">\u25cf</span><span class=\"pn\"><img class=\"flag s\" "
                          "sprite=\"flag-jp\"/>ANN</span><span class=\"sc\">2\u20131</span><span "
                          "class=\"pn\">BOB</span>"));
    EXPECT_TRUE(has(html, "<div class=\"c5\">4</div><div class=\"c7\">WATCH</div>"));
    // A playing Rooms 2 room is joined, and its hint says so.
    EXPECT_TRUE(has(html, "C&lt;Y&amp;'S ROOM"));
    EXPECT_TRUE(has(html, "<div class=\"c5\"></div><div class=\"c7\">JOIN</div>"));
    EXPECT_TRUE(has(html, "<div class=\"key\">Enter</div><div>join</div>"));
    EXPECT_TRUE(has(html, "<div class=\"key\">Tab</div><div>room</div>"));
    EXPECT_TRUE(has(html, "&lt;B&gt;&amp;CO SEVENTEE\u2026"));
    EXPECT_TRUE(has(html, "<span class=\"mark open\">\u25cb</span><span class=\"wt\">Open</span>"));
    EXPECT_TRUE(has(html, "<div class=\"c2\">DEE</div>"));  // an unknown country draws no flag
    EXPECT_TRUE(has(html, "<div class=\"bgame\">Virtua &lt;Fighter&gt;</div>"));
    EXPECT_TRUE(has(html, "<div class=\"who\">Playing as</div><img class=\"flag\" sprite=\"flag-jp\"/><div "
                          "class=\"me\">A&lt;B&amp;</div>"));
    EXPECT_TRUE(has(html, "<div class=\"bnote\">"));
    EXPECT_FALSE(has(html, "class=\"live\""));
    // On the quick match's row the first hint watches; on a fixed row it selects.
    EXPECT_TRUE(has(render(9), "<div class=\"key\">Enter</div><div>watch</div>"));
    std::string fixed = render(2, true);
    EXPECT_TRUE(has(fixed, "<div class=\"key\">A</div><div>select</div></div><div class=\"hint\"><div "
                           "class=\"key\">Y</div><div>name</div>"));
    EXPECT_TRUE(has(fixed, "<div class=\"key\">LB/RB</div><div>page</div>"));
    // The search covers the whole markup, so with the pad in use the word may not stand anywhere
    // on the page, not only in the hints.
    EXPECT_FALSE(has(fixed, "Enter"));
    settings.name.clear();
    players = 7;
    html = render(1);
    EXPECT_TRUE(has(html, "<div class=\"me\">Set your name</div>"));
    EXPECT_TRUE(has(html, "<span class=\"abs\"><span class=\"live\"></span>7 online</span>"));
}

// The text depends first on browse_state and, once that is 1, on whether the filter hides rooms or
// there are none. With filter 2 and no rooms at all the general text is expected, as pointing to
// All would not help.
TEST_F(Browser, TheEmptyListSaysWhy) {
    struct row {
        int state, filter;
        bool others;
        std::string title, second;
        bool bad;
    } rows[] = {
        {0, 0, false, "Looking for rooms...", "", false},
        {2, 0, false, "Can't reach the online service right now.", "Trying again by itself.", true},
        {3, 0, false, "Rooms aren't available right now.", "Quick match and Enter code still work.", false},
        {1, 1, true, "No open rooms right now.", "All shows every room.", false},
        {1, 2, true, "Nobody's playing in a listed room right now.", "All shows every room.", false},
        {1, 0, false, "No rooms right now.", "Create one, or Quick match", false},
        {1, 2, false, "No rooms right now.", "Create one, or Quick match", false},
    };
    for (const row& r : rows) {
        online.browse_state = r.state;
        settings.rooms_filter = r.filter;
        online.browse_rows.clear();
        // Makes two rooms that the filter must hide: both playing for filter 1, which shows open
        // rooms, and both waiting for filter 2, which shows playing ones.
        if (r.others)
            online.browse_rows = {room("A", "AAAAAA", "A", r.filter == 1), room("B", "", "B", r.filter == 1)};
        if (r.filter == 2 && r.others)
            for (auto& x : online.browse_rows)
                x.playing = false;
        std::string html = render(1);
        std::string bad = r.bad ? " bad" : "";
        EXPECT_TRUE(has(html, "<div class=\"bempty" + bad + "\">" + r.title + "</div>")) << r.title;
        EXPECT_TRUE(has(html, "<div class=\"bicon" + bad + "\"><div style=\"top: 9dp;\"></div>"));
        EXPECT_EQ(has(html, "bempty2"), !r.second.empty()) << r.title;
        // The expected second line is only matched from its start, so a case may give just the
        // first words of a longer text.
        if (!r.second.empty()) {
            EXPECT_TRUE(has(html, "<div class=\"bempty2\">" + r.second)) << r.title;
        }
    }
    // No lobby: the Play by address line.
    settings.lobby = "none";
    // browse_state is still 1 from the last case, so the missing lobby has to win over the text
    // for an empty list.
    settings.rooms_filter = 0;
    online.browse_rows.clear();
    std::string html = render(1);
    EXPECT_TRUE(has(html, "<div class=\"bempty\">Online play isn't set up in this build (no lobby).</div>"
                          "<div class=\"bempty2\">Play by address: Same network, or a VPN: no code, no lobby.</div>"));
}

// The first build takes the twenty rooms as known, so after the next change only the added one
// counts as new: 1 and not 21.
TEST_F(Browser, NewRoomsShowOnlyWhileScrolledDown) {
    list(20);
    build();
    online.browse_rows.push_back(room("NEW", "NNNNNN", "N"));
    ++online.browse_changes;
    build();
    EXPECT_EQ(online_menu::browser_state().new_above, 1);
    ui::menu_page p = build();
    // Scrolls by hand. Row 9 + 8 is room 9, inside the window of rooms 5 to 14, so rendering it
    // does not move top.
    online_menu::browser_state().top = 5;
    EXPECT_TRUE(has(p.render(9 + 8, false), "<span class=\"bnewc\">1 new above</span>"));
    EXPECT_TRUE(has(p.render(1, false), "bnewc"));  // top stays 5 on a fixed row
    // Back at the top the new rooms are in view: the render drops the note and also sets the count
    // to 0, so scrolling down again does not bring it back.
    online_menu::browser_state().top = 0;
    EXPECT_FALSE(has(p.render(1, false), "bnewc"));
    EXPECT_EQ(online_menu::browser_state().new_above, 0);
}

// The first number is the selected row and the second the button's own; they are equal in the
// first call, which adds the selected class. The last argument marks the filter in force.
TEST_F(Browser, FilterButtonsAndFlags) {
    EXPECT_EQ(online_menu::filter_button_html(6, 6, tr::text{506}, true),
              "<div class=\"row bf on selected\" id=\"r6\">All</div>");
    EXPECT_EQ(online_menu::filter_button_html(1, 7, tr::text{508}, false), "<div class=\"row bf\" id=\"r7\">Playing</div>");
    for (const char* c : {"us", "US", "Us", "uS"})
        EXPECT_EQ(online_menu::flag_html(c, "flag s"), "<img class=\"flag s\" sprite=\"flag-us\"/>");
    EXPECT_EQ(online_menu::flag_html("JP", "flag r2f").size(), 40u);
    EXPECT_EQ(online_menu::flag_html("AD", ""), "<img class=\"\" sprite=\"flag-ad\"/>");
    EXPECT_EQ(online_menu::flag_html("ZW", "f"), "<img class=\"f\" sprite=\"flag-zw\"/>");
    EXPECT_EQ(online_menu::flag_html("XX", "f"), "<img class=\"f\" sprite=\"flag-xx\"/>");
    // Wrong lengths, characters that aren't letters and the pairs AC and TA give no image at all.
    // The character @ comes just before A, so it tests the lower edge of the letter range.
    for (const char* c : {"", "U", "USA", "AC", "TA", "1A", "@@", "u\x01"})
        EXPECT_EQ(online_menu::flag_html(c, "f"), "") << c;
}

}  // namespace
