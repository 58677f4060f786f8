// The room page's markup from hand-made room records, drawn by the page's
// own renderer, and the line's window at the screen sizes players use.
#include "tests/online/menus/room2_fixture.h"

namespace {

using namespace online_test;
using online_menu::LineEntry;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

// A middle dot in UTF-8 with two spaces on either side, as the turn chip and the line's count have
// it. The IN LINE chip has a single space on each side, so its cases spell the dot out.
const std::string dot = "  \xC2\xB7  ";

// Each html() call builds the page anew from the room record, so a case edits the record and reads
// the markup without refreshing the menu. A selection of -1 marks no row.
struct RoomPageView : room_pages {
    // The markup as the host draws the page built now.
    std::string html(int selected = -1, bool pad = false) { return build().render(selected, pad); }
    // Counts plain substring hits, so a class given without its closing quote also takes in its
    // variants: class="r2row counts the player's own row and the "more" rows too.
    int rows_of(const std::string& markup, const std::string& cls) {
        int n = 0;
        for (std::size_t at = markup.find(cls); at != std::string::npos; at = markup.find(cls, at + 1))
            ++n;
        return n;
    }
    // Replaces the whole line with P1 to Pn. Readiness goes by the index from 0: with ready_every
    // 2, P1 and P3 are READY and P2 and P500 are AWAY. ready_every must not be 0, as it is a
    // divisor.
    void line_of(int n, int ready_every = 1) {
        online.room2->line.clear();
        for (int i = 0; i < n; ++i)
            online.room2->line.push_back(member("P" + std::to_string(i + 1), "JP", i % ready_every == 0));
    }
};

// No room record has been made yet at the first check, and the renderer must cope with that by
// giving an empty screen.
TEST_F(RoomPageView, NoRoomAndEntering) {
    const online_menu::Room2Rows rows{.leave = 0};
    EXPECT_EQ(online_menu::room2_html(online, menu, false, rows, 0, false), "<div class=\"scr\"></div>");

    // Either gap alone keeps the page on "Entering the room...": a missing member id although the
    // state has come, or a missing state although the member id is there. The second round has no
    // room name either, so the title falls back to the code, split as ABC-DEF.
    for (bool no_member : {true, false}) {
        Online::Room2& r = room(1);
        (no_member ? r.mid : r.room_name) = "";
        if (!no_member)
            r.has_state = false;
        const std::string h = html(0);
        const std::string title = no_member ? "DOJO" : "ABC-DEF";
        EXPECT_TRUE(has(h, "<div class=\"r2title\">" + title + "</div><div class=\"r2code\">Room code ABC-DEF</div>"
                           "<div class=\"r2status\">Entering the room...</div><div class=\"r2btns\"><div "
                           "class=\"row btn selected\" id=\"r0\">LEAVE ROOM</div></div>"))
            << h;
        EXPECT_TRUE(has(h, "<div class=\"r2right\"></div>")) << h;
        EXPECT_FALSE(has(h, "r2card") || has(h, "r2chip")) << h;
        EXPECT_TRUE(has(h, "<div class=\"foot\">")) << h;
    }
}

// The place decides the chip: 0 is a seat at the table, 1 and up a place in line, -1 neither. A
// call outranks the place until it is answered, and then the IN LINE chip returns. The seconds
// left are rounded up and stop at zero: 10500 ms shows 11, and a deadline 2000 ms past shows 0. A
// title takes the long class from 13 bytes on.
TEST_F(RoomPageView, TitleCodeAndChip) {
    struct row {
        const char* what;
        std::string name, code;
        int place;
        bool ready, watcher, called, answered;
        double deadline_in;
        std::vector<std::string> parts;
        std::vector<std::string> absent;
    } rows[] = {
        {"no name, no code", "", "", 1, true, false, false, false, 0,
         {"<div class=\"r2title\">OPEN</div><div class=\"r2code\">&nbsp;</div>"}, {}},
        {"12 bytes", "ABCDEFGHIJKL", "ABCDEF", 1, true, false, false, false, 0,
         {"<div class=\"r2title\">ABCDEFGHIJKL</div>"}, {"long"}},
        {"13 bytes", "ABCDEFGHIJKLM", "ABCDEF", 1, true, false, false, false, 0,
         {"<div class=\"r2title long\">ABCDEFGHIJKLM</div>"}, {}},
        {"escaped", "A<B&C", "ABCDEF", 1, true, false, false, false, 0,
         {"<div class=\"r2title\">A&lt;B&amp;C</div>"}, {"A<B"}},
        {"called", "DOJO", "ABCDEF", 2, true, false, true, false, 10500,
         {"<div class=\"r2chip turn\">YOUR TURN" + dot + "GET READY \xE2\x80\x94 11</div>"}, {}},
        {"called, deadline passed", "DOJO", "ABCDEF", 2, true, false, true, false, -2000,
         {"<div class=\"r2chip turn\">YOUR TURN" + dot + "GET READY \xE2\x80\x94 0</div>"}, {}},
        {"called, answered", "DOJO", "ABCDEF", 2, true, false, true, true, 10500,
         {"<div class=\"r2chip ready\">IN LINE: #2 \xC2\xB7 READY</div>"}, {"r2chip turn"}},
        {"at the table", "DOJO", "ABCDEF", 0, true, false, false, false, 0,
         {"<div class=\"r2chip\">AT THE TABLE</div>",
          "<div class=\"pq r2wait\">The first one to join plays you at once.</div>"}, {}},
        {"in line, away", "DOJO", "ABCDEF", 3, false, false, false, false, 0,
         {"<div class=\"r2chip away\">IN LINE: #3 \xC2\xB7 AWAY</div>",
          "<div class=\"pq r2wait\">Waiting for a challenger</div>"}, {}},
        {"watcher", "DOJO", "ABCDEF", -1, true, true, false, false, 0,
         {"<div class=\"r2chip watch\">WATCHING ONLY</div>"}, {}},
        {"neither", "DOJO", "ABCDEF", -1, true, false, false, false, 0, {}, {"r2chip"}},
    };
    for (const row& c : rows) {
        Online::Room2& r = room(c.place);
        r.room_name = c.name;
        // The code under the title is read from here and not from the room record: room() leaves
        // ABCDEF in r.code, yet the first case expects a blank.
        online.room_code = c.code;
        r.ready = c.ready;
        r.watcher = c.watcher;
        r.called = r.has_call = c.called;
        r.start_pressed = c.answered;
        // Set against the online object's clock, which only the test moves, so the seconds shown
        // are exact.
        r.call_deadline = online.now_ms + c.deadline_in;
        // One seat taken and one free, so that the card has a waiting line. Its wording depends on
        // whether this player is the one at the table.
        r.has_seat_a = true;
        r.seat_a = member("ANN");
        const std::string h = html();
        for (const std::string& part : c.parts)
            EXPECT_TRUE(has(h, part)) << c.what << "\n" << part << "\n" << h;
        for (const std::string& part : c.absent)
            EXPECT_FALSE(has(h, part)) << c.what << "\n" << part;
    }
}

// A streak is drawn only in the seat the holder names, and only when it is above zero. The holder
// must be exactly "a" or "b", so "ab" gives no streak at all. An empty card text means that the
// case checks just for this absence.
TEST_F(RoomPageView, TableCardSeatsAndStreaks) {
    struct row {
        const char* what;
        bool a, b;
        const char* holder;
        int streak;
        std::string card;
    } rows[] = {
        {"both, holder b", true, true, "b", 5,
         "<div class=\"r2card\"><div class=\"ph\">AT THE TABLE</div><div class=\"r2seat\"><img class=\"flag r2f\" "
         "sprite=\"flag-jp\"/><div class=\"r2sn\">ANN</div></div><div class=\"r2vs\">VS</div><div "
         "class=\"r2seat\"><img class=\"flag r2f\" sprite=\"flag-us\"/><div class=\"r2sn\">BOB</div><div "
         "class=\"r2st\">5 WINS</div></div></div>"},
        {"a alone, holder a, 1 win", true, false, "a", 1,
         "<div class=\"r2card\"><div class=\"ph\">AT THE TABLE</div><div class=\"r2seat\"><img class=\"flag r2f\" "
         "sprite=\"flag-jp\"/><div class=\"r2sn\">ANN</div><div class=\"r2st\">1 WIN</div></div><div class=\"pq "
         "r2wait\">Waiting for a challenger</div></div>"},
        {"two-letter holder", true, true, "ab", 5, ""},
        {"no streak", true, true, "a", 0, ""},
        {"empty table", false, false, "a", 3,
         "<div class=\"r2card\"><div class=\"ph\">AT THE TABLE</div><div class=\"r2seat\"><div "
         "class=\"r2sn\">\xE2\x80\x94</div></div><div class=\"pq r2wait\">Waiting for a challenger</div></div>"},
    };
    for (const row& c : rows) {
        Online::Room2& r = room(2);
        both_seats();
        // Both seat records keep their names and countries; only the flags change. The empty table
        // therefore proves that a seat is drawn by its flag: it shows a dash, and no streak,
        // although ANN is still in the record.
        r.has_seat_a = c.a;
        r.has_seat_b = c.b;
        r.holder = c.holder;
        r.streak = c.streak;
        const std::string h = html();
        if (!c.card.empty())
            EXPECT_TRUE(has(h, c.card)) << c.what << "\n" << h;
        else
            EXPECT_FALSE(has(h, "r2st")) << c.what;
    }
    // A country of two odd bytes: no flag on the seat.
    Online::Room2& r = room(2);
    // Two bytes are not enough for a flag, they must be letters. The name is escaped here as it is
    // in the title.
    r.has_seat_a = true;
    r.seat_a = member("A<B", "\x01\xff");
    EXPECT_EQ(online_menu::room2_seat_html(r, r.seat_a, false), "<div class=\"r2seat\"><div class=\"r2sn\">A&lt;B</div></div>");
}

// The ids count the rows in page order, so the markup and the row numbers a press uses stay in
// step. The call brings READY NOW and SKIP THIS TURN, the two filled seats WATCH, the place in
// line LEAVE LINE, and the owner key ROOM SETTINGS. LEAVE ROOM comes last.
TEST_F(RoomPageView, ButtonsFollowTheRowsAndTheSelection) {
    Online::Room2& r = room(2);
    r.called = r.has_call = true;
    r.owner_key = "k";
    both_seats();
    const std::string built = build().render(0, false);
    EXPECT_TRUE(has(built, "<div class=\"r2btns\"><div class=\"row btn selected\" id=\"r0\">READY NOW</div><div "
                           "class=\"row btn\" id=\"r1\">SKIP THIS TURN</div><div class=\"row btn\" "
                           "id=\"r2\">WATCH</div><div class=\"row btn\" id=\"r3\">LEAVE LINE</div><div class=\"row "
                           "btn\" id=\"r4\">ROOM SETTINGS</div><div class=\"row btn\" id=\"r5\">LEAVE ROOM</div></div>"))
        << built;
    // The page's wording stays with the form it was built in.
    ui::menu_page p = build();
    // The record changes after the build, yet the page kept in p still says READY NOW. If the
    // renderer read its labels from the live record, they could part from the rows the page was
    // built with.
    online.room2->called = false;
    EXPECT_TRUE(has(p.render(-1, false), "id=\"r0\">READY NOW</div>"));
    EXPECT_FALSE(has(p.render(-1, false), "selected"));
    // The seated creator's COPY CODE.
    online.room2->line_pos = 0;
    // Place 0 with the owner key still set: the buttons for the line give way, and COPY CODE comes
    // second.
    EXPECT_TRUE(has(html(1), "<div class=\"row btn selected\" id=\"r1\">COPY CODE</div>"));
}

TEST_F(RoomPageView, TheLineItsTagsAndFlags) {
    Online::Room2& r = room(2);
    std::string h = html();
    EXPECT_TRUE(has(h, "<div class=\"r2lh\"><div>THE LINE</div></div><div class=\"r2list\"><div class=\"r2row "
                       "r2empty\"><div>Nobody in line</div></div></div>"))
        << h;
    EXPECT_FALSE(has(h, "r2watch"));

    // Places count from 1, so line_pos 2 is BOB, who gets the "me" class and the YOU tag. ANN is
    // the first READY one and gets NEXT, as no call stands. Flag names are in lower case whichever
    // way the country is written.
    r.line = {member("ANN", "xx", true), member("BOB", "EU", false)};
    r.watchers = 3;
    h = html();
    EXPECT_TRUE(has(h, "<div class=\"r2lc\">2" + dot + "1 READY</div>")) << h;
    EXPECT_TRUE(has(h, "<div class=\"r2row\"><div class=\"r2n\">1</div><img class=\"flag r2f\" sprite=\"flag-xx\"/>"
                       "<div class=\"r2nm\">ANN</div><div class=\"r2t next\">NEXT</div><div class=\"r2t "
                       "ready\">READY</div></div>"))
        << h;
    EXPECT_TRUE(has(h, "<div class=\"r2row me away\"><div class=\"r2n\">2</div><img class=\"flag r2f\" "
                       "sprite=\"flag-eu\"/><div class=\"r2nm\">BOB</div><div class=\"r2t you\">YOU</div><div "
                       "class=\"r2t away\">AWAY</div></div>"))
        << h;
    EXPECT_TRUE(has(h, "<div class=\"r2watch\">3 watching</div>"));

    // Countries without a flag keep the column.
    for (const char* c : {"J", "JPN", "\x01\xff", "1A", ""}) {
        // One letter, three letters, bytes that aren't letters, a letter with a digit, and none:
        // each leaves an empty r2nf cell where the flag would be, so the names stay lined up.
        r.line = {member("A&B", c)};
        h = html();
        EXPECT_TRUE(has(h, "<div class=\"r2n\">1</div><div class=\"r2nf\"></div><div class=\"r2nm\">A&amp;B</div>"))
            << c;
    }

    // NEXT: the called place when it is in the line, else the first READY.
    struct next_row {
        bool call;
        // Counts from 1 in a line of four, so 5 and 0 lie outside it and NEXT falls back to B, the
        // first READY one. Without a standing call, the 4 left here is ignored.
        int call_pos;
        bool anyone_ready;
        int next;  // 1-based, 0 none
    } nexts[] = {{true, 4, true, 4}, {true, 5, true, 2}, {true, 0, true, 2}, {false, 4, true, 2},
                 {false, 0, false, 0}};
    for (const next_row& c : nexts) {
        // A and D are AWAY in each round. NEXT on D can thus come only from the call, and NEXT on
        // B only from the search for a READY member.
        r.line = {member("A", "", false), member("B", "", c.anyone_ready), member("C", "", c.anyone_ready),
                  member("D", "", false)};
        r.has_call = c.call;
        r.call_pos = c.call_pos;
        h = html();
        EXPECT_EQ(rows_of(h, "r2t next"), c.next ? 1 : 0) << c.call_pos;
        if (c.next) {
            // The name is worked out from the place: 2 gives B. B is also this player, at line_pos
            // 2, so YOU is expected ahead of NEXT on that row alone.
            EXPECT_TRUE(has(h, "<div class=\"r2n\">" + std::to_string(c.next) + "</div><div class=\"r2nf\"></div>"
                               "<div class=\"r2nm\">" + std::string(1, char('A' + c.next - 1)) +
                               "</div>" + (c.next == 2 ? "<div class=\"r2t you\">YOU</div>" : "") +
                               "<div class=\"r2t next\">"))
                << c.call_pos << "\n" << h;
        }
    }
}

// The window keeps the head of the line and this player's own place, and a gap entry takes a row
// of its own. That is why 16 members in 15 rows hide two: 14 names and "2 more". For place 30 of
// 40 the rows are 1 to 12, a gap of 17, place 30 and a gap of 10. At place 39 the one member
// behind is drawn, since a gap would cost the same row. A place outside the line, 20 or -1, gets
// the head only.
TEST_F(RoomPageView, TheLineWindow) {
    using w = std::vector<LineEntry>;
    auto members = [](int from, int to) {
        w out;
        // An entry holds the member's index from 0 and a gap count of 0; a gap has index -1 and
        // the number of members it hides.
        for (int i = from; i <= to; ++i)
            out.push_back({i - 1, 0});
        return out;
    };
    auto cat = [](w a, const w& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const LineEntry more2{-1, 2}, more17{-1, 17}, more10{-1, 10}, more26{-1, 26};
    struct row {
        int count, place;
        w want;
    } rows[] = {
        {16, 1, cat(members(1, 14), {more2})},
        {16, 15, cat(cat(members(1, 12), {more2}), members(15, 16))},
        {40, 30, cat(cat(members(1, 12), {more17}), cat(members(30, 30), {more10}))},
        {40, 39, cat(cat(members(1, 12), {more26}), members(39, 40))},
        {40, 40, cat(cat(members(1, 13), {more26}), members(40, 40))},
        {15, 15, members(1, 15)},
        {16, 20, cat(members(1, 14), {more2})},
        {16, -1, cat(members(1, 14), {more2})},
    };
    for (const row& c : rows) {
        const w got = online_menu::line_window(c.count, c.place, 15);
        EXPECT_EQ(got, c.want) << c.count << " " << c.place;
        if (c.count > 15) {
            EXPECT_EQ(got.size(), 15u);
        }
    }

    // The rows follow the shape of the screen, not its pixels: 1024 by 768 gets 23 while the
    // larger 1920 by 1080 gets 15. A size of 0 by 0 takes 15.
    struct size_row {
        int w, h, rows;
    } sizes[] = {{1280, 720, 15}, {1920, 1080, 15}, {1280, 960, 23}, {1024, 768, 23}, {0, 0, 15}};
    for (const size_row& s : sizes)
        EXPECT_EQ(online_menu::line_window_rows(s.w, s.h), s.rows) << s.w << "x" << s.h;

    // Drawn: a thousand in line, this player 500th; the host's own rebuild
    // follows the window's size.
    room(500);
    // With every second member READY, the 500th, at index 499, is AWAY, which the "me away" row
    // below relies on. The 500 members behind make up the last gap.
    line_of(1000, 2);
    open();
    for (const size_row& s : sizes) {
        if (s.w == 0)
            continue;
        menu.set_output_size(s.w, s.h);
        const std::string h = screen();
        // The gap rows have the r2row class too, so the count is the full window and not just the
        // names.
        EXPECT_EQ(rows_of(h, "class=\"r2row"), s.rows) << s.w << "x" << s.h;
        EXPECT_TRUE(has(h, "<div class=\"r2row me away\"><div class=\"r2n\">500</div>")) << s.w << "x" << s.h;
        EXPECT_TRUE(has(h, "<div class=\"r2row r2more\"><div>\xE2\x80\xA6 500 more</div></div>")) << s.w;
    }
}

// The copied note takes the place of the usual help while it lasts, for a player in line and for a
// watcher alike. Once it is gone the watcher has no help text, while the player in line gets the
// READY and AWAY explanation.
TEST_F(RoomPageView, HelpNoteAndFooter) {
    Online::Room2& r = room(2);
    auto& note = online_menu::copy_note(menu);
    // The note holds while ticks is below copied_until and the attempt is the one it was made in.
    // One tick ahead is the shortest note that still shows.
    note.copied_until = ticks + 1;
    note.copied_attempt = online.attempt;
    const std::string good = "<div id=\"pagehelp\" class=\"r2help good\">Copied: paste it to your opponent</div>";
    const std::string ready = "<div id=\"pagehelp\" class=\"r2help\">READY: you play as soon as it's your turn. "
                              "AWAY: you keep your place; the READY ones go first.</div>";
    const std::string tail = "<div id=\"pagenote\" class=\"r2note\"></div></div>";
    EXPECT_TRUE(has(html(), good + tail));
    r.watcher = true;
    r.line_pos = -1;
    EXPECT_TRUE(has(html(), good + tail));
    // Ends the note by the attempt alone, with its time still running.
    ++online.attempt;
    EXPECT_TRUE(has(html(), "<div class=\"r2foot\">" + tail));
    r.watcher = false;
    r.line_pos = 2;
    EXPECT_TRUE(has(html(), ready + tail));
    // The attempt matches again, so what ends the note now is the time: ticks equal to
    // copied_until already counts as over.
    --online.attempt;
    ticks += 1;
    EXPECT_TRUE(has(html(), ready + tail));

    // The second argument says whether a pad is in use, and it changes only the key names in the
    // footer.
    EXPECT_TRUE(has(html(-1, true), "<div class=\"foot\"><div class=\"hint\"><div class=\"key\">A</div><div>select"
                                    "</div></div><div class=\"hint\"><div class=\"key\">B</div><div>close the menu"
                                    "</div></div></div></div>"));
    EXPECT_TRUE(has(html(-1, false), "<div class=\"key\">Enter</div><div>select</div></div><div class=\"hint\"><div "
                                     "class=\"key\">Esc</div><div>close the menu</div>"));
}

}  // namespace
