// Leaving at each stage of entering, the leave that waits for the answer,
// and being put out by the lobby.
#include <fstream>

#include "online/online_texts.h"
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/lobby_process.h"
#include "tests/support/online_parts.h"

namespace {

using qvtest::Room2Online;

// Stops a member at a chosen stage of entering and checks what the lobby is told: nothing while
// gathering, a leave at once for a member, and a leave held back until the answer when the request
// is already out. Being put out by the lobby is the one case where the leaving isn't this side's.
// As in any of these, the place file must be gone and no background thread may remain.
class Leave : public testing::Test {
protected:
    static void SetUpTestSuite() { lobby = new qvtest::LobbyProcess(); }
    static void TearDownTestSuite() {
        delete lobby;
        lobby = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(lobby->ok());
        lobby->call("POST", "/_test/reset");
        char t[] = "/tmp/qv_room2l_XXXXXX";
        dir = ::mkdtemp(t);
        path = dir + "/room2.txt";
    }
    void TearDown() override {
        std::remove(path.c_str());
        ::rmdir(dir.c_str());
        EXPECT_TRUE(qvtest::online_threads_gone());
    }
    // The bodies of the leave requests in the order the lobby logged them; empty if it was told
    // nothing.
    std::vector<std::string> leaves() {
        json::value log;
        EXPECT_TRUE(json::parse(lobby->call("GET", "/_test/log").body, log));
        std::vector<std::string> out;
        for (const json::value& e : log.member("requests").items)
            if (e.member("path").text() == "/v2/room/leave")
                out.push_back(e.member("body").text());
        return out;
    }
    // Only begins entering and runs no step, so each test decides how far it gets before leaving.
    void start(Room2Online& t, bool create) {
        tr::line why;
        ASSERT_TRUE(t.o.room2_enter(t.o.settings, "ABCDEF", create, why));
    }
    static qvtest::LobbyProcess* lobby;
    std::string dir, path;
};
qvtest::LobbyProcess* Leave::lobby = nullptr;

TEST_F(Leave, WhileGatheringTellsNobody) {
    Room2Online t(lobby->base(), path);
    start(t, true);
    // Still gathering: the enter request hasn't been sent, so the lobby knows no member and there
    // is nothing to take back.
    ASSERT_EQ(t.o.room2->enter_state, 0);
    t.o.room2_leave();
    EXPECT_FALSE(t.o.room2);
    EXPECT_FALSE(rooms2_of(t.o).room2_gather_job);
    EXPECT_FALSE(t.logged("left"));
    EXPECT_TRUE(qvtest::online_threads_gone());
    EXPECT_TRUE(leaves().empty());
}

TEST_F(Leave, AMemberLeavesAtOnceAndTheFileGoes) {
    Room2Online t(lobby->base(), path);
    start(t, true);
    ASSERT_TRUE(t.run_until([&] { return t.o.room2 && t.o.room2->enter_state == 2; })) << t.all();
    ASSERT_TRUE(std::ifstream(path).good());
    // Copied before leaving, as room2 is gone afterwards.
    const std::string code = t.o.room2->code, mid = t.o.room2->mid;
    // The attempt number goes up by one for a real leave and stays as it is for a second call with
    // no room held.
    const int attempt = t.o.attempt;
    t.o.room2_leave();
    EXPECT_FALSE(t.o.room2);
    EXPECT_EQ(t.o.attempt, attempt + 1);
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_TRUE(t.logged("Rooms 2: left room " + code_text(code))) << t.all();
    t.o.room2_leave();  // nothing held: nothing happens
    EXPECT_EQ(t.o.attempt, attempt + 1);
    EXPECT_TRUE(qvtest::online_threads_gone());
    const auto sent = leaves();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "{\"code\":\"" + code + "\",\"mid\":\"" + mid + "\",\"mkey\":\"\"}");
}

// The lobby may have made a member by the time this side gives up, and its number is known only
// from the answer. The leave is therefore sent after the answer, and only if that holds a usable
// membership.
TEST_F(Leave, BeforeTheAnswerTheLeaveWaitsForIt) {
    struct Row {
        int status;
        std::string body;
        bool sent;
    };
    const std::string key32(32, 'b');
    // Only the first row makes a member. The last is a 200 too, but its mkey has 30 characters
    // instead of 32, so nothing is sent for it.
    const Row rows[] = {
        {200, "{\"code\":\"GHJKMN\",\"mid\":\"77\",\"mkey\":\"" + key32 + "\",\"state\":{}}", true},
        {404, "{\"error\":\"off\"}", false},
        {500, "{\"error\":\"oops\"}", false},
        {200, "{\"code\":\"GHJKMN\",\"mid\":\"77\",\"mkey\":\"" + key32.substr(2) + "\"}", false},
    };
    for (const Row& row : rows) {
        lobby->call("POST", "/_test/reset");
        // The 300 ms delay keeps the request open long enough for room2_leave to be called in
        // enter_state 1.
        lobby->call("POST", "/_test/script",
                    "{\"method\":\"POST\",\"path\":\"/v2/room/enter\",\"status\":" + std::to_string(row.status) +
                        ",\"body\":" + json_quote(row.body) + ",\"delay_ms\":300,\"times\":1}");
        Room2Online t(lobby->base(), path);
        start(t, false);
        ASSERT_TRUE(t.run_until([&] { return t.o.room2 && t.o.room2->enter_state == 1; })) << t.all();
        t.o.room2_leave();
        EXPECT_TRUE(t.logged("Rooms 2: left before the lobby's answer to entering: the leave sent once it comes"));
        EXPECT_FALSE(rooms2_of(t.o).room2_enter_fetch);
        // This has to come before the log is read: the leave goes out in the background after the
        // delayed answer.
        EXPECT_TRUE(qvtest::online_threads_gone());
        EXPECT_EQ(requests_in_flight.load(), 0);
        const auto sent = leaves();
        if (row.sent) {
            ASSERT_EQ(sent.size(), 1u) << row.body;
            // The code and member number are those of the answer, GHJKMN and 77, not the ABCDEF
            // that was asked for.
            EXPECT_EQ(sent[0], "{\"code\":\"GHJKMN\",\"mid\":\"77\",\"mkey\":\"\"}");
        } else {
            EXPECT_TRUE(sent.empty()) << row.body;
        }
        // The answer is never taken up as a membership.
        EXPECT_FALSE(std::ifstream(path).good());
    }
}

TEST_F(Leave, PutOutByTheLobby) {
    struct Row {
        const char* why;
        std::int32_t id;
    };
    // The last reason is one the object doesn't know, so the general line is shown. Its line break
    // would start a forged log line if it were written as it came; the loop at the end checks that
    // no logged line contains one.
    const Row rows[] = {{"version", online_text::ROOM2_NEEDS_NEWER},
                        {"ready", online_text::ROOM2_REMOVED_READY},
                        {"gone", online_text::ROOM2_REMOVED_GONE},
                        {"closed", online_text::ROOM2_CLOSED},
                        {"kicked\nonline: forged", online_text::ROOM2_LEFT}};
    for (const Row& row : rows) {
        // The file is made first, so that its removal can be seen.
        std::ofstream(path) << "kept\n";
        Room2Online t(lobby->base(), path);
        t.member();
        // An error from before must not stay beside the new message: id -1 with an empty literal
        // is a cleared line.
        t.o.error = tr::make_line("older");
        t.o.room2_out_of_room(row.why);
        EXPECT_FALSE(t.o.room2);
        EXPECT_FALSE(std::ifstream(path).good());
        EXPECT_EQ(t.o.error.id, -1);
        EXPECT_TRUE(t.o.error.literal.empty());
        ASSERT_EQ(t.o.messages.size(), 1u);
        EXPECT_EQ(t.o.messages[0].kind, 6);
        EXPECT_EQ(t.o.messages[0].line.id, row.id);
        const std::string english = tr::render(t.o.messages[0].line, 0);
        EXPECT_TRUE(t.logged("online: Rooms 2: out of room ABC-DEF: ")) << t.all();
        EXPECT_TRUE(t.logged("(" + english + ")")) << t.all();
        for (const std::string& l : t.lines)
            EXPECT_EQ(l.find('\n'), std::string::npos);
    }
    // The lobby ended these memberships itself, so no leave is sent back to it.
    EXPECT_TRUE(leaves().empty());
}

}  // namespace
