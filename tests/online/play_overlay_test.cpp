// The online overlay: its pieces in the overlay document, the choices the
// overlay step makes on a match's state, and the glue's message and room
// turns, on a real menu host and the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "online/online.h"
#include "online/online_frame.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_match.h"
#include "tests/support/net_memory_link.h"

namespace {

// Set while the program's static objects are initialized, before a test runs, so the value is in
// place whenever the code reads it. The comma expression only gives the variable something to
// hold. The connection test below expects this 2 as its behind figure.
const int behind_env = (::setenv("OMBREL_TEST_BEHIND", "2", 1), 0);

using qv::net::FakeGame;
using qv::net::MemoryLink;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A real menu and online object joined by a frame context whose hooks are small lambdas. It is a
// plain struct and not a fixture, so a test can build a fresh one for each case. The lambdas
// capture this, so a Glue must stay where it was built.
struct Glue {
    qv::net::VirtualClock clock{1000};
    FakeGame game;
    MemoryLink link, other;
    Online online;
    ui::game_menu menu;
    OnlineSettings settings;
    OnlineFrameContext c;
    // The paused flag and the carried bits start out set, so that a match start can be seen to
    // clear them.
    bool running = false, paused = true, swapped = false, watching = false, held = false;
    std::uint16_t carried = 5;
    std::uint64_t ms = 10000;
    std::vector<std::string> log;

    Glue() {
        // An ASSERT can't be used in a constructor, because it returns from the function, so a
        // failed init is only reported here.
        EXPECT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        // The menu reads the same ms in two units, 10.0 s and 10000 ticks at the start. Tests move
        // time by changing ms alone.
        menu.clock = [this] { return double(ms) / 1000.0; };
        menu.ticks = [this] { return ms; };
        MemoryLink::pair(link, other);
        other.deliver = false;
        online.game = &game;
        online.log_sink = [this](const std::string& l) { log.push_back(l); };
        c.online = &online;
        c.menu = &menu;
        c.online_settings = &settings;
        c.root_page = [] {
            ui::menu_page p;
            p.title = "PAUSED";
            for (int i = 0; i < 8; ++i) {
                ui::menu_item it;
                it.label = "row";
                if (i == 4)
                    it.key = "online";  // the root page's Online row, found by its key
                p.rows.push_back(it);
            }
            return p;
        };
        c.online_running = &running;
        c.user_paused = &paused;
        c.carried_start_bits = &carried;
        c.backup_swapped = &swapped;
        c.online_watching = &watching;
        // No game thread runs here: a hold is just this flag, which tests read to see what the
        // glue asked for.
        c.hold = [this] { held = true; };
        c.release = [this] { held = false; };
        c.hold_requested = [this] { return held; };
        c.start_key_name = [] { return std::string("START"); };
        c.ticks = [this] { return ms; };
        c.now_ms = [this] { return double(ms); };
        c.log = [this](const std::string& l) { log.push_back(l); };
    }
    // Builds a session in its playing state by hand, with no handshake. The peer exists only as
    // the name and figures a test writes into the fields. The hash interval of 1 << 30 keeps
    // periodic hashes out of these short tests.
    void session(bool host = true) {
        vfnet::Session::Config cfg;
        cfg.hash_interval = 1 << 30;
        online.session = std::make_unique<vfnet::Session>(&link, &game, vfnet::PeerIdentity{"g", "v", 1, "A", ""},
                                                          cfg, host, std::vector<std::uint8_t>{});
        online.session->state = 1;
        online.session->peer_name = "BOB";
        online.is_host = host;
    }
    const std::string& overlay() { return menu.overlay_doc()->markup(); }
    // The log collects lines from the online object's sink as well as from the glue's, so a match
    // here doesn't tell which of them wrote it.
    bool logged(const std::string& part) const {
        for (const auto& l : log)
            if (has(l, part))
                return true;
        return false;
    }
};

TEST(OnlineOverlayPieces, TextsEscapedAndEmptyHides) {
    Glue g;
    ui::game_menu& m = g.menu;
    m.set_net_line("Hosting <b>&</b>");
    EXPECT_TRUE(has(g.overlay(), "Hosting &lt;b&gt;&amp;&lt;/b&gt;"));
    // A piece's text and its visibility are separate: the show class is what tells whether the
    // piece is on screen.
    EXPECT_TRUE(g.menu.overlay_doc()->has_class("netline", "show"));
    m.show_prompt("PRESS", "for a rematch", "<START>");
    EXPECT_TRUE(has(g.overlay(), "&lt;START&gt;"));
    m.show_waiting_card("WAITING FOR <i>X</i>", "sub", "small");
    EXPECT_TRUE(has(g.overlay(), "WAITING FOR &lt;i&gt;X&lt;/i&gt;"));
    ui::vs_banner b;
    b.left_name = "<script>";
    b.right_name = "ANN";
    // The country code is given in upper case and the sprite name comes out in lower case. The
    // right side has no code set.
    b.left_flag = "DE";
    m.show_vs_banner(b, 3.5);
    EXPECT_TRUE(has(g.overlay(), "&lt;script&gt;"));
    EXPECT_TRUE(has(g.overlay(), "<img class=\"flag\" sprite=\"flag-de\"/>"));
    // The length is given in seconds and the end is kept in ticks: 10000 + 3.5 s gives 13500.
    EXPECT_EQ(m.vs_banner_end(), g.ms + 3500);
    // The statistics are shared by the whole process, so figures left by an earlier test are
    // cleared first.
    ui::reset_net_stats();
    ui::net_stats().name = "<u>BOB</u>";
    ui::net_stats().ping_ms = 23;
    m.set_net_stats();
    EXPECT_TRUE(has(g.overlay(), "&lt;u&gt;BOB&lt;/u&gt;"));
    EXPECT_TRUE(has(g.overlay(), "PING 23"));
    EXPECT_FALSE(g.menu.overlay_doc()->has_class("netline", "show"));  // the table took its place
    // Empty texts are how a piece is taken down; there is no separate call to hide it.
    m.show_prompt({}, {}, {});
    m.show_waiting_card({}, {}, {});
    m.set_net_line({});
    EXPECT_FALSE(g.menu.overlay_doc()->has_class("prompt", "show"));
    EXPECT_FALSE(g.menu.overlay_doc()->has_class("waiting", "show"));
    EXPECT_FALSE(g.menu.overlay_doc()->has_class("netstats", "show"));
    // Moves the clock to exactly 13500, the banner's end, so the end itself no longer counts as
    // showing. The class is checked after compose, which draws with the new time.
    g.ms += 3500;
    ui::rgba_image img;
    img.resize(640, 360);
    m.compose(img);
    EXPECT_FALSE(g.menu.overlay_doc()->has_class("vsbanner", "show"));  // its time is up
}

TEST(OnlineOverlayChoices, StartBannerPing) {
    struct Case {
        double ping;
        const char* line;
    };
    // A ping of 0.4 rounds to 0 and leaves the figure out, which the tag right after the text
    // proves; 23.6 rounds up to 24.
    for (const Case k : {Case{0.4, "Connected directly<"}, Case{23.6, "Connected directly · 24 ms"}}) {
        Glue g;
        g.session();
        g.online.mode = 3;
        g.online.session->ping_ms = k.ping;
        show_start_banner(g.c, 0);
        EXPECT_TRUE(has(g.overlay(), k.line)) << k.ping;
        EXPECT_TRUE(has(g.overlay(), "Both press Start"));
    }
}

// A peer's name made of markup, and a country code that isn't one, reach
// the banner and the waiting card as text.
TEST(OnlineOverlayChoices, APeersMarkupDrawsAsText) {
    Glue g;
    g.session();
    g.online.mode = 3;
    g.online.session->peer_name = "<b>EVE&</b>";
    g.online.their_country = "<i";
    show_start_banner(g.c, 0);
    const std::string& doc = g.overlay();
    EXPECT_FALSE(has(doc, "<b>")) << doc;
    // This also matches the start of an image tag, so it shows both that the code wasn't taken as
    // markup and that no flag was drawn for it.
    EXPECT_FALSE(has(doc, "<i")) << doc;
    EXPECT_TRUE(has(doc, "EVE")) << doc;
}

TEST(OnlineOverlayChoices, DroppedCardWaitsForSixSeconds) {
    Glue g;
    g.session();
    g.online.mode = 3;
    vfnet::Session& s = *g.online.session;
    s.interrupted = true;
    // The time left is lost_ms less the silence since last_heard: 8000 - 1000 is 7000 ms, still
    // too long for the card.
    s.config.lost_ms = 8000;
    s.now_ms = 1000;
    s.last_heard = 0;  // 7 s left
    online_overlay_step(g.c);
    EXPECT_FALSE(g.c.state.dropped_shown);
    EXPECT_FALSE(has(g.overlay(), "The connection dropped"));
    // 8000 - 2500 leaves 5500 ms, which the card rounds up to 6 s.
    s.now_ms = 2500;  // 6 s left
    online_overlay_step(g.c);
    EXPECT_TRUE(g.c.state.dropped_shown);
    EXPECT_TRUE(has(g.overlay(), "Holding the match for 6 s"));
}

TEST(OnlineOverlayChoices, ConnectionSettingAndBehind) {
    Glue g;
    g.session();
    g.online.mode = 3;
    // With the setting at 0 neither the table nor the line shows; the same match with 1 brings up
    // the table at the next step, with no new session needed.
    g.settings.connection = 0;
    online_overlay_step(g.c);
    EXPECT_FALSE(g.menu.overlay_doc()->has_class("netstats", "show"));
    EXPECT_FALSE(g.menu.overlay_doc()->has_class("netline", "show"));
    g.settings.connection = 1;
    online_overlay_step(g.c);
    EXPECT_TRUE(g.menu.overlay_doc()->has_class("netstats", "show"));
    EXPECT_EQ(ui::net_stats().behind, 2);
    EXPECT_TRUE(has(g.overlay(), "THIS PC BEHIND"));
}

// Watching: the statistics come whatever the connection setting; at a
// table, a catch-up under 300 frames shows no figure, a longer one its
// percentage; the watch's start banner names no host; the waiting cards.
TEST(OnlineOverlayChoices, WatchingCases) {
    // Puts the online object into watching by hand, with a viewer in the given state. The names
    // are in lower case and the expected texts in upper case, so the cases also cover that change.
    auto watcher = [](Glue& g, bool caught_up, std::int32_t state) {
        g.online.mode = 4;
        g.online.watch_info.p1 = "ann";
        g.online.watch_info.p2 = "bob";
        g.online.viewer = std::make_unique<vfnet::watch::Viewer>();
        g.online.viewer->game = &g.game;
        g.online.viewer->started = true;
        g.online.viewer->state = state;
        g.online.watching.caught_up = caught_up;
        g.online.watching.watch_match = 7;
        g.online.now_ms = 50000;
    };
    // Adds a room with both seats taken to a viewer that is catching up. The gap is lobby less
    // done: 1000 - 800 is 200 frames, under the limit of 300, while 1000 - 100 is 900 and shows
    // 100 of 1000 as 10%.
    auto at_table = [&](Glue& g, std::uint32_t done, std::uint32_t lobby) {
        watcher(g, false, vfnet::watch::Viewer::catching_up);
        g.online.room2 = std::make_unique<Online::Room2>();
        Online::Room2& r = *g.online.room2;
        r.has_state = r.has_seat_a = r.has_seat_b = true;
        r.seat_a.name = "ANN";
        r.seat_b.name = "BOB";
        r.phase = "PLAYING";
        g.online.viewer->done = done;
        g.online.viewer->lobby_frames = lobby;
        online_overlay_step(g.c);
    };
    struct Case {
        const char* what;
        std::function<void(Glue&)> run;
        std::vector<std::string> shown, hidden;
    };
    // The score's en dash is written as byte escapes, and its literal ends before the digit 1
    // because a hex escape would take that digit in as well.
    const Case cases[] = {
        {"statistics with the connection setting 0",
         [&](Glue& g) {
             watcher(g, true, vfnet::watch::Viewer::playing);
             g.settings.connection = 0;
             g.online.viewer->score = {2, 1, 0, 0};
             g.online.watching.watchers = 3;
             online_overlay_step(g.c);
             EXPECT_TRUE(g.menu.overlay_doc()->has_class("netstats", "show"));
         },
         {"WATCHING", "ANN  2\xE2\x80\x93" "1  BOB", "watchers\">3<"},
         {"PING"}},
        {"a catch-up under 300 frames", [&](Glue& g) { at_table(g, 800, 1000); },
         {"Getting the match...", "The players never wait for you"}, {"Catching up"}},
        {"a catch-up of 900 frames", [&](Glue& g) { at_table(g, 100, 1000); }, {"Catching up... 10%"},
         {"Getting the match..."}},
        {"the start banner", [&](Glue& g) {
             watcher(g, false, vfnet::watch::Viewer::catching_up);
             show_start_banner(g.c, 4);
             // The watcher's banner stays up as long as a player's one, 3.5 s from the current
             // tick.
             EXPECT_EQ(g.menu.vs_banner_end(), g.ms + 3500);
         },
         {"Watching · a few seconds behind the players", "The players never wait for you", "ANN", "BOB", "PLAYER 1<"},
         {"HOST", "Both press Start"}},
        {"not caught up outside a room", [&](Glue& g) {
             watcher(g, false, vfnet::watch::Viewer::catching_up);
             online_overlay_step(g.c);
         },
         {"STARTING THE MATCH"}, {"WATCHING<"}},
        {"the watched match over", [&](Glue& g) {
             watcher(g, true, vfnet::watch::Viewer::over);
             online_overlay_step(g.c);
         },
         {"MATCH OVER"}, {"STARTING THE MATCH"}},
    };
    // Each case gets its own Glue, so no text left by the case before can satisfy or spoil a
    // check.
    for (const Case& k : cases) {
        Glue g;
        k.run(g);
        const std::string& doc = g.overlay();
        for (const std::string& want : k.shown)
            EXPECT_TRUE(has(doc, want)) << k.what << ": " << want << "\n" << doc;
        for (const std::string& not_want : k.hidden)
            EXPECT_FALSE(has(doc, not_want)) << k.what << ": " << not_want << "\n" << doc;
    }
}

// A Rooms 2 member with the menu closed is told by the prompt when the
// table calls, when the line moves and how a match ended, and the idle
// table banner names the room: each text laid out in the overlay at its
// 16:9 size, every word inside the picture with its light strokes drawn
// over the piece's dark ground.
TEST(OnlineOverlayChoices, TheRoomsPromptsAndIdleBannerDraw) {
    // Gives the online object a new open room and returns a pointer to it. The object owns the
    // room, so the pointer holds only until the room is replaced or reset.
    auto in_room = [](Glue& g) {
        g.online.room2 = std::make_unique<Online::Room2>();
        Online::Room2& r = *g.online.room2;
        r.has_state = true;
        r.phase = "OPEN";
        g.online.room_code = "KXQ4M7";
        // Deadlines in the room are measured on the online object's own time, set here to 50000,
        // and not on the menu's ticks.
        g.online.now_ms = 50000;
        return &r;
    };
    auto seated = [](Online::Room2& r) {
        r.has_seat_a = r.has_seat_b = true;
        r.seat_a.name = "ANN";
        r.seat_b.name = "BOB";
    };
    // Raises one of the room's notices for 4 s. The name and the streak are set for each kind, and
    // the kind decides which of them its text uses.
    auto notice = [&](Glue& g, std::int32_t kind) {
        Online::Room2& r = *in_room(g);
        r.notice_kind = kind;
        r.notice_name = "CAT";
        r.notice_until = g.online.now_ms + 4000;
        r.streak = 3;
        online_overlay_step(g.c);
    };
    auto called = [&](Glue& g, bool with_seats) {
        Online::Room2& r = *in_room(g);
        if (with_seats)
            seated(r);
        // The holder "b" points at seat B, so with the seats filled the prompt names BOB as the
        // opponent. Without seats it has no name and falls back to YOUR TURN.
        r.holder = "b";
        r.has_call = r.called = true;
        // 4200 ms remain, and the countdown rounds up to 5.
        r.call_deadline = g.online.now_ms + 4200;
        online_overlay_step(g.c);
    };
    struct Case {
        const char* what;
        // The overlay element whose show class and word boxes are checked after the texts.
        const char* piece;
        std::function<void(Glue&)> run;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"the host makes way", "prompt",
         [&](Glue& g) {
             in_room(g);
             g.session();
             g.online.mode = 3;
             // Any time other than zero marks the host as making way; the prompt then takes the
             // name from the session, BOB.
             g.online.make_way_ms = 1;
             online_overlay_step(g.c);
         },
         {"NEXT IN LINE", "BOB makes way for the next player in your room's line"}},
        {"called to the table", "prompt", [&](Glue& g) { called(g, true); }, {"GET READY — 5", "Now: you play BOB"}},
        {"called with no name", "prompt", [&](Glue& g) { called(g, false); }, {"GET READY — 5", "YOUR TURN"}},
        {"next after this match", "prompt", [&](Glue& g) { notice(g, 3); }, {"YOU PLAY AFTER THIS MATCH"}},
        {"lost", "prompt", [&](Glue& g) { notice(g, 1); },
         {"YOU LOST: NEXT IS CAT", "Back to the end of the line, watching the room"}},
        {"won by forfeit", "prompt", [&](Glue& g) { notice(g, 5); },
         {"3 WINS IN A ROW", "CAT left: you win by forfeit"}},
        {"the idle table, one seat taken", "vsbanner",
         [&](Glue& g) {
             in_room(g)->has_seat_a = true;
             g.online.room2->seat_a.name = "ANN";
             show_idle_table_banner(g.c);
         },
         {"Waiting for a challenger", "Room code KXQ-4M7  ·  Esc: the room's page"}},
        {"the idle table, our turn", "vsbanner",
         [&](Glue& g) {
             Online::Room2& r = *in_room(g);
             seated(r);
             // The front of the line together with the connecting phase is what turns the idle
             // banner into the player's own turn.
             r.line_pos = 0;
             r.phase = "CONNECTING";
             show_idle_table_banner(g.c);
         },
         {"YOUR TURN · Connecting to your opponent...", "Room code KXQ-4M7"}},
    };
    for (const Case& k : cases) {
        Glue g;
        k.run(g);
        const std::string& doc = g.overlay();
        for (const std::string& want : k.shown)
            EXPECT_TRUE(has(doc, want)) << k.what << ": " << want << "\n" << doc;
        ui::rgba_image img;
        img.resize(1280, 720);
        // Compose lays the overlay out for this image, so the word boxes read below are in its
        // pixels.
        g.menu.compose(img);
        const bool shown = g.menu.overlay_doc()->has_class(k.piece, "show");
        EXPECT_TRUE(shown) << k.what;
        // A hidden piece has no words worth measuring, and the failure is already reported.
        if (!shown)
            continue;
        const std::vector<ui::box> words = g.menu.overlay_doc()->text_boxes(k.piece);
        EXPECT_GE(words.size(), 3u) << k.what;
        int inked = 0;
        for (const ui::box& b : words) {
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= img.w && b.y + b.h <= img.h)
                << k.what << ": a word at " << b.x << "," << b.y;
            bool ink = false;
            // Clamped to the picture because the check above doesn't stop the test, and a box
            // outside would otherwise read beyond the pixels. Both loops end at the first light
            // pixel.
            for (int y = std::max(0, b.y); y < std::min(img.h, b.y + b.h) && !ink; ++y)
                for (int x = std::max(0, b.x); x < std::min(img.w, b.x + b.w) && !ink; ++x)
                    ink = std::max({img.px[(y * img.w + x) * 4], img.px[(y * img.w + x) * 4 + 1],
                                    img.px[(y * img.w + x) * 4 + 2]}) >= 96;
            inked += ink;
        }
        // Every word needs at least one light pixel, so text that is laid out but not drawn fails
        // here.
        EXPECT_EQ(inked, int(words.size())) << k.what;
    }
}

TEST(OnlineGlue, MessagesAndTheRoomsTurns) {
    {
        Glue g;  // kind 3 outside a room: only a log line
        g.online.messages.push_back({3, tr::make_line(std::string("someone waits"))});
        drive_online_frame(g.c);
        EXPECT_FALSE(g.menu.toast_showing());
        EXPECT_TRUE(g.logged("online: someone waits"));
    }
    {
        Glue g;  // kind 7 with the menu open: the toast and one log line, the menu stays
        g.menu.open(g.c.root_page());
        g.online.messages.push_back({7, tr::make_line(std::string("the host left"))});
        drive_online_frame(g.c);
        EXPECT_TRUE(g.menu.toast_showing());
        // Both log sources end up in one list, so a message written by each of them would count as
        // 2.
        EXPECT_EQ(std::count_if(g.log.begin(), g.log.end(), [](const std::string& l) { return has(l, "the host left"); }),
                  1);
        EXPECT_EQ(g.menu.stack_count(), 1u);
    }
    {
        Glue g;  // kind 0: a match starts
        g.session();
        g.online.mode = 3;
        g.menu.open(g.c.root_page());
        g.online.messages.push_back({0, tr::make_line(std::string("playing"))});
        drive_online_frame(g.c);
        // All three differ from their values in a new Glue: running was false, paused true and the
        // carried bits 5.
        EXPECT_TRUE(g.running);
        EXPECT_FALSE(g.paused);
        EXPECT_EQ(g.carried, 0);
        EXPECT_FALSE(g.menu.is_open());
        EXPECT_TRUE(has(g.overlay(), "PLAYER 1 · HOST"));
    }
    {
        Glue g;  // alone at the table 3000 ms or less: nothing opens; the game's thread is held
        g.swapped = true;
        g.online.room2 = std::make_unique<Online::Room2>();
        g.online.room2->has_state = true;
        g.online.room2->line_pos = 0;
        g.online.room2->has_seat_a = true;
        // The first frame, at 10000, starts the wait. At 13000 exactly 3000 ms have passed and
        // nothing opens; at 13001 the menu does.
        drive_online_frame(g.c);
        EXPECT_TRUE(g.held);
        g.ms += 3000;
        drive_online_frame(g.c);
        EXPECT_FALSE(g.menu.is_open());
        g.ms += 1;
        drive_online_frame(g.c);
        EXPECT_TRUE(g.menu.is_open());  // the root page, until the online page exists
        EXPECT_TRUE(g.logged("alone at the table"));
    }
}

// The online menus fill the online page's factory: a kind 7 message opens
// it over the root page on its own initiative, and the page upkeep puts a
// fresh one in place of it when the mode changes.
TEST(OnlineGlue, TheOnlinePageOverTheRootPage) {
    Glue g;
    std::vector<bool> builds;  // online_page_auto at each build
    g.c.online_page = [&] {
        builds.push_back(g.c.state.online_page_auto);
        ui::menu_page p;
        p.title = "Online";
        p.rows.resize(3);
        return p;
    };
    g.online.messages.push_back({7, tr::make_line(std::string("the host left"))});
    drive_online_frame(g.c);
    ASSERT_TRUE(g.menu.is_open());
    // The menu was closed, so the glue opened the root page first and put the Online page on top,
    // which gives BACK somewhere to go.
    EXPECT_EQ(g.menu.stack_count(), 2u);
    EXPECT_EQ(g.menu.top_title(), "Online");
    // The flag is up only while the glue builds the page by itself, and it is down again when the
    // frame ends.
    EXPECT_EQ(std::count(builds.begin(), builds.end(), true), 1);
    EXPECT_FALSE(g.c.state.online_page_auto);
    g.menu.back();
    EXPECT_EQ(g.menu.selection(), 4);  // the root page's Online row
    // Pushed by the test this time, as a player would open it, to compare with the page the glue
    // opened.
    g.menu.push(g.c.online_page());

    builds.clear();
    g.online.mode = 1;
    drive_online_frame(g.c);
    // The mode change causes exactly one build, and the new page takes the old one's place, so the
    // stack stays at 2.
    EXPECT_EQ(builds, (std::vector<bool>{false}));  // rebuilt, not on its own initiative
    EXPECT_EQ(g.menu.stack_count(), 2u);
    EXPECT_EQ(g.menu.top_title(), "Online");
}

TEST(OnlineGlue, AMatchEndingOutsideARoom) {
    Glue g;
    g.session();
    g.online.mode = 0;
    // Running with a mode of 0 is how the glue recognizes a match that has just ended.
    g.running = true;
    bool reset_count = false;
    // Would be called on putting a board back; the context has no board, so the flag must stay
    // false.
    g.c.end.restart_count = [&] { reset_count = true; };
    drive_online_frame(g.c);
    EXPECT_FALSE(g.running);
    EXPECT_FALSE(g.held);  // released again
    EXPECT_TRUE(g.logged("the match ended; back to playing alone"));
    EXPECT_TRUE(has(g.menu.menu_doc()->markup(), ">PAUSED<"));
    EXPECT_TRUE(g.menu.is_open());
    EXPECT_FALSE(reset_count);  // no board here to put back

    Glue fixed;  // a fixed run: the menu stays closed, so the game goes on to its count
    fixed.session();
    fixed.running = true;
    // With nobody there to close it, an opened menu would keep the game paused.
    fixed.c.unattended = true;
    drive_online_frame(fixed.c);
    EXPECT_FALSE(fixed.running);
    EXPECT_FALSE(fixed.menu.is_open());
}

}  // namespace
