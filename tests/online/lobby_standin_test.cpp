// The lobby stand-in itself: its control paths, the blanked request log, the
// WebSocket server side and keep-alive, spoken to with raw sockets.
#include <gtest/gtest.h>

#include <string>

#include "app/json/json.h"
#include "net/http/http.h"
#include "online/online.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

// Drives a test lobby running as its own process and checks what comes back. The fixture starts a
// fresh lobby for each test. Plain requests go through lobby.call, and the /_test/ paths script
// answers, move the clock, read the log or act on sockets. Keep-alive and WebSocket framing are
// checked on raw descriptors from these helpers, so the exact bytes are seen. One test uses the
// program's own Socket to see a refusal and a close from the client's side.
int connect_to(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(std::uint16_t(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Appends whatever arrives until `into` holds at least n bytes. It can hold more, since one recv
// takes up to 4096. The wait counts for each poll, not for the whole read. A timeout, an error or
// a closed peer gives false and keeps what was read so far. Callers pass size() + 1 to ask for at
// least one more byte.
bool read_until(int fd, std::string& into, std::size_t n, int wait_ms = 5000) {
    char buf[4096];
    while (into.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) != 1)
            return false;
        ssize_t got = ::recv(fd, buf, sizeof buf, 0);
        if (got <= 0)
            return false;
        into.append(buf, std::size_t(got));
    }
    return true;
}

// Builds one final text frame. The length goes into the seven bits of the second byte, so the text
// must stay at 125 bytes or less. Masked "ping" gives 81 84, the four mask bytes, then each letter
// XORed with its mask byte: 'p' 0x70 ^ 0x12 = 0x62.
std::string frame(const std::string& text, bool masked) {
    std::string f;
    f.push_back(char(0x81));
    f.push_back(char((masked ? 0x80 : 0) | text.size()));
    const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
    if (masked)
        f.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t i = 0; i < text.size(); ++i)
        f.push_back(char(text[i] ^ (masked ? mask[i % 4] : 0)));
    return f;
}

// An upgraded connection, or -1.
int open_socket(int port, const std::string& path) {
    // A failed connect shows up in the read below: poll skips a negative descriptor, so the wait
    // runs out and -1 is returned.
    int fd = connect_to(port);
    std::string req = "GET " + path +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string got;
    while (got.find("\r\n\r\n") == std::string::npos)
        if (!read_until(fd, got, got.size() + 1))
            return -1;
    EXPECT_NE(got.find("HTTP/1.1 101"), std::string::npos);
    // The accept value is computed from the key sent above, so the two strings have to change
    // together.
    EXPECT_NE(got.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos);
    return fd;
}

// A body that doesn't parse fails the test without stopping it; the caller goes on with whatever
// `v` holds.
json::value parsed(const qvtest::LobbyAnswer& a) {
    json::value v;
    EXPECT_TRUE(json::parse(a.body, v)) << a.body;
    return v;
}

class StandIn : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the lobby
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(lobby.ok()); }
    // Runs before the fixture's members are destroyed, so each test must have let go of its client
    // sockets by the end of its body.
    void TearDown() override { EXPECT_TRUE(qvtest::online_threads_gone()); }
    qvtest::LobbyProcess lobby;
};

TEST_F(StandIn, ListsItsRoomsAndEndsOnSigterm) {
    qvtest::LobbyAnswer a = lobby.call("GET", "/v1/online");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(parsed(a).member("rooms").kind, json::kind_array);
    EXPECT_TRUE(lobby.stop());
}

// The script matches on method and path. The POST gets 404 and uses up nothing, the next two GETs
// get the scripted answer, and the third GET finds the script spent and gets the real 200.
TEST_F(StandIn, ScriptedAnswersRunOut) {
    ASSERT_EQ(lobby.call("POST", "/_test/script",
                         "{\"method\":\"GET\",\"path\":\"/v1/online\",\"status\":418,\"body\":\"x\",\"times\":2}")
                  .status,
              200);
    EXPECT_EQ(lobby.call("POST", "/v1/online").status, 404);  // another method
    EXPECT_EQ(lobby.call("GET", "/v1/online").status, 418);
    // The query is left out of the match, so this is the second and last scripted answer.
    EXPECT_EQ(lobby.call("GET", "/v1/online?x=1").body, "x");
    EXPECT_EQ(lobby.call("GET", "/v1/online").status, 200);
    json::value log = parsed(lobby.call("GET", "/_test/log")).member("requests");
    // One POST and three GETs: calls to the control paths are not logged. Entry 0 is the POST, so
    // entry 1 is the first 418.
    ASSERT_EQ(log.items.size(), 4u);
    EXPECT_EQ(log.items[1].member("status").number, 418);

    ASSERT_EQ(lobby.call("POST", "/_test/script", "{\"path\":\"/v1/x\",\"drop\":true}").status, 200);
    // Status 0 is what the call reports when the connection is dropped without an answer.
    EXPECT_EQ(lobby.call("GET", "/v1/x").status, 0);
    EXPECT_EQ(lobby.call("GET", "/v1/x").status, 0);  // times 0: for good

    EXPECT_EQ(lobby.call("POST", "/_test/reset").status, 200);
    EXPECT_EQ(lobby.call("GET", "/v1/x").status, 404);
    json::value state = parsed(lobby.call("GET", "/_test/state"));
    // Reset also cleared the request count, so only the GET just above is counted.
    EXPECT_EQ(state.member("requests").number, 1);
}

// Values of `key` and `k` are blanked in the query while `kk` stays. In a JSON body `key` is
// blanked at any depth tried here, in an object or an array, as string or number. A body that
// isn't JSON must not leak the value either.
TEST_F(StandIn, LogBlanksKeys) {
    lobby.call("POST", "/v1/a?key=abc&k=def&kk=ghi", "{\"key\":\"s\",\"x\":{\"key\":7},\"y\":[{\"key\":\"t\"}]}");
    lobby.call("POST", "/v1/b?k=1", "not json \"key\": \"zz\"");
    json::value log = parsed(lobby.call("GET", "/_test/log")).member("requests");
    ASSERT_EQ(log.items.size(), 2u);
    EXPECT_EQ(log.items[0].member("path").text(), "/v1/a?key=&k=&kk=ghi");
    const std::string body = log.items[0].member("body").text();
    EXPECT_EQ(body.find("\"s\""), std::string::npos) << body;
    EXPECT_EQ(body.find('7'), std::string::npos) << body;
    EXPECT_EQ(body.find("\"t\""), std::string::npos) << body;
    EXPECT_EQ(log.items[1].member("path").text(), "/v1/b?k=");
    EXPECT_EQ(log.items[1].member("body").text().find("zz"), std::string::npos);
}

TEST_F(StandIn, ClockMovesOn) {
    double before = parsed(lobby.call("GET", "/_test/state")).member("clock_ms").number;
    lobby.call("POST", "/_test/clock", "{\"advance_ms\":60000}");
    double after = parsed(lobby.call("GET", "/_test/state")).member("clock_ms").number;
    // The bound is one-sided, so time passing between the two reads can't fail the test.
    EXPECT_GE(after - before, 60000);
}

TEST_F(StandIn, KeepsTheConnectionAlive) {
    int fd = connect_to(lobby.port());
    ASSERT_GE(fd, 0);
    std::string req = "GET /v1/online HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string got;
    for (int i = 0; i < 2; ++i) {
        ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
        // A fresh string for each round, or the first answer's "rooms" would satisfy the second
        // wait.
        std::string one;
        while (one.find("\"rooms\"") == std::string::npos)
            ASSERT_TRUE(read_until(fd, one, one.size() + 1));
        got += one;
    }
    ::close(fd);
    EXPECT_EQ(got.find("HTTP/1.1 200"), 0u);
    EXPECT_NE(got.find("HTTP/1.1 200", 1), std::string::npos);
}

// The "ping" here is ordinary text answered with the text "pong", not the protocol's ping opcode.
// Client frames must be masked, server frames must not be, hence six bytes: two of header and four
// letters.
TEST_F(StandIn, WebSocketPingAndMasking) {
    int fd = open_socket(lobby.port(), "/v1/ws");
    ASSERT_GE(fd, 0);
    std::string ping = frame("ping", true);
    ::send(fd, ping.data(), ping.size(), MSG_NOSIGNAL);
    std::string got;
    ASSERT_TRUE(read_until(fd, got, 6));
    EXPECT_EQ(got, std::string("\x81\x04pong", 6));
    // An unmasked frame ends the socket with 1002.
    std::string bad = frame("ping", false);
    ::send(fd, bad.data(), bad.size(), MSG_NOSIGNAL);
    got.clear();
    ASSERT_TRUE(read_until(fd, got, 4));
    // 0x88 is a close frame, 2 its payload length, and 0x03ea is 1002 with the high byte first.
    EXPECT_EQ(got.substr(0, 4), std::string("\x88\x02\x03\xea", 4));
    ::close(fd);
}

TEST_F(StandIn, SocketsSentToRefusedAndClosed) {
    // The room socket is a hosted room's: open one first.
    const json::value room = parsed(lobby.call("POST", "/v1/host", "{\"game\":\"g\"}"));
    auto s = std::make_shared<vfnet::http::Socket>();
    s->start("ws://127.0.0.1:" + std::to_string(lobby.port()) + "/v1/room/ws?code=" + room.member("code").text() +
             "&key=" + room.member("key").text());
    ASSERT_TRUE(qvtest::wait_until([&] { return s->state() == vfnet::http::Socket::open; }));
    EXPECT_EQ(s->http_status(), 101);
    // One socket is open, so the text goes to exactly one.
    EXPECT_EQ(parsed(lobby.call("POST", "/_test/send", "{\"text\":\"hello\"}")).member("sent").number, 1);
    vfnet::http::Message m;
    ASSERT_TRUE(qvtest::wait_until([&] { return s->take(m); }));
    EXPECT_EQ(m.text, "hello");
    lobby.call("POST", "/_test/close_sockets", "{\"after_ms\":50}");
    EXPECT_TRUE(qvtest::wait_until([&] { return s->state() == vfnet::http::Socket::ended; }));

    // The refusal answers the handshake itself, so the socket ends without opening and http_status
    // keeps 403 instead of 101.
    lobby.call("POST", "/_test/refuse_ws", "{\"path\":\"/v1/room/ws\",\"status\":403}");
    auto refused = std::make_shared<vfnet::http::Socket>();
    refused->start("ws://127.0.0.1:" + std::to_string(lobby.port()) + "/v1/room/ws");
    ASSERT_TRUE(qvtest::wait_until([&] { return refused->state() == vfnet::http::Socket::ended; }));
    EXPECT_EQ(refused->http_status(), 403);
    release_on_thread(std::move(s));
    release_on_thread(std::move(refused));
}

// An empty argument list replaces the default one. The control paths are then unknown paths with
// 404, while the lobby's own path still answers.
TEST(StandInPlain, NoControlPathsUnlessAsked) {
    qvtest::LobbyProcess lobby(std::vector<std::string>{});
    ASSERT_TRUE(lobby.ok());
    EXPECT_EQ(lobby.call("GET", "/_test/log").status, 404);
    EXPECT_EQ(lobby.call("GET", "/v1/online").status, 200);
}

}  // namespace
