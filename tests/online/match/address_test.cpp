// Hosting and joining by address: the host's addresses and port, the typed
// address's rules, the name lookup through the resolver seam, the port in
// use, the test wrappers and the session's configuration.
#include <gtest/gtest.h>

#include <cstdlib>

#include "online/online_texts.h"
#include "tests/online/match_pair.h"
#include "tests/support/online_parts.h"

namespace {

using qv::online_test::free_udp_port;
using qv::online_test::NoLocalAddress;

// Checks hosting and joining by address on real Online objects with a fake game. Each case builds
// a fresh Side, sets the environment variables it needs through Env, calls host, join or
// start_session, then looks at the mode, session, links and log lines left behind. Env unsets its
// variable at the end of the scope instead of restoring an earlier value. The resolver callback
// replaces the name lookup, so a join never leaves loopback. The last tests feed generated text to
// the address parser and build lobby sessions directly.
struct Env {
    const char* name;
    explicit Env(const char* n, const char* value) : name(n) {
        if (value)
            ::setenv(n, value, 1);
        else
            ::unsetenv(n);
    }
    ~Env() { ::unsetenv(name); }
};

// One player: an Online wired to a fake game, with its log kept in `lines`. The game is declared
// before `online`, so it outlives the object that points to it. The log sink captures `this`, so a
// Side must stay where it was built and not be copied or moved.
struct Side {
    qv::net::FakeGame game;
    Online online;
    std::vector<std::string> lines;
    Side() {
        online.game = &game;
        online.log_sink = [this](const std::string& l) { lines.push_back(l); };
        online.boot_block_source = [] { return std::vector<std::uint8_t>(16, 1); };
    }
    // Joins the log with a newline after each line, so one find can search the whole run and a
    // failure can print it.
    std::string all() const {
        std::string s;
        for (const auto& l : lines)
            s += l + "\n";
        return s;
    }
};

TEST(OnlineHost, AddressesPortsAndThePortInUse) {
    NoLocalAddress no_address;
    const int port = free_udp_port();
    struct Case {
        const char* lan;
        // What is asked for, next to the port expected after clamping to 1024..65535: 80 becomes
        // 1024 and 70000 becomes 65535.
        int port_setting;
        int port;
        std::vector<std::pair<std::string, std::string>> addresses;
        const char* log;
    } cases[] = {
        {"none", port, port, {}, "(no network address)"},
        {"10.0.0.5=lan,300.1.1.1", port, port, {{"10.0.0.5", "lan"}}, " on lan)"},
        {"1.2.3.4.5,169.254.1.2=ll", port, port, {{"169.254.1.2", "ll"}}, " on ll)"},
        {"none", 80, 1024, {}, "hosting on UDP port 1024"},
        {"none", 70000, 65535, {}, "hosting on UDP port 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lan + std::string(" ") + std::to_string(c.port_setting));
        Env lan("VF3_TEST_LAN", c.lan);
        // Built anew for each case, so the port is free again when the next case asks for it.
        Side s;
        OnlineSettings set;
        set.udp_port = c.port_setting;
        tr::line why;
        const bool ok = s.online.host(set, why);
        EXPECT_EQ(s.online.port, c.port);
        ASSERT_EQ(s.online.local_addresses.size(), c.addresses.size());
        for (size_t i = 0; i < c.addresses.size(); ++i) {
            EXPECT_EQ(s.online.local_addresses[i].address, c.addresses[i].first);
            EXPECT_EQ(s.online.local_addresses[i].interface, c.addresses[i].second);
        }
        EXPECT_EQ(s.online.host_address, c.addresses.empty() ? "" : c.addresses[0].first);
        // Another program may hold 1024 or 65535, so for those two a failed host is accepted and
        // only the port and addresses count. The port picked by free_udp_port has to work.
        if (c.port == port || ok) {
            ASSERT_TRUE(ok) << why.literal;
            EXPECT_EQ(s.online.mode, 1);
            ASSERT_TRUE(s.online.session);
            EXPECT_NE(s.all().find(c.log), std::string::npos) << s.all();
            // The host's own address stays partly hidden in its line.
            EXPECT_EQ(s.all().find("10.0.0.5"), std::string::npos);
        }
    }

    // A port another socket holds.
    int held = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The address stays zero, which binds the port on all interfaces. This works only because the
    // Sides of the table, which used the same port, are gone by now.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    Env lan("VF3_TEST_LAN", "none");
    Side s;
    OnlineSettings set;
    set.udp_port = port;
    tr::line why;
    EXPECT_FALSE(s.online.host(set, why));
    // Id -1 says the message is in `literal` and not in the text table. Finding the text at
    // position 0 tests how it begins; what follows the colon is left open.
    EXPECT_EQ(why.id, -1);
    EXPECT_EQ(why.literal.rfind("Couldn't use port " + std::to_string(port) + " (another program may have it): ", 0),
              0u)
        << why.literal;
    // A host that fails must leave neither a session nor a link behind.
    EXPECT_FALSE(s.online.session);
    EXPECT_FALSE(match_of(s.online).direct_link);
    ::close(held);
}

// Follows a typed address through the parser, the lookup and the join. Without a port, or with an
// empty one as in "[::1]:", 7700 is used. Text with several colons and no brackets is all host, as
// fe80::1 shows. Port 0, letters, 70000 and a number too long for an integer are all refused as a
// bad port.
TEST(OnlineJoin, TypedAddressesAndTheResolver) {
    const int unused = free_udp_port();
    struct Case {
        const char* typed;
        int why;  // 0 joined, -1 a literal failure
        const char* host;
        int port;
        // The address as kept for the match: brackets are gone, and the port appears only when it
        // was typed.
        const char* peer_address;
        const char* failure;
    } cases[] = {
        {"[::1]:7701", 0, "::1", 7701, "::1:7701", ""},
        {"[::1]", 0, "::1", 7700, "::1", ""},
        {"[::1]:", 0, "::1", 7700, "::1", ""},
        {"fe80::1", 0, "fe80::1", 7700, "fe80::1", ""},
        {"192.168.1.20", 0, "192.168.1.20", 7700, "192.168.1.20", ""},
        {"192.168.1.20:7701", 0, "192.168.1.20", 7701, "192.168.1.20:7701", ""},
        {"host:0", online_text::ADDR_BAD_PORT, "", 0, "", ""},
        {"host:abc", online_text::ADDR_BAD_PORT, "", 0, "", ""},
        {"host:70000", online_text::ADDR_BAD_PORT, "", 0, "", ""},
        {"host:99999999999999999999", online_text::ADDR_BAD_PORT, "", 0, "", ""},
        {"", online_text::ADDR_TYPE_FIRST, "", 0, "", ""},
        {":7701", online_text::ADDR_TYPE_FIRST, "", 0, "", ""},
        {"[::1", online_text::ADDR_NO_BRACKET, "", 0, "", ""},
        {"nosuchhost", -1, "nosuchhost", 7700, "", "Couldn't find nosuchhost."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Side s;
        std::string asked;
        int asked_port = 0;
        // Records what the parser handed over, which is how the test sees the host and port before
        // the lookup changes them.
        s.online.resolver = [&](const std::string& h, std::uint16_t p, bool, std::string& numeric,
                                std::uint16_t& numeric_port) {
            asked = h;
            asked_port = p;
            if (h == "nosuchhost")
                return false;
            numeric = "127.0.0.1";  // every join of this table goes to loopback
            numeric_port = std::uint16_t(unused);
            return true;
        };
        OnlineSettings set;
        set.address = c.typed;
        tr::line why;
        // Success means only that the attempt has begun. Nobody listens on the unused port, so no
        // answer is needed for a true result.
        const bool ok = s.online.join(set, why);
        EXPECT_EQ(ok, c.why == 0);
        if (c.why > 0) {
            EXPECT_EQ(why.id, c.why);
            // A badly typed address is refused before any lookup, so the resolver was not called.
            EXPECT_TRUE(asked.empty());
        }
        if (c.why != 0) {
            EXPECT_EQ(s.online.mode, 0);
            EXPECT_FALSE(s.online.session);
            EXPECT_FALSE(match_of(s.online).direct_link);
        }
        if (c.why == -1) {
            EXPECT_EQ(why.id, -1);
            EXPECT_EQ(why.literal, c.failure);
        }
        // Both a join and a failed lookup reached the resolver, so the parsed host and port can be
        // compared in either case.
        if (c.why <= 0) {
            EXPECT_EQ(asked, c.host);
            EXPECT_EQ(asked_port, c.port);
        }
        if (ok) {
            EXPECT_EQ(s.online.mode, 2);
            EXPECT_EQ(match_of(s.online).peer_address, c.peer_address);
            ASSERT_TRUE(s.online.session);
            EXPECT_FALSE(s.online.session->host);
        }
    }
}

// Private means 10.x, 172.16 to 172.31, 192.168.x and the link-local 169.254.x, tried on both
// sides of the edges. A port after the address is allowed. Too few parts, a letter in a part,
// empty text and IPv6 all give false.
TEST(OnlineJoin, PrivateAddresses) {
    struct Case {
        const char* text;
        bool is_private;
    } cases[] = {{"10.1.2.3", true},       {"192.168.1.20", true},   {"192.169.1.1", false},
                 {"172.16.0.1", true},     {"172.31.255.255", true}, {"172.32.0.1", false},
                 {"169.254.1.1", true},    {"169.253.1.1", false},   {"10.0.0.5:7701", true},
                 {"10.0.0", false},        {"", false},              {"8.8.8.8", false},
                 {"[fe80::1]", false},     {"10.x.0.1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(is_private_ipv4(c.text), c.is_private) << c.text;
}

TEST(OnlineSessionBuild, ConfigurationAndTestWrappers) {
    NoLocalAddress no_address;
    Env lan("VF3_TEST_LAN", "none");
    for (int delay : {-1, 0, 1, 5, 10, 12}) {
        Side s;
        OnlineSettings set;
        set.udp_port = free_udp_port();
        set.input_delay = delay;
        tr::line why;
        ASSERT_TRUE(s.online.host(set, why)) << why.literal;
        const auto& c = s.online.session->config;
        // A negative setting means automatic and starts at 2. Others are capped at 10, so 12 gives
        // 10, while 0 stays 0.
        EXPECT_EQ(c.input_delay, delay < 0 ? 2 : std::min(delay, 10));
        EXPECT_EQ(c.max_rollback, 7);
        EXPECT_EQ(c.hash_interval, 120);
        // Compared exactly, so the value must reach the session without rounding, for example
        // through a float.
        EXPECT_EQ(c.frame_ms, 17.38400004450304);
        EXPECT_EQ(c.lost_ms, 8000);
        EXPECT_EQ(c.handshake_ms, 15000);
        EXPECT_EQ(c.max_settings_bytes, 4194304u);
        EXPECT_EQ(c.sync_threshold, 2.5);
        // Sessions by address carry id 0; lobby builds put their own id here.
        EXPECT_EQ(c.session_id, 0u);
        EXPECT_TRUE(s.online.session->host);
        EXPECT_TRUE(s.online.adapter.is_player_one);
        EXPECT_EQ(s.online.session_protocol, s.online.local.version);
    }

    // Two of three sessions get the drop window.
    Env drop("VF4_TEST_NET_DROP", "5,3,2");
    // 30 ms late, 10 ms jitter and a loss of 0.05, which the log prints as 5%. The fields left out
    // read as zero in the second half of that line.
    Env lag("VF3_NET_LAG", "30,10,0.05");
    Side s;
    OnlineSettings set;
    set.udp_port = free_udp_port();
    // The same Online hosts three times, because the count of sessions that get the drop window
    // has to survive from one build to the next.
    for (int i = 0; i < 3; ++i) {
        tr::line why;
        ASSERT_TRUE(s.online.host(set, why)) << why.literal;
        EXPECT_EQ(bool(match_of(s.online).drop_link), i < 2) << i;
        EXPECT_TRUE(match_of(s.online).lag_link);
        // With both wrappers the drop link is the outer one, so the session talks to it. The third
        // session has no drop link and talks to the lag link.
        EXPECT_EQ(s.online.session->link, i < 2 ? match_of(s.online).drop_link.get() : match_of(s.online).lag_link.get());
    }
    EXPECT_NE(s.all().find("(test) this session's packets dropped from 5 s for 3 s, each way"), std::string::npos);
    EXPECT_NE(s.all().find("(test) packets sent 30 ms late, jitter 10, 5% lost; every 0 s 0 ms for 0.0 s"),
              std::string::npos)
        << s.all();
}

// An empty protocol is taken as our own version. A different one is refused and leaves
// session_protocol as it was; an equal one is accepted and stored.
TEST(OnlineSessionBuild, AcceptProtocol) {
    Online o;
    o.local.version = "vf4-online-27";
    EXPECT_TRUE(o.accept_protocol(""));
    EXPECT_EQ(o.session_protocol, "vf4-online-27");
    o.session_protocol = "kept";
    EXPECT_FALSE(o.accept_protocol("vf4-online-26"));
    EXPECT_EQ(o.session_protocol, "kept");
    EXPECT_TRUE(o.accept_protocol("vf4-online-27"));
    EXPECT_EQ(o.session_protocol, "vf4-online-27");
}

}  // namespace

namespace {

// The typed-address rules on generated bytes: colons, brackets, digits and
// the rest, read from a copy exactly the text's size.
TEST(OnlineJoin, ParserOnGeneratedBytes) {
    // Holds a zero byte and 0xff as well. The `sizeof - 1` further down leaves out only the
    // closing terminator, so the inner zero can still be drawn.
    const char alphabet[] = "[]:0123456789.af\x00\xff ";
    std::uint64_t x = 7;
    for (int n = 0; n < 20000; ++n) {
        // A fixed seed and wrapping 64-bit arithmetic give the same texts on every run. The high
        // bits are used because the low bits of such a generator repeat quickly.
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        const size_t len = (x >> 58) % 24;
        std::string text;
        for (size_t i = 0; i < len; ++i) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            text.push_back(alphabet[(x >> 40) % (sizeof alphabet - 1)]);
        }
        std::string host;
        std::int32_t port = 0, why = 0;
        // Accepted text must give a host and a port in 1..65535; refused text must give one of the
        // three known reasons.
        if (parse_join_address(text, host, port, why)) {
            ASSERT_GE(port, 1) << text;
            ASSERT_LE(port, 65535) << text;
            ASSERT_FALSE(host.empty());
        } else {
            ASSERT_TRUE(why == online_text::ADDR_NO_BRACKET || why == online_text::ADDR_TYPE_FIRST ||
                        why == online_text::ADDR_BAD_PORT)
                << text;
        }
    }
}

}  // namespace

namespace {

// Lobby builds: the desync test goes to the run's first lobby session only,
// and a session build leaves exactly one session behind.
TEST(OnlineSessionBuild, DesyncTestOfLobbyBuilds) {
    // Frame 0 is raised to 1, since a desync_test_frame of 0 means no test, as the second build
    // shows.
    Env at("VF4_TEST_DESYNC_AT", "0");
    Side s;
    std::vector<std::pair<std::int32_t, bool>> seen;
    for (int i = 0; i < 2; ++i) {
        s.online.room_link = std::make_unique<vfnet::RoomLink>();
        s.online.lobby_session_id = 77;
        // Cleared so that the search below sees only this build's lines.
        s.lines.clear();
        s.online.start_session(i == 0);
        ASSERT_TRUE(s.online.session);
        EXPECT_EQ(s.online.session->config.session_id, 77u);
        EXPECT_EQ(s.online.session->host, i == 0);
        seen.push_back({s.online.adapter.desync_test_frame,
                        s.all().find("(test) this session's desync check out of step from frame 1") !=
                            std::string::npos});
    }
    EXPECT_EQ(seen[0], std::make_pair(1, true));
    EXPECT_EQ(seen[1], std::make_pair(0, false));
    // The boot block only on the host side.
    EXPECT_TRUE(s.online.session->settings.empty());
}

}  // namespace
