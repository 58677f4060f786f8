// The Online page's choice of form, the browser's list and selection, the
// refresh, and the ways back to the Online page.
#include <type_traits>

#include "tests/online/menus/online_fixture.h"
#include "tests/support/menu_rows.h"

namespace {

using namespace online_test;
using entry_test::video;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

using OnlinePage = online_pages;

// Modes 1, 2 and 4 give the one-row STOP screen, while a running match, mode 3, gets the same
// browser as idle. With mode 0 an error wins over a last match, which the fourth case pins by
// setting both. The browser has eight rows when no room is listed, so the room at index i sits at
// row 8 + i, and later cases count on that.
TEST_F(OnlinePage, ChoosesItsFormFromTheOnlineState) {
    struct row {
        const char* what;
        int mode;
        bool error, last_match;
        std::vector<std::string> labels;
        int selection;
        bool hook;
    } rows[] = {
        {"hosting", 1, false, false, {"STOP"}, 0, true},
        {"joining", 2, false, false, {"STOP"}, 0, true},
        {"watching", 4, false, false, {"STOP"}, 0, true},
        {"failed, even with a last match", 0, true, true, {"Try again", "Back"}, 0, true},
        {"a last match", 0, false, true, {"Play again", "Back"}, 0, true},
        {"a match runs", 3, false, false, {"Your name", "QUICK MATCH", "Create room", "Enter code", "More", "All",
                                            "Open", "Playing"}, 1, true},
        {"idle", 0, false, false, {"Your name", "QUICK MATCH", "Create room", "Enter code", "More", "All", "Open",
                                   "Playing"}, 1, true},
    };
    for (const row& r : rows) {
        online.mode = r.mode;
        online.error = r.error ? tr::make_line("it broke") : tr::line{};
        // A fresh record each round, so nothing from the case before stays behind the valid flag.
        online.last_match = Online::LastMatch{};
        online.last_match.valid = r.last_match;
        // Without the reset the browser could come back on a remembered row; selection 1, QUICK
        // MATCH, is what it takes with nothing remembered.
        online_menu::reset_browser_state();
        ui::menu_page p = build();
        EXPECT_EQ(p.title, "Online") << r.what;
        EXPECT_EQ(qv::labels(p), r.labels) << r.what;
        EXPECT_EQ(p.selection, r.selection) << r.what;
        EXPECT_EQ(static_cast<bool>(p.on_event), r.hook) << r.what;
    }
}

// Mode 1 alone would give STOP, so the single LEAVE ROOM row shows that a held room outranks the
// mode. Nothing in the record is filled in: that it exists is enough to choose this form.
TEST_F(OnlinePage, AHeldRoomShowsItsPageWhateverTheMode) {
    online.room2 = std::make_unique<std::remove_reference_t<decltype(*online.room2)>>();
    online.mode = 1;
    ui::menu_page p = build();
    EXPECT_EQ(p.title, "Online");
    EXPECT_EQ(qv::labels(p), std::vector<std::string>{"LEAVE ROOM"});
}

// Open rooms come before playing ones. Open rooms go by region match, then by rising since: with
// "EU", O1 leads despite its since of 9. Playing rooms go by falling watchers, then by rising
// since: P2 has 7 watchers, and P3 and P1 tie at 2, so P3's since of 1 beats P1's 5. Filter 0
// keeps both kinds, 1 the open ones, 2 the playing ones.
TEST_F(OnlinePage, BrowserOrdersFiltersAndStaysStable) {
    auto r = [](const char* name, bool playing, int watchers, int since, const char* region) {
        Online::RoomRow x = room(name, "", name, playing);
        x.watchers = watchers;
        x.since = since;
        x.region = region;
        return x;
    };
    std::vector<Online::RoomRow> all = {r("P1", true, 2, 5, ""),  r("O1", false, 0, 9, "EU"),
                                        r("P2", true, 7, 9, ""),  r("O2", false, 0, 3, "JP"),
                                        r("O3", false, 0, 3, "US"), r("P3", true, 2, 1, ""),
                                        r("O4", false, 0, 3, "US")};
    auto names = [](const std::vector<Online::RoomRow>& v) {
        std::vector<std::string> out;
        for (const auto& x : v)
            out.push_back(x.name);
        return out;
    };
    using v = std::vector<std::string>;
    // In the region first, then by since; two equal rows keep the lobby's order.
    EXPECT_EQ(names(online_menu::browser_rows(all, 0, "JP")), (v{"O2", "O3", "O4", "O1", "P2", "P3", "P1"}));
    EXPECT_EQ(names(online_menu::browser_rows(all, 0, "EU")), (v{"O1", "O2", "O3", "O4", "P2", "P3", "P1"}));
    EXPECT_EQ(names(online_menu::browser_rows(all, 1, "")), (v{"O2", "O3", "O4", "O1"}));
    EXPECT_EQ(names(online_menu::browser_rows(all, 2, "")), (v{"P2", "P3", "P1"}));
    // A filter outside 0 to 2 still gives a list: 7 acts as 2 does.
    EXPECT_EQ(names(online_menu::browser_rows(all, 7, "")), (v{"P2", "P3", "P1"}));
}

// The key holds the watch code and the host between bars and keeps empty parts in place. The
// room's name is not in it: a room named R14 has the key "||H14" further down. A random room is
// titled QUICK MATCH although its host alone would give ANN'S ROOM.
TEST_F(OnlinePage, RoomTitlesAndKeys) {
    Online::RoomRow quick = room("", "", "ANN", true);
    quick.random = true;
    quick.watch = "QXKMPA";
    EXPECT_EQ(online_menu::room_title(quick), "QUICK MATCH");
    EXPECT_EQ(online_menu::room_key(quick), "|QXKMPA|ANN");
    EXPECT_EQ(online_menu::room_title(room("DOJO", "ABCDEF", "ANN")), "DOJO");
    EXPECT_EQ(online_menu::room_title(room("", "ABCDEF", "ANN")), "ANN'S ROOM");
}

// Sixteen bytes pass whole; a longer title keeps at most 15 bytes and gains the ellipsis, which
// isn't counted. In the fourth case 13 letters leave two bytes, too few for a three-byte kana, so
// the cut falls back to 13. The last title is 18 bytes, and five kana fill the 15 exactly.
TEST_F(OnlinePage, TitlesLongerThanSixteenBytesAreCutOnACharacterBoundary) {
    struct row {
        std::string title, shown;
    } rows[] = {
        {"SIXTEEN BYTES OK", "SIXTEEN BYTES OK"},
        {"SEVENTEEN BYTES!!", "SEVENTEEN BYTES\u2026"},
        // A translated format: a two-byte letter across byte 15 goes whole.
        {"ABCDEFGHIJKLMN\u00c9XYZ", "ABCDEFGHIJKLMN\u2026"},
        {"ABCDEFGHIJKLM\u30eb\u30fc\u30e0", "ABCDEFGHIJKLM\u2026"},
        {"\u30eb\u30fc\u30e0\u30eb\u30fc\u30e0", "\u30eb\u30fc\u30e0\u30eb\u30fc\u2026"},
    };
    for (const row& r : rows)
        EXPECT_EQ(online_menu::cut_title(r.title), r.shown) << r.title;
}

// The first listing only sets what is known, so A and B count as none. After that, a build under a
// new browse_changes adds the rooms it hasn't met.
TEST_F(OnlinePage, NewRoomsAreCountedOnceAfterTheFirstListing) {
    online.browse_rows = {room("A", "AAAAAA", "A"), room("B", "BBBBBB", "B")};
    online.browse_changes = 1;
    build();
    EXPECT_EQ(online_menu::browser_state().new_above, 0);
    online.browse_rows.push_back(room("C", "CCCCCC", "C"));
    online.browse_changes = 2;
    build();
    EXPECT_EQ(online_menu::browser_state().new_above, 1);
    build();  // the same generation counts nothing
    // C goes and comes back over two listings. The count stays at 1, so a room once met stays
    // known after it leaves the list; if only the last listing were remembered, C would count
    // again.
    online.browse_rows.pop_back();
    online.browse_changes = 3;
    build();
    online.browse_rows.push_back(room("C", "CCCCCC", "C"));
    online.browse_changes = 4;
    build();
    EXPECT_EQ(online_menu::browser_state().new_above, 1);
}

// The window shows ten rooms, and the selection is held by the room's key together with its offset
// in that window. Room 14 as the last of ten gives top 14 - 9 = 5. With two rooms put in front it
// becomes room 16, and keeping offset 9 moves top to 16 - 9 = 7.
TEST_F(OnlinePage, TheSelectedRoomIsFoundAgainAfterARebuild) {
    for (int i = 0; i < 25; ++i)
        online.browse_rows.push_back(room("R" + std::to_string(i), "", "H" + std::to_string(i)));
    online.browse_changes = 1;
    open();
    EXPECT_EQ(menu.selection(), 1);  // QUICK MATCH the first time
    online_menu::select_room(menu, 25, 14);
    menu.refresh();
    EXPECT_EQ(online_menu::browser_state().top, 5);
    EXPECT_EQ(online_menu::browser_state().offset, 9);
    // Two rooms go in front of it: the same room, the same place in the window.
    online.browse_rows.insert(online.browse_rows.begin(), {room("X", "", "X"), room("Y", "", "Y")});
    online.browse_changes = 2;
    ui::menu_page p = build();
    EXPECT_EQ(p.selection, 8 + 16);
    EXPECT_EQ(online_menu::browser_state().top, 7);
    // The -1 names no row, so the selection the new page carries is the one expected to stand.
    menu.replace(std::move(p), -1);
    EXPECT_EQ(menu.selection(), 8 + 16);
    // The room goes: the fixed row selected last comes back.
    menu.select(6);
    // Row 6 is the Open filter. Choosing a room afterwards must not overwrite the memory of that
    // fixed row, because the selection returns there once the room is no longer listed.
    online_menu::select_room(menu, 27, 16);
    EXPECT_EQ(online_menu::browser_state().selected_key, "||H14");
    online.browse_rows.erase(online.browse_rows.begin() + 16);
    online.browse_changes = 3;
    menu.replace(build(), -1);
    EXPECT_EQ(menu.selection(), 6);
    EXPECT_TRUE(online_menu::browser_state().selected_key.empty());
}

TEST_F(OnlinePage, AShortListAlwaysShowsFromItsFirstRoom) {
    for (int n : {3, 10, 25}) {
        online.browse_rows.clear();
        for (int i = 0; i < n; ++i)
            online.browse_rows.push_back(room("R" + std::to_string(i), "", "H" + std::to_string(i)));
        // A top left over from a longer list. The build must pull it back to the last full window,
        // the count less ten and not under zero: 25 rooms give 15, while 3 and 10 give 0.
        online_menu::browser_state().top = 40;
        build();
        EXPECT_EQ(online_menu::browser_state().top, n <= 10 ? 0 : n - 10) << n;
    }
}

TEST_F(OnlinePage, RefreshComparesAndRebuildsOnlyWhenTheListMoved) {
    online.browse_rows = {room("A", "AAAAAA", "A")};
    online.browse_changes = 5;
    int built = 0;
    auto maker = [&] {
        ++built;
        return build();
    };
    open();
    // The page just opened already shows generation 5, and open() doesn't go through maker, so
    // built counts only the rebuilds the refresh makes.
    online_menu::refresh_browser(online, settings, menu, maker);
    EXPECT_EQ(built, 0);
    players = 3;  // a new count is a redraw, not a rebuild
    online_menu::refresh_browser(online, settings, menu, maker);
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(has(screen(), "3 online"));
    online.browse_rows.push_back(room("B", "BBBBBB", "B"));
    ++online.browse_changes;
    online_menu::refresh_browser(online, settings, menu, maker);
    EXPECT_EQ(built, 1);
    online_menu::refresh_browser(online, settings, menu, maker);
    EXPECT_EQ(built, 1);
    // Not while something runs or a screen shows.
    for (int what = 0; what < 3; ++what) {
        // The generation moves each round, so a rebuild would be due; only the one condition set
        // below holds it back. The other two are cleared, so a mode, an error and a last match are
        // each tried singly.
        ++online.browse_changes;
        online.mode = what == 0 ? 2 : 0;
        online.error = what == 1 ? tr::make_line("x") : tr::line{};
        online.last_match.valid = what == 2;
        online_menu::refresh_browser(online, settings, menu, maker);
        EXPECT_EQ(built, 1) << what;
    }
}

// With a name set the gate runs the action at once. Otherwise it puts the name page on top and
// holds the action until a name is entered; Escape drops the page and the action with it.
TEST_F(OnlinePage, TheNameGateAsksForANameFirst) {
    int ran = 0;
    settings.name.clear();
    online_menu::name_gate(settings, menu, changed, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(menu.top_title(), "Your name");
    send(entry_test::escape());
    EXPECT_EQ(menu.top_title(), "root");
    EXPECT_EQ(ran, 0);
    online_menu::name_gate(settings, menu, changed, [&] {
        EXPECT_EQ(menu.top_title(), "root");  // the name page has gone first
        ++ran;
    });
    // The outer spaces go and the letters are raised, so the stored name is JOE.
    send(entry_test::text("  joe  "));
    send(entry_test::enter());
    EXPECT_EQ(settings.name, "JOE");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ran, 1);
    online_menu::name_gate(settings, menu, changed, [&] { ++ran; });
    EXPECT_EQ(ran, 2);
}

// The pushed pages carry only a title and a blank row, so an Online page is recognised by its
// title. The counts include root: two left means root and Online.
TEST_F(OnlinePage, BackToOnlineLeavesThePagesAboveTheNearestOnlinePage) {
    struct row {
        std::vector<std::string> titles;  // above root
        std::size_t left;
    } rows[] = {
        {{"Online", "Room settings"}, 2},
        {{"Online", "More", "Play by address"}, 2},
        {{"Online"}, 2},
        {{"Other", "Pages"}, 1},
    };
    for (const row& r : rows) {
        // Each round starts from the bottom page. The last case ends with the Online page in
        // root's place, as its count of 1 shows, so a case added after it would not start over
        // root.
        while (menu.stack_count() > 1)
            menu.back();
        for (const std::string& t : r.titles) {
            ui::menu_page p;
            p.title = t;
            p.rows.resize(1);
            menu.push(p);
        }
        online_menu::back_to_online(online, settings, menu, changed);
        EXPECT_EQ(menu.stack_count(), r.left);
        EXPECT_EQ(menu.top_title(), "Online");
    }
    // A closed menu is left closed.
    menu.close();
    online_menu::open_online_page(online, settings, menu, changed);
    EXPECT_FALSE(menu.is_open());
}

TEST_F(OnlinePage, StopForgetAndTheBackKeysOfTheScreens) {
    online.mode = 4;
    open();
    // One stop moves attempt by exactly one. The room page's copied note compares itself with this
    // number, so it ends with the attempt it was made in.
    std::uint32_t before = static_cast<std::uint32_t>(online.attempt);
    press(0);
    EXPECT_EQ(online.mode, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(online.attempt), before + 1);
    EXPECT_EQ(menu.stack_count(), 2u);
    // Row 0 is now Play again, and Try again once the error is set. The press has to clear the
    // state that chose the screen, or the next build would choose it again.
    online.last_match.valid = true;
    online_menu::open_online_page(online, settings, menu, changed);
    press(0);
    EXPECT_FALSE(online.last_match.valid);
    online.error = tr::make_line("it broke");
    online_menu::open_online_page(online, settings, menu, changed);
    press(0);
    EXPECT_TRUE(online.error.literal.empty());
    EXPECT_EQ(menu.top_title(), "Online");
    // Escape on a screen closes the menu; online play goes on.
    online.mode = 1;
    online_menu::open_online_page(online, settings, menu, changed);
    send(entry_test::key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true));
    EXPECT_TRUE(menu.is_open());
    send(entry_test::escape());
    EXPECT_FALSE(menu.is_open());
    EXPECT_EQ(online.mode, 1);
}

}  // namespace
