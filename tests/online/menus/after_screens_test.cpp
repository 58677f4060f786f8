// The screens after an attempt: failure, watch over and match over; their
// actions against the recorded start layer and their key hooks.
#include "tests/online/menus/screens_fixture.h"

namespace {

using namespace screens_test;
using v = std::vector<std::string>;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

using FailureScreen = screens;

// Kinds 0, 3 and 4 show two steps, the others four. The phase alone doesn't tell which step
// failed: at phase 3 kinds 1, 2 and 8 have a bad second step, kind 6 a bad first one, and kind 5
// two done steps and no bad one.
TEST_F(FailureScreen, SubtitleAndStepsByKindAndPhase) {
    // Markup in the address shows that the subtitle escapes it: the rows of kind 4 expect
    // &lt;x&gt;.
    settings.address = "10.0.0.9:7701<x>";
    online.room_code = "ABCDEF";
    struct {
        int kind, phase;
        std::string sub;
        v steps;
    } rows[] = {
        {5, 0, "Finding a random opponent", {"bad", "pending", "pending", "pending"}},
        {5, 3, "Finding a random opponent", {"done", "done", "pending", "pending"}},
        {5, 6, "Finding a random opponent", {"done", "done", "bad", "pending"}},
        {6, 3, "Watching a match", {"bad", "pending", "pending", "pending"}},
        {6, 6, "Watching a match", {"bad", "pending", "pending", "pending"}},
        {1, 0, "Couldn't open a room", {"bad", "pending", "pending", "pending"}},
        {1, 3, "Couldn't open a room", {"done", "bad", "pending", "pending"}},
        {7, 6, "Couldn't open a room", {"done", "done", "bad", "pending"}},
        {2, 3, "to room ABC-DEF", {"done", "bad", "pending", "pending"}},
        {2, 6, "to room ABC-DEF", {"done", "done", "bad", "pending"}},
        {8, 3, "to room ABC-DEF", {"done", "bad", "pending", "pending"}},
        {4, 3, "to 10.0.0.9:7701&lt;x&gt;", {"bad", "pending"}},
        {4, 6, "to 10.0.0.9:7701&lt;x&gt;", {"bad", "pending"}},
        {3, 3, "Hosting by address", {"bad", "pending"}},
        {3, 6, "Hosting by address", {"bad", "pending"}},
        {0, 6, "Hosting by address", {"bad", "pending"}},
    };
    online.error = tr::make_line("it <broke> & stayed");
    for (const auto& r : rows) {
        online.start_kind = r.kind;
        online.error_phase = r.phase;
        const std::string h = html();
        EXPECT_TRUE(has(h, "<div class=\"sub\">" + r.sub + "</div>")) << r.kind << " " << r.phase << "\n" << h;
        EXPECT_EQ(step_states(h), r.steps) << r.kind << " " << r.phase;
        EXPECT_TRUE(has(h, "<div class=\"title red\">COULDN'T CONNECT</div>"));
        EXPECT_TRUE(has(h, "<div class=\"status plain\">it &lt;broke&gt; &amp; stayed</div>"));
        // The failure itself goes into the status line. The problem line is kept for a button
        // press on this screen that fails, so a fresh screen has none.
        EXPECT_FALSE(has(h, "class=\"problem\""));
    }
}

// Kind 8 takes its code from room2_retry_code and kind 2 from room_code. A code is drawn only when
// it has six characters, split in the middle, so KXQ4M7 becomes KXQ-4M7 and the five of ABCDE
// leave nothing after "to room ".
TEST_F(FailureScreen, TheJoinedRoomsName) {
    online.error = tr::make_line("gone");
    online.start_kind = 8;
    online.room2_retry_code = "ABCDE";
    online.room_code = "";
    EXPECT_TRUE(has(html(), "<div class=\"sub\">to room </div>"));
    online.room2_retry_code = "KXQ4M7";
    EXPECT_TRUE(has(html(), "<div class=\"sub\">to room KXQ-4M7</div>"));
    // Names in the subtitle are filtered, not escaped: the brackets and the ampersand drop out and
    // the rest is put in capitals, so a<b>&c becomes ABC.
    online.peer_name = "a<b>&c";
    EXPECT_TRUE(has(html(), "<div class=\"sub\">to ABC's room KXQ-4M7</div>"));
    online.start_kind = 2;
    online.room_code = "ABCDEF";
    session(false, "Zed");
    EXPECT_TRUE(has(html(), "<div class=\"sub\">to ZED's room ABC-DEF</div>"));
}

TEST_F(FailureScreen, TryAgainRepeatsTheStartByKind) {
    // Every code field below holds a different text, so the recorded call proves which one was
    // read: kind 1 uses wanted_code, 2 room_code, 6 watch_target and 8 room2_retry_code.
    struct {
        int kind;
        std::string asked;
        int mode;
    } rows[] = {
        {1, "host_code WANTED", 1}, {2, "join_code ROOMCD", 2}, {3, "host", 1},
        {4, "join 10.0.0.1", 2},    {5, "random", 2},           {6, "watch WATCHD", 4},
        {7, "room2_enter  create", 0}, {8, "room2 RETRYC", 0},
    };
    settings.address = "10.0.0.1";
    for (const auto& r : rows) {
        root();
        // The press of the row before left its call and its mode behind. Without clearing the
        // list, the comparison with a single entry would fail from the second row on.
        asked.clear();
        online.mode = 0;
        online.error = tr::make_line("failed");
        online.start_kind = r.kind;
        online.wanted_code = "WANTED";
        online.room_code = "ROOMCD";
        online.watch_target = "WATCHD";
        online.room2_retry_code = "RETRYC";
        open();
        ui::menu_page p = build();
        EXPECT_EQ(qv::labels(p), (v{"Try again", "Back"})) << r.kind;
        EXPECT_EQ(menu.selection(), 0);
        press(0);
        EXPECT_EQ(asked, v{r.asked}) << r.kind;
        // The page of the new attempt replaced the failure screen.
        EXPECT_FALSE(has(screen(), "COULDN'T CONNECT")) << r.kind;
        // The new attempt's page takes the failure screen's place on the stack. Were it pushed on
        // top, there would be three pages and going back would show the old failure again.
        EXPECT_EQ(menu.stack_count(), 2u);
    }
}

// Two sets of settings are in play: online.settings holds those of the failed start, settings
// those of the menu now. The rules must come from the first (8 players, ranking 0, dural on) and
// the room name from the second (NEW).
TEST_F(FailureScreen, CreatingAgainKeepsTheFailedStartsRules) {
    online.error = tr::make_line("failed");
    online.start_kind = 7;
    online.settings.rule_max_players = 8;
    online.settings.rule_ranking = 0;
    online.settings.rule_dural = true;
    online.settings.room_name = "OLD";
    settings.rule_max_players = 2;
    settings.rule_ranking = 2;
    settings.room_name = "NEW";
    open();
    press(0);
    EXPECT_EQ(seen.rule_max_players, 8);
    EXPECT_EQ(seen.rule_ranking, 0);
    EXPECT_TRUE(seen.rule_dural);
    EXPECT_EQ(seen.room_name, "NEW");
    // The old rules are used for this one start and aren't written back, so the menu's own value
    // is still 2.
    EXPECT_EQ(settings.rule_max_players, 2);
}

// Kind 0 has no start to repeat, so the press makes no call and only sets the message. The later
// refusals carry a running number, which shows that the second message replaced the first instead
// of joining it, while the original failure stays on the screen.
TEST_F(FailureScreen, AFailedTryAgainShowsItsMessageAndTheLatestOnly) {
    online.error = tr::make_line("first failure");
    online.start_kind = 0;
    open();
    press(0);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(has(screen(), "<div class=\"problem\">Nothing to try again.</div>"));
    EXPECT_TRUE(has(screen(), "first failure"));
    online.start_kind = 5;
    answer = false;
    press(0);
    EXPECT_TRUE(has(screen(), "<div class=\"problem\">refused &lt;1&gt;</div>"));
    press(0);
    EXPECT_TRUE(has(screen(), "<div class=\"problem\">refused &lt;2&gt;</div>"));
    EXPECT_EQ(count(screen(), "class=\"problem\""), 1);
    EXPECT_FALSE(has(screen(), "refused &lt;1&gt;"));
}

// Only a fresh press goes back. A held key's repeats are refused, as otherwise a key still down
// from the screen before could dismiss the failure unread. Enter and pad A are left to the menu,
// which uses them to press the selected row.
TEST_F(FailureScreen, BackAndItsKeys) {
    struct {
        const char* what;
        SDL_Event e;
        bool back;
    } rows[] = {
        {"Escape", entry_test::escape(), true},
        {"Backspace", entry_test::backspace(), true},
        {"pad B", entry_test::button(SDL_CONTROLLER_BUTTON_B), true},
        {"held Escape", entry_test::key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true), false},
        {"held Backspace", entry_test::backspace(true), false},
        {"Enter", entry_test::enter(), false},
        {"pad A", entry_test::button(SDL_CONTROLLER_BUTTON_A), false},
    };
    for (const auto& r : rows) {
        // A row that goes back clears the error, so it is set again each time. Otherwise a row
        // that must not go back would find it already empty and fail.
        online.error = tr::make_line("failed");
        online.start_kind = 0;
        root();
        open();
        ui::menu_page p = build();
        EXPECT_EQ(p.on_event(r.e), r.back) << r.what;
        EXPECT_EQ(online.error.literal.empty(), r.back) << r.what;
    }
    online.error = tr::make_line("failed");
    root();
    open();
    // Row 1 is the Back button. It clears the error as the keys do and leads to the browser, with
    // the menu still open.
    press(1);
    EXPECT_TRUE(online.error.literal.empty());
    EXPECT_TRUE(has(screen(), "bscr")) << "the browser";
    EXPECT_TRUE(menu.is_open());
}

TEST_F(FailureScreen, FooterAndButtons) {
    online.error = tr::make_line("failed");
    const std::string h = build().render(1, true);
    // The expected text runs from the buttons straight into the footer, so anything drawn between
    // them fails the test. Buttons are drawn in capitals, though the row's label is "Try again".
    EXPECT_TRUE(has(h, "<div class=\"btns\"><div class=\"row btn\" id=\"r0\">TRY AGAIN</div><div class=\"row btn "
                       "selected\" id=\"r1\">BACK</div></div></div><div class=\"foot\">"));
    EXPECT_TRUE(has(h, "<div class=\"key\">B</div><div>back</div>"));
}

using WatchOverScreen = screens;

// Fills the record of a watched match, starting from an empty one so that nothing of an earlier
// case remains. The line and the second name hold markup characters for the escaping checks, and
// the first country is empty so that one player has no flag.
void watched(Online& o, const char* code, int w1, int w2, int seconds) {
    o.last_match = Online::LastMatch{};
    o.last_match.valid = true;
    o.last_match.watched = true;
    o.last_match.watched_code = code;
    o.last_match.wins[0] = w1;
    o.last_match.wins[1] = w2;
    o.last_match.seconds = seconds;
    o.last_match.line = tr::make_line("The match <is> over.");
    o.last_match.watched_names[0] = "ABCDEFGHIJKLMN";
    o.last_match.watched_names[1] = "B&B";
    o.last_match.countries[0] = "";
    o.last_match.countries[1] = "JP";
}

TEST_F(WatchOverScreen, RowsAndTheirFirstSelection) {
    watched(online, "QX7KMP", 0, 0, 0);
    ui::menu_page p = build();
    EXPECT_EQ(qv::labels(p), (v{"WATCH AGAIN", "Back"}));
    // The selection starts on Back although WATCH AGAIN comes first, so confirming at once leaves
    // the screen and doesn't start another watch. Without a watch code Back is the only row and
    // has index 0.
    EXPECT_EQ(p.selection, 1);
    EXPECT_TRUE(has(p.render(1, false), "<div class=\"row btn\" id=\"r0\">WATCH AGAIN</div><div class=\"row btn "
                                        "selected\" id=\"r1\">BACK</div>"));
    watched(online, "", 0, 0, 0);
    p = build();
    EXPECT_EQ(qv::labels(p), v{"Back"});
    EXPECT_EQ(p.selection, 0);
    const std::string h = p.render(0, true);
    EXPECT_FALSE(has(h, "WATCH AGAIN<"));
    EXPECT_TRUE(has(h, "<div class=\"note\">Watch again follows the same watch code: their next match, if they "
                       "play on</div>"));
    EXPECT_TRUE(has(h, "<div class=\"key\">B</div><div>play solo</div>"));
    open();
    // Pad A presses the selected row, here the lone Back, and that drops the record. Closing the
    // menu with a key keeps it.
    pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(online.last_match.valid);
}

// A score of 0 to 0 is drawn as VS, while one round for either side is enough to show numbers.
// Seconds are padded to two digits and minutes aren't: 75 gives 1:15, 9 gives 0:09 and 600 gives
// 10:00.
TEST_F(WatchOverScreen, ScoreNamesAndTime) {
    struct {
        int w1, w2, seconds;
        std::string middle, time;
    } rows[] = {
        {0, 0, 75, "<div class=\"vs\">VS</div>", "1:15"},
        {2, 1, 9, "<div class=\"score\">2 \xE2\x80\x93 1</div>", "0:09"},
        {0, 3, 600, "<div class=\"score\">0 \xE2\x80\x93 3</div>", "10:00"},
    };
    for (const auto& r : rows) {
        watched(online, "QX7KMP", r.w1, r.w2, r.seconds);
        const std::string h = html(1);
        // The 14 letters of the first name must appear uncut. The second player's flag follows the
        // name, on the outer edge of the line.
        EXPECT_TRUE(has(h, "<div class=\"mini\"><div class=\"n\">ABCDEFGHIJKLMN</div>" + r.middle +
                               "<div class=\"n\">B&amp;B<img class=\"flag\" sprite=\"flag-jp\"/></div></div>"))
            << h;
        EXPECT_TRUE(has(h, "<div class=\"sub\">The match &lt;is&gt; over. You watched " + r.time + ".</div>")) << h;
        EXPECT_TRUE(has(h, "<div class=\"title\">MATCH OVER</div>"));
    }
}

// A refused watch leaves the record in place, so the button can be pressed again and asks anew, as
// the second refusal's number shows. The match over screen differs: its record is gone after a
// refused start.
TEST_F(WatchOverScreen, WatchAgainAndItsFailures) {
    watched(online, "QX7KMP", 1, 0, 10);
    open();
    answer = false;
    press(0);
    EXPECT_EQ(asked, v{"watch QX7KMP"});
    EXPECT_TRUE(has(screen(), "<div class=\"problem\">refused &lt;1&gt;</div>"));
    press(0);
    EXPECT_EQ(count(screen(), "class=\"problem\""), 1);
    EXPECT_TRUE(has(screen(), "refused &lt;2&gt;"));
    answer = true;
    press(0);
    EXPECT_EQ(online.mode, 4);
    EXPECT_TRUE(has(screen(), "WATCHING"));
}

// Here Escape closes the whole menu and doesn't go back a page, and Backspace isn't taken at all.
// The record survives, so the same screen can be built again afterwards.
TEST_F(WatchOverScreen, KeysCloseTheMenuAndTheRecordStays) {
    watched(online, "QX7KMP", 1, 0, 10);
    ui::menu_page p = build();
    EXPECT_FALSE(p.on_event(entry_test::backspace()));
    EXPECT_FALSE(p.on_event(entry_test::key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true)));
    open();
    key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    EXPECT_FALSE(menu.is_open());
    EXPECT_TRUE(online.last_match.valid);
    EXPECT_EQ(qv::labels(build()), (v{"WATCH AGAIN", "Back"}));
}

using MatchOverScreen = screens;

// The wins and countries are stored by side, not by who is local: index 0 is the left player,
// which is the host. The room code is set only for a lobby match.
Online::LastMatch played(bool host, bool lobby, bool quick, const std::string& name) {
    Online::LastMatch m;
    m.valid = true;
    m.was_host = host;
    m.via_lobby = lobby;
    m.quick_match = quick;
    m.their_name = name;
    m.room_code = lobby ? "ABCDEF" : "";
    m.seconds = 75;
    m.ping_ms = 42;
    m.wins[0] = 2;
    m.wins[1] = 1;
    m.countries[0] = "JP";
    // Three letters on purpose: only a two-letter code gets a flag, so ANN is drawn without one
    // until a test sets "US".
    m.countries[1] = "USA";
    m.line = tr::make_line("You <left> the match.");
    return m;
}

// Only a quick match offers New opponent, which moves Back from row 1 to row 2. Tests that press a
// row by number depend on this.
TEST_F(MatchOverScreen, RowsByTheWayTheMatchWasMade) {
    online.last_match = played(true, true, true, "ANN");
    ui::menu_page p = build();
    EXPECT_EQ(qv::labels(p), (v{"Play again", "New opponent", "Back"}));
    EXPECT_EQ(p.selection, 0);
    EXPECT_TRUE(has(p.render(0, false),
                    "<div class=\"btns\"><div class=\"row btn selected\" id=\"r0\">PLAY AGAIN</div><div class=\"row "
                    "btn\" id=\"r1\">NEW OPPONENT</div><div class=\"row btn\" id=\"r2\">BACK</div></div>"));
    online.last_match = played(false, true, false, "ANN");
    p = build();
    EXPECT_EQ(qv::labels(p), (v{"Play again", "Back"}));
    EXPECT_TRUE(has(p.render(1, true), "<div class=\"row btn\" id=\"r0\">PLAY AGAIN</div><div class=\"row btn "
                                       "selected\" id=\"r1\">BACK</div>"));
    EXPECT_TRUE(has(p.render(1, true), "<div class=\"key\">B</div><div>play solo</div>"));
}

TEST_F(MatchOverScreen, TheResult) {
    settings.name = "JOE";
    // As host the local player stands on the left with the "me" class, and the name comes from the
    // settings, not from the record.
    online.last_match = played(true, true, true, "ANN");
    std::string h = html();
    EXPECT_TRUE(has(h, "<div class=\"title\">MATCH OVER</div>"));
    EXPECT_TRUE(has(h, "<div class=\"mini\"><div class=\"n me\"><img class=\"flag\" sprite=\"flag-jp\"/>JOE</div>"
                       "<div class=\"score\">2 \xE2\x80\x93 1</div><div class=\"n\">ANN</div></div>"))
        << h;
    EXPECT_TRUE(has(h, "<div class=\"sub\">You &lt;left&gt; the match.</div>"));
    EXPECT_TRUE(has(h, "<div class=\"stats\"><div class=\"stat\"><div class=\"v\">1:15</div><div class=\"l\">PLAYED"
                       "</div></div><div class=\"stat\"><div class=\"v\">42 ms</div><div class=\"l\">PING</div></div>"
                       "<div class=\"stat\"><div class=\"v good\">DIRECT</div><div class=\"l\">CONNECTION</div></div>"
                       "</div>"));
    // The local player on the right, the other nameless, nothing won, lost and relayed.
    online.last_match = played(false, false, false, "");
    online.last_match.wins[0] = online.last_match.wins[1] = 0;
    online.last_match.countries[1] = "US";
    // This flag changes two things at once: the title turns into the red CONNECTION LOST and the
    // ping's label into LAST PING. A ping of 0 is still drawn as a number.
    online.last_match.stopped_answering = true;
    online.last_match.relayed = true;
    online.last_match.seconds = 59;
    online.last_match.ping_ms = 0;
    h = html();
    EXPECT_TRUE(has(h, "<div class=\"title red\">CONNECTION LOST</div>"));
    EXPECT_TRUE(has(h, "<div class=\"n\"><img class=\"flag\" sprite=\"flag-jp\"/>?</div><div class=\"vs\">VS</div>"
                       "<div class=\"n me\">JOE<img class=\"flag\" sprite=\"flag-us\"/></div>"))
        << h;
    EXPECT_TRUE(has(h, "<div class=\"v\">0:59</div>"));
    EXPECT_TRUE(has(h, "<div class=\"v\">0 ms</div><div class=\"l\">LAST PING</div>"));
    EXPECT_TRUE(has(h, "<div class=\"v relay\">RELAY</div>"));
}

TEST_F(MatchOverScreen, TheNoteTellsWhatPlayAgainDoes) {
    settings.address = "10.0.0.5<&>";
    const std::string forty(40, 'N');
    struct {
        bool host, lobby;
        std::string name, note;
    } rows[] = {
        {true, true, "ANN", "Play again keeps your room code: ANN joins it again"},
        {true, true, "", "Play again keeps your room code: your opponent joins it again"},
        {false, true, "A<B", "Play again joins ABC-DEF as soon as A&lt;B opens it"},
        {false, true, "", "Play again joins ABC-DEF as soon as your opponent opens it"},
        {true, false, forty, "Play again waits for " + forty + " on the same address"},
        {true, false, "", "Play again waits for your opponent on the same address"},
        {false, false, "ANN", "Play again joins 10.0.0.5&lt;&amp;&gt; again: ANN hosts first"},
        {false, false, "", "Play again joins 10.0.0.5&lt;&amp;&gt; again: your opponent hosts first"},
    };
    for (const auto& r : rows) {
        for (bool lost : {false, true}) {
            online.last_match = played(r.host, r.lobby, false, r.name);
            online.last_match.stopped_answering = lost;
            const std::string note = lost ? "Usually a Wi-Fi drop or a game closed. " + r.note : r.note;
            EXPECT_TRUE(has(html(), "<div class=\"note\">" + note + "</div>")) << note << "\n" << html();
        }
    }
    online.last_match = played(false, true, false, "ANN");
    // Seven characters don't make a room code, so nothing is drawn for it and the expected text
    // keeps the two spaces around the gap.
    online.last_match.room_code = "ABCDEFG";
    EXPECT_TRUE(has(html(), "Play again joins  as soon as ANN opens it"));
}

// The side picks hosting (mode 1) or joining (mode 2), and the lobby flag picks the room code or
// the address. The quick flag makes no difference: the first two rows expect the same call.
TEST_F(MatchOverScreen, PlayAgainBySideAndWay) {
    settings.address = "10.0.0.5";
    struct {
        bool host, lobby, quick;
        std::string asked;
        int mode;
    } rows[] = {
        {true, true, true, "host_code ABCDEF", 1},
        {true, true, false, "host_code ABCDEF", 1},
        {false, true, false, "join_code ABCDEF again", 2},
        {true, false, false, "host", 1},
        {false, false, false, "join 10.0.0.5", 2},
    };
    for (const auto& r : rows) {
        root();
        asked.clear();
        online.mode = 0;
        online.last_match = played(r.host, r.lobby, r.quick, "ANN");
        open();
        press(0);
        EXPECT_EQ(asked, v{r.asked});
        EXPECT_EQ(online.mode, r.mode);
        EXPECT_FALSE(has(screen(), "PLAY AGAIN"));
    }
}

TEST_F(MatchOverScreen, NewOpponentSearches) {
    online.last_match = played(true, true, true, "ANN");
    open();
    press(1);
    EXPECT_EQ(asked, v{"random"});
    EXPECT_TRUE(has(screen(), "FINDING AN OPPONENT"));
}

// The press drops the live record before the start is known to have failed, yet the page must go
// on showing the name and score. So what is drawn can't depend on the record still being valid.
TEST_F(MatchOverScreen, AFailedStartKeepsTheMatchDrawn) {
    settings.name = "JOE";
    online.last_match = played(true, true, false, "ANN");
    answer = false;
    open();
    press(0);
    EXPECT_FALSE(online.last_match.valid);
    std::string h = screen();
    EXPECT_TRUE(has(h, "<div class=\"problem\">refused &lt;1&gt;</div>"));
    EXPECT_TRUE(has(h, "<div class=\"n\">ANN</div>"));
    EXPECT_TRUE(has(h, "2 \xE2\x80\x93 1"));
    // PLAY AGAIN still reads the live record.
    press(0);
    // Still one call: the second press finds no valid record and stops before asking for a start.
    // Its message takes the place of the refusal.
    EXPECT_EQ(asked.size(), 1u);
    h = screen();
    EXPECT_TRUE(has(h, "<div class=\"problem\">No match to play again.</div>"));
    EXPECT_EQ(count(h, "class=\"problem\""), 1);
}

// Pad B closes the menu and keeps the record, while the Back button drops it and opens the
// browser. Backspace isn't taken, unlike on the failure screen.
TEST_F(MatchOverScreen, KeysCloseTheMenu) {
    online.last_match = played(true, true, true, "ANN");
    ui::menu_page p = build();
    EXPECT_FALSE(p.on_event(entry_test::backspace()));
    EXPECT_FALSE(p.on_event(entry_test::key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true)));
    open();
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(menu.is_open());
    EXPECT_TRUE(online.last_match.valid);
    root();
    open();
    press(2);
    EXPECT_FALSE(online.last_match.valid);
    EXPECT_TRUE(has(screen(), "bscr"));
}

// With nothing to report the element is left out altogether, not drawn empty.
TEST_F(MatchOverScreen, NoProblemLineWithoutAStatusText) {
    online.last_match = played(true, true, false, "ANN");
    EXPECT_FALSE(has(html(), "class=\"problem\""));
}

}  // namespace
