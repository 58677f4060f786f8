// Room states as the lobby sends them: their order, what each key becomes,
// the lines logged on change and the view's version; one table of cases.
#include <functional>

#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"

namespace {

using qvtest::Room2Online;

// Feeds hand-written JSON states to a room member and checks what ends up in the log and in the
// room's fields. Each row of the case table holds the states with their send times, an optional
// change to the member beforehand, and a check. The parameterised test makes a fresh member for
// each row, applies the change, takes the states in order and hands the fixture and its room to
// the check. Two plain tests at the end cover the small text helpers and input that must leave the
// room untouched.
struct Step {
    std::string state;
    double sent_at;
};

// A null before is skipped. A null check is allowed just for the row whose room is gone at the
// end, because the test body returns before it would call it.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::function<void(Room2Online&)> before;
    std::function<void(const Room2Online&, const Online::Room2&)> check;
};

// Seventeen significant digits carry a double through text unchanged, so 4.5e12 + 0.75 reaches the
// parser with its fraction.
std::string with_seq(int n, double seq) {
    char b[160];
    std::snprintf(b, sizeof b, "{\"seq\":%.17g,\"table\":{\"n\":%d,\"phase\":\"EMPTY\"}}", seq, n);
    return b;
}

// The name goes in unescaped, so it must hold no quote, backslash or control character. A count of
// 0 gives an empty array.
std::string line_of(int count, const char* name) {
    std::string s = "[";
    for (int i = 0; i < count; ++i)
        s += std::string(i ? "," : "") + "{\"name\":\"" + name + "\",\"ready\":false}";
    return s + "]";
}

// Exactly 32 hex digits; the rows below cut one off, add one or swap one for a g to get the
// refused forms.
const std::string wkey32(32, 'f');

std::vector<Case> cases() {
    return {
        {"OlderSeqOfTheSameMatchIsRefused",
         {{with_seq(4, 7), 10}, {with_seq(4, 5), 20}},
         nullptr,
         [](const Room2Online& t, const Online::Room2& r) {
             // Both states are of match 4, so seq 5 after seq 7 is old, and last_seq must stay at
             // 7.
             EXPECT_TRUE(t.logged("online: Rooms 2: a state older than the last (seq 5): not applied")) << t.all();
             EXPECT_EQ(r.last_seq, 7);
         }},
        {"OlderSeqOfALaterMatchIsTaken",
         {{with_seq(4, 7), 10}, {with_seq(5, 5), 20}},
         nullptr,
         [](const Room2Online& t, const Online::Room2& r) {
             // The match number goes from 4 to 5, which outranks seq: the lower seq is accepted
             // and last_seq drops from 7 to 5 instead of keeping the maximum.
             EXPECT_FALSE(t.logged("older than the last"));
             EXPECT_EQ(r.match_n, 5);
             EXPECT_EQ(r.last_seq, 5);
         }},
        {"WithoutSeqTheLaterRequestWins",
         {{"{\"table\":{\"n\":3}}", 1250.75}, {"{\"table\":{\"n\":3},\"watchers\":4}", 1000.5}},
         nullptr,
         [](const Room2Online& t, const Online::Room2& r) {
             // With no seq the send times decide: 1250.75 - 1000.5 is 250.25, logged as 250 ms.
             // The refused state's 4 watchers must not show up either.
             EXPECT_TRUE(t.logged("a state older than the last (match 3, 250 ms): not applied")) << t.all();
             EXPECT_EQ(r.watchers, 0);
         }},
        {"HugeSeqIsPrintedWhole",
         {{with_seq(1, 5e12), 10}, {with_seq(1, 4.5e12 + 0.75), 20}},
         nullptr,
         [](const Room2Online& t, const Online::Room2&) {
             // The fraction .75 is dropped, not rounded up, and the number is printed without an
             // exponent.
             EXPECT_TRUE(t.logged("(seq 4500000000000): not applied")) << t.all();
         }},
        {"RoomNumbersAreClampedAndDefaulted",
         {{"{\"room\":{\"name\":\"my room is a long one\",\"ready_ms\":200,\"rules\":{\"max\":150,\"side\":true}}}", 0}},
         nullptr,
         [](const Room2Online& t, const Online::Room2& r) {
             // The name is put in capitals and cut to 16 characters, here in the middle of LONG.
             EXPECT_EQ(r.room_name, "MY ROOM IS A LON");
             EXPECT_EQ(r.ready_ms, 1000);
             EXPECT_EQ(r.rule_max, 99);
             // The rules sent hold only max and side, so the 2 ranking matches and the stage
             // select are defaults, while 150 players came down to 99 and 200 ms went up to 1000.
             EXPECT_EQ(r.rule_ranking, 2);
             EXPECT_TRUE(r.rule_stage);
             EXPECT_TRUE(r.has_rules && r.lobby_rules_valid && r.lobby_side);
             EXPECT_TRUE(t.logged("Rooms 2: the room's rules, as the lobby has them: the winner may change side yes, "
                                  "character no, Dural no, players at most 99, the challenger's stage select yes, "
                                  "ranking matches 2"))
                 << t.all();
         }},
        {"NumbersFarOutOfRangeClampAsDoubles",
         {{"{\"you\":{\"pos\":1e10},\"watchers\":-1e300,\"table\":{\"n\":1e300,\"streak\":3e9},"
           "\"ready\":{\"pos\":-5e9,\"deadline_ms\":1e12}}",
           0}},
         nullptr,
         [](const Room2Online& t, const Online::Room2& r) {
             // Converting a double such as 1e10 to an int that can't hold it is undefined in C++,
             // so the limits have to be applied while the value is still a double. Negative values
             // end at 0 here, and huge ones at each field's own ceiling.
             EXPECT_EQ(r.line_pos, 99);
             EXPECT_EQ(r.watchers, 0);
             EXPECT_EQ(r.match_n, 1 << 30);
             EXPECT_EQ(r.streak, 9999);
             EXPECT_EQ(r.call_pos, 0);
             // The deadline is kept as a point on the local clock: the time left, held to 600000
             // ms, added to now_ms.
             EXPECT_EQ(r.call_deadline, t.o.now_ms + 600000);
         }},
        {"WatchKeyOnlyOfExactly32HexDigits",
         {{"{\"you\":{\"seat\":{\"token\":\"t\",\"wkey\":\"" + wkey32 + "\",\"n\":7}}}", 0}},
         nullptr,
         [](const Room2Online&, const Online::Room2& r) {
             EXPECT_TRUE(r.has_seat);
             EXPECT_EQ(r.seat_wkey, wkey32);
             EXPECT_EQ(r.seat_n, 7);
         }},
        {"WatchKeyOf31Or33DigitsOrNotHexIsEmpty",
         {{"{\"you\":{\"seat\":{\"token\":\"t\",\"wkey\":\"" + wkey32.substr(1) + "\"}}}", 0}},
         [](Room2Online& t) { t.o.room2->seat_wkey = "x"; },
         [](const Room2Online&, const Online::Room2& r) { EXPECT_EQ(r.seat_wkey, ""); }},
        {"WatchKeyOf33Digits",
         {{"{\"you\":{\"seat\":{\"token\":\"t\",\"wkey\":\"" + wkey32 + "f\"}}}", 0}},
         nullptr,
         [](const Room2Online&, const Online::Room2& r) { EXPECT_EQ(r.seat_wkey, ""); }},
        {"WatchKeyNotHex",
         {{"{\"you\":{\"seat\":{\"token\":\"t\",\"wkey\":\"" + wkey32.substr(1) + "g\"}}}", 0}},
         nullptr,
         [](const Room2Online&, const Online::Room2& r) { EXPECT_EQ(r.seat_wkey, ""); }},
        {"NamesAndCountriesAreCleaned",
         {{"{\"table\":{\"a\":{\"name\":\"  ab.c!?xyz12345 \",\"country\":\"fra\"},\"b\":{\"name\":\"a_b\","
           "\"country\":\"fr\",\"ready\":false}}}",
           0}},
         nullptr,
         [](const Room2Online&, const Online::Room2& r) {
             // Outer blanks go, letters become capitals and 8 characters remain. The three-letter
             // country is dropped whole, not shortened, and a seat without a ready key counts as
             // ready.
             EXPECT_EQ(r.seat_a.name, "AB.C!?XY");
             EXPECT_EQ(r.seat_a.country, "");
             EXPECT_TRUE(r.seat_a.ready);
             // The underscore is removed from the name, not replaced.
             EXPECT_EQ(r.seat_b.name, "AB");
             EXPECT_EQ(r.seat_b.country, "fr");
             EXPECT_FALSE(r.seat_b.ready);
         }},
        {"TheSameStateTwiceLogsAndRedrawsOnce",
         {{"{\"seq\":1,\"table\":{\"phase\":\"EMPTY\"},\"line\":[{\"name\":\"bo\"}],\"you\":{\"pos\":1}}", 0},
          {"{\"seq\":1,\"table\":{\"phase\":\"EMPTY\"},\"line\":[{\"name\":\"bo\"}],\"you\":{\"pos\":1}}", 5}},
         nullptr,
         [](const Room2Online& t, const Online::Room2& r) {
             // The second, identical state must add neither a log line nor a view version, or an
             // unchanged room would be redrawn each time the lobby repeats itself.
             EXPECT_EQ(t.count("Rooms 2: room ABC-DEF: EMPTY - vs -, streak 0 (-), match 0; line [BO]; this player "
                               "in line, 1 of 1"),
                       1)
                 << t.all();
             EXPECT_EQ(r.view_version, 1);
         }},
        {"ALongDescriptionIsCutTo399",
         {{"{\"line\":" + line_of(60, "ABCDEFGHIJ") + ",\"you\":{\"pos\":3,\"ready\":false}}", 0}},
         nullptr,
         [](const Room2Online& t, const Online::Room2&) {
             ASSERT_FALSE(t.lines.empty());
             const std::string& d = t.lines.back();
             // Sixty names of ten letters pass the limit by themselves. The 399 counts the
             // description alone, so with the 8 characters of the prefix the line has 407.
             EXPECT_EQ(d.size(), std::string("online: ").size() + 399) << d;
             EXPECT_EQ(d.find("(AWAY)"), std::string::npos);
         }},
        {"APendingAwayKeepsReadyOff",
         {{"{\"you\":{\"ready\":true}}", 0}},
         [](Room2Online& t) { t.o.room2->pending.push_back({"away", "", -1, 0, 1, false, false}); },
         [](const Room2Online& t, const Online::Room2& r) {
             // lobby_ready keeps what the lobby said, while ready also heeds the queued away
             // request, so a state sent before the lobby handled it can't flip the player back.
             EXPECT_TRUE(r.lobby_ready);
             EXPECT_FALSE(r.ready);
             ASSERT_FALSE(t.lines.empty());
             EXPECT_EQ(t.lines.back().substr(t.lines.back().size() - 7), " (AWAY)") << t.all();
         }},
        {"AHolderOnBothSeatsGivesNoSide",
         {{"{\"table\":{\"n\":2,\"phase\":\"READY\",\"a\":{\"name\":\"ANN\"},\"b\":{\"name\":\"ANN\"},"
           "\"match\":{\"n\":1,\"holder\":\"ann\"}}}",
           0}},
         nullptr,
         [](const Room2Online&, const Online::Room2& r) {
             // The holder is known by name alone, and ANN sits on both seats, so neither side may
             // be chosen. The pair key still lists both names, and the first pair seen counts as
             // one change.
             EXPECT_EQ(r.holder_side, "");
             EXPECT_EQ(r.holder_side_n, 1);
             EXPECT_EQ(r.pair_changes, 1);
             EXPECT_EQ(r.pair_key, "ANN|ANN");
         }},
        {"AHolderOnOneSeat",
         {{"{\"table\":{\"n\":2,\"phase\":\"READY\",\"a\":{\"name\":\"ANN\"},\"b\":{\"name\":\"BOB\"},"
           "\"match\":{\"n\":1,\"holder\":\"bob\"}}}",
           0}},
         nullptr,
         [](const Room2Online&, const Online::Room2& r) { EXPECT_EQ(r.holder_side, "b"); }},
        {"LobbyTextsInLogLinesAreCutAndClean",
         {{"{\"table\":{\"phase\":\"PLAY\\nonline: forged line " + std::string(200, 'x') +
               "\",\"holder\":\"a\\r\\u0007b\",\"last\":{\"n\":4,\"result\":\"void\\nx\",\"why\":\"" +
               std::string(100, 'w') + "\"}}}",
           0}},
         nullptr,
         [](const Room2Online& t, const Online::Room2& r) {
             // Control characters are removed and the text is cut to 64; a newline left in would
             // split one log entry into two lines.
             EXPECT_EQ(r.phase.size(), 64u);
             EXPECT_EQ(r.phase.find('\n'), std::string::npos);
             // Unlike player names, this text keeps its small letters.
             EXPECT_EQ(r.holder, "ab");
             EXPECT_EQ(r.last_why.size(), 64u);
             for (const std::string& l : t.lines) {
                 EXPECT_EQ(l.find_first_of("\r\n\a"), std::string::npos) << l;
                 EXPECT_LE(l.size(), 420u) << l;
             }
             EXPECT_TRUE(t.logged("Rooms 2: match 4 ended: voidx (" + std::string(64, 'w') + ")")) << t.all();
         }},
        {"TheBarIsLoggedWhenItComes",
         {{"{\"you\":{\"bar\":{\"name\":\"bob\",\"ms\":90500}}}", 0}, {"{\"you\":{\"bar\":{\"name\":\"bob\"}}}", 9}},
         nullptr,
         [](const Room2Online& t, const Online::Room2& r) {
             // 90500 ms is told as 90 whole seconds. The second state repeats the bar without its
             // time and must not log it again.
             EXPECT_EQ(t.count("Rooms 2: passed over in the line while BOB is at the table (the two couldn't connect "
                               "twice in a row), 90 s at most"),
                       1)
                 << t.all();
             EXPECT_EQ(r.bar_name, "BOB");
         }},
        {"LeavingTheTableForTheLineMovesAndSetsAway",
         {{"{\"you\":{\"pos\":0}}", 0},
          {"{\"you\":{\"pos\":2,\"ready\":false},\"table\":{\"last\":{\"n\":1,\"result\":\"void\",\"why\":\"connect\","
           "\"twice\":true}}}",
           5}},
         [](Room2Online& t) { t.o.peer_name = "bob"; },
         [](const Room2Online& t, const Online::Room2& r) {
             // The place goes from 0, at the table, to 2 in the line, which counts as a move.
             EXPECT_TRUE(r.line_moved);
             EXPECT_TRUE(t.logged("Rooms 2: the lobby set this player AWAY (its session didn't start in time); the "
                                  "second time in a row with BOB: the two kept apart a while"))
                 << t.all();
             // Stops the check here if there is no message, since the next lines index the list.
             ASSERT_EQ(t.o.messages.size(), 1u);
             EXPECT_EQ(t.o.messages[0].kind, 3);
             EXPECT_NE(tr::render(t.o.messages[0].line, 0).find("You and BOB couldn't connect twice"),
                       std::string::npos);
         }},
        {"ClosedEndsTheRoom",
         {{"{\"closed\":true,\"table\":{\"n\":3}}", 0}},
         nullptr,
         nullptr},
    };
}

class RoomState : public testing::TestWithParam<Case> {};

TEST_P(RoomState, Applies) {
    const Case& c = GetParam();
    Room2Online t;
    // The room must exist before the row's change runs, since those changes write through o.room2.
    t.member();
    if (c.before)
        c.before(t);
    for (const Step& s : c.steps)
        t.take(s.state, s.sent_at);
    // This row is picked out by its name, because no room is left to pass to a check. Renaming it
    // in the table means renaming it here, or the assertion below fails.
    if (std::string(c.name) == "ClosedEndsTheRoom") {
        EXPECT_FALSE(t.o.room2);
        EXPECT_TRUE(t.logged("Rooms 2: out of room ABC-DEF: closed (The room was closed.)")) << t.all();
        return;
    }
    ASSERT_TRUE(t.o.room2);
    c.check(t, *t.o.room2);
}

// The row names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, RoomState, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(RoomStateKeys, StreakTextsAndMemberKeys) {
    EXPECT_EQ(room2_streak_text(1), "1 WIN");
    EXPECT_EQ(room2_streak_text(0), "");
    EXPECT_EQ(room2_streak_text(-2), "");
    EXPECT_EQ(room2_streak_text(3), "3 WINS IN A ROW");
    std::string key;
    // The helper appends, so one string gathers several members. An empty country keeps its
    // slashes, and r or a tells ready from away.
    room2_member_key(key, {"ANN", "FR", true});
    room2_member_key(key, {"BOB", "", false});
    EXPECT_EQ(key, "ANN/FR/r|BOB//a|");
}

TEST(RoomStateKeys, NotAnObjectOrNoRoomIsIgnored) {
    Room2Online t;
    // Taken before there is a room at all; the same text is then tried again with one.
    t.take("[1,2]", 0);
    t.member();
    t.take("[1,2]", 0);
    t.take("\"x\"", 0);
    EXPECT_FALSE(t.o.room2->has_state);
    EXPECT_TRUE(t.lines.empty());
}

}  // namespace
