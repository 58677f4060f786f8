// The starts of a lobby attempt, the offers as exact texts, the gather job
// with its relay list, and the random pool's count, against the stand-in.
#include <sys/resource.h>

#include "online/online_texts.h"
#include "tests/online/lobby/lobby_rig.h"
#include "tests/support/online_parts.h"

namespace qv::online_test {
namespace {

using LobbyStart = LobbyTest;

TEST_F(LobbyStart, JoinCodeTakesTypedCodesAndRefusesShortOnes) {
    // Dashes go, letters become capitals, and i, o, 0, 1 and l are skipped, so io01lkxq4m7 comes
    // down to KXQ4M7. Six characters have to remain: KXQ4M has five.
    struct Case {
        const char* typed;
        bool ok;
        const char* code;
    } cases[] = {{"kxq-4m7", true, "KXQ4M7"}, {"KXQ4M", false, ""}, {"io01lkxq4m7", true, "KXQ4M7"}};
    for (const auto& c : cases) {
        Player p(1);
        const int before = p.online.attempt;
        tr::line why;
        EXPECT_EQ(p.online.join_code(lobby_settings(lobby, "GUEST"), c.typed, false, why), c.ok) << c.typed;
        if (!c.ok) {
            EXPECT_EQ(why.id, online_text::ROOM_CODE_BAD);
            // A refused code leaves the object as it was, with no attempt counted.
            EXPECT_EQ(p.online.attempt, before);
            EXPECT_EQ(p.online.mode, 0);
            continue;
        }
        EXPECT_EQ(p.online.room_code, c.code);
        EXPECT_EQ(p.online.mode, 2);
        EXPECT_EQ(p.online.lobby_phase, 1);
        EXPECT_TRUE(p.online.lobby_matched);
        EXPECT_TRUE(p.logged("online: joining room KXQ-4M7: getting ready (vf4-online-27, game files 0000000000001234)"));
        p.online.stop();
    }
}

TEST_F(LobbyStart, JoinAgainKeepsTheOpponentAndWaitsAMinute) {
    Player p(1);
    p.online.now_ms = 5000;
    // The record of the last match is used up by joining again: the name moves to
    // rematch_peer_name and the record turns invalid, so it can't serve a second time.
    p.online.last_match.valid = true;
    p.online.last_match.their_name = "RIVAL";
    tr::line why;
    ASSERT_TRUE(p.online.join_code(lobby_settings(lobby, "GUEST"), "ABCDEF", true, why));
    // One minute from now: 5000 + 60000.
    EXPECT_EQ(p.online.join_wait_until_ms, 65000);
    EXPECT_EQ(p.online.rematch_peer_name, "RIVAL");
    EXPECT_FALSE(p.online.last_match.valid);
    p.online.stop();
}

TEST_F(LobbyStart, WatchCodesAreCheckedBeforeAnythingStops) {
    // The first case has one character too few, the second a good code but no game identity. Both
    // refusals leave the attempt number at 0.
    struct Case {
        const char* code;
        bool identity;
        int id;  // -1 starts watching
    } cases[] = {{"QX7-KM", true, online_text::WATCH_CODE_BAD},
                 {"qx7-kmp", false, online_text::ONLINE_NOT_READY},
                 {"qx7-kmp", true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Player p(1);
        if (!c.identity)
            p.online.local.game.clear();
        tr::line why;
        EXPECT_EQ(p.online.watch_code_start(lobby_settings(lobby, "ME"), c.code, why), c.id < 0);
        // A start that succeeds leaves the text id at -1, the same value the table uses for it.
        EXPECT_EQ(why.id, c.id);
        EXPECT_EQ(p.online.attempt, c.id < 0 ? 1 : 0);
        EXPECT_EQ(p.online.mode, c.id < 0 ? 4 : 0);
        if (c.id < 0) {
            EXPECT_EQ(p.online.watch_target, "QX7KMP");
            EXPECT_EQ(p.online.start_kind, 6);
            EXPECT_TRUE(p.logged("online: watching QX7-KMP"));
            // Watching needs no link for play, and no job is running at this point.
            EXPECT_FALSE(p.online.room_link);
            EXPECT_FALSE(p.online.job);
        }
    }
}

TEST_F(LobbyStart, AQuickMatchLeavesARooms2RoomFirst) {
    Player p(1);
    // An empty record is enough, since the start has to drop it whatever it holds.
    p.online.room2 = std::make_unique<Room2Record>();
    tr::line why;
    ASSERT_TRUE(p.online.find_random(lobby_settings(lobby, "ME"), why));
    EXPECT_FALSE(p.online.room2);
    EXPECT_TRUE(p.online.quick_match);
    EXPECT_EQ(p.online.start_kind, 5);
    EXPECT_TRUE(p.logged("online: finding a random opponent: getting ready (vf4-online-27, game files 0000000000001234)"));
    p.online.stop();
}

TEST_F(LobbyStart, LobbyBasesAreCheckedAfterTheLastAttemptStops) {
    struct Case {
        std::string base;
        int id;  // -1 passes
    } cases[] = {{"HTTPS://lobby.example", online_text::LOBBY_NOT_HTTPS},
                 {"http://lobby.example", online_text::LOBBY_NOT_HTTPS},
                 {lobby.base(), -1}};
    for (const auto& c : cases) {
        Player p(1);
        OnlineSettings s = lobby_settings(lobby, "HOST");
        s.lobby = c.base;
        tr::line why;
        EXPECT_EQ(p.online.host_code(s, "", why), c.id < 0) << c.base;
        EXPECT_EQ(why.id, c.id) << c.base;
        if (c.id >= 0) {
            // Unlike a bad room code, a bad base is noticed after the last attempt has been
            // stopped and a new one counted, so this reads 1 although the start failed. The link
            // isn't opened yet.
            EXPECT_EQ(p.online.attempt, 1);
            EXPECT_FALSE(p.online.room_link);
        }
        p.online.stop();
    }
}

TEST_F(LobbyStart, APortThatCannotOpenLeavesNoLink) {
    Player p(1);
    // The sanitizers' type check opens a pipe the first time it meets a
    // type: meet the link's before the descriptors run out.
    { vfnet::RoomLink warm; }
    // And the lobby part's calls to the online object: a start refused
    // for its lobby address makes them before any socket is asked for.
    {
        OnlineSettings refused = lobby_settings(lobby, "ME");
        // Neither https nor a local http address, so the start is refused before it asks for a
        // socket.
        refused.lobby = "ftp://refused.invalid";
        tr::line refusal;
        ASSERT_FALSE(p.online.find_random(refused, refusal));
    }
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // No descriptor left for the link's socket.
    int lowest = ::dup(0);
    ::close(lowest);
    // The soft limit alone is lowered. The hard limit stays, so the saved value can be put back
    // without special rights.
    rlimit tight = saved;
    // dup returns the lowest free number, and a descriptor must be below the limit. If 0 to 6 are
    // in use, it returns 7, and a limit of 7 leaves no free number.
    tight.rlim_cur = rlim_t(lowest);
    ::setrlimit(RLIMIT_NOFILE, &tight);
    tr::line why;
    // Kept in a variable and checked later, because the limit has to be restored before an
    // assertion prints or leaves the test.
    const bool ok = p.online.find_random(lobby_settings(lobby, "ME"), why);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(ok);
    // The reason comes as a literal instead of a text id, so its opening words are compared.
    EXPECT_EQ(why.id, -1);
    EXPECT_EQ(why.literal.rfind("Couldn't open a", 0), 0u) << why.literal;
    EXPECT_FALSE(p.online.room_link);
    EXPECT_EQ(p.online.mode, 0);
}

TEST_F(LobbyStart, HostingAgainWithAnEmptyCodeAsksWithoutAWant) {
    Player p(1);
    Talk t(p);
    // The second round shows that the code from the first hosting isn't asked for again when none
    // was typed.
    for (int round = 0; round < 2; ++round) {
        tr::line why;
        ASSERT_TRUE(p.online.host_code(lobby_settings(lobby, "HOST"), "", why));
        ASSERT_TRUE(t.until([&] { return p.online.lobby_phase == 3; }));
        p.online.stop();
    }
    const auto hosts = request_log(lobby, "/v1/host");
    ASSERT_EQ(hosts.size(), 2u);
    for (const auto& h : hosts)
        EXPECT_EQ(h.body.find("\"want\""), std::string::npos) << h.body;
}

TEST_F(LobbyStart, TestHooksStartWhatTheyName) {
    struct Case {
        const char* name;
        const char* value;
        int mode;
        const char* line;
    } cases[] = {
        {"OMBREL_RANDOM", "1", 2, "online: (test) finding a random opponent"},
        {"OMBREL_HOST_CODE", "", 1, "online: (test) hosting with a room code"},
        {"OMBREL_HOST_CODE", "kxq4m7", 1, "online: (test) hosting with a room code (asking for KXQ-4M7)"},
        {"OMBREL_JOIN_CODE", "KXQ4M7", 2, "online: (test) joining room KXQ4M7"},
        {"OMBREL_JOIN_CODE", "KXQ4M", 0,
         "online: (test) joining room KXQ4M: A room code is 6 letters and numbers (like KXQ-4M7): the host's "
         "Online page shows it."},
    };
    // Needs a test run whose own environment sets none of the hook variables.
    EXPECT_FALSE(lobby_test_hooks_set());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ::setenv(c.name, c.value, 1);
        Player p(1);
        EXPECT_TRUE(lobby_test_hooks_set());
        // True even for the code that is too short: the hook was recognised, and the refusal goes
        // into the log line.
        EXPECT_TRUE(lobby_test_start(p.online, lobby_settings(lobby, "ME")));
        EXPECT_EQ(p.online.mode, c.mode);
        ASSERT_FALSE(p.lines.empty());
        // The hook logs its line after those of the start itself, so it is the last one.
        EXPECT_EQ(p.lines.back(), c.line);
        p.online.stop();
        // The attempt's thread reads the environment (libcurl's loading
        // does), so it changes only once no thread runs.
        EXPECT_TRUE(qvtest::online_threads_gone());
        ::unsetenv(c.name);
    }
    Player p(1);
    EXPECT_FALSE(lobby_test_start(p.online, lobby_settings(lobby, "ME")));
}

// The offers, member by member.
TEST_F(LobbyStart, OffersAreExactTexts) {
    Player p(1);
    p.online.local.name = "ME";
    const std::string head = "{\"game\":\"vf4 test\",\"version\":\"vf4-online-27\",\"content\":\"0000000000001234\"";
    EXPECT_EQ(p.online.offer_body(), head + "}");
    // The argument is put in as raw text before the closing brace, so it has to bring its own
    // leading comma. Without a link there are no candidates.
    EXPECT_EQ(p.online.candidates_body(",\"x\":1"),
              head + ",\"name\":\"ME\",\"cands\":[],\"relay\":\"\",\"watchable\":true,\"x\":1}");

    // A real port is opened, because the LAN candidate is the machine's address with the link's
    // local port.
    p.online.room_link = std::make_unique<vfnet::RoomLink>();
    std::string err;
    ASSERT_TRUE(p.online.room_link->open_port(err));
    const std::string port = std::to_string(p.online.room_link->local_port());
    const std::string pub = "203.0.113.5:40000";
    struct Case {
        const char* lan;
        bool quick;
        // Goes into relay_only, which keeps every address out of the offer, the masked one
        // included.
        bool hide;
        bool public_known;
        std::string cands;
        // Whether a masked LAN address is expected after the public one.
        bool masked;
    } cases[] = {
        {"192.168.1.20", false, false, true, "\"192.168.1.20:" + port + "\",\"" + pub + "\"", false},
        {"192.168.1.20", true, false, true, "\"" + pub + "\"", true},
        {"192.168.1.20", true, false, false, "", false},
        {"169.254.3.4", true, false, true, "\"" + pub + "\"", false},
        {"192.168.1.20", true, true, true, "", false},
    };
    // In a room by code the LAN address is sent in full, ahead of the public one. In a quick match
    // it is replaced by its masked form, which needs the public address: without that the list is
    // empty. A link-local 169.254 address gets no masked form.
    for (const auto& c : cases) {
        LocalIp lan(c.lan);
        p.online.quick_match = c.quick;
        p.online.room_link->state->relay_only = c.hide;
        p.online.room_link->state->public_address = c.public_known ? pub : "";
        std::string cands = c.cands;
        // Built with the program's own function, so the test fixes where the masked entry stands,
        // not how it is formed.
        if (c.masked)
            cands += ",\"" + vfnet::mask_lan_candidate(std::string(c.lan) + ":" + port, pub) + "\"";
        const std::string quick = c.quick ? ",\"qm_listed\":true" : "";
        EXPECT_EQ(p.online.candidates_body(""),
                  head + ",\"name\":\"ME\",\"cands\":[" + cands + "],\"relay\":\"\",\"watchable\":true" + quick + "}")
            << c.lan << c.quick << c.hide;
    }
    // The "fe" of a link-local IPv6 address and the 172.16/12 edge.
    EXPECT_TRUE(is_private_candidate("172.31.0.1:7700"));
    // The private block ends at 172.31.255.255.
    EXPECT_FALSE(is_private_candidate("172.32.0.1:7700"));
    // Hex letters count in either case.
    EXPECT_TRUE(is_private_candidate("[FD00::1]:7"));
    EXPECT_TRUE(is_private_candidate("[fd00::1]:7"));
    EXPECT_TRUE(is_private_candidate("[fe80::1]:7"));
    EXPECT_FALSE(is_private_candidate("[2001:db8::1]:7"));
}

// The relay list of /v1/turn through the resolver seam: nothing is looked
// up on the system, and each name the job asks for is counted.
struct Names {
    // Shared, so the copy of the resolver inside the online object adds to the same list the test
    // reads.
    std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();
    Online::Resolver resolver() {
        auto a = asked;
        return [a](const std::string& host, std::uint16_t port, bool, std::string& numeric, std::uint16_t& np) {
            a->push_back(host + ":" + std::to_string(port));
            if (host.rfind("ok", 0) != 0)
                return false;
            numeric = "127.0.0.1";
            np = port;
            return true;
        };
    }
};

TEST_F(LobbyStart, GatherTakesTheFirstRelayThatResolves) {
    auto server = [](const std::string& host, const std::string& port) {
        return "{\"host\":\"" + host + "\",\"port\":" + port + ",\"username\":\"u\",\"credential\":\"c\"}";
    };
    // Twelve servers, where the one at index 9 would resolve but lies beyond the eight that are
    // tried. With the STUN name that makes nine lookups.
    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve += (i ? "," : "") + server(i == 9 ? "ok9" : "nowhere" + std::to_string(i), "3478");
    struct Case {
        std::string servers;
        // Ports are brought into range and lose their fraction: 70000 becomes 65535, -5 becomes 0
        // and 12.7 becomes 12.
        std::string relay;
        std::size_t lookups;  // the STUN name's included
    } cases[] = {
        {server("nowhere", "3478") + "," + server("ok2", "3479"), "127.0.0.1:3479", 3},
        {server("ok", "70000"), "127.0.0.1:65535", 2},
        {server("ok", "-5"), "127.0.0.1:0", 2},
        {server("ok", "12.7"), "127.0.0.1:12", 2},
        // At most eight are tried: the ninth would resolve.
        {twelve, "", 9},
    };
    for (const auto& c : cases) {
        lobby.call("POST", "/_test/reset");
        script(lobby, "/v1/turn", 200, "{\"country\":\"FR\",\"servers\":[" + c.servers + "]}");
        Player p(1);
        Names names;
        p.online.resolver = names.resolver();
        p.online.stun_name = "stun.nowhere";
        auto j = std::make_shared<Online::Job>();
        // gather returns a function that fills the job it is given. Calling it right here, on the
        // test's thread, lets the results be read without a wait.
        p.online.gather(lobby.base(), p.online.offer_body())(*j);
        EXPECT_EQ(j->relay_address, c.relay) << c.servers;
        // The user and credential go with the relay that was taken, and stay empty when none
        // resolved.
        EXPECT_EQ(j->relay_user, c.relay.empty() ? "" : "u");
        EXPECT_EQ(j->relay_credential, c.relay.empty() ? "" : "c");
        EXPECT_EQ(j->country, "FR");
        EXPECT_EQ(j->stun_server, "");
        EXPECT_EQ(names.asked->size(), c.lookups) << c.servers;
        ASSERT_FALSE(names.asked->empty());
        // The STUN name is looked up before the relays.
        EXPECT_EQ(names.asked->front(), "stun.nowhere:3478");
    }
    // An empty STUN name is not looked up at all.
    lobby.call("POST", "/_test/reset");
    Player p(1);
    Names names;
    p.online.resolver = names.resolver();
    p.online.stun_name.clear();
    auto j = std::make_shared<Online::Job>();
    p.online.gather(lobby.base(), p.online.offer_body())(*j);
    // The turn answer isn't scripted here, so there are no relay names to look up either.
    EXPECT_TRUE(names.asked->empty());
}

// The count on a clock of the test's own.
TEST_F(LobbyStart, RandomCountAsksAtMostEveryThirtySeconds) {
    // The fraction is cut, so 12.9 is shown as 12.
    script(lobby, "/v1/random/count", 200, "{\"players\":12.9}");
    Player p(1);
    double t = 100000;
    // Holds a reference, so adding to t moves the clock of the player's count.
    p.online.count_clock = [&t] { return t; };
    const OnlineSettings s = lobby_settings(lobby, "ME");
    // The call starts a request in the background and returns what is known so far; -1 means
    // nothing yet.
    EXPECT_EQ(p.online.random_count(s), -1);
    ASSERT_TRUE(qvtest::wait_until([&] { return !lobby_of(p.online).random_count_busy->load(); }));
    EXPECT_EQ(p.online.random_count(s), 12);
    t += 10000;
    // Ten seconds after the first request, so no new one goes out.
    p.online.random_count(s);
    EXPECT_EQ(request_log(lobby, "/v1/random/count").size(), 1u);
    // Now 31 seconds after the first request, which allows the second.
    t += 21000;
    p.online.random_count(s);
    ASSERT_TRUE(qvtest::wait_until([&] { return !lobby_of(p.online).random_count_busy->load(); }));
    EXPECT_EQ(request_log(lobby, "/v1/random/count").size(), 2u);
    // Not while an attempt runs, and never with the lobby set to none.
    t += 40000;
    // Enough time has passed for another request, so the running attempt is what holds it back.
    p.online.mode = 1;
    p.online.random_count(s);
    p.online.mode = 0;
    Player q(2);
    q.online.count_clock = [&t] { return t; };
    OnlineSettings none = s;
    none.lobby = "none";
    // This player has asked for nothing before, so the setting, not the clock, keeps the request
    // from going out.
    EXPECT_EQ(q.online.random_count(none), -1);
    EXPECT_EQ(request_log(lobby, "/v1/random/count").size(), 2u);
}

}  // namespace
}  // namespace qv::online_test
