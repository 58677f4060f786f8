// Creating and entering rooms through the lobby stand-in: the bodies as
// sent, the member's answer, the fall-backs to the older room kinds and
// each failure's line.
#include <fstream>

#include "online/online_texts.h"
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/lobby_process.h"

namespace {

using qvtest::Room2Online;

// Runs the online object against a real lobby process shared by all tests here: a test scripts an
// answer or lets the lobby give its own, runs the object until entering is settled, then checks
// the object's fields, its log lines, the bodies the lobby recorded and the place file. The lobby
// is reset and a new temporary folder made before each test, so neither requests nor a kept place
// carry over. Objects local to a test are destroyed before TearDown, so its thread check covers
// their whole life.
class Enter : public testing::Test {
protected:
    static void SetUpTestSuite() { lobby = new qvtest::LobbyProcess(); }
    static void TearDownTestSuite() {
        delete lobby;
        lobby = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(lobby->ok());
        // logged_body returns the first request for a path, so one left over from an earlier test
        // would be read in place of this test's own.
        lobby->call("POST", "/_test/reset");
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a string literal.
        char t[] = "/tmp/qv_room2e_XXXXXX";
        dir = ::mkdtemp(t);
        path = dir + "/room2.txt";
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so the file goes first. A test that left no file
        // makes this call fail, which does no harm.
        std::remove(path.c_str());
        ::rmdir(dir.c_str());
        EXPECT_TRUE(qvtest::online_threads_gone());
    }
    // Queues one answer to a POST on this path. The body travels as a quoted JSON string, so text
    // that isn't JSON itself, such as "no json", can be scripted too. A test that expects the same
    // request twice has to script it twice.
    void script(const std::string& p, int status, const std::string& body) {
        lobby->call("POST", "/_test/script",
                    "{\"method\":\"POST\",\"path\":\"" + p + "\",\"status\":" + std::to_string(status) +
                        ",\"body\":" + json_quote(body) + ",\"times\":1}");
    }
    // The body of the first logged request for the path, or an empty string if there was none.
    // Later requests to the same path in one test are not seen here.
    std::string logged_body(const std::string& p) {
        json::value log;
        EXPECT_TRUE(json::parse(lobby->call("GET", "/_test/log").body, log));
        for (const json::value& e : log.member("requests").items)
            if (e.member("path").text() == p)
                return e.member("body").text();
        return {};
    }
    // Starts and runs until the enter request is answered.
    void enter(Room2Online& t, bool create, const std::string& code = "ABCDEF") {
        // A failed ASSERT in here returns only from this helper, so callers still check room2
        // themselves before using it. The wait ends in two ways: enter_state 2 for a member, or
        // room2 gone after a failure or a fall-back.
        tr::line why;
        ASSERT_TRUE(t.o.room2_enter(t.o.settings, code, create, why)) << tr::render(why, 0);
        ASSERT_TRUE(t.run_until([&] { return !t.o.room2 || t.o.room2->enter_state == 2; })) << t.all();
    }
    static qvtest::LobbyProcess* lobby;
    std::string dir, path;
};
qvtest::LobbyProcess* Enter::lobby = nullptr;

// Takes the lobby's own answer, with nothing scripted, and checks what was sent, what was stored
// in the object and what was written to the file.
TEST_F(Enter, CreatesARoomAndKeepsThePlace) {
    Room2Online t(lobby->base(), path);
    t.o.build_text = "b7";
    enter(t, true);
    ASSERT_TRUE(t.o.room2);
    const Online::Room2& r = *t.o.room2;
    EXPECT_TRUE(is_room_code(r.code));
    EXPECT_EQ(t.o.room_code, r.code);
    EXPECT_EQ(r.owner_key.size(), 32u);
    EXPECT_TRUE(is_room_code(r.watch_code));
    EXPECT_TRUE(t.logged("Rooms 2: creating a room: getting ready (vf4-online-27)")) << t.all();
    EXPECT_TRUE(t.logged("Rooms 2: this side: ")) << t.all();
    EXPECT_TRUE(t.logged("Rooms 2: created room " + code_text(r.code) + " (member " + r.mid + ")")) << t.all();
    EXPECT_EQ(r.line_pos, 1);
    EXPECT_TRUE(r.has_state);
    EXPECT_EQ(t.o.start_kind, 7);
    const std::string body = logged_body("/v2/room/create");
    // Only the start and the end of the body are compared; the content value and what follows it
    // up to this tail are left unchecked. "b7" is the build_text set above.
    const std::string tail = ",\"watchable\":true,\"caps\":[],\"rb\":6,\"listed\":false,\"build\":\"b7\",\"rules\":{"
                             "\"side\":false,\"dural\":false,\"custom\":false,\"max\":0,\"stage\":true,\"change\":false,"
                             "\"ranking\":2}}";
    // Without this check a body shorter than the tail would make the unsigned subtraction below
    // wrap, and substr would throw.
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail) << body;
    EXPECT_EQ(body.rfind("{\"game\":\"vf4tuned\",\"version\":\"vf4-online-27\",\"content\":", 0), 0u) << body;
    // The place is read back from disk through the same reader, so this covers the written format
    // as well as the values.
    Room2Place kept;
    ASSERT_TRUE(room2_read_place(path, kept));
    EXPECT_EQ(kept.code, r.code);
    EXPECT_EQ(kept.owner, r.owner_key);
    t.expect_never_logged(r.mkey);
    t.expect_never_logged(r.owner_key);
    t.o.room2_leave();
}

// Entering and gathering the room's link again use the lobby's one gather:
// the build's STUN server (none by default: nothing is looked up for it)
// and at most eight of the relays the lobby names.
TEST_F(Enter, BothGathersAskTheConfiguredStunAndEightRelaysAtMost) {
    // Twelve relays are offered, four more than may be used, so the limit shows in the list of
    // lookups.
    std::string servers;
    for (int i = 0; i < 12; ++i)
        servers += std::string(i ? "," : "") + "{\"host\":\"nowhere" + std::to_string(i) +
                   "\",\"port\":3478,\"username\":\"u\",\"credential\":\"c\"}";
    for (const std::string stun : {"", "stun.nowhere"}) {
        SCOPED_TRACE(stun);
        lobby->call("POST", "/_test/reset");
        // The resolver holds a share of this list, so the list lives as long as any copy of the
        // resolver does.
        auto asked = std::make_shared<std::vector<std::string>>();
        Room2Online t(lobby->base(), path);
        t.o.stun_name = stun;
        // Each lookup is recorded and then fails, so no relay is ever reached. That is why
        // relay_address is still empty at the end.
        t.o.resolver = [asked](const std::string& host, std::uint16_t port, bool, std::string&, std::uint16_t&) {
            asked->push_back(host + ":" + std::to_string(port));
            return false;
        };
        // The vectors are compared whole, so order counts: the STUN server first if there is one,
        // then nowhere0 to nowhere7. That makes 8 lookups without a STUN name and 9 with one.
        std::vector<std::string> want;
        if (!stun.empty())
            want.push_back(stun + ":3478");
        for (int i = 0; i < 8; ++i)
            want.push_back("nowhere" + std::to_string(i) + ":3478");
        // Entering.
        script("/v1/turn", 200, "{\"servers\":[" + servers + "]}");
        enter(t, true);
        ASSERT_TRUE(t.o.room2);
        EXPECT_EQ(*asked, want);
        // Gathering again, idle in the line.
        asked->clear();
        // The first scripted answer was for one request only, so the second gather needs its own.
        script("/v1/turn", 200, "{\"servers\":[" + servers + "]}");
        Online::Room2& r = *t.o.room2;
        // Sets up a member for whom gathering again is due: second in a line of two, not READY on
        // either side, and a link gathered one millisecond longer ago than room2_regather_ms.
        r.line_pos = 2;
        r.line = {Online::Room2::Member{}, Online::Room2::Member{}};
        r.ready = r.lobby_ready = false;
        r.link_gathered_at = t.clock - t.o.room2_regather_ms - 1;
        t.o.now_ms = t.clock;
        t.o.room2_regather();
        ASSERT_TRUE(t.o.room2_gather_job) << t.all();
        // Holds a share of the job, so it can still be read if the object lets go of its own
        // pointer.
        const auto job = t.o.room2_gather_job;
        // The job works in the background, so the lookups and relay_address are compared only once
        // it is done.
        ASSERT_TRUE(qvtest::wait_until([&] { return job->done.load(); }));
        EXPECT_EQ(*asked, want);
        EXPECT_TRUE(job->relay_address.empty());
        t.o.room2_leave();
    }
}

// Three objects take part: a keeps the room open throughout, b enters and goes without leaving,
// and c starts later with b's file.
TEST_F(Enter, EntersByCodeAndComesBackToItsPlace) {
    Room2Online a(lobby->base());
    enter(a, true);
    const std::string code = a.o.room2->code;
    {
        // b is destroyed at the end of this block without room2_leave, so its place file stays on
        // disk for c to find.
        Room2Online b(lobby->base(), path);
        b.o.settings.name = "bob";
        tr::line why;
        EXPECT_FALSE(b.o.room2_join_code(b.o.settings, "ab", why, false));
        EXPECT_EQ(why.id, online_text::CODE_BAD);
        // The code is given in its shown form, with the dash, while room2_retry_code below holds
        // it without one.
        ASSERT_TRUE(b.o.room2_join_code(b.o.settings, code_text(code), why, false));
        ASSERT_TRUE(b.run_until([&] { return b.o.room2 && b.o.room2->enter_state == 2; })) << b.all();
        EXPECT_TRUE(b.logged("Rooms 2: in room " + code_text(code) + " (member ")) << b.all();
        EXPECT_EQ(b.o.room2->line_pos, 2);
        EXPECT_EQ(b.o.room2->owner_key, "");
        // No place was kept yet, so the first request must not claim a member number.
        EXPECT_EQ(logged_body("/v2/room/enter").find("\"mid\""), std::string::npos);
        EXPECT_EQ(b.o.start_kind, 8);
        EXPECT_EQ(b.o.room2_retry_code, code);
    }
    // A new object on the same data folder asks for the place and gets it.
    Room2Online c(lobby->base(), path);
    enter(c, false, code);
    ASSERT_TRUE(c.o.room2);
    EXPECT_TRUE(c.o.room2->asked_back);
    EXPECT_TRUE(c.o.room2->back);
    EXPECT_TRUE(c.logged("Rooms 2: a membership of this room from before (made 0 min ago): asking for it back"))
        << c.all();
    EXPECT_TRUE(c.logged("Rooms 2: back in room " + code_text(code) + " (member ")) << c.all();
    EXPECT_TRUE(c.logged(": its place kept from before"));
    // Still second: c got b's place back. A new membership would have been put behind it.
    EXPECT_EQ(c.o.room2->line_pos, 2);
    c.o.room2_leave();
    a.o.room2_leave();
}

// In each row the lobby's answer means this room kind can't be used, not that entering failed, so
// the object drops room2 and goes on in the older way.
TEST_F(Enter, FallsBackToTheOlderRooms) {
    struct Row {
        bool create;
        int status;
        const char* body;
        const char* line;
    };
    // A create falls back on 404 and on 400. An enter falls back on 404, even with a body that
    // isn't JSON, and on 412 only shown here with the error "room_version"; a 412 with "version"
    // is a failure, as the next test has it.
    const Row rows[] = {
        {true, 404, "{\"error\":\"off\"}", "Rooms 2: not at this lobby (404 off): a room as before"},
        {true, 400, "{}", "Rooms 2: not at this lobby (400): a room as before"},
        {false, 404, "no json", "Rooms 2: ABC-DEF not a Rooms 2 room here: as Enter code"},
        {false, 412, "{\"error\":\"room_version\"}", "Rooms 2: ABC-DEF is a room as before: joining it that way"},
    };
    for (const Row& row : rows) {
        Room2Online t(lobby->base(), path);
        script(row.create ? "/v2/room/create" : "/v2/room/enter", row.status, row.body);
        enter(t, row.create);
        EXPECT_FALSE(t.o.room2);
        EXPECT_TRUE(t.logged(row.line)) << t.all();
        if (!row.create) {
            // Asking the lobby what the code is, the older way.
            EXPECT_TRUE(t.o.peek_fetch);
            EXPECT_EQ(t.o.mode, 2);
            EXPECT_EQ(t.o.start_kind, 2);
            EXPECT_EQ(t.o.peek_code, "ABCDEF");
            EXPECT_TRUE(t.logged("online: the code ABC-DEF: asking the lobby what it is")) << t.all();
            // The peek runs in the background, and its body is in the lobby's log only after it
            // was sent.
            EXPECT_TRUE(qvtest::wait_until([&] { return t.o.peek_fetch->done.load(); }));
            EXPECT_EQ(logged_body("/v1/peek"), "{\"code\":\"ABCDEF\"}");
        }
        // No membership was gained, so no place may have been written.
        EXPECT_FALSE(std::ifstream(path).good());
    }
}

// Each of these answers ends the attempt with an error message instead of a fall-back.
TEST_F(Enter, FailuresShowTheirLines) {
    const std::string key32(32, 'a');
    struct Row {
        bool create;
        bool kept;
        int status;
        std::string body;
        std::int32_t id;
        const char* english;
    };
    // The fourth row's version carries "<b>", and the line shown has "26b": the angle brackets are
    // taken out of the lobby's text. The last row is a 200 whose mkey has 31 characters instead of
    // 32, so it is refused as a membership; its id of -2 means that the message id isn't compared.
    const Row rows[] = {
        {false, false, 409, "{\"error\":\"full\"}", online_text::ROOM2_ROOM_FULL, "The room is full."},
        {true, false, 409, "{\"error\":\"full\"}", online_text::COULDNT_OPEN_ROOM_WHY, "Couldn't open a room: "},
        {false, false, 412, "{\"error\":\"version\",\"update\":true}", online_text::ROOM2_NEEDS_UPDATE,
         "This room needs the latest version"},
        {false, true, 412, "{\"error\":\"version\",\"host_version\":\"vf4-online-26<b>\"}",
         online_text::ROOM2_OPPONENT_VERSION, "Your opponent has vf4-online-26b, you have vf4-online-27"},
        {false, false, 200, "{\"code\":\"ABCDEF\",\"mid\":\"12\",\"mkey\":\"" + key32.substr(1) + "\"}", -2, ""},
    };
    for (const Row& row : rows) {
        // A kept row gets a well-formed place for the code being entered, made just now. The
        // others get text that is no place at all, so the file exists and its survival can be
        // checked.
        if (row.kept) {
            char line[200];
            std::snprintf(line, sizeof line, "ABCDEF 12 %s - %.0f\n", key32.c_str(), room2_wall_ms());
            std::ofstream(path) << line;
        } else {
            std::ofstream(path) << "kept\n";
        }
        Room2Online t(lobby->base(), path);
        script(row.create ? "/v2/room/create" : "/v2/room/enter", row.status, row.body);
        enter(t, row.create);
        EXPECT_FALSE(t.o.room2);
        EXPECT_EQ(t.o.error_phase, 4);
        EXPECT_TRUE(t.o.room_code.empty());
        ASSERT_FALSE(t.o.messages.empty());
        EXPECT_EQ(t.o.messages.back().kind, 2);
        if (row.id != -2) {
            EXPECT_EQ(t.o.error.id, row.id) << tr::render(t.o.error, 0);
        }
        const std::string shown = tr::render(t.o.error, 0);
        EXPECT_NE(shown.find(row.english), std::string::npos) << shown;
        EXPECT_TRUE(t.logged("online: Rooms 2: " + shown)) << t.all();
        // room2.txt is not touched by a failure.
        EXPECT_TRUE(std::ifstream(path).good());
    }
}

// Refusals that room2_enter gives at once through its return value and why, with no request to
// wait for.
TEST_F(Enter, StartsThatCannotBegin) {
    Room2Online t(lobby->base(), path);
    tr::line why;
    t.o.local.game.clear();
    EXPECT_FALSE(t.o.room2_enter(t.o.settings, "ABCDEF", false, why));
    EXPECT_EQ(why.id, online_text::ONLINE_NOT_READY);
    t.o.local.game = "vf4tuned";
    // The second refusal comes with a room already held. That room is left although the new start
    // fails, so a caller can't count on still being in it after a false.
    t.member();  // a room held before
    t.o.settings.lobby = "http://lobby.example:80";
    EXPECT_FALSE(t.o.room2_enter(t.o.settings, "ABCDEF", false, why));
    EXPECT_EQ(why.id, online_text::LOBBY_NOT_HTTPS);
    EXPECT_FALSE(t.o.room2);  // the room held before was left
    EXPECT_TRUE(t.logged("Rooms 2: left room ABC-DEF"));
}

}  // namespace
