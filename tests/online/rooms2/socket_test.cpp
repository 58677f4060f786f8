// The room's socket against the stand-in: refused and dropped sockets with
// their back-off, the quiet rule, the keep-alive, oversized texts, and the
// HTTP polls that carry the room while the socket is down.
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/lobby_process.h"
#include "tests/support/online_parts.h"

namespace {

using qvtest::Room2Online;

// Each test runs one client against a lobby process that the whole suite shares, so SetUp has the
// lobby reset before every test. create() enters a room over HTTP; open() and down() then run the
// client until its socket is up or gone, and the test steers the lobby through its /_test/ paths.
// Back-off and quiet times are checked against the client's own clock, moved on with tick().
// TearDown leaves the room before it destroys the client, and only then checks that no online
// thread is left.
class Socket : public testing::Test {
protected:
    static void SetUpTestSuite() { lobby = new qvtest::LobbyProcess(); }
    static void TearDownTestSuite() {
        delete lobby;
        lobby = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(lobby->ok());
        lobby->call("POST", "/_test/reset");
    }
    void TearDown() override {
        // A failed ASSERT in SetUp skips the test body but not TearDown, so there may be no client
        // here; a test may also have ended the room itself.
        if (t && t->o.room2)
            t->o.room2_leave();
        t.reset();
        EXPECT_TRUE(qvtest::online_threads_gone());
    }
    void create() {
        t = std::make_unique<Room2Online>(lobby->base());
        tr::line why;
        // Entering only begins here: the wait below runs the client until the answer has been
        // taken in. ASSERT needs a function that returns void, which is why create() gives no bool
        // as open() and down() do.
        ASSERT_TRUE(t->o.room2_enter(t->o.settings, {}, true, why));
        ASSERT_TRUE(t->run_until([&] { return t->o.room2 && t->o.room2->enter_state == 2; })) << t->all();
    }
    bool open() {
        return t->run_until([&] {
            // An open socket isn't enough: socket_open_at is the room's own record, so the wait
            // lasts until the client has noticed the opening too.
            return t->o.room2 && t->o.room2->socket && t->o.room2->socket->state() == vfnet::http::Socket::open &&
                   t->o.room2->socket_open_at > 0;
        });
    }
    // Frames until the socket is down again.
    bool down() {
        // The room itself must still be there; if it ended, this gives false rather than passing
        // for a dropped socket.
        return t->run_until([&] { return t->o.room2 && !t->o.room2->socket; });
    }
    int polls() {
        json::value log;
        EXPECT_TRUE(json::parse(lobby->call("GET", "/_test/log").body, log));
        int n = 0;
        // Counts what reached the lobby, not what the client meant to send; each matching path
        // adds 1.
        for (const json::value& e : log.member("requests").items)
            n += e.member("path").text() == "/v2/room/poll";
        return n;
    }
    std::string mid() { return t->o.room2->mid; }
    std::string code() { return t->o.room2->code; }
    static qvtest::LobbyProcess* lobby;
    std::unique_ptr<Room2Online> t;
};
qvtest::LobbyProcess* Socket::lobby = nullptr;

TEST_F(Socket, ARefusedUpgradeBacksOffSlowly) {
    // Set before create(), so that the room's very first socket is already refused.
    lobby->call("POST", "/_test/refuse_ws", "{\"path\":\"/v2/room/ws\",\"status\":403}");
    create();
    const char* delays[] = {"15 s", "30 s", "60 s"};
    double wait_ms = 15000;
    for (const char* d : delays) {
        ASSERT_TRUE(down()) << t->all();
        EXPECT_TRUE(t->logged(std::string(", 403): polling, the socket again in ") + d)) << t->all();
        // A refusal isn't counted as a drop, which is why the delays start at 15 s and not at the
        // 2 s of a dropped socket.
        EXPECT_EQ(t->o.room2->socket_drops, 0);
        // The tick covers exactly the delay just logged (15000, 30000, then 60000 ms), so a new
        // socket must exist right after it.
        t->tick(wait_ms);
        wait_ms *= 2;
        ASSERT_TRUE(t->o.room2->socket);
    }
    // The room goes on by HTTP polls meanwhile.
    EXPECT_TRUE(t->run_until([&] { return polls() > 0; }));
}

TEST_F(Socket, DropsAfterTheUpgradeRetryQuicklyFiveTimes) {
    create();
    // Rounds 0 to 4 each add one 2 s line; round 5 is the sixth drop and waits 15 s. The counts
    // run over the whole log, so the first stays at 5 from then on.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(open()) << t->all();
        lobby->call("POST", "/_test/close_sockets", "{}");
        ASSERT_TRUE(down()) << t->all();
        EXPECT_EQ(t->count(", 101): polling, the socket again in 2 s"), std::min(i + 1, 5)) << t->all();
        EXPECT_EQ(t->count(", 101): polling, the socket again in 15 s"), i < 5 ? 0 : 1) << t->all();
        EXPECT_EQ(t->o.room2->socket_retry_at, t->clock + (i < 5 ? 2000 : 15000));
        // An HTTP poll goes out at once: now, or next frame when the one
        // still out was answered in this one.
        bool poll_out = false;
        for (const Online::Room2Request& q : rooms2_of(t->o).room2_requests)
            poll_out = poll_out || q.op == "poll";
        EXPECT_TRUE(poll_out || t->o.room2->poll_at <= t->clock);
        t->tick(i < 5 ? 2000 : 15000);
    }
    t->expect_never_logged(t->o.room2->mkey);
    // Up for a minute: both counts start again.
    ASSERT_TRUE(open());
    t->tick(60000);
    EXPECT_EQ(t->o.room2->socket_drops, 0);
    EXPECT_EQ(t->o.room2->socket_fails, 0);
}

TEST_F(Socket, QuietFor90SecondsIsTakenAsClosed) {
    create();
    ASSERT_TRUE(open());
    // Quiet is measured from the last message heard, so one must have come before the clock is
    // moved.
    ASSERT_TRUE(t->run_until([&] { return t->o.room2->last_heard_at > 0; }));  // the state on connecting
    const double ping = t->o.room2->next_ping_at;
    EXPECT_GT(ping, t->clock);
    t->tick(15000);
    // The ping went out in this tick, and the next is set 15 s from that moment.
    EXPECT_EQ(t->o.room2->next_ping_at, t->clock + 15000);
    // 45 s after the last message the socket is asked for the state.
    t->tick(30000);
    EXPECT_EQ(t->o.room2->last_poll_sent_at, t->clock);
    // Kept so that the wait below needs a message heard since the poll; the state on connecting is
    // too old to satisfy it.
    const double asked = t->clock;
    ASSERT_TRUE(t->run_until([&] { return t->o.room2->last_heard_at >= asked; })) << t->all();
    t->tick(90000);
    EXPECT_FALSE(t->o.room2->socket);
    // The retry after 2 s shows that a quiet socket is handled like a drop after the upgrade, not
    // like a refusal.
    EXPECT_TRUE(t->logged("quiet for 90 s, its poll unanswered: taken as closed: polling, the socket again in 2 s"))
        << t->all();
}

TEST_F(Socket, TextsOverTheCapAreDroppedUnread) {
    create();
    ASSERT_TRUE(open());
    ASSERT_TRUE(t->run_until([&] { return t->o.room2->has_state; }));
    const std::string pad(70000, 'x');
    // Valid JSON apart from its size: 70000 bytes of padding put it over 65536, and watchers would
    // become 5 if it were read.
    const std::string big = "{\"state\":{\"seq\":99,\"watchers\":5,\"pad\":\"" + pad + "\"}}";
    const std::string push = "{\"code\":\"" + code() + "\",\"mid\":\"" + mid() + "\",\"text\":" + json_quote(big) + "}";
    lobby->call("POST", "/_test/push", push);
    lobby->call("POST", "/_test/push", push);
    lobby->call("POST", "/_test/push",
                "{\"code\":\"" + code() + "\",\"mid\":\"" + mid() + "\",\"state\":{\"seq\":100,\"watchers\":7}}");
    // The small state is pushed last, so once its 7 watchers show, both big texts have been passed
    // over and the socket has outlived them. Two were dropped but one line is logged.
    ASSERT_TRUE(t->run_until([&] { return t->o.room2->watchers == 7; })) << t->all();
    EXPECT_EQ(t->count("bytes, over the 65536 taken: dropped"), 1)
        << t->all();
}

TEST_F(Socket, MessagesThatEndTheRoomOrDropAnOperation) {
    create();
    ASSERT_TRUE(open());
    ASSERT_TRUE(t->run_until([&] { return t->o.room2->has_state; }));
    // Points into the room, so it must not be used once "removed" has ended it; the waits go
    // through t->o.room2 instead.
    Online::Room2& r = *t->o.room2;
    r.pending.push_back({"away", "", -1, t->clock + 1000, 1, false, false});
    auto push_text = [&](const std::string& text) {
        lobby->call("POST", "/_test/push",
                    "{\"code\":\"" + code() + "\",\"mid\":\"" + mid() + "\",\"text\":" + json_quote(text) + "}");
    };
    push_text("{\"error\":\"busy\",\"op\":\"away\"}");
    ASSERT_TRUE(t->run_until([&] { return t->logged("Rooms 2: the lobby said busy to away"); }));
    ASSERT_EQ(r.pending.size(), 1u);
    // The entry was due 1000 ms after it was made, so a time this far ahead shows that busy keeps
    // the operation and puts off its resend.
    EXPECT_GE(r.pending[0].resend_at, t->clock + 2900);
    push_text("{\"error\":\"not_member\",\"op\":\"away\"}");
    // The error takes away the operation it names, while the room stays: only the "removed" text
    // below ends it.
    ASSERT_TRUE(t->run_until([&] { return t->o.room2->pending.empty(); }));
    push_text("{\"removed\":\"ready\"}");
    ASSERT_TRUE(t->run_until([&] { return !t->o.room2; }));
    EXPECT_TRUE(t->logged(": ready (You missed your turn three times: you're out of the room.)")) << t->all();
    EXPECT_EQ(t->o.messages.back().line.id, 391);
}

}  // namespace
