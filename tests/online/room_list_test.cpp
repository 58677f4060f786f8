/*
 * Runs the online object's room list polling against a lobby process, with a hand-moved clock in
 * place of the steady one. A test scripts the lobby's next answer, polls once to start a fetch,
 * waits for its done flag and polls again to take the answer, then reads the browse_ fields. The
 * number of requests comes from the lobby's own log, so a poll that sent nothing can be told from
 * one that did. The clock hook is a global, which the fixture swaps in and puts back around each
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/json/json.h"
#include "net/clock.h"
#include "online/online.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

// Milliseconds. It stands still unless a test adds to it, so the polling interval never runs out
// by itself.
double fake_now = 1000000;
double fake_clock() { return fake_now; }

class RoomList : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, though TearDown still runs.
        ASSERT_TRUE(lobby.ok());
        vfnet::steady_ms = fake_clock;
        fake_now = 1000000;
        o.local.game = "vf4tuned";
        menu.lobby = lobby.base();
    }
    void TearDown() override {
        vfnet::steady_ms = vfnet::real_steady_ms;
        // The fixture's members are still alive at this point, so the fetch threads have to be
        // gone without the help of o's destructor.
        EXPECT_TRUE(qvtest::online_threads_gone());
    }

    // Sets the answer for the next GETs of the list. The body is quoted because it travels as a
    // string inside the script's own JSON, which lets a test send text that isn't valid JSON.
    void script(int status, const std::string& body, int times = 1) {
        std::string s = "{\"method\":\"GET\",\"path\":\"/v1/online\",\"status\":" + std::to_string(status) +
                        ",\"times\":" + std::to_string(times) + ",\"body\":" + json_quote(body) + "}";
        ASSERT_EQ(lobby.call("POST", "/_test/script", s).status, 200);
    }
    // One poll that sends, then polls until the answer is taken.
    void poll_answer(bool force = true) {
        o.browse_poll(menu, force);
        ASSERT_TRUE(o.browse_fetch);
        ASSERT_TRUE(qvtest::wait_until([&] { return o.browse_fetch->done.load(); }));
        // Not forced, and the clock hasn't moved: this call takes the answer without a new request
        // being due, so the fetch is empty afterwards.
        o.browse_poll(menu, false);
        ASSERT_FALSE(o.browse_fetch);
    }
    // The test's own /_test calls don't count: the interval test reads the log twice and still
    // ends at three requests.
    int requests() {
        json::value v;
        EXPECT_TRUE(json::parse(lobby.call("GET", "/_test/log").body, v));
        return int(v.member("requests").items.size());
    }

    qvtest::LobbyProcess lobby;
    Online o;
    OnlineSettings menu;
};

// The age is pasted in without quotes, so it must be the text of a JSON number, such as "99".
std::string rooms(const std::string& since) {
    return "{\"features\":{\"watch\":true},\"you\":\"EU\",\"rooms\":[{\"game\":\"vf4tuned\",\"code\":\"ABCDEF\","
           "\"p1\":{\"name\":\"ann\"},\"since\":" +
           since + "}]}";
}

TEST_F(RoomList, NoLobbySendsNothing) {
    menu.lobby = "none";
    for (int i = 0; i < 3; ++i)
        o.browse_poll(menu, true);
    EXPECT_EQ(o.browse_state, 4);
    // Three forced polls reach the same state, so only the first counts as a change.
    EXPECT_EQ(o.browse_changes, 1);
    EXPECT_FALSE(o.browse_fetch);
    EXPECT_EQ(requests(), 0);
}

TEST_F(RoomList, NoGameYetSendsNothing) {
    o.local.game.clear();
    o.browse_poll(menu, true);
    EXPECT_FALSE(o.browse_fetch);
    // Without a game the state stays at -1, apart from the 4 that stands for no lobby.
    EXPECT_EQ(o.browse_state, -1);
}

TEST_F(RoomList, TheStandInsOwnList) {
    poll_answer();
    EXPECT_EQ(o.browse_state, 1);
    EXPECT_TRUE(o.browse_watch);
    EXPECT_TRUE(o.browse_rows.empty());
    // The state passes through 0 while the request is out and reaches 1 with the answer, yet the
    // whole poll counts as one change.
    EXPECT_EQ(o.browse_changes, 1);
}

TEST_F(RoomList, OnlyAgeingLeavesChangesAlone) {
    script(200, rooms("5"));
    poll_answer();
    ASSERT_EQ(o.browse_rows.size(), 1u);
    EXPECT_EQ(o.browse_rows[0].p1, "ANN");
    EXPECT_EQ(o.browse_you, "EU");
    int changes = o.browse_changes;
    script(200, rooms("99"));
    poll_answer();
    // The age went from 5 to 99 and nothing else did. The row takes the new age, but the count
    // stays, so ageing alone doesn't look like a new list.
    EXPECT_EQ(o.browse_changes, changes);
    EXPECT_EQ(o.browse_rows[0].since, 99);
    // Rows gone and watching off arrive together and count once. An answer without features turns
    // watching off, while an unusable "you" leaves the earlier region in place.
    script(200, "{\"rooms\":[],\"you\":\"toolong\"}");
    poll_answer();
    EXPECT_EQ(o.browse_changes, changes + 1);
    EXPECT_EQ(o.browse_you, "EU");  // kept
    EXPECT_FALSE(o.browse_watch);
}

TEST_F(RoomList, FirstFailureKeepsTheRowsSecondEmptiesThem) {
    script(200, rooms("1"));
    poll_answer();
    ASSERT_EQ(o.browse_rows.size(), 1u);
    script(503, "");
    poll_answer();
    EXPECT_EQ(o.browse_state, 2);
    EXPECT_EQ(o.browse_failures, 1);
    EXPECT_EQ(o.browse_rows.size(), 1u);
    // Written out because script() has no field for drop. It counts as a failure like the 503
    // before it, bringing the count to two.
    ASSERT_EQ(lobby.call("POST", "/_test/script", "{\"path\":\"/v1/online\",\"drop\":true,\"times\":1}").status, 200);
    poll_answer();
    EXPECT_EQ(o.browse_failures, 2);
    EXPECT_TRUE(o.browse_rows.empty());
    // Readable JSON without a room list: a state of its own, and the failure count goes back to 0
    // because the lobby did answer.
    script(200, "{\"no\":\"rooms\"}");
    poll_answer();
    EXPECT_EQ(o.browse_state, 3);
    EXPECT_EQ(o.browse_failures, 0);
}

TEST_F(RoomList, AtMostEveryFifteenSecondsUnlessForced) {
    poll_answer(false);  // the first poll asks at once
    EXPECT_EQ(requests(), 1);
    // The limit is strict. Asked at 1000000, the list isn't asked for again at 1015000, but is at
    // 1015001.
    fake_now += 15000;
    o.browse_poll(menu, false);
    EXPECT_FALSE(o.browse_fetch);
    fake_now += 1;
    o.browse_poll(menu, false);
    ASSERT_TRUE(o.browse_fetch);
    ASSERT_TRUE(qvtest::wait_until([&] { return o.browse_fetch->done.load(); }));
    o.browse_poll(menu, false);
    // Forced with the clock unmoved, so this third request goes out although the interval has only
    // just begun.
    poll_answer(true);
    EXPECT_EQ(requests(), 3);
}

TEST_F(RoomList, OneRequestAtATime) {
    ASSERT_EQ(lobby.call("POST", "/_test/script", "{\"path\":\"/v1/online\",\"delay_ms\":300,\"times\":1}").status,
              200);
    o.browse_poll(menu, true);
    // Kept to compare with after the second poll. The scripted delay keeps this request in flight,
    // so even a forced poll has to leave it alone.
    auto first = o.browse_fetch;
    o.browse_poll(menu, true);
    EXPECT_EQ(o.browse_fetch, first);
    EXPECT_EQ(o.browse_state, 0);
    ASSERT_TRUE(qvtest::wait_until([&] { return first->done.load(); }));
    o.browse_poll(menu, false);
    EXPECT_EQ(requests(), 1);
}

// The stand-in's own rows, as other clients make them: a listed room of
// codes, a public room whose table plays, and a public room whose name a
// client sent with a NUL escape, which leaves the rest of the list readable.
TEST_F(RoomList, TheStandInsRowsOfEachKind) {
    // Uses EXPECT because the ASSERT macros can't be used in a function that returns a value.
    auto post = [&](const std::string& path, const std::string& body) {
        json::value v;
        const qvtest::LobbyAnswer a = lobby.call("POST", path, body);
        EXPECT_EQ(a.status, 200) << path << " " << a.body;
        EXPECT_TRUE(json::parse(a.body, v)) << a.body;
        return v;
    };
    // Builds the identity a member sends with its later requests. Anything in more must begin with
    // a comma, as in ",\"n\":1".
    auto member = [](const json::value& m, const std::string& more = {}) {
        return "{\"code\":" + json_quote(m.member("code").text()) + ",\"mid\":" + json_quote(m.member("mid").text()) +
               ",\"mkey\":" + json_quote(m.member("mkey").text()) + more + "}";
    };
    post("/_test/table", "{\"on\":true}");
    const json::value old = post("/v1/host", "{\"game\":\"vf4tuned\",\"version\":\"v\",\"content\":\"c\","
                                             "\"name\":\"DAN\",\"cands\":[],\"relay\":\"\",\"listed\":true,"
                                             "\"room\":\"OLD\"}");
    const json::value ann = post("/v2/room/create", "{\"game\":\"vf4tuned\",\"name\":\"ANN\",\"room\":\"TABLE\","
                                                    "\"listed\":true,\"cands\":[]}");
    post("/v2/room/create", "{\"game\":\"vf4tuned\",\"name\":\"EVE\",\"room\":\"NUL\\u0000ROOM\","
                            "\"listed\":true,\"cands\":[]}");
    const json::value bob = post("/v2/room/enter", "{\"code\":" + json_quote(ann.member("code").text()) +
                                                   ",\"name\":\"BOB\",\"cands\":[]}");
    post("/v2/room/ready", member(bob));
    const std::string n = std::to_string(int(post("/v2/room/poll", member(ann)).member("state").member("table").member("n").number));
    // The operation is the outer loop, so both players report connecting before either reports
    // started.
    for (const char* op : {"connecting", "started"})
        for (const json::value* m : {&ann, &bob})
            post(std::string("/v2/room/") + op, member(*m, ",\"n\":" + n));
    poll_answer();
    EXPECT_EQ(o.browse_state, 1);
    ASSERT_EQ(o.browse_rows.size(), 3u);
    const Online::RoomRow* codes = nullptr;
    const Online::RoomRow* table = nullptr;
    const Online::RoomRow* nul = nullptr;
    // Sorts the rows by kind, not by their order. With exactly three rows, three filled pointers
    // mean that each kind came once.
    for (const Online::RoomRow& r : o.browse_rows)
        (r.room2 ? (r.name == "TABLE" ? table : nul) : codes) = &r;
    ASSERT_TRUE(codes && table && nul);
    EXPECT_EQ(codes->code, old.member("code").text());
    EXPECT_EQ(codes->watch, old.member("wid").text());
    EXPECT_EQ(codes->p1, "DAN");
    EXPECT_TRUE(table->playing);
    EXPECT_EQ(table->p1, "ANN");
    EXPECT_EQ(table->p2, "BOB");
    EXPECT_EQ(table->watch, ann.member("wid").text());
    EXPECT_EQ(nul->name, "NUL?ROOM");
    EXPECT_FALSE(nul->playing);
    EXPECT_EQ(nul->p1, "EVE");
}

}  // namespace
