// The WebSocket client against a server the test scripts on 127.0.0.1: the
// upgrade request, answers that refuse it, ends before opening, the queues'
// limits, the client's frames, pings and silence on a clock the test moves,
// and how the socket ends.
#include <gtest/gtest.h>

#include <set>

#include "net/clock.h"
#include "net/http/frame_parser.h"
#include "plat/libcurl.h"
#include "tests/net/http/ws_peer.h"

using namespace vfnet::http;
using qvtest::ClientFrame;
using qvtest::WsPeer;

namespace {

// Atomic because the test moves the time while the socket's own thread may be reading it.
std::atomic<double> fake_now{0};
double fake_clock() { return fake_now.load(); }

class Ws : public testing::Test {
protected:
    void SetUp() override {
        use_curl_for_tests(plat::libcurl());
        if (!load_curl_send_recv())
            GTEST_SKIP() << "no libcurl with curl_easy_send on this system";
        quitting = false;
    }
    // Runs after the test's local sockets are destroyed, so the real clock comes back when none of
    // them is still using the fake one.
    void TearDown() override {
        quitting = false;
        vfnet::steady_ms = vfnet::real_steady_ms;
    }
};

TEST_F(Ws, UpgradeRequestLines) {
    struct Case {
        const char* path;
        const char* target;
    } cases[] = {{"/v2/rooms/AB12?seat=1&x=%20", "/v2/rooms/AB12?seat=1&x=%20"}, {"", "/"}};
    // The path and query go out unchanged, with %20 left encoded, and an address without a path
    // asks for "/".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WsPeer peer;
        Socket s;
        s.start(peer.url(c.path));
        ASSERT_TRUE(peer.accept_request());
        std::string host = "127.0.0.1:" + std::to_string(peer.listener.port());
        // The whole request is compared, so the order of the header lines and the absence of any
        // others are checked too.
        EXPECT_EQ(peer.request, std::string("GET ") + c.target + " HTTP/1.1\r\n" + "Host: " + host +
                                    "\r\n"
                                    "Upgrade: websocket\r\n"
                                    "Connection: Upgrade\r\n"
                                    "Sec-WebSocket-Key: " +
                                    peer.key +
                                    "\r\n"
                                    "Sec-WebSocket-Version: 13\r\n"
                                    "User-Agent: Quorvane\r\n\r\n");
        // A key is 16 bytes in base64: six groups of 4 characters, 24 in all with the padding.
        EXPECT_EQ(peer.key.size(), 24u);
        // The request alone doesn't open the socket; that takes the 101 answer written next.
        EXPECT_EQ(s.state(), Socket::connecting);
        ASSERT_TRUE(peer.write(peer.answer_101()));
        EXPECT_TRUE(qvtest::eventually([&] { return s.state() == Socket::open; }));
        EXPECT_EQ(s.http_status(), 101);
    }
}

TEST_F(Ws, AnswersThatDoNotOpen) {
    struct Case {
        const char* name;
        // A function rather than a text, because a valid accept value depends on the key, which
        // the peer knows only once it has read the request.
        std::function<std::string(const WsPeer&)> answer;
        int status;
        const char* end;
    } cases[] = {
        {"403", [](const WsPeer&) { return std::string("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"); },
         403, "the lobby didn't take the WebSocket (403)"},
        {"HTTP/1.0",
         [](const WsPeer& p) {
             // Everything but the version is a correct answer, so the refusal comes from
             // "HTTP/1.0" alone, and the status is then reported as 0.
             std::string a = p.answer_101();
             return a.replace(0, 8, "HTTP/1.0");
         },
         0, "the lobby didn't take the WebSocket (0)"},
        {"101 without accept",
         [](const WsPeer&) { return std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n"); },
         101, "the lobby didn't take the WebSocket (101)"},
        {"101 with another key's accept",
         [](const WsPeer&) {
             return "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: " +
                    accept_for("AAAAAAAAAAAAAAAAAAAAAA==") + "\r\n\r\n";
         },
         101, "the lobby didn't take the WebSocket (101)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WsPeer peer;
        Socket s;
        s.start(peer.url());
        ASSERT_TRUE(peer.accept_request());
        peer.write(c.answer(peer));
        ASSERT_TRUE(qvtest::ended(s));
        EXPECT_EQ(s.http_status(), c.status);
        EXPECT_EQ(s.end_text(), c.end);
        // The ended state becomes visible slightly before the socket's thread leaves the count,
        // hence the wait instead of a direct check.
        EXPECT_TRUE(qvtest::eventually([] { return in_flight == 0; })) << "the thread leaves the count after its end";
    }
}

TEST_F(Ws, EndsBeforeOpening) {
    {
        Socket s;
        // An address without a scheme is refused as such, with no attempt to connect reported.
        s.start("127.0.0.1/room");
        ASSERT_TRUE(qvtest::ended(s));
        EXPECT_EQ(s.end_text(), "a bad address for the online service");
    }
    {
        std::string gone;
        {
            qvtest::Listener l;
            // The inner block closes the listener, so the port it had refuses connections.
            gone = l.base() + "/room";
        }
        Socket s;
        s.start(gone);
        ASSERT_TRUE(qvtest::ended(s));
        EXPECT_EQ(s.end_text(), "couldn't reach the online service (Couldn't connect to server)");
        EXPECT_EQ(s.http_status(), 0);
    }
    {
        WsPeer peer;
        Socket s;
        s.start(peer.url());
        ASSERT_TRUE(peer.accept_request());
        // Only part of a status line arrives. Shutting down the writing side then gives the client
        // an end of stream before the header is complete.
        peer.write("HTTP/1.1 101 Switching");  // and then hangs up mid-header
        ::shutdown(peer.fd, SHUT_WR);
        ASSERT_TRUE(qvtest::ended(s));
        EXPECT_EQ(s.end_text(), "the lobby didn't answer the WebSocket");
    }
    {
        WsPeer peer;
        Socket s;
        s.start(peer.url());
        ASSERT_TRUE(peer.accept_request());
        // No blank line follows, and 17000 filler bytes exceed the 16384 allowed, so the client
        // has to give up instead of collecting for ever.
        peer.write("HTTP/1.1 101 Switching Protocols\r\nX-Filler: " + std::string(17000, 'f'));
        ASSERT_TRUE(qvtest::ended(s));
        EXPECT_EQ(s.end_text(), "the lobby didn't answer the WebSocket") << "a header over 16 KiB";
    }
    // Set before the start: the end text is then "quitting" and not a connection error for the
    // address.
    quitting = true;
    Socket s;
    s.start("http://127.0.0.1:1/room");
    ASSERT_TRUE(qvtest::ended(s));
    EXPECT_EQ(s.end_text(), "quitting");
    EXPECT_TRUE(qvtest::eventually([] { return in_flight == 0; }));
}

TEST_F(Ws, MessagesQueuedWhileConnectingGoOutInOrder) {
    WsPeer peer;
    Socket s;
    s.start(peer.url());
    // The peer hasn't accepted or answered yet, so all of these wait in the queue. Odd numbers are
    // binary, which lets the opcodes below show that the kind stays with its text.
    for (int i = 0; i < 257; ++i)
        s.send("m" + std::to_string(i), i % 2 == 1);
    ASSERT_TRUE(peer.open());
    // The queue holds 256 messages, so m0 to m255 go out and m256 is lost.
    for (int i = 0; i < 256; ++i) {
        ClientFrame f;
        ASSERT_TRUE(peer.read_frame(f)) << i;
        EXPECT_EQ(f.payload, "m" + std::to_string(i));
        EXPECT_EQ(f.opcode, i % 2 ? 2u : 1u);
    }
    // Sent once the queue has drained. That it arrives right after m255 shows m256 was dropped and
    // not merely late.
    s.send("after", false);
    ClientFrame f;
    ASSERT_TRUE(peer.read_frame(f));
    EXPECT_EQ(f.payload, "after") << "the 257th message was dropped";
}

// Sends a ping and waits for its pong: everything written before it has been parsed.
void sync(WsPeer& peer, const std::string& mark) {
    peer.write(qvtest::server_frame(0x89, mark));
    ClientFrame f;
    // Other frames on the way are read and thrown away, so a test must read the ones it cares
    // about before calling this. The mark keeps an earlier ping's pong from being taken for this
    // one.
    while (peer.read_frame(f))
        if (f.opcode == 10 && f.payload == mark)
            return;
    ADD_FAILURE() << "no pong for " << mark;
}

TEST_F(Ws, IncomingLimits) {
    WsPeer peer;
    Socket s;
    s.start(peer.url());
    ASSERT_TRUE(peer.open());
    std::string many;
    // One more than the 4096 messages the socket keeps for its owner.
    for (int i = 0; i < 4097; ++i)
        many += qvtest::server_frame(0x81, "m" + std::to_string(i));
    peer.write(many);
    // Nothing may be taken before all 4097 are parsed: taking early would make room and change the
    // count.
    sync(peer, "counted");
    Message m;
    int taken = 0;
    std::string last;
    while (s.take(m))
        ++taken, last = m.text;
    EXPECT_EQ(taken, 4096);
    // m0 to m4095 stay and m4096 is dropped, so a full queue refuses the newest and keeps the
    // oldest.
    EXPECT_EQ(last, "m4095");

    std::string mib(largest_message, 'z');
    // Sixteen messages of 1 MiB fill the byte limit exactly, far below the limit on their number.
    // The single byte that follows no longer fits, and the size check below would notice it.
    for (int i = 0; i < 16; ++i)
        peer.write(qvtest::server_frame(0x82, mib));
    peer.write(qvtest::server_frame(0x82, "1"));
    sync(peer, "bytes");
    taken = 0;
    while (s.take(m)) {
        ++taken;
        EXPECT_EQ(m.text.size(), largest_message);
        EXPECT_TRUE(m.binary);
    }
    EXPECT_EQ(taken, 16) << "16 MiB wait at most";
    peer.write(qvtest::server_frame(0x81, "room again"));
    ASSERT_TRUE(qvtest::eventually([&] { return s.take(m); }));
    EXPECT_EQ(m.text, "room again") << "taking makes room";
}

TEST_F(Ws, ClientFramesAreMaskedWithFreshKeys) {
    WsPeer peer;
    Socket s;
    s.start(peer.url());
    ASSERT_TRUE(peer.open());
    struct Case {
        std::size_t size;
        bool binary;
        int length_bytes;
    } cases[] = {{0, false, 0}, {125, true, 0}, {126, false, 2}, {65535, true, 2}, {65536, false, 8}};
    std::set<std::string> keys;
    for (const Case& c : cases) {
        std::string text(c.size, 'q');
        // A running alphabet instead of one repeated letter makes a shifted or wrongly unmasked
        // byte show.
        for (std::size_t i = 0; i < c.size; ++i)
            text[i] = char('a' + i % 26);
        s.send(std::string(text), c.binary);
        ClientFrame f;
        ASSERT_TRUE(peer.read_frame(f)) << c.size;
        EXPECT_TRUE(f.fin);
        EXPECT_TRUE(f.masked);
        EXPECT_EQ(f.opcode, c.binary ? 2u : 1u);
        EXPECT_EQ(f.length_bytes, c.length_bytes) << c.size;
        EXPECT_TRUE(f.payload == text) << c.size;
        keys.insert(f.key);
    }
    // The set drops duplicates, so five frames must have given five different keys.
    EXPECT_EQ(keys.size(), std::size(cases)) << "a fresh key for every frame";
}

TEST_F(Ws, PingEvery15sAndEndAfter45sOfSilence) {
    // Set before the socket starts, so that its timers begin at the fake time; the unit is
    // milliseconds.
    fake_now = 1000000;
    vfnet::steady_ms = fake_clock;
    WsPeer peer;
    Socket s;
    s.start(peer.url());
    ASSERT_TRUE(peer.open());
    // The socket has to be open before the clock moves, or the opening itself would count at a
    // later time.
    ASSERT_TRUE(qvtest::eventually([&] { return s.state() == Socket::open; }));
    ClientFrame f;
    fake_now = 1000000 + 15000;
    EXPECT_FALSE(peer.read_frame(f, 100)) << "not before 15 s have passed";
    // The interval must be exceeded, not just reached: 15000 ms sends nothing, 15001 does. This
    // keep-alive is a text message "ping", opcode 1, not the protocol's own ping frame.
    fake_now = 1000000 + 15001;
    ASSERT_TRUE(peer.read_frame(f));
    EXPECT_EQ(f.opcode, 1u);
    EXPECT_EQ(f.payload, "ping");
    // Bytes from the server keep it alive; a "pong" text is not delivered.
    fake_now = 1000000 + 30000;
    peer.write(qvtest::server_frame(0x81, "pong"));
    // Makes sure the bytes are handled while the clock still says 30000. If the clock moved first,
    // they would count as heard later and the 45 s would end later too.
    sync(peer, "alive");
    fake_now = 1000000 + 75000;
    // The last ping was at 15001, so one is due again, and a single one although several intervals
    // have passed.
    ASSERT_TRUE(peer.read_frame(f));
    EXPECT_EQ(f.payload, "ping") << "the second ping";
    // The server was last heard at 30000, so 75000 is exactly 45000 ms later and still allowed;
    // 75001 is over.
    EXPECT_FALSE(qvtest::ended(s, 100)) << "45 s exactly is not over";
    fake_now = 1000000 + 75001;
    ASSERT_TRUE(qvtest::ended(s));
    EXPECT_EQ(s.end_text(), "nothing from the lobby for 45 s");
    bool closed = false;
    // Reads on past other frames until the connection ends or falls silent, looking for opcode 8.
    while (peer.read_frame(f, 1000))
        closed = closed || f.opcode == 8;
    EXPECT_TRUE(closed) << "a close frame goes out";
    Message m;
    // Neither the "pong" text nor the protocol pings of sync may have reached the owner's queue.
    EXPECT_FALSE(s.take(m));
}

TEST_F(Ws, QuitWhileOpenWritesNothing) {
    WsPeer peer;
    Socket s;
    s.start(peer.url());
    ASSERT_TRUE(peer.open());
    ASSERT_TRUE(qvtest::eventually([&] { return s.state() == Socket::open; }));
    // An open socket counts as one running request for as long as its thread lives.
    EXPECT_EQ(in_flight, 1);
    quitting = true;
    ASSERT_TRUE(qvtest::ended(s));
    EXPECT_EQ(s.end_text(), "the connection ended");
    EXPECT_TRUE(peer.sees_end());
    // sees_end keeps the bytes it reads before the end, so an empty buffer means the client wrote
    // nothing after its request.
    EXPECT_EQ(peer.in, "") << "no close frame once quitting";
    EXPECT_TRUE(qvtest::eventually([] { return in_flight == 0; }));
}

TEST_F(Ws, EndedStaysEndedAndTheOwnerStopsQuietly) {
    WsPeer peer;
    {
        Socket s;
        s.start(peer.url());
        // Message and close frame come together with the answer, so the socket may open and end
        // within one read.
        ASSERT_TRUE(peer.open(qvtest::server_frame(0x81, "last words") + qvtest::server_frame(0x88, "")));
        ASSERT_TRUE(qvtest::ended(s));
        EXPECT_EQ(s.end_text(), "the lobby closed it");
        ClientFrame f;
        ASSERT_TRUE(peer.read_frame(f));
        EXPECT_EQ(f.opcode, 8u);
        EXPECT_EQ(f.payload, "");
        s.send("too late", false);
        EXPECT_TRUE(peer.sees_end());
        EXPECT_EQ(peer.in, "") << "nothing is sent after the end";
        // A negative result means that no second connection came within 200 ms.
        EXPECT_LT(peer.listener.accept(200), 0) << "no reconnection";
        EXPECT_EQ(s.state(), Socket::ended);
        Message m;
        ASSERT_TRUE(s.take(m)) << "what came before the end stays";
        EXPECT_EQ(m.text, "last words");
    }
    WsPeer second;
    {
        Socket s;
        s.start(second.url());
        ASSERT_TRUE(second.open());
        // Without this wait the destructor could meet a socket that is still connecting, which is
        // not the case meant here.
        ASSERT_TRUE(qvtest::eventually([&] { return s.state() == Socket::open; }));
    }
    EXPECT_TRUE(second.sees_end());
    EXPECT_EQ(second.in, "") << "the owner's stop sends no close frame";
    // Checked without waiting: once the destructors of both sockets have returned, their threads
    // must already be out of the count.
    EXPECT_EQ(in_flight, 0);
}

}  // namespace
