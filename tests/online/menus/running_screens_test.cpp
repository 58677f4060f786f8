// The step strip and the screens of an attempt under way: watching, quick
// match, room code and play by address, each from hand-made online states.
#include "tests/online/menus/screens_fixture.h"

namespace {

using namespace screens_test;
using online_menu::Step;
using v = std::vector<std::string>;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

// The numbers given to the steps are 0 for pending, 1 for now, 2 for done and 3 for bad. Whole
// strings are compared, so any change to the strip's markup has to be made here too.
TEST(StepStrip, MarkupOfEachCase) {
    // This fragment closes the dot but leaves the step's own div open; the label that follows it
    // in each expected string supplies the closing tag.
    const std::string done = "<div class=\"st done\"><div class=\"dot\"><img src=\"check.bmp\"/></div>";
    struct {
        const char* what;
        std::vector<Step> steps;
        std::string html;
    } rows[] = {
        {"empty", {}, "<div class=\"steps\"></div>"},
        {"one step, no connector",
         {{"FIND", 1}},
         "<div class=\"steps\"><div class=\"st now\"><div class=\"dot\"><div class=\"pip\"></div></div>"
         "<div class=\"lbl\">FIND</div></div></div>"},
        {"done, done, bad, pending",
         {{"A", 2}, {"B", 2}, {"C", 3}, {"D", 0}},
         "<div class=\"steps\">" + done + "<div class=\"lbl\">A</div></div><div class=\"ln done\"></div>" + done +
             "<div class=\"lbl\">B</div></div><div class=\"ln done\"></div><div class=\"st bad\"><div "
             "class=\"dot\">\xC3\x97</div><div class=\"lbl\">C</div></div><div class=\"ln\"></div><div "
             "class=\"st\"><div class=\"dot\"></div><div class=\"lbl\">D</div></div></div>"},
        {"the connector follows the step before: done then pending",
         {{"A", 2}, {"B", 0}},
         "<div class=\"steps\">" + done +
             "<div class=\"lbl\">A</div></div><div class=\"ln done\"></div><div class=\"st\"><div "
             "class=\"dot\"></div><div class=\"lbl\">B</div></div></div>"},
        {"escaped label, quotes kept",
         {{"<a & \"b\">", 0}},
         "<div class=\"steps\"><div class=\"st\"><div class=\"dot\"></div><div class=\"lbl\">&lt;a &amp; "
         "\"b\"&gt;</div></div></div>"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(online_menu::steps_html(r.steps), r.html) << r.what;
}

// Tests with mode 4 draw through html(). The one that runs with mode 0 needs this helper, which
// asks for the watching renderer by name.
struct WatchingScreen : screens {
    // The watching screen's renderer, whatever mode the online object is in now.
    std::string watching_html() { return online_menu::watching_render(online, 0)(0, false); }
};

// Without a viewer the first step is under way. A viewer in state 0 or 1 moves to the second and
// state 2 to the third, where it stays until caught_up is set: state 2 gives done, done, now,
// pending before that and done, done, done, now after it.
TEST_F(WatchingScreen, ProgressFollowsTheViewer) {
    online.mode = 4;
    online.watch_code = "QX7KMP";
    struct {
        bool viewer;
        int stage;
        bool caught_up;
        v steps;
    } rows[] = {
        {false, 0, false, {"now", "pending", "pending", "pending"}},
        {true, 0, false, {"done", "now", "pending", "pending"}},
        {true, 1, false, {"done", "now", "pending", "pending"}},
        {true, 2, false, {"done", "done", "now", "pending"}},
        {true, 2, true, {"done", "done", "done", "now"}},
        {true, 4, true, {"done", "done", "done", "now"}},
        {true, 5, false, {"done", "done", "now", "pending"}},
    };
    for (const auto& r : rows) {
        // The viewer is dropped first so that a row without one really draws with a null pointer.
        online.viewer.reset();
        if (r.viewer) {
            online.viewer = std::make_unique<vfnet::watch::Viewer>();
            online.viewer->state = r.stage;
        }
        // caught_up is kept beside the viewer, not in it, so a new viewer does not clear it. It
        // must be written for every row, or the true of the sixth row would leak into the last.
        online.watching.caught_up = r.caught_up;
        const std::string h = html();
        EXPECT_EQ(step_states(h), r.steps) << r.stage;
        EXPECT_TRUE(has(h, "<div class=\"title\">WATCHING QX7-KMP</div>"));
    }
    online.viewer.reset();
}

// Names are put in upper case, lose their markup characters and are cut to ten: the fifteen
// characters of p1 come out as ABCDEFGHIJ, and b&b as BB. The & is removed here, not escaped.
TEST_F(WatchingScreen, PlayersCleanedWithFlagsOnTheOuterSides) {
    online.mode = 4;
    // Before the players are known the subtitle holds a non-breaking space, so the line is still
    // there and keeps its height.
    EXPECT_TRUE(has(html(), "<div class=\"sub\">&nbsp;</div>"));
    online.watch_info.p1 = "abcdefghijklmn<";
    online.watch_info.p2 = "b&b";
    online.watch_info.c1 = "JP";
    online.watch_info.c2 = "USA";
    const std::string h = html();
    EXPECT_TRUE(has(h, "<div class=\"sub\"><img class=\"flag\" sprite=\"flag-jp\"/>ABCDEFGHIJ \xC2\xA0vs\xC2\xA0 BB</div>"))
        << h;
    // The three letters of USA gave no flag; two letters do, and the second player's flag goes
    // after the name.
    online.watch_info.c2 = "US";
    EXPECT_TRUE(has(html(), "BB<img class=\"flag r\" sprite=\"flag-us\"/></div>"));
    ui::menu_page p = build();
    EXPECT_EQ(qv::labels(p), v{"STOP"});
    EXPECT_EQ(p.selection, 0);
    EXPECT_TRUE(has(p.render(0, true), "<div class=\"key\">B</div><div>close the menu</div>"));
    EXPECT_TRUE(has(p.render(0, false), "<div class=\"key\">Esc</div><div>close the menu</div>"));
    EXPECT_TRUE(has(p.render(0, false), "<div class=\"row btn selected\" id=\"r0\">STOP</div>"));
}

// With the mode back at 0 and no watch_info filled in, the names come from online.local and the
// session's peer. The host stands on the left: ME vs ZED when this side hosts, ZED vs ME when it
// does not. Each flag must move with its name.
TEST_F(WatchingScreen, AfterTheWatchThePlayersComeFromTheSession) {
    online.mode = 0;
    EXPECT_TRUE(has(watching_html(), "<div class=\"sub\">&nbsp;</div>"));
    online.local.name = "me<";
    online.own_country = "JP";
    online.their_country = "US";
    for (bool host : {true, false}) {
        online.is_host = host;
        session(false, "Zed");
        const std::string me = "<img class=\"flag\" sprite=\"flag-jp\"/>ME";
        const std::string h = watching_html();
        if (host)
            EXPECT_TRUE(has(h, "<div class=\"sub\">" + me + " \xC2\xA0vs\xC2\xA0 ZED<img class=\"flag r\" "
                               "sprite=\"flag-us\"/></div>")) << h;
        else
            EXPECT_TRUE(has(h, "<div class=\"sub\"><img class=\"flag\" sprite=\"flag-us\"/>ZED \xC2\xA0vs\xC2\xA0 "
                               "ME<img class=\"flag r\" sprite=\"flag-jp\"/></div>")) << h;
    }
}

using QuickMatchScreen = screens;

// Phases 1 and 5 are the search, 3 and 6 the found opponent. At phase 6 a session that has not
// started leaves the third step under way; once it has started, the fourth is.
TEST_F(QuickMatchScreen, FindingFoundAndStarted) {
    online.mode = 2;
    online.quick_match = true;
    struct {
        int phase;
        int session;  // 0 none, 1 not started, 2 started
        const char* title;
        v steps;
    } rows[] = {
        {1, 0, "FINDING AN OPPONENT", {"now", "pending", "pending", "pending"}},
        {5, 0, "FINDING AN OPPONENT", {"now", "pending", "pending", "pending"}},
        {3, 0, "OPPONENT FOUND", {"done", "done", "now", "pending"}},
        {6, 1, "OPPONENT FOUND", {"done", "done", "now", "pending"}},
        {6, 2, "OPPONENT FOUND", {"done", "done", "done", "now"}},
    };
    for (const auto& r : rows) {
        online.lobby_phase = r.phase;
        // A session left from an earlier row would move the steps on, so it goes before the row
        // decides whether to make one.
        online.session.reset();
        if (r.session)
            session(r.session == 2, "");
        const std::string h = html();
        EXPECT_TRUE(has(h, std::string("<div class=\"title\">") + r.title + "</div>")) << r.phase;
        EXPECT_EQ(step_states(h), r.steps) << r.phase << " " << r.session;
        // Masking out the 4 folds phase 5 onto 1, while 3 stays 3 and 6 becomes 2. The blank
        // subtitle is therefore expected for the two search phases and no others.
        EXPECT_EQ(has(h, "<div class=\"sub\">&nbsp;</div>"), (r.phase & ~4) == 1) << r.phase;
    }
}

// The sources are tried in order: the session's peer name, then peer_name, then the words "Your
// opponent". Zed wins below although peer_name is still set.
TEST_F(QuickMatchScreen, TheOpponentsName) {
    online.mode = 2;
    online.quick_match = true;
    online.lobby_phase = 3;
    EXPECT_TRUE(has(html(), "<div class=\"sub\">Your opponent</div>"));
    online.their_country = "JP";
    online.peer_name = "kai <3 & more than ten letters";
    // Cleaning comes before cutting. Taking out < and & leaves two spaces in a row, and the ten
    // characters are counted after that, spaces included: "KAI 3  MOR".
    EXPECT_TRUE(has(html(), "<div class=\"sub\"><img class=\"flag\" sprite=\"flag-jp\"/>KAI 3  MOR</div>"))
        << html();
    online.their_country = "";
    session(false, "Zed");
    EXPECT_TRUE(has(html(), "<div class=\"sub\">ZED</div>"));
    ui::menu_page p = build();
    EXPECT_EQ(qv::labels(p), v{"STOP"});
    EXPECT_TRUE(has(p.render(0, false), "class=\"row btn selected\" id=\"r0\""));
    // The page has one row, so index 3 matches nothing and no button is marked.
    EXPECT_FALSE(has(p.render(3, false), "selected"));
    EXPECT_TRUE(has(p.render(0, true), "<div class=\"key\">B</div><div>play solo while you wait</div>"));
    // The note only when the lobby offers watching; the footer follows the buttons either way.
    online.browse_watch = false;
    EXPECT_FALSE(has(html(), "class=\"note"));
    // The closing tags are spelled out up to the footer to show that leaving out the note leaves
    // no empty element behind.
    EXPECT_TRUE(has(html(), "STOP</div></div></div><div class=\"foot\">"));
    online.browse_watch = true;
    EXPECT_TRUE(has(html(), "STOP</div></div><div class=\"note quiet\">Quick Match games can be watched by "
                            "anyone.</div></div><div class=\"foot\">"));
}

using RoomCodeScreen = screens;

// Mode 1 is the host and mode 2 the guest. The host waits on its first step at phase 1 and its
// second at 3; the guest is on its second at 4. From phase 6 both sides follow the same steps, and
// a started session gives the last one.
TEST_F(RoomCodeScreen, HostAndGuestByPhase) {
    struct {
        int mode, phase;
        bool started;
        v steps;
    } rows[] = {
        {1, 1, false, {"now", "pending", "pending", "pending"}},
        {1, 3, false, {"done", "now", "pending", "pending"}},
        {1, 6, false, {"done", "done", "now", "pending"}},
        {1, 6, true, {"done", "done", "done", "now"}},
        {2, 4, false, {"done", "now", "pending", "pending"}},
        {2, 6, false, {"done", "done", "now", "pending"}},
        {2, 6, true, {"done", "done", "done", "now"}},
    };
    // lobby_matched makes modes 1 and 2 draw the room code screens. The address tests further down
    // use the same modes without it.
    online.lobby_matched = true;
    for (const auto& r : rows) {
        online.mode = r.mode;
        online.is_host = r.mode == 1;
        online.lobby_phase = r.phase;
        online.session.reset();
        if (r.started)
            session(true, "");
        const std::string h = html();
        EXPECT_EQ(step_states(h), r.steps) << r.mode << " " << r.phase;
        // The extra explanation belongs to one case of the table: the guest at phase 6 with no
        // started session.
        EXPECT_EQ(has(h, "<span class=\"why\">"), r.mode == 2 && r.phase == 6 && !r.started) << r.mode << r.phase;
    }
}

// Until the code arrives, six empty boxes hold its place. The listed name is escaped but otherwise
// shown as typed, unlike a player's name, so <B&B> keeps its brackets and ampersand.
TEST_F(RoomCodeScreen, HostsHead) {
    online.mode = 1;
    online.lobby_matched = true;
    online.lobby_phase = 1;
    std::string h = html();
    EXPECT_TRUE(has(h, "<div class=\"title\">YOUR ROOM CODE</div><div style=\"margin-top: 28dp\">"));
    EXPECT_EQ(count(h, "<div class=\"box big\"></div>"), 6);
    EXPECT_EQ(count(h, "class=\"sub\""), 0);
    online.room_code = "KXQ4M7";
    online.listed_name = "<B&B>";
    online.lobby_phase = 3;
    h = html();
    EXPECT_TRUE(has(h, "<div class=\"sub\">Listed in Rooms as &lt;B&amp;B&gt;</div>"));
    // The dash falls after the third box, the same split as in a code written as text.
    EXPECT_TRUE(has(h, "<div class=\"box big\">K</div><div class=\"box big\">X</div><div class=\"box big\">Q</div>"
                       "<div class=\"dash y\"></div><div class=\"box big\">4</div>"));
    ui::menu_page p = build();
    EXPECT_EQ(qv::labels(p), (v{"Copy code", "STOP"}));
    EXPECT_EQ(p.selection, 0);
    // Drawing with selection 1 shows that the mark follows the argument and not the page's own
    // selection, which is still 0.
    h = p.render(1, true);
    EXPECT_TRUE(has(h, "<div class=\"btns\"><div class=\"row btn\" id=\"r0\">COPY CODE</div><div class=\"row btn "
                       "selected\" id=\"r1\">STOP</div></div>"));
    EXPECT_TRUE(has(h, "<div>play solo while you wait</div>"));
}

// The guest's title carries the code, and the subtitle names the room's owner once known. The name
// is cleaned first, <ann>&co becoming ANNCO, and "'s room" is added after that. The guest has no
// copy button.
TEST_F(RoomCodeScreen, GuestsHead) {
    online.mode = 2;
    online.lobby_matched = true;
    online.lobby_phase = 4;
    online.room_code = "KXQ4M7";
    std::string h = html();
    EXPECT_TRUE(has(h, "<div class=\"title\">JOINING KXQ-4M7</div><div class=\"sub\">&nbsp;</div>"));
    online.peer_name = "<ann>&co";
    online.their_country = "US";
    h = html();
    EXPECT_TRUE(has(h, "<div class=\"sub\"><img class=\"flag\" sprite=\"flag-us\"/>ANNCO's room</div>")) << h;
    ui::menu_page p = build();
    EXPECT_EQ(qv::labels(p), v{"STOP"});
    EXPECT_EQ(p.selection, 0);
    h = p.render(0, false);
    EXPECT_FALSE(has(h, "COPY CODE"));
    EXPECT_TRUE(has(h, "<div class=\"row btn selected\" id=\"r0\">STOP</div>"));
    EXPECT_TRUE(has(h, "<div>back to the game</div>"));
}

// One line is shared by three messages. The copy note comes first, then the notice, then the plain
// status text, and each shows again when the one above it goes away.
TEST_F(RoomCodeScreen, StatusLineOrder) {
    online.mode = 1;
    online.lobby_matched = true;
    online.lobby_phase = 3;
    online.room_code = "KXQ4M7";
    // The expected text is taken from status_text() itself, so this test checks the order and the
    // escaping, not the wording.
    const std::string plain = "<div class=\"status\">" + ui::html_escape(online.status_text()) + "</div>";
    EXPECT_TRUE(has(html(), plain)) << html();
    online.notice = tr::make_line("a player <couldn't> join & left");
    EXPECT_TRUE(has(html(), "<div class=\"status bad\">a player &lt;couldn't&gt; join &amp; left</div>"));
    ui::menu_page p = build();
    menu.push(p);
    // The action is run from the local page, yet html() shows the result, because the note is kept
    // with the menu and not in the page.
    p.rows[0].action();
    EXPECT_TRUE(has(html(), "<div class=\"status good\">Copied: paste it to your opponent</div>"));
    // The note lasts 4000 ms with the end left out: at 3999 it is still drawn, and one more brings
    // the notice back.
    now += 3999;
    EXPECT_TRUE(has(html(), "status good"));
    now += 1;
    EXPECT_TRUE(has(html(), "status bad"));
    online.notice = tr::line{};
    EXPECT_TRUE(has(html(), plain));
    // The guest never shows the note or the notice.
    now -= 1000;
    // The clock now stands 3000 ms after the copy, so a host would see the note again. Its absence
    // is therefore due to the mode and not to the time.
    online.mode = 2;
    online.notice = tr::make_line("seen only by hosts");
    EXPECT_FALSE(has(html(), "status good"));
    EXPECT_FALSE(has(html(), "status bad"));
}

// The clock does not move in this test, so the note's time has not run out when the second room
// opens. Its absence there shows that STOP cleared it.
TEST_F(RoomCodeScreen, StopEndsTheNote) {
    online.mode = 1;
    online.lobby_matched = true;
    online.room_code = "KXQ4M7";
    open();
    press(0);
    EXPECT_TRUE(has(screen(), "status good"));
    press(1);  // STOP
    EXPECT_EQ(online.mode, 0);
    // A new code room within the four seconds shows no note.
    online.mode = 1;
    online.lobby_matched = true;
    online.room_code = "KXQ4M7";
    EXPECT_FALSE(has(html(), "status good"));
}

// With an empty room code the copy button sets no deadline: copied_until stays at 0, which means
// no note.
TEST_F(RoomCodeScreen, NoCodeCopiesNothing) {
    online.mode = 1;
    online.lobby_matched = true;
    open();
    press(0);
    EXPECT_FALSE(has(screen(), "status good"));
    EXPECT_EQ(online_menu::copy_note(menu).copied_until, 0u);
}

using AddressScreen = screens;

// Port 7700 is left off and 7701 is written after the address. One address gets a large line of
// its own, several become a list, and from four on the list takes the "many" style. No more than
// six are drawn, so eight addresses give six entries.
TEST_F(AddressScreen, HostsAddresses) {
    online.mode = 1;
    // The second entry has no interface name, to show that the page draws a space there instead.
    // The other names hold < and > to test escaping. host_address follows the first entry, or is
    // empty when there are none.
    auto addresses = [this](int n) {
        online.local_addresses.clear();
        for (int i = 0; i < n; ++i)
            online.local_addresses.push_back({"192.168.1." + std::to_string(10 + i), i == 1 ? "" : "eth<" + std::to_string(i) + ">", false});
        online.host_address = n ? online.local_addresses[0].address : "";
    };
    struct {
        int addresses, port;
        std::string part;
        int entries;
    } rows[] = {
        {0, 7701, "<div class=\"address\">No network</div>", 0},
        {1, 7700, "<div class=\"address\">192.168.1.10</div>", 0},
        {1, 7701, "<div class=\"address\">192.168.1.10:7701</div>", 0},
        {3, 7700, "<div class=\"addresses\"><div class=\"addr\"><span class=\"ip\">192.168.1.10</span><span "
                  "class=\"nic\">eth&lt;0&gt;</span></div><div class=\"addr\"><span class=\"ip\">192.168.1.11</span>"
                  "<span class=\"nic\"> </span></div>",
         3},
        {4, 7701, "<div class=\"addresses many\"><div class=\"addr\"><span class=\"ip\">192.168.1.10:7701</span>", 4},
        {8, 7700, "<div class=\"addresses many\">", 6},
    };
    for (const auto& r : rows) {
        addresses(r.addresses);
        online.port = r.port;
        const std::string h = html();
        EXPECT_TRUE(has(h, r.part)) << r.addresses << " " << r.port << "\n" << h;
        // The closing quote in the pattern matters: without it the single "address" line and the
        // "addresses" wrapper would be counted too.
        EXPECT_EQ(count(h, "<div class=\"addr\">"), r.entries) << r.addresses;
        EXPECT_TRUE(has(h, r.addresses >= 2 ? "type the one on the network you share" : "Join by address, and type this"));
        EXPECT_TRUE(has(h, "<div class=\"title\">WAITING FOR A PLAYER</div>"));
    }
}

// A host by address has three steps and a guest two, as the guest has no wait for a player to
// arrive. A started session puts either side on its last step.
TEST_F(AddressScreen, StepsBySide) {
    struct {
        int mode;
        int session;
        std::string peer;
        v steps;
    } rows[] = {
        {1, 0, "", {"now", "pending", "pending"}},
        {1, 1, "ann", {"done", "now", "pending"}},
        {1, 2, "ann", {"done", "done", "now"}},
        {2, 0, "", {"now", "pending"}},
        {2, 2, "", {"done", "now"}},
    };
    for (const auto& r : rows) {
        online.mode = r.mode;
        online.session.reset();
        if (r.session)
            session(r.session == 2, r.peer);
        EXPECT_EQ(step_states(html()), r.steps) << r.mode << " " << r.session;
    }
}

// The address is escaped but neither cut nor put in upper case, since the user must be able to
// compare it with what was typed.
TEST_F(AddressScreen, JoiningShowsTheWholeAddress) {
    online.mode = 2;
    settings.address = "10.0.0.7:7701<&>";
    ui::menu_page p = build();
    EXPECT_EQ(qv::labels(p), v{"STOP"});
    const std::string h = p.render(0, false);
    EXPECT_TRUE(has(h, "<div class=\"title\">JOINING 10.0.0.7:7701&lt;&amp;&gt;</div><div class=\"sub\">By address</div>"));
    EXPECT_TRUE(has(h, "<div>back to the game</div>"));
}

// Closing and stopping are different things. Escape and the pad's B shut the menu and leave the
// mode at 1, so the attempt goes on behind it; STOP ends the attempt and returns to the Online
// page.
TEST_F(AddressScreen, KeysCloseOrStop) {
    online.mode = 1;
    ui::menu_page p = build();
    // Backspace and a held Escape are the host's, not the hook's.
    EXPECT_FALSE(p.on_event(entry_test::backspace()));
    EXPECT_FALSE(p.on_event(entry_test::key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true)));
    EXPECT_FALSE(p.on_event(entry_test::button(SDL_CONTROLLER_BUTTON_A)));
    open();
    key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    EXPECT_FALSE(menu.is_open());
    EXPECT_EQ(online.mode, 1);
    // The menu was closed by the key before, so the root page has to be put back before the screen
    // can be opened again.
    root();
    open();
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(menu.is_open());
    root();
    open();
    // STOP must raise the attempt number by exactly one, so the value is read just before the
    // press and not assumed to be 0.
    const int before = online.attempt;
    press(0);
    EXPECT_EQ(online.attempt, before + 1);
    EXPECT_EQ(online.mode, 0);
    EXPECT_EQ(menu.top_title(), "Online");
}

}  // namespace
