// The Room page of a listed room: its rows, and its screen for a quick-match
// pair, a Rooms 2 room and a hosted room; its keys and its problem line.
#include "tests/online/menus/online_fixture.h"

namespace {

using namespace online_test;
using entry_test::video;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

// Tests hand view() a row they made themselves and get the page back, so no list has to be fetched
// first. The page works on the fixture's own online, settings and menu objects, which means that
// state set on those in a test reaches the page.
struct RoomView : online_pages {
    ui::menu_page view(const Online::RoomRow& r) {
        return online_menu::pages::room_view(online, settings, menu, changed, r);
    }
};

// The search resumes one character after the last hit, not after its end, so overlapping matches
// count too: "aa" is found twice in "aaa".
int count(const std::string& html, const std::string& part) {
    int n = 0;
    for (std::size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1))
        ++n;
    return n;
}

// The name and the code are empty and the watch code is set, so a page for this pair has just the
// watch code to show. The scores differ, 2 and 1, and so do the flags, so a swap of the two sides
// would show in the markup.
Online::RoomRow quick_pair() {
    Online::RoomRow r = room("", "", "ANN", true);
    r.random = true;
    r.watch = "QXKMPA";
    r.p2 = "BOB";
    r.c1 = "JP";
    r.c2 = "FR";
    r.s1 = 2;
    r.s2 = 1;
    r.watchers = 3;
    return r;
}

// An empty p2 makes the last argument of room() false, as for a table that is not full. p2 is
// tested in that call and moved from in a later statement, an order that must stay: a moved-from
// string may read as empty.
Online::RoomRow rooms2_room(std::string p1, std::string p2) {
    Online::RoomRow r = room("LOUNGE", "ABCDEF", std::move(p1), !p2.empty());
    r.room2 = true;
    r.p2 = std::move(p2);
    return r;
}

// Labels and drawn text are checked apart because they can differ: the second row of a hosted room
// in play keeps the label JOIN but is drawn as PLAY NEXT. The label Back is likewise drawn as
// BACK.
TEST_F(RoomView, EachKindDrawsItsSubtitlePanesAndButtons) {
    online.browse_watch = true;
    Online::RoomRow hosted = room("DOJO", "GHJKMN", "DEE", true);
    hosted.p2 = "EVE";
    hosted.c1 = "US";
    hosted.queue = 2;
    // Here room() gets no fourth argument, yet a second player and a queue of 5 are filled in. The
    // page must ignore both: EVE may not appear, and the NEXT pane says to join and play now.
    Online::RoomRow open_room = room("", "GHJKMN", "DEE");
    open_room.p2 = "EVE";
    open_room.queue = 5;
    open_room.c1 = "JP";
    // No score, country, queue or watcher is set, so this row pins what the defaults draw: 0 – 0,
    // 0 watching, nobody waiting and no image at all.
    Online::RoomRow scoreless = room("DOJO", "GHJKMN", "DEE", true);
    scoreless.p2 = "EVE";
    // Just the second player has a country, so the one flag expected sits after DAN. With no
    // streak set, the line under the players gives the 4 watchers.
    Online::RoomRow r2_full = rooms2_room("CY", "DAN");
    r2_full.watchers = 4;
    r2_full.queue = 3;
    r2_full.c2 = "KR";
    Online::RoomRow r2_empty = rooms2_room("", "");
    // A streak of 1 reads "1 WIN", while the 5 below reads "5 WINS IN A ROW". With one player
    // seated, the streak also takes the place of the line about waiting for a challenger.
    Online::RoomRow r2_streak = rooms2_room("CY", "");
    r2_streak.streak = 1;
    Online::RoomRow r2_streaks = rooms2_room("CY", "DAN");
    r2_streaks.streak = 5;
    // The parts in has are plain substrings of the markup, many of them spanning several elements,
    // so they fix the order and nesting as well as the words. lacks names text that belongs to
    // other kinds of room.
    struct row {
        const char* what;
        Online::RoomRow r;
        std::vector<std::string> labels;
        int panes;
        std::vector<std::string> has, lacks;
    } rows[] = {
        {"quick pair",
         quick_pair(),
         {"WATCH", "Back"},
         1,
         {"<div class=\"title\">QUICK MATCH</div>",
          "<div class=\"sub small\">Two players matched by Quick match \u00b7 watch code QXK-MPA</div>",
          "<div class=\"ph\">PLAYING</div><div class=\"pvs\"><img class=\"flag\" sprite=\"flag-jp\"/>ANN<span "
          "class=\"psc\">2 \u2013 1</span>BOB<img class=\"flag r\" sprite=\"flag-fr\"/></div><div class=\"pq\">3 "
          "watching</div>",
          "<div class=\"row btn selected\" id=\"r0\">WATCH</div><div class=\"row btn\" id=\"r1\">BACK</div>"},
         {"JOIN", "NEXT", "PLAY NEXT"}},
        {"hosted and playing",
         hosted,
         {"WATCH", "JOIN", "Back"},
         2,
         {"<div class=\"sub small\">Hosted by <img class=\"flag s hb\" sprite=\"flag-us\"/>DEE \u00b7 code GHJ-KMN</div>",
          "<div class=\"ph\">NEXT</div><div class=\"pq\">2 waiting to play. Join to play after them.</div>",
          "<div class=\"row btn selected\" id=\"r0\">WATCH</div><div class=\"row btn\" id=\"r1\">PLAY NEXT</div>"
          "<div class=\"row btn\" id=\"r2\">BACK</div>"},
         {}},
        {"hosted and open",
         open_room,
         {"JOIN", "Back"},
         2,
         {"<div class=\"title\">DEE'S ROOM</div>",
          "<div class=\"ph\">OPEN</div><div class=\"pvs\"><img class=\"flag\" sprite=\"flag-jp\"/>DEE</div><div "
          "class=\"pq\">Waiting for someone to play</div>",
          "<div class=\"ph\">NEXT</div><div class=\"pq\">Join and play now.</div>",
          "<div class=\"row btn selected\" id=\"r0\">JOIN</div>"},
         {"EVE", "psc", "WATCH"}},
        {"no scores, nobody watching or waiting",
         scoreless,
         {"WATCH", "JOIN", "Back"},
         2,
         {"<span class=\"psc\">0 \u2013 0</span>", "<div class=\"pq\">0 watching</div>",
          "<div class=\"pq\">Nobody waiting. Join to play next.</div>"},
         {"<img"}},
        {"Rooms 2, both seated",
         r2_full,
         {"JOIN", "Back"},
         2,
         {"<div class=\"sub small\">Room code ABC-DEF</div>",
          "<div class=\"ph\">AT THE TABLE</div><div class=\"pvs\">CY<span class=\"psc\">VS</span>DAN<img class=\"flag "
          "r\" sprite=\"flag-kr\"/></div><div class=\"pq\">4 watching</div>",
          "<div class=\"ph\">THE LINE</div><div class=\"pq\">3 waiting to play. Join to play after them.</div>",
          "<div class=\"row btn selected\" id=\"r0\">JOIN</div>"},
         {"WATCH", "PLAY NEXT"}},
        {"Rooms 2, nobody seated",
         r2_empty,
         {"JOIN", "Back"},
         2,
         {"<div class=\"pvs\">\u2014</div><div class=\"pq\">Waiting for a challenger</div>",
          "<div class=\"pq\">Nobody waiting. Join to play next.</div>"},
         {"VS"}},
        {"Rooms 2, one seated with a streak",
         r2_streak,
         {"JOIN", "Back"},
         2,
         {"<div class=\"pvs\">CY</div><div class=\"pq\">1 WIN</div>"},
         {"challenger"}},
        {"Rooms 2, a longer streak", r2_streaks, {"JOIN", "Back"}, 2, {"<div class=\"pq\">5 WINS IN A ROW</div>"}, {}},
    };
    for (const row& r : rows) {
        ui::menu_page p = view(r.r);
        std::vector<std::string> labels;
        for (const ui::menu_item& it : p.rows)
            labels.push_back(it.label);
        EXPECT_EQ(labels, r.labels) << r.what;
        // This one is an ASSERT because the next line calls render; going on without a renderer
        // would bring down the test instead of reporting the row.
        ASSERT_TRUE(p.render) << r.what;
        // Passing the page's own selection, not a fixed 0, lets the "selected" parts above prove
        // which row a new page starts on. The false asks for keyboard hints, hence Enter and Esc
        // in the footer below.
        const std::string html = p.render(p.selection, false);
        EXPECT_EQ(count(html, "<div class=\"pane\">"), r.panes) << r.what;
        for (const std::string& part : r.has)
            EXPECT_TRUE(has(html, part)) << r.what << ": " << part << "\n" << html;
        for (const std::string& part : r.lacks)
            EXPECT_FALSE(has(html, part)) << r.what << ": " << part;
        EXPECT_FALSE(has(html, "problem")) << r.what;
        EXPECT_TRUE(has(html, "<div class=\"foot\"><div class=\"hint\"><div class=\"key\">Enter</div><div>select</div>"
                              "</div><div class=\"hint\"><div class=\"key\">Esc</div><div>back</div></div></div>"))
            << r.what;
    }
}

// A code is split in two when it has six characters, GHJKMN giving GHJ-KMN; five, seven or none
// give a dash. With no room code the watch code stands in, and a lower-case country such as jp
// still finds its flag.
TEST_F(RoomView, CodesNamesAndFlagsAsTheyAreShown) {
    struct row {
        std::string code, watch, country, name, sub;
    } rows[] = {
        {"ABCDE", "", "JP", "DEE", "Hosted by <img class=\"flag s hb\" sprite=\"flag-jp\"/>DEE \u00b7 code \u2014"},
        {"ABCDEFG", "", "", "DEE", "Hosted by DEE \u00b7 code \u2014"},
        {"", "", "", "DEE", "Hosted by DEE \u00b7 code \u2014"},
        {"", "QXKMPA", "", "DEE", "Hosted by DEE \u00b7 code QXK-MPA"},
        // Odd countries get no flag; a name is escaped even if the list let it through.
        {"GHJKMN", "", "Z!", "A<B&C", "Hosted by A&lt;B&amp;C \u00b7 code GHJ-KMN"},
        {"GHJKMN", "", "jp", "DEE", "Hosted by <img class=\"flag s hb\" sprite=\"flag-jp\"/>DEE"},
    };
    for (const row& r : rows) {
        Online::RoomRow x = room("DOJO", r.code, r.name);
        x.watch = r.watch;
        x.c1 = r.country;
        std::string html = view(x).render(0, false);
        // The opening tag is part of the search, so the expected text must start the subtitle. The
        // end is left open, which is why the last case can stop after the name.
        EXPECT_TRUE(has(html, "<div class=\"sub small\">" + r.sub)) << html;
    }
    // A quick-match pair has its own subtitle wording, so the bad-length rule is checked there
    // again with a watch code of three characters.
    Online::RoomRow q = quick_pair();
    q.watch = "QXK";
    EXPECT_TRUE(has(view(q).render(0, false), "watch code \u2014</div>"));
}

TEST_F(RoomView, SelectionPadHintsAndTheKeys) {
    online.browse_watch = true;
    ui::menu_page p = view(room("DOJO", "GHJKMN", "DEE", true));
    // A selection of -1 matches no row, so nothing is marked. The true switches the footer from
    // Enter and Esc to the pad's A and B.
    std::string html = p.render(-1, true);
    EXPECT_FALSE(has(html, "selected"));
    EXPECT_TRUE(has(html, "<div class=\"key\">A</div><div>select</div>"));
    EXPECT_TRUE(has(html, "<div class=\"key\">B</div><div>back</div>"));
    EXPECT_TRUE(has(p.render(2, false), "<div class=\"row btn selected\" id=\"r2\">BACK</div>"));
    // back tells whether the page's hook takes the event and leaves the page. A repeated Escape or
    // Backspace must not, or holding the key down would walk back through several pages.
    struct row {
        SDL_Event e;
        bool back;
    } keys[] = {
        {entry_test::key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true), false},
        {entry_test::backspace(true), false},
        {entry_test::enter(), false},
        {entry_test::button(SDL_CONTROLLER_BUTTON_A), false},
        {entry_test::key(SDL_SCANCODE_DOWN, SDLK_DOWN), false},
        {entry_test::escape(), true},
        {entry_test::backspace(), true},
        {entry_test::button(SDL_CONTROLLER_BUTTON_B), true},
    };
    // The stack is rebuilt for every key because a taken event pops a page. The hook called is
    // that of p, which is not itself on the stack; it acts on the shared menu, so the count falls
    // from 2 to 1.
    for (const row& k : keys) {
        root();
        menu.push(view(room("DOJO", "GHJKMN", "DEE", true)));
        EXPECT_EQ(p.on_event(k.e), k.back);
        EXPECT_EQ(menu.stack_count(), k.back ? 1u : 2u);
    }
}

TEST_F(RoomView, AFailedStartIsShownEscapedAndTheLatestWins) {
    online.browse_watch = true;
    // With answer false the fixture's starts fail, while asked still records what was requested.
    // WATCH sends the watch code and JOIN the room code, so the two failures carry different
    // messages.
    answer = false;
    Online::RoomRow r = room("DOJO", "GHJKMN", "DEE", true);
    r.watch = "QXKMPA";
    menu.push(view(r));
    press(0);
    EXPECT_EQ(asked, std::vector<std::string>{"watch QXKMPA"});
    EXPECT_TRUE(has(screen(), "<div class=\"problem\">no match QXKMPA</div><div class=\"btns\">")) << screen();
    // The second failure must replace the first message, not add to it.
    press(1);
    EXPECT_TRUE(has(screen(), "<div class=\"problem\">no host GHJKMN</div>")) << screen();
    EXPECT_FALSE(has(screen(), "no match"));
    // Markup in the message stays text.
    online_menu::starts().watch_code = [](Online&, OnlineSettings&, const std::string&, tr::line& why) {
        why = tr::make_line("<b>&");
        return false;
    };
    press(0);
    EXPECT_TRUE(has(screen(), "<div class=\"problem\">&lt;b&gt;&amp;</div>"));
    EXPECT_EQ(menu.top_title(), "Room");
    // A start that goes leaves for the Online page.
    answer = true;
    // JOIN is pressed here because the watch start was replaced above by one that fails whatever
    // answer says.
    press(1);
    EXPECT_EQ(menu.top_title(), "Online");
}

}  // namespace
