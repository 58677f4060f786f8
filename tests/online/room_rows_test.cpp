/*
 * Checks how the lobby's JSON becomes room rows, with no lobby, thread or clock involved. One room
 * goes through json::parse and room_row_from, and a whole answer goes through read_room_list, each
 * with the game whose rooms are wanted. The cases separate what drops a room altogether from what
 * merely blanks or clamps one of its fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/json/json.h"
#include "online/lobby/room_row.h"

namespace {

// Text that doesn't parse fails the test here, so a typing slip in a case can't pass for a room
// that was refused.
bool row(const std::string& element, RoomRow& out) {
    json::value v;
    EXPECT_TRUE(json::parse(element, v)) << element;
    return room_row_from(v, "vf4tuned", out);
}

// Ends in a comma so that it can go straight after an opening brace, with more members behind it.
const std::string g = "\"game\":\"vf4tuned\",";

// A listed room needs the right game, a named player and a usable code, though a locked one may
// come without codes. Playing takes two named players, and a quick match must also be playing and
// have a watch code. A locked Rooms 2 entry is kept even with nobody named.
TEST(RoomRows, WhichElementsAreKept) {
    struct Case {
        const char* what;
        std::string element;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"open room", "{" + g + "\"code\":\"abcdef\",\"p1\":{\"name\":\"ann\"}}", true},
        {"another game", "{\"game\":\"vf4\",\"code\":\"ABCDEF\",\"p1\":{\"name\":\"ann\"}}", false},
        {"game not a string", "{\"game\":1,\"code\":\"ABCDEF\",\"p1\":{\"name\":\"ann\"}}", false},
        {"no code, no watch", "{" + g + "\"p1\":{\"name\":\"ann\"}}", false},
        {"five letters", "{" + g + "\"code\":\"ABCDE\",\"p1\":{\"name\":\"ann\"}}", false},
        {"locked without codes", "{" + g + "\"locked\":true,\"p1\":{\"name\":\"ann\"}}", true},
        {"nobody named", "{" + g + "\"code\":\"ABCDEF\",\"p1\":{\"name\":\"***\"}}", false},
        {"playing with one player", "{" + g + "\"state\":\"playing\",\"watch\":\"ABCDEF\",\"p1\":{\"name\":\"a\"}}", false},
        {"quick match waiting", "{" + g + "\"random\":true,\"watch\":\"ABCDEF\",\"p1\":{\"name\":\"a\"},\"p2\":{\"name\":\"b\"}}", false},
        {"quick match without watch code", "{" + g + "\"random\":true,\"state\":\"playing\",\"code\":\"ABCDEF\",\"p1\":{\"name\":\"a\"},\"p2\":{\"name\":\"b\"}}", false},
        {"rooms 2 without code", "{" + g + "\"v\":2,\"table\":[{\"name\":\"a\"}]}", false},
        {"rooms 2 locked, nobody", "{" + g + "\"v\":2,\"locked\":true}", true},
        {"not an object", "[1,2]", false},
    };
    for (const Case& c : cases) {
        // A new row for each case, so nothing carries over from the one before.
        RoomRow r;
        EXPECT_EQ(row(c.element, r), c.kept) << c.what;
    }
}

TEST(RoomRows, QuickMatchIsWatchedNotJoined) {
    RoomRow r;
    ASSERT_TRUE(row("{" + g + "\"random\":true,\"state\":\"playing\",\"code\":\"ABCDEF\",\"watch\":\"ghjkmn\","
                        "\"name\":\"mine\",\"p1\":{\"name\":\"a\"},\"p2\":{\"name\":\"b\"}}",
                    r));
    EXPECT_TRUE(r.random);
    EXPECT_TRUE(r.playing);
    // The element does carry a code and a name, but both are blanked for a quick match. The watch
    // code alone is left.
    EXPECT_EQ(r.code, "");
    EXPECT_EQ(r.watch, "GHJKMN");
    EXPECT_EQ(r.name, "");
}

TEST(RoomRows, TextsCleanedNumbersClamped) {
    RoomRow r;
    ASSERT_TRUE(row("{" + g + "\"code\":\"ab-cdef\",\"name\":\"my <b>room</b> name that is long\","
                        "\"p1\":{\"name\":\"  bob smith jr!\",\"country\":\"US\"},"
                        "\"p2\":{\"name\":\"x\\u0001y\",\"country\":\"usa\"},"
                        "\"score\":[150,-3],\"round\":3.9,\"watchers\":1e12,\"since\":-1,\"queue\":\"7\","
                        "\"region\":\"EUR\",\"older\":1,\"locked\":\"yes\"}",
                    r));
    EXPECT_EQ(r.code, "ABCDEF");
    // The angle brackets and the slash go first, leaving "my broomb name that is long", which is
    // then cut to 16 characters.
    EXPECT_EQ(r.name, "MY BROOMB NAME T");
    // Leading spaces are dropped before the cut to 8 characters, so they don't use up any of the
    // name.
    EXPECT_EQ(r.p1, "BOB SMIT");
    EXPECT_EQ(r.c1, "US");
    EXPECT_EQ(r.p2, "XY");
    // A country of three letters is blanked, not cut to two.
    EXPECT_EQ(r.c2, "");
    EXPECT_EQ(r.s1, 99);
    EXPECT_EQ(r.s2, 0);
    EXPECT_EQ(r.round, 3);
    EXPECT_EQ(r.watchers, 10000000);
    EXPECT_EQ(r.since, 0);
    // Numbers in range are clamped or truncated, but a number sent as a string counts as 0. Flags
    // are as strict: neither 1 nor "yes" is true.
    EXPECT_EQ(r.queue, 0);
    EXPECT_EQ(r.region, "");
    EXPECT_FALSE(r.older);
    EXPECT_FALSE(r.locked);

    // Fills the same row again, so s1 falling from 99 to 0 also shows that the earlier score
    // doesn't linger.
    ASSERT_TRUE(row("{" + g + "\"code\":\"ABCDEF\",\"p1\":{\"name\":\"a\"},\"score\":[1,2,3],\"region\":\"eu\","
                        "\"round\":-7.5,\"queue\":250}",
                    r));
    EXPECT_EQ(r.s1, 0);  // not exactly two
    EXPECT_EQ(r.region, "eu");
    EXPECT_EQ(r.round, 0);
    EXPECT_EQ(r.queue, 99);
}

// Codes come from the room2 object and the queue from "line", so the outer GHJKMN and 9 are passed
// over. An empty first seat moves the second one up, country included.
TEST(RoomRows, RoomsTwoSecondSeatBecomesFirst) {
    RoomRow r;
    ASSERT_TRUE(row("{" + g + "\"v\":2,\"state\":\"playing\",\"room2\":{\"code\":\"ABCDEF\",\"watch\":\"xyz\"},"
                        "\"table\":[{\"name\":\"\"},{\"name\":\"eve\",\"country\":\"JP\"}],\"line\":4,"
                        "\"streak\":12345,\"code\":\"GHJKMN\",\"queue\":9}",
                    r));
    EXPECT_TRUE(r.room2);
    EXPECT_EQ(r.p1, "EVE");
    EXPECT_EQ(r.c1, "JP");
    EXPECT_EQ(r.p2, "");
    EXPECT_FALSE(r.playing);  // one seat named
    EXPECT_EQ(r.code, "ABCDEF");
    EXPECT_EQ(r.watch, "");
    EXPECT_EQ(r.queue, 4);
    EXPECT_EQ(r.streak, 9999);
}

TEST(RoomRows, AnswerKeepsAHundred) {
    std::string body = "{\"features\":{\"watch\":true},\"you\":\"EU\",\"rooms\":[";
    for (int i = 0; i < 150; ++i) {
        if (i)
            body += ",";
        body += "{" + g + "\"code\":\"ABCDEF\",\"p1\":{\"name\":\"P" + std::to_string(i) + "\"}}";
        // One room of another game after P3. The limit counts kept rows: were this one counted,
        // the last would be P98 and not P99.
        if (i == 3)
            body += ",{\"game\":\"vf4\"}";
    }
    body += "]}";
    RoomListAnswer a = read_room_list(200, body, "vf4tuned");
    ASSERT_TRUE(a.parsed);
    EXPECT_TRUE(a.has_rooms);
    EXPECT_TRUE(a.watch);
    EXPECT_EQ(a.you, "EU");
    ASSERT_EQ(a.rows.size(), 100u);
    EXPECT_EQ(a.rows.front().p1, "P0");
    EXPECT_EQ(a.rows.back().p1, "P99");

    // The same body that was read above is refused because of its status alone.
    EXPECT_FALSE(read_room_list(500, body, "vf4tuned").parsed);
    EXPECT_FALSE(read_room_list(200, "nope", "vf4tuned").parsed);
    // A "rooms" that isn't an array still counts as a parsed answer, just one without a list,
    // which callers can tell from a failure.
    RoomListAnswer no_list = read_room_list(200, "{\"rooms\":{},\"you\":\"EUR\"}", "vf4tuned");
    EXPECT_TRUE(no_list.parsed);
    EXPECT_FALSE(no_list.has_rooms);
    EXPECT_EQ(no_list.you, "");
}

}  // namespace
