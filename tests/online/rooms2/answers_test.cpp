// Answers to the client's requests, scripted on the stand-in: the settings
// re-posts and their generations, the rules put back, the answers that end
// the room or drop an operation, and the HTTP poll's intervals.
#include "online/online_texts.h"
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/lobby_process.h"
#include "tests/support/online_parts.h"

namespace {

using qvtest::Room2Online;

// Each test has a fresh Room2Online against a lobby process shared by the suite. The room's socket
// and timed poll are put off, so the requests a test sees are the ones it caused.
class Answers : public testing::Test {
protected:
    // Started once for all the tests, which is why SetUp posts a reset before it scripts anything.
    static void SetUpTestSuite() { lobby = new qvtest::LobbyProcess(); }
    static void TearDownTestSuite() {
        delete lobby;
        lobby = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(lobby->ok());
        lobby->call("POST", "/_test/reset");
        // Scripted before the client is made, so a poll has a plain answer waiting.
        script("/v2/room/poll", 200, "{\"ok\":true}", 0);
        t = std::make_unique<Room2Online>(lobby->base());
        t->member().socket_retry_at = 1e18;
        t->o.room2->poll_at = t->clock + 1e9;
        // A far poll_at isn't enough: PollIntervals sets one too and still sees a poll once the
        // interval since poll_sent_at is over. This starts that interval now.
        t->o.room2->poll_sent_at = t->clock;
    }
    void TearDown() override {
        // Destroyed before the check, because the threads it looks for may belong to this client.
        t.reset();
        EXPECT_TRUE(qvtest::online_threads_gone());
    }
    // Only the body is quoted for JSON. The path goes in as it is, so it mustn't hold characters
    // that need escaping.
    void script(const std::string& path, int status, const std::string& body, int times = 1) {
        lobby->call("POST", "/_test/script",
                    "{\"method\":\"POST\",\"path\":\"" + path + "\",\"status\":" + std::to_string(status) +
                        ",\"body\":" + json_quote(body) + ",\"times\":" + std::to_string(times) + "}");
    }
    // Counts the log entries whose path is exactly this one, whatever the lobby answered them.
    int posts(const std::string& path) {
        json::value log;
        EXPECT_TRUE(json::parse(lobby->call("GET", "/_test/log").body, log));
        int n = 0;
        for (const json::value& e : log.member("requests").items)
            n += e.member("path").text() == path;
        return n;
    }
    static qvtest::LobbyProcess* lobby;
    std::unique_ptr<Room2Online> t;
};
qvtest::LobbyProcess* Answers::lobby = nullptr;

TEST_F(Answers, SettingsArePostedAgainThenGivenUp) {
    // One failure for each attempt: the first post and the four that follow it.
    script("/v2/room/settings", 500, "{}", 5);
    t->o.room2_post_settings("settings", "{\"code\":\"ABCDEF\"}", 1);
    const char* lines[] = {"sent again in 3 s", "sent again in 6 s", "sent again in 12 s", "sent again in 24 s",
                           "given up"};
    // The wait doubles from 3 s, so the last attempt goes out 45 s after the first. The 0 marks
    // the fifth failure, after which there is nothing to wait for.
    const double waits[] = {3000, 6000, 12000, 24000, 0};
    for (int i = 0; i < 5; ++i) {
        t->settle();
        EXPECT_TRUE(t->logged(std::string("Rooms 2: the room's settings not taken (the lobby said 500): ") + lines[i]))
            << t->all();
        if (waits[i] > 0) {
            // Stops one millisecond short to pin the moment down. In the first round there is
            // still one post at 2999 ms, and attempt 2 goes out at 3000.
            t->tick(waits[i] - 1);
            EXPECT_EQ(posts("/v2/room/settings"), i + 1);
            t->tick(1);
            EXPECT_EQ(rooms2_of(t->o).room2_requests.back().attempt, i + 2);
        }
    }
    EXPECT_EQ(posts("/v2/room/settings"), 5);
    EXPECT_TRUE(rooms2_of(t->o).room2_settings_retries.empty());
}

// Both posts fail, but only the newer is kept for another try. Sending the older again later would
// put its outdated settings over the newer ones.
TEST_F(Answers, ANewerSettingsRequestStopsTheOlder) {
    script("/v2/room/settings", 500, "{}", 2);
    t->o.room2_post_settings("settings", "{\"v\":1}", 1);
    t->o.room2_post_settings("settings", "{\"v\":2}", 1);
    t->settle();
    EXPECT_EQ(t->count("a newer one went after it"), 1) << t->all();
    EXPECT_EQ(t->count("sent again in 3 s"), 1) << t->all();
    ASSERT_EQ(rooms2_of(t->o).room2_settings_retries.size(), 1u);
    EXPECT_EQ(rooms2_of(t->o).room2_settings_retries[0].body, "{\"v\":2}");
}

TEST_F(Answers, RefusedRulesArePutBack) {
    // Gives the client the rules as the lobby has them. The two assignments below stand for the
    // player's own change, which the refusal has to undo.
    t->take("{\"room\":{\"rules\":{\"max\":4,\"side\":true}}}", t->clock);
    Online::Room2& r = *t->o.room2;
    r.rule_max = 8;
    r.rule_side = false;
    const std::int32_t v = r.view_version;
    // Twice, once for the rules and once for the listing further down.
    script("/v2/room/settings", 403, "{\"error\":\"not_owner\"}", 2);
    t->o.room2_post_settings("rules", "{}", 1);
    t->settle();
    EXPECT_EQ(r.rule_max, 4);
    EXPECT_TRUE(r.rule_side);
    // Two rules are put back in a single step of the version.
    EXPECT_EQ(r.view_version, v + 1);
    // A 403 is final at the first attempt, unlike the 500s, which are tried again.
    EXPECT_TRUE(t->logged("Rooms 2: the room's rules not taken (the lobby said 403): given up")) << t->all();
    EXPECT_TRUE(t->logged("Rooms 2: the room's rules shown as the lobby has them again"));
    ASSERT_EQ(t->o.messages.size(), 1u);
    EXPECT_EQ(t->o.messages[0].kind, 6);
    EXPECT_EQ(t->o.messages[0].line.id, online_text::ROOM2_RULES_OWNER_ONLY);
    // The same refusal of a listing is only logged.
    t->o.room2_post_settings("settings", "{}", 1);
    t->settle();
    EXPECT_TRUE(t->logged("Rooms 2: the room's settings not taken (the lobby said 403): given up"));
    // Still the one message from the rules, so the refused listing added none.
    EXPECT_EQ(t->o.messages.size(), 1u);
    EXPECT_TRUE(rooms2_of(t->o).room2_settings_retries.empty());
}

TEST_F(Answers, OperationAnswers) {
    // The player has to be ready first, so that set_ready(false) has something to take back and
    // sends an away.
    t->take("{\"you\":{\"pos\":2,\"ready\":true}}", t->clock);
    Online::Room2& r = *t->o.room2;
    // "ok": false with busy delays the pending away.
    script("/v2/room/away", 200, "{\"ok\":false,\"error\":\"busy\"}");
    t->o.room2_set_ready(false, {});
    t->settle();
    EXPECT_TRUE(t->logged("Rooms 2: the lobby said busy to away")) << t->all();
    ASSERT_EQ(r.pending.size(), 1u);
    // The operation stays pending although the status was 200, with its next try 3 s from now.
    EXPECT_EQ(r.pending[0].resend_at, t->clock + 3000);
    // 429 is only logged; the operation comes back on its schedule.
    script("/v2/room/join_line", 429, "{}");
    t->o.room2_line_op(true);
    t->settle();
    EXPECT_TRUE(t->logged("Rooms 2: join_line: the lobby's busy: later")) << t->all();
    // A taken result leaves the pending list.
    r.phase = "PLAYING";
    script("/v2/room/result", 200, "{\"ok\":true}");
    t->o.room2_send_op("result", ",\"winner\":\"a\",\"n\":0", true, 0);
    t->settle();
    // Operations from the steps above may still be pending, so this looks for the result by name
    // and doesn't expect an empty list.
    for (const auto& p : r.pending)
        EXPECT_NE(p.op, "result");
}

// The body matters as much as the status: the two 404s differ by their error, and a 200 ends the
// room if it says closed.
TEST_F(Answers, AnswersThatEndTheRoom) {
    struct Row {
        int status;
        const char* body;
        std::int32_t id;
    };
    const Row rows[] = {{410, "{\"why\":\"ready\"}", online_text::ROOM2_REMOVED_READY},
                        {404, "{\"error\":\"not_member\"}", online_text::ROOM2_REMOVED_GONE},
                        {404, "{\"error\":\"no_room\"}", online_text::ROOM2_CLOSED},
                        {200, "{\"closed\":true}", online_text::ROOM2_CLOSED}};
    for (const Row& row : rows) {
        // The row before ended its room, so each one needs a new client, with the socket and the
        // poll put off again as in SetUp.
        t = std::make_unique<Room2Online>(lobby->base());
        t->member().socket_retry_at = 1e18;
        t->o.room2->poll_sent_at = t->clock;
        t->o.room2->poll_at = t->clock + 1e9;
        t->take("{\"you\":{\"pos\":2,\"ready\":true}}", t->clock);
        script("/v2/room/away", row.status, row.body);
        t->o.room2_set_ready(false, {});
        t->settle();
        // The room object is gone by now, so a reference to it must not be held across settle()
        // here. The message outlives it in the online object.
        EXPECT_FALSE(t->o.room2) << row.body;
        ASSERT_FALSE(t->o.messages.empty());
        EXPECT_EQ(t->o.messages.back().line.id, row.id) << row.body;
    }
}

// The first two rows differ only in the second line entry: ready makes the interval 10 s, not
// ready makes it 4 s. A seat, a ready check or a pending operation also gives 4 s, while a watcher
// gets 10 s.
TEST_F(Answers, PollIntervals) {
    struct Row {
        const char* state;
        bool pending;
        double interval;
    };
    const Row rows[] = {
        {"{\"you\":{\"pos\":3},\"line\":[{\"ready\":false},{\"ready\":true},{}]}", false, 10000},
        {"{\"you\":{\"pos\":3},\"line\":[{\"ready\":false},{\"ready\":false},{}]}", false, 4000},
        {"{\"you\":{\"pos\":0}}", false, 4000},
        {"{\"you\":{\"pos\":5},\"ready\":{\"you\":true}}", false, 4000},
        {"{\"you\":{\"pos\":5}}", true, 4000},
        {"{\"you\":{\"pos\":-1,\"watcher\":true}}", false, 10000},
    };
    for (const Row& row : rows) {
        t = std::make_unique<Room2Online>(lobby->base());
        t->member().socket_retry_at = 1e18;
        t->take(row.state, t->clock);
        // Put in by hand with no request behind it, so the request list is still empty until the
        // poll.
        if (row.pending)
            t->o.room2->pending.push_back({"leave_line", "", -1, 1e18, 1, false, false});
        // Far off, so that the poll below can only come from the interval since poll_sent_at.
        t->o.room2->poll_at = t->clock + 1e9;
        t->o.room2->poll_sent_at = t->clock;
        t->tick(row.interval - 1);
        EXPECT_TRUE(rooms2_of(t->o).room2_requests.empty()) << row.state;
        t->tick(1);
        ASSERT_EQ(rooms2_of(t->o).room2_requests.size(), 1u) << row.state;
        EXPECT_EQ(rooms2_of(t->o).room2_requests[0].op, "poll");
        // Never two at once.
        t->tick(row.interval);
        EXPECT_EQ(rooms2_of(t->o).room2_requests.size(), 1u);
        // Takes the answer before the next row replaces the client.
        t->settle();
    }
}

TEST_F(Answers, GatheringEndsWithoutALobbyOrARelay) {
    {
        // No lobby answers at this address, so entering ends with a message and without a room.
        Room2Online u("http://127.0.0.1:9");
        tr::line why;
        ASSERT_TRUE(u.o.room2_enter(u.o.settings, "ABCDEF", false, why));
        ASSERT_TRUE(u.run_until([&] { return !u.o.room2; }));
        EXPECT_TRUE(u.logged("Rooms 2: the lobby wasn't reached (")) << u.all();
        ASSERT_EQ(u.o.messages.size(), 1u);
        EXPECT_EQ(u.o.messages[0].kind, 2);
    }
    Room2Online h(lobby->base());
    // Here the lobby is there but no relay answers. With the address to be hidden, entering stops
    // instead of going on without one.
    h.o.settings.hide_ip = true;
    tr::line why;
    ASSERT_TRUE(h.o.room2_enter(h.o.settings, "ABCDEF", false, why));
    ASSERT_TRUE(h.run_until([&] { return !h.o.room2; }));
    EXPECT_TRUE(h.logged("Rooms 2: Hide my IP: the relay didn't answer")) << h.all();
    EXPECT_EQ(h.o.error.id, online_text::HIDE_IP_NO_RELAY);
    // The client above used another address, so this count is about this one: it gave up before
    // asking the lobby to let it in.
    EXPECT_EQ(posts("/v2/room/enter"), 0);
}

// A record made in place without its link (as the front end's tests do)
// waits in gathering: nothing sent, nothing logged, the room still held.
TEST(Room2Gather, ARecordWithoutItsLinkWaits) {
    // Made without a lobby address and outside the fixture, so no lobby process is needed.
    Room2Online t;
    t.o.room2 = std::make_unique<Online::Room2>();
    // Fifteen seconds in all, longer than either poll interval, and still nothing may be sent.
    for (int i = 0; i < 3; ++i)
        t.tick(5000);
    ASSERT_TRUE(t.o.room2);
    EXPECT_EQ(t.o.room2->enter_state, 0);
    EXPECT_FALSE(rooms2_of(t.o).room2_enter_fetch);
    EXPECT_TRUE(t.lines.empty()) << t.all();
}

}  // namespace
