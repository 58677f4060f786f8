// The host's room WebSocket, the close and the renewal of a hosted room,
// the two endings of the conversation, and the tick's lobby branches: the
// code lookup and a random match that never connects.
#include "online/online_texts.h"
#include "tests/online/lobby/lobby_rig.h"
#include "tests/support/online_parts.h"

namespace qv::online_test {
namespace {

using LobbyRoom = LobbyTest;

struct Hosted {
    std::string code, key;
};

// Opens a room by a direct call, with no Online object involved, so a test can hand the room to a
// socket without running the start of an attempt. The code is read from the answer, because the
// lobby may give another than the one wanted.
Hosted host_room(const qvtest::LobbyProcess& lobby, const std::string& want = "ABCDEF") {
    json::value v;
    json::parse(lobby.call("POST", "/v1/host",
                           R"({"game":"vf4 test","version":"vf4-online-27","content":"0000000000001234","name":"H",)"
                           R"("want":")" + want + R"("})")
                    .body,
                v);
    return {v.member("code").text(), v.member("key").text()};
}

// An object whose room is the given one, its socket polled directly.
struct SocketSide {
    Player p{1};
    // Fills in what the socket poll works from and starts no attempt, so no job or tick runs
    // alongside.
    SocketSide(const qvtest::LobbyProcess& lobby, const Hosted& room) {
        p.online.lobby_base = lobby.base();
        p.online.room_code = room.code;
        p.online.room_key = room.key;
        // This clock stands still unless a test moves it, which makes socket lifetimes and pauses
        // exact.
        p.online.now_ms = 1000;
    }
    // True when the call handed over an event, which is then in a.
    bool poll(HttpAnswerOut& a) { return p.online.room_socket_poll(a); }
    // Polling is what opens the socket and moves it along, so the wait has to keep calling it.
    // Events that arrive meanwhile are dropped.
    bool connected() {
        HttpAnswerOut a;
        return qvtest::wait_until([&] {
            poll(a);
            return p.online.room_socket && p.online.room_socket->state() == vfnet::http::Socket::open;
        });
    }
    // Polls until the socket has gone (given up or waiting to open again).
    bool ended() {
        HttpAnswerOut a;
        // A poll that returns true still delivered an event, so that pass doesn't count as the end
        // even if the socket is gone.
        return qvtest::wait_until([&] { return !poll(a) && !p.online.room_socket; });
    }
};

TEST_F(LobbyRoom, ARefusedUpgradeGivesTheSocketUpAndTheWaitGoesAtOnce) {
    // Set before the hosting starts, so that the first upgrade already meets the refusal.
    lobby.call("POST", "/_test/refuse_ws", R"({"path":"/v1/room/ws","status":404})");
    Player p(1);
    Talk t(p);
    tr::line why;
    ASSERT_TRUE(p.online.host_code(lobby_settings(lobby, "HOST"), "", why));
    ASSERT_TRUE(t.until([&] { return p.online.lobby_phase == 3; }));
    ASSERT_TRUE(t.until([&] { return p.online.room_socket_off; }));
    // The call that gave the socket up sent the wait.
    EXPECT_TRUE(p.online.job);
    EXPECT_TRUE(p.logged("online: no WebSocket to the room (the lobby said 404): waiting over HTTPS"));
    // Exactly one wait request: falling back to HTTPS must not send a second beside it.
    ASSERT_TRUE(t.until([&] { return request_log(lobby, "/v1/wait").size() == 1; }));
    p.online.stop();
}

TEST_F(LobbyRoom, ASocketClosingEveryTenSecondsIsGivenUpAtTheSixthClose) {
    SocketSide s(lobby, host_room(lobby));
    for (int close = 1; close <= 6; ++close) {
        SCOPED_TRACE(close);
        ASSERT_TRUE(s.connected());
        // Moved before the close, so the socket has lived ten seconds when its end is noticed.
        // That is short enough for the close to count.
        s.p.online.now_ms += 10000;
        lobby.call("POST", "/_test/close_sockets", "{}");
        ASSERT_TRUE(s.ended());
        // Closes one to five leave the socket on and it opens again; the sixth turns it off.
        EXPECT_EQ(s.p.online.room_socket_off, close == 6);
        // Gets past the pause before reopening, as this clock doesn't move by itself.
        s.p.online.now_ms += 2000;
    }
    EXPECT_TRUE(s.p.logged("online: the room's WebSocket closed ("));
    // The status is 101 because the last upgrade had succeeded; the repeated closes are what ended
    // it.
    EXPECT_TRUE(s.p.logged("online: no WebSocket to the room (the lobby said 101): waiting over HTTPS"));

    // A socket that lasted more than a minute starts the count again.
    SocketSide longer(lobby, host_room(lobby, "BCDEFG"));
    // One short of the limit, so one more counted close would turn the socket off. After 61
    // seconds of life the count restarts, and this close leaves it at 1.
    longer.p.online.room_socket_closes = 5;
    ASSERT_TRUE(longer.connected());
    longer.p.online.now_ms += 61000;
    lobby.call("POST", "/_test/close_sockets", "{}");
    ASSERT_TRUE(longer.ended());
    EXPECT_FALSE(longer.p.online.room_socket_off);
    EXPECT_EQ(longer.p.online.room_socket_closes, 1);
    longer.p.online.stop();
    s.p.online.stop();
}

TEST_F(LobbyRoom, QueuedEventsComeOnePerCall) {
    const Hosted room = host_room(lobby);
    SocketSide s(lobby, room);
    ASSERT_TRUE(s.connected());
    // Three messages go out and two events come back: the text that isn't JSON is dropped. An
    // error message is given the status the HTTPS answer would carry, so no_room becomes 404.
    for (const char* text : {"not json", R"({"guest":{"name":"A"}})", R"({"error":"no_room"})"})
        lobby.call("POST", "/_test/send", std::string(R"({"path":"/v1/room/ws","text":)") + json_quote(text) + "}");
    std::vector<HttpAnswerOut> got;
    ASSERT_TRUE(qvtest::wait_until([&] {
        // A fresh answer per call shows that two queued events need two calls.
        HttpAnswerOut a;
        if (s.poll(a))
            got.push_back(a);
        return got.size() == 2;
    }));
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, R"({"guest":{"name":"A"}})");
    EXPECT_EQ(got[1].status, 404);

    // Another room: the old socket goes and a new one opens on the same call.
    s.p.online.room_code = host_room(lobby, "GHJKMN").code;
    // Well formed is enough here: the test looks at which room the socket was opened for, not at
    // whether the lobby accepts the key.
    s.p.online.room_key = "ab";
    HttpAnswerOut a;
    EXPECT_FALSE(s.poll(a));
    ASSERT_TRUE(s.p.online.room_socket);
    // The socket's room is recorded as the code and the key joined by a bar.
    EXPECT_EQ(lobby_of(s.p.online).room_socket_room, "GHJKMN|ab");
    s.p.online.stop();
}

TEST_F(LobbyRoom, MalformedCodesAndKeysOpenNoSocket) {
    // In order: a key of 65 characters, a key with a letter that isn't hex, a code with a control
    // character, and a code in lower case. The third literal is split because the hex escape would
    // otherwise take E and F as further digits.
    struct Case {
        std::string code, key;
    } cases[] = {{"ABCDEF", std::string(65, 'a')}, {"ABCDEF", "abcg"}, {"ABC\x01" "EF", "ab"}, {"abcdef", "ab"}};
    for (const auto& c : cases) {
        SocketSide s(lobby, {c.code, c.key});
        HttpAnswerOut a;
        // One poll is enough, as the check comes before anything is opened and gives the socket up
        // in the same call.
        EXPECT_FALSE(s.poll(a));
        EXPECT_TRUE(s.p.online.room_socket_off) << c.key;
        EXPECT_FALSE(s.p.online.room_socket);
    }
    // Confirmed on the lobby's side too: no upgrade request reached it.
    EXPECT_TRUE(request_log(lobby, "/v1/room/ws").empty());
}

TEST_F(LobbyRoom, ClosingSendsOneCloseAndTheSameCodeComesBackWithItsKey) {
    Player p(1);
    Talk t(p);
    tr::line why;
    ASSERT_TRUE(p.online.host_code(lobby_settings(lobby, "HOST"), "", why));
    ASSERT_TRUE(t.until([&] { return p.online.lobby_phase == 3; }));
    // Copied before the close, so the later checks don't depend on what closing leaves in these
    // fields.
    const std::string code = p.online.room_code, key = p.online.room_key;
    p.online.close_room();
    // The second close finds nothing left to close and sends no request.
    p.online.close_room();
    // The code and its key are kept together after the close; hosting under that code again sends
    // the key along.
    EXPECT_EQ(p.online.key_code, code);
    EXPECT_EQ(p.online.want_key, key);
    // The close is sent in the background, so the log is read once nothing is in flight.
    ASSERT_TRUE(qvtest::wait_until([] { return requests_in_flight.load() == 0; }));
    EXPECT_EQ(request_log(lobby, "/v1/close").size(), 1u);

    // Somebody else asking for the code gets another.
    Player other(2);
    Talk ot(other);
    ASSERT_TRUE(other.online.host_code(lobby_settings(lobby, "OTHER"), code, why));
    ASSERT_TRUE(ot.until([&] { return other.online.lobby_phase == 3; }));
    EXPECT_NE(other.online.room_code, code);
    // The owner, with the key kept, gets it back.
    ASSERT_TRUE(p.online.host_code(lobby_settings(lobby, "HOST"), code, why));
    ASSERT_TRUE(t.until([&] { return p.online.lobby_phase == 3; }));
    EXPECT_EQ(p.online.room_code, code);
    const auto hosts = request_log(lobby, "/v1/host");
    // The last host request is the owner's. The key has to follow the wanted code, since the same
    // code asked for without it was given to nobody else above.
    EXPECT_NE(hosts.back().body.find(R"("want":")" + code + R"(","key":)"), std::string::npos) << hosts.back().body;
    // The key is what proves the room is theirs, so it must not appear in a log line.
    for (const auto& l : p.lines)
        EXPECT_EQ(l.find(key), std::string::npos) << l;

    // A guest closes nothing.
    Player guest(3);
    // Matched but not made a host: even with a code, a key and a base at hand, closing sends
    // nothing.
    guest.online.lobby_matched = true;
    guest.online.room_code = code;
    guest.online.room_key = "ff";
    guest.online.lobby_base = lobby.base();
    guest.online.close_room();
    p.online.stop();
    other.online.stop();
    ASSERT_TRUE(qvtest::wait_until([] { return requests_in_flight.load() == 0; }));
    // One close from the start of the test plus one from each of the two stops makes three; the
    // guest adds none.
    EXPECT_EQ(request_log(lobby, "/v1/close").size(), 3u);
}

TEST_F(LobbyRoom, ARandomHostWhoseGuestFailedSearchesAgainAtOnce) {
    script(lobby, "/v1/random", 200, R"({"role":"host","code":"ABCDEF","key":"k1","token":"12","name":"bob"})", 1);
    Player p(1);
    Talk t(p);
    tr::line why;
    ASSERT_TRUE(p.online.find_random(lobby_settings(lobby, "ME"), why));
    ASSERT_TRUE(t.until([&] { return p.online.lobby_phase == 3; }));
    // The name is logged in capitals, and the country missing from the answer shows as a question
    // mark.
    EXPECT_TRUE(p.logged("online: a random opponent (BOB, ?): hosting room ABC-DEF"));
    EXPECT_TRUE(p.online.is_host);
    // In a random match a lost guest doesn't leave the host waiting in the same room: the role is
    // dropped and the object goes back to searching, with the reason kept as a notice.
    p.online.host_again(tr::make_line(std::string("gone")));
    EXPECT_EQ(p.online.lobby_phase, 5);
    EXPECT_EQ(p.online.mode, 2);
    EXPECT_FALSE(p.online.is_host);
    EXPECT_EQ(rendered(p.online.notice), "A player couldn't join: gone");
    t.tick();
    ASSERT_TRUE(t.until([&] { return request_log(lobby, "/v1/random").size() == 2; }));
    ASSERT_TRUE(qvtest::wait_until([] { return requests_in_flight.load() == 0; }));
    // The room held for the failed guest was closed exactly once, before any stop.
    EXPECT_EQ(request_log(lobby, "/v1/close").size(), 1u);
    p.online.stop();
}

TEST_F(LobbyRoom, AFoundRoomsTextsAreCheckedBeforeTheyAreKept) {
    // Several values are unusable on purpose: the token has no hex digit and gives 0, the
    // three-letter country is dropped, the candidate that is a number is skipped, and the empty
    // relay is logged as none.
    script(lobby, "/v1/join", 200,
           R"({"token":"xyz","name":"bob","country":"usa","wid":"ABCDEFG","as":"vf4-online-27",)"
           R"("cands":["127.0.0.1:9",7],"relay":""})",
           1);
    Player p(1);
    Talk t(p);
    p.online.watch_code = "QQQQQQ";
    tr::line why;
    ASSERT_TRUE(p.online.join_code(lobby_settings(lobby, "ME"), "ABCDEF", false, why));
    ASSERT_TRUE(t.until([&] { return p.online.lobby_phase == 6; }));
    EXPECT_EQ(p.online.lobby_session_id, 0u);
    EXPECT_EQ(p.online.their_country, "");
    EXPECT_EQ(p.online.peer_name, "bob");
    EXPECT_TRUE(p.online.session);
    // The log masks the last part of the address and keeps the port.
    EXPECT_TRUE(p.logged("online: found room ABC-DEF (BOB): their addresses 127.0.0.x:9, relay none; connecting"));
    p.online.stop();
    // Letters that aren't hex add nothing, so this gives 0xff12. The next value has 19 digits, and
    // the first 16 fill the 64 bits.
    EXPECT_EQ(token_value("00ff12zz"), 0xff12u);
    EXPECT_EQ(token_value("123456789abcdef0123"), 0x123456789abcdef0u);

    // A give-up keeps the phase and hides the address it tells of.
    Player q(2);
    // Sets up a matched attempt in phase 4 by hand, so the failure can be tried without lobby
    // traffic.
    q.online.lobby_matched = true;
    q.online.lobby_phase = 4;
    q.online.mode = 2;
    q.online.room_failed(tr::make_line(std::string("no way to 192.168.7.9:7700")));
    EXPECT_EQ(q.online.error_phase, 4);
    EXPECT_TRUE(q.logged("online: room: no way to 192.168.7.x:7700"));
    EXPECT_EQ(q.online.mode, 0);
    EXPECT_FALSE(q.online.lobby_matched);
}

// A room that is playing and may be watched leads to mode 4. One that may not be watched, or that
// the lobby doesn't know, goes on as a join in mode 2. Another failure ends in mode 0 with an
// error.
TEST_F(LobbyRoom, TheCodeLookupStartsWhatTheCodeIs) {
    struct Case {
        int status;
        const char* body;
        int mode;
        // -1 stands for no error.
        int error;
    } cases[] = {
        {200, R"({"state":"playing","watch":true})", 4, -1},
        {200, R"({"state":"playing","watch":false})", 2, -1},
        {404, R"({"error":"no_room"})", 2, -1},
        {500, "{}", 0, online_text::LOBBY_PROBLEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Clears the answer scripted for the previous case.
        lobby.call("POST", "/_test/reset");
        script(lobby, "/v1/peek", c.status, c.body);
        Player p(1);
        Talk t(p);
        p.online.settings = lobby_settings(lobby, "ME");
        p.online.lobby_base = lobby.base();
        p.online.peek_code = "ABCDEF";
        // The lookup is put in place by hand. The tick then finds it, reads its answer and starts
        // what follows, and an empty peek_fetch marks that as done.
        p.online.peek_fetch =
            p.online.fetch("POST", p.online.lobby_url("/v1/peek"), R"({"code":"ABCDEF"})", 8000, 4096);
        ASSERT_TRUE(t.until([&] { return !p.online.peek_fetch; }));
        EXPECT_EQ(p.online.mode, c.mode);
        EXPECT_EQ(p.online.error.id, c.error);
        if (c.mode == 4) {
            EXPECT_TRUE(p.logged("online: watching ABC-DEF"));
        }
        if (c.error >= 0) {
            EXPECT_EQ(p.online.error_phase, 4);
            EXPECT_EQ(p.online.start_kind, 2);
        }
        p.online.stop();
    }
}

TEST_F(LobbyRoom, ARandomMatchThatNeverConnectsIsSearchedTwiceMore) {
    // Each search finds a "host" at a port nobody answers on.
    const std::string dead = std::to_string(free_udp_port());
    script(lobby, "/v1/random", 200,
           R"({"role":"guest","code":"ABCDEF","token":"1f","name":"far","as":"vf4-online-27","cands":["127.0.0.1:)" +
               dead + R"("]})");
    Player p(1);
    Talk t(p);
    tr::line why;
    ASSERT_TRUE(p.online.find_random(lobby_settings(lobby, "ME"), why));
    // A failed connection searches again without passing through mode 0, so reaching it means the
    // last search has failed as well.
    ASSERT_TRUE(t.until([&] { return p.online.mode == 0; }, 250, 30000));
    int searches = 0;
    for (const auto& l : p.lines)
        searches += l == "online: searching for a random opponent";
    // The first search and two more, counted in the player's log here and in the lobby's requests
    // below.
    EXPECT_EQ(searches, 3);
    EXPECT_EQ(p.online.error.id, online_text::COULDNT_CONNECT_TO);
    EXPECT_EQ(request_log(lobby, "/v1/random").size(), 3u);
}

}  // namespace
}  // namespace qv::online_test
