// The lobby conversation against scripted answers of the stand-in: one
// table of single answers and what they lead to, then the sequences (the
// relay's retries, the lobby's trouble, the join line, the pool's avoid
// list) and the farewells of a stop, with the request log as the oracle.
#include <functional>

#include "online/online_texts.h"
#include "tests/online/lobby/lobby_rig.h"
#include "tests/support/online_parts.h"

namespace qv::online_test {
namespace {

using LobbyTalk = LobbyTest;

// `start` tells the kinds apart by name, and `random` is the one that falls under its `default`.
enum Start { host = 1, join = 2, random = 5 };

// Returns what the chosen call returned and drops `why`, so a refused start shows up as a failed
// ASSERT_TRUE in the caller without its reason. A join always asks for the room ABCDEF, so scripts
// for "/v1/join" have to fit that code.
bool start(Player& p, Start kind, const OnlineSettings& s) {
    tr::line why;
    switch (kind) {
    case host:
        return p.online.host_code(s, "", why);
    case join:
        return p.online.join_code(s, "ABCDEF", false, why);
    default:
        return p.online.find_random(s, why);
    }
}

// Ends the wait loops of the failing cases. Mode 0 alone is not enough: `lobby_matched` has to be
// off as well before the attempt counts as over.
bool given_up(const Online& o) { return o.mode == 0 && !o.lobby_matched; }

// Each row scripts one answer for one path, starts a fresh Player and takes one of two branches. A
// row with a text id has to fail with exactly that text; a row with -1 has to reach its phase and
// stay there without an error.
TEST_F(LobbyTalk, SingleAnswersAndWhatTheyLeadTo) {
    struct Case {
        const char* what;
        Start kind;
        bool hide_ip;
        const char* path;
        // A negative status scripts a dropped request instead of an answer, and `body` is then
        // unused.
        int status;
        std::string body;
        int error;        // the failure's text id; -1 none (the attempt goes on)
        // Not looked at when `error` is set, so the 0 in those rows is a filler.
        int phase;        // the phase reached when it goes on
        const char* log;  // a line that must be there, or ""
    } cases[] = {
        {"gather 500, hide_ip", host, true, "/v1/turn", 500, "{}", online_text::HIDE_IP_NO_RELAY, 0,
         "online: no relay: the online service gave none (500)"},
        {"gather 500", host, false, "/v1/turn", 500, "{}", -1, 3, "online: no relay: the online service gave none (500)"},
        {"gather unanswered, random", random, false, "/v1/turn", -1, "", online_text::ONLINE_UNAVAILABLE, 0,
         "online: no relay: the online service wasn't reached ("},
        {"gather unanswered, host", host, false, "/v1/turn", -1, "", online_text::ONLINE_DOWN, 0, ""},
        {"a five-letter code", host, false, "/v1/host", 200, R"({"code":"ABCDE","key":"k"})",
         online_text::COULDNT_OPEN_ROOM_WHY, 0, ""},
        {"a code with a control byte", host, false, "/v1/host", 200, R"({"code":"AB\u0001DEF","key":"k"})",
         online_text::COULDNT_OPEN_ROOM_WHY, 0, ""},
        {"a code in lower case", host, false, "/v1/host", 200, R"({"code":"abcdef","key":"k"})",
         online_text::COULDNT_OPEN_ROOM_WHY, 0, ""},
        {"a room without a key", host, false, "/v1/host", 200, R"({"code":"ABCDEF","key":""})",
         online_text::COULDNT_OPEN_ROOM_WHY, 0, ""},
        {"listed_as with an empty room", host, false, "/v1/host", 200,
         R"({"code":"ABCDEF","key":"aa","listed_as":{"room":"","name":"bob"}})", -1, 3,
         "online: listed in Rooms as BOB'S ROOM (the name typed isn't shown: the lobby's word filter)"},
        {"no room to join", join, false, "/v1/join", 404, R"({"error":"no_room"})", online_text::LOBBY_NO_ROOM, 0, ""},
        {"a host role without a key", random, false, "/v1/random", 200,
         R"({"role":"host","code":"ABCDEF","ticket":"t1","players":3})", -1, 5, ""},
        {"a host role with a control byte", random, false, "/v1/random", 200,
         R"({"role":"host","code":"ABC\u0007EF","key":"k","ticket":"t1","players":3})", -1, 5, ""},
        {"a guest role with a control byte", random, false, "/v1/random", 200,
         R"({"role":"guest","code":"ABCDE\u001b","token":"1f","ticket":"t1","players":3})", -1, 5, ""},
        {"a guest role with a short code", random, false, "/v1/random", 200,
         R"({"role":"guest","code":"ABC","token":"1f","ticket":"t1","players":3})", -1, 5, ""},
        {"a random host of another version", random, false, "/v1/random", 200,
         R"({"role":"host","code":"ABCDEF","key":"k","as":"other-1"})", online_text::MATCHED_UNPLAYABLE, 0, ""},
        {"a random guest of another version", random, false, "/v1/random", 200,
         R"({"role":"guest","code":"ABCDEF","token":"1f","as":"other-1"})", online_text::MATCHED_UNPLAYABLE, 0, ""},
        {"the pool refuses", random, false, "/v1/random", 403, R"({"error":"busy"})", online_text::LOBBY_BUSY, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lobby.call("POST", "/_test/reset");
        // With the room's socket refused, a host has to fall back on asking "/v1/wait".
        lobby.call("POST", "/_test/refuse_ws", R"({"path":"/v1/room/ws","status":404})");
        if (c.status < 0)
            lobby.call("POST", "/_test/script", std::string(R"({"path":")") + c.path + R"(","drop":true})");
        else
            script(lobby, c.path, c.status, c.body);
        Player p(1);
        Talk t(p);
        OnlineSettings s = lobby_settings(lobby, "ME");
        s.hide_ip = c.hide_ip;
        s.room_name = "MY ROOM";
        ASSERT_TRUE(start(p, c.kind, s));
        if (c.error >= 0) {
            // Every tick moves the case's clock by 100 ms, so pauses inside the attempt pass
            // quickly, while the bound of `until` is still 15 s of real time.
            ASSERT_TRUE(t.until([&] { return given_up(p.online); }, 100));
            EXPECT_EQ(p.online.error.id, c.error) << rendered(p.online.error);
            ASSERT_FALSE(p.online.messages.empty());
            // The failure also has to be the newest entry in the messages, and no link may be left
            // over from the attempt.
            EXPECT_EQ(p.online.messages.back().kind, 2);
            EXPECT_FALSE(p.online.room_link);
        } else {
            ASSERT_TRUE(t.until(
                [&] {
                    // Phase 5 is already reached while the request is still out, so the phase
                    // alone would end the wait too early. No job and a ticket in hand mean that
                    // the scripted answer has been taken.
                    return p.online.lobby_phase == c.phase && !p.online.job &&
                           (c.phase != 5 || !p.online.random_ticket.empty());
                },
                100));
            EXPECT_EQ(p.online.error.id, -1);
            // These answers carry a bad role, code or key beside a good ticket. The search keeps
            // the ticket and the player count and goes on as if no room had been offered.
            if (c.phase == 5) {
                EXPECT_EQ(p.online.random_ticket, "t1");
                EXPECT_EQ(p.online.pool_players, 3);
                EXPECT_TRUE(p.online.room_code.empty());
                // Nothing of the answer was taken as a room.
                EXPECT_FALSE(p.logged("online: found room"));
                EXPECT_FALSE(p.logged("online: a random opponent"));
            }
        }
        // An empty `log` means the row expects no particular line.
        if (*c.log) {
            EXPECT_TRUE(p.logged(c.log));
        }
        for (const auto& l : p.lines)
            for (unsigned char ch : l)
                EXPECT_GE(ch, 0x20) << l;
        p.online.stop();
    }
}

TEST_F(LobbyTalk, TheRelayIsAskedAgainFromANewPortThenOnPort53) {
    // A relay that never answers, on a port of this machine nobody reads.
    const int dead = free_udp_port();
    // The port is spliced in between two raw strings so that it stands in the JSON as a bare
    // number. `times` is left at 0, which lets the answer stand for repeated requests.
    script(lobby, "/v1/turn", 200,
           R"({"servers":[{"host":"relay.test","port":)" + std::to_string(dead) +
               R"(,"username":"u","credential":"secret-word"}]})");
    Player p(1);
    p.online.resolver = [](const std::string& host, std::uint16_t port, bool, std::string& n, std::uint16_t& np) {
        if (host != "relay.test")
            return false;
        n = "127.0.0.1";
        np = port;
        return true;
    };
    Talk t(p);
    OnlineSettings s = lobby_settings(lobby, "ME");
    // Makes a missing relay fatal. Without it the host would go on to open a room, as the "gather
    // 500" row of the table does.
    s.hide_ip = true;
    ASSERT_TRUE(start(p, host, s));
    std::vector<std::string> asked;
    // Compared by address and never read through, since the link it points to may be gone by then.
    const void* last_link = nullptr;
    std::string last_server;
    ASSERT_TRUE(t.until(
        [&] {
            const auto* l = p.online.room_link.get();
            // Notes an ask when either the link or the server differs from the last one seen.
            // Comparing the server alone would merge the first two asks, which go to the same
            // address from different links.
            if (l && !l->state->relay_server.empty() && (l != last_link || l->state->relay_server != last_server)) {
                last_link = l;
                last_server = l->state->relay_server;
                asked.push_back(last_server);
            }
            return given_up(p.online);
        },
        100));
    EXPECT_EQ(p.online.error.id, online_text::HIDE_IP_NO_RELAY);
    const std::string at = "127.0.0.1:" + std::to_string(dead);
    // The first ask and the first retry share the scripted port; the second retry moves to port
    // 53.
    EXPECT_EQ(asked, (std::vector<std::string>{at, at, "127.0.0.1:53"}));
    EXPECT_TRUE(p.logged("asking it again from a new port (1 of 2)"));
    EXPECT_TRUE(p.logged("asking it again from a new port, on its port 53 (2 of 2)"));
    // The relay's credential must not turn up in any line of the log.
    for (const auto& l : p.lines)
        EXPECT_EQ(l.find("secret-word"), std::string::npos) << l;
    // The attempt ended while it was still looking for a relay, so no room was ever requested.
    EXPECT_TRUE(request_log(lobby, "/v1/host").empty());
}

TEST_F(LobbyTalk, TroubleWithTheWaitIsToldAtTheThirdFailureOnly) {
    lobby.call("POST", "/_test/refuse_ws", R"({"path":"/v1/room/ws","status":404})");
    // Four failures are served first, then one good answer. The notices read after each are none,
    // none, trouble, trouble, none: the third failure raises the notice and the first success
    // clears it.
    script(lobby, "/v1/wait", 500, "{}", 4);
    script(lobby, "/v1/wait", 200, "{}", 1);
    Player p(1);
    Talk t(p);
    ASSERT_TRUE(start(p, host, lobby_settings(lobby, "ME")));
    ASSERT_TRUE(t.until([&] { return p.online.lobby_phase == 3; }));
    std::vector<int> notices;
    for (int answer = 0; answer < 5; ++answer) {
        // Steps of 500 ms carry the clock over the pause before the next request. `settle` then
        // stands still on the clock and takes that one answer, so each round of the loop covers a
        // single answer.
        ASSERT_TRUE(t.until([&] { return p.online.job != nullptr; }, 500));
        ASSERT_TRUE(t.settle());
        notices.push_back(p.online.notice.id);
    }
    const int trouble = online_text::LOBBY_TROUBLE;
    EXPECT_EQ(notices, (std::vector<int>{-1, -1, trouble, trouble, -1}));
    EXPECT_TRUE(p.logged("online: waiting: the service said 500"));
    // 200 {} keeps the room and asks again on the next frame.
    t.tick();
    EXPECT_TRUE(p.online.job);
    EXPECT_EQ(p.online.lobby_phase, 3);
    p.online.stop();
}

TEST_F(LobbyTalk, TheJoinLineAsksAgainWithinItsGraceOnly) {
    lobby.call("POST", "/v1/host",
               R"({"game":"vf4 test","version":"vf4-online-27","content":"0000000000001234","want":"ABCDEF"})");
    // The answer says 0 of 0, yet the player is shown as 1 of 1: position and size are both raised
    // to at least 1.
    script(lobby, "/v1/join", 409, R"({"queued":0,"of":0})", 1);
    script(lobby, "/v1/join", 404, R"({"error":"no_room"})");
    Player p(1);
    Talk t(p);
    ASSERT_TRUE(start(p, join, lobby_settings(lobby, "ME")));
    ASSERT_TRUE(t.until([&] { return p.online.queue_position == 1; }));
    EXPECT_EQ(p.online.queue_size, 1);
    EXPECT_TRUE(p.logged("online: in line for room ABC-DEF: 1 of 1"));
    // A 404 within 20 s: again after 4 s.
    t.tick(3999);
    // The line's answer was taken at 1000, as the clock had not moved until then. At 4999 nothing
    // may be out yet; the next millisecond brings the second request.
    ASSERT_FALSE(p.online.job);
    t.tick(1);
    ASSERT_TRUE(p.online.job);
    ASSERT_TRUE(t.settle());
    EXPECT_EQ(p.online.lobby_phase, 4);
    // The 404 came at 5000, 4 s into the grace, so the player stays in line and the next request
    // is due at 9000.
    EXPECT_DOUBLE_EQ(lobby_of(p.online).next_poll_ms, t.now + 4000);
    // Past the grace: the lobby's message.
    t.tick(16500);
    // The clock now reads 21500, which is 20.5 s after the line's answer, so this 404 is final.
    ASSERT_TRUE(p.online.job);
    ASSERT_TRUE(t.settle());
    EXPECT_TRUE(given_up(p.online));
    EXPECT_EQ(p.online.error.id, online_text::LOBBY_NO_ROOM);
    // One 409 and two 404s; giving up sends no further request.
    EXPECT_EQ(request_log(lobby, "/v1/join").size(), 3u);
}

TEST_F(LobbyTalk, ThePoolIsAskedToAvoidTheNewestEightRooms) {
    script(lobby, "/v1/random", 200, R"({"ticket":"t1","players":1})", 1);
    Player p(1);
    Talk t(p);
    // Set well above zero before the list is filled, so that the oldest entry's time, 1000000 -
    // 700000, is still positive.
    t.now = 1000000;
    const char* codes[] = {"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE", "FFFFFF",
                           "GGGGGG", "HHHHHH", "JJJJJJ", "KKKKKK", "MMMMMM", "NNNNNN", "PPPPPP"};
    // The first is older than ten minutes; twelve stay, the newest eight go.
    p.online.avoid.push_back({codes[0], t.now - 700000});
    // Ages run from 12 s for `codes[1]` down to 1 s for `codes[12]`, oldest first. The newest
    // eight are then `codes[5]` to `codes[12]`, FFFFFF to PPPPPP.
    for (int i = 1; i < 13; ++i)
        p.online.avoid.push_back({codes[i], t.now - 1000 * (13 - i)});
    // No tick has run yet, so the player's clock is set by hand to agree with the times in the
    // list.
    p.online.now_ms = t.now;
    ASSERT_TRUE(start(p, random, lobby_settings(lobby, "ME")));
    ASSERT_TRUE(t.until([&] { return request_log(lobby, "/v1/random").size() == 1; }));
    const std::string body = request_log(lobby, "/v1/random")[0].body;
    // Matches the whole array as text, which checks the order as well: oldest of the eight first,
    // with nothing before or after them.
    EXPECT_NE(body.find(R"("avoid":["FFFFFF","GGGGGG","HHHHHH","JJJJJJ","KKKKKK","MMMMMM","NNNNNN","PPPPPP"])"),
              std::string::npos)
        << body;
    p.online.stop();
}

TEST_F(LobbyTalk, ThePoolUnansweredThreeTimesGivesUp) {
    lobby.call("POST", "/_test/script", R"({"path":"/v1/random","drop":true})");
    Player p(1);
    Talk t(p);
    ASSERT_TRUE(start(p, random, lobby_settings(lobby, "ME")));
    std::vector<int> failures;
    ASSERT_TRUE(t.until(
        [&] {
            // Notes each change of the counter before asking whether the attempt is over, so the 3
            // that ends it is still caught. The expected 0, 1, 2, 3 proves that it climbs by one
            // and isn't cleared in between.
            if (failures.empty() || failures.back() != lobby_of(p.online).lobby_failures)
                failures.push_back(lobby_of(p.online).lobby_failures);
            return given_up(p.online);
        },
        250));
    EXPECT_EQ(failures, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(p.online.error.id, online_text::ONLINE_UNAVAILABLE);
    EXPECT_EQ(p.online.error_phase, 5);
    EXPECT_EQ(request_log(lobby, "/v1/random").size(), 3u);
}

// The farewells of a stop: the request log shows what reached the lobby.
TEST_F(LobbyTalk, StoppingASearchHandsBackItsTicketOnce) {
    Player p(1);
    Talk t(p);
    ASSERT_TRUE(start(p, random, lobby_settings(lobby, "ME")));
    ASSERT_TRUE(t.until([&] { return !p.online.random_ticket.empty(); }));
    p.online.stop();
    // A second stop must not send the ticket again; the single entry in the log below proves it.
    p.online.stop();
    // The farewell travels on a worker after `stop` has returned, so the log may be read only when
    // no request is in flight.
    ASSERT_TRUE(qvtest::wait_until([] { return requests_in_flight.load() == 0; }));
    const auto leaves = request_log(lobby, "/v1/random/leave");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_NE(leaves[0].body.find("\"ticket\":\""), std::string::npos);
    EXPECT_NE(leaves[0].body.find("\"cands\":"), std::string::npos);
}

TEST_F(LobbyTalk, StoppingWhileARequestIsOutSendsWhatItsAnswerCalls) {
    struct Case {
        const char* answer;
        const char* farewell;  // the path sent after the answer, or ""
    } cases[] = {
        {R"({"role":"host","code":"ABCDEF","key":"k1","ticket":"t9"})", "/v1/close"},
        {R"({"ticket":"t9","players":2})", "/v1/random/leave"},
        {R"({"players":2})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        lobby.call("POST", "/_test/reset");
        // The answer is held back for 400 ms, so that both stops fall while the request is still
        // out.
        script(lobby, "/v1/random", 200, c.answer, 1, 400);
        Player p(1);
        Talk t(p);
        ASSERT_TRUE(start(p, random, lobby_settings(lobby, "ME")));
        ASSERT_TRUE(t.until([&] { return p.online.lobby_phase == 5 && p.online.job; }));
        p.online.stop();
        p.online.stop();
        ASSERT_TRUE(qvtest::wait_until([] { return requests_in_flight.load() == 0; }));
        // The first row carries a key and a ticket, yet closing the room is the one farewell: its
        // ticket is not handed back as well. The last row has neither, so nothing is sent.
        EXPECT_EQ(request_log(lobby, "/v1/close").size(), std::string(c.farewell) == "/v1/close" ? 1u : 0u);
        const auto leaves = request_log(lobby, "/v1/random/leave");
        EXPECT_EQ(leaves.size(), std::string(c.farewell) == "/v1/random/leave" ? 1u : 0u);
        if (!leaves.empty()) {
            // The player never held t9 when it was stopped, so the ticket must come from the late
            // answer.
            EXPECT_NE(leaves[0].body.find(R"("ticket":"t9")"), std::string::npos) << leaves[0].body;
        }
    }
}

}  // namespace
}  // namespace qv::online_test
