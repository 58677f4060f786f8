// The server's frames as a running socket takes them, one table: what the
// server writes after its 101 answer (in the same write as the header), the
// messages the owner gets, the frames the client answers with, and the end.
#include <gtest/gtest.h>

#include "net/http/frame_parser.h"
#include "plat/libcurl.h"
#include "tests/net/http/ws_peer.h"

using namespace vfnet::http;
using qvtest::server_frame;

namespace {

// A message as the table expects it. The defaulted comparison lets whole vectors be compared at
// once, text and kind together.
struct Expected {
    std::string text;
    bool binary;
    bool operator==(const Expected&) const = default;
};

TEST(WsFrames, Cases) {
    use_curl_for_tests(plat::libcurl());
    if (!load_curl_send_recv())
        GTEST_SKIP() << "no libcurl with curl_easy_send on this system";
    // One message of exactly the permitted size. The case "announced over the largest" declares
    // 0x100001 = 1048577 bytes and sends no payload, so the refusal has to come from the length
    // alone.
    std::string big(largest_message, 'b');
    // The first byte of a frame holds the final bit 0x80, the reserved bits 0x70 and the opcode in
    // the low four. So 0x81 is a whole text, 0x01 the first fragment of one, 0x80 the last
    // continuation, 0x89 a ping and 0x88 a close; 0xC1 is a whole text with reserved bit 0x40 set.
    // Frames that server_frame can't build, such as a masked one or 5 written in the 126 form, are
    // spelled out as bytes, with an explicit size because some contain zeros.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Expected> messages;
        // A ping is answered with opcode 10 and the same payload, a close or a protocol error with
        // an empty close frame, opcode 8.
        std::vector<std::pair<unsigned, std::string>> replies;  // client frames: opcode, payload
        const char* end;  // null: still open
    } cases[] = {
        {"a frame with the header", server_frame(0x81, "hello"), {{"hello", false}}, {}, nullptr},
        {"keep-alive texts are not messages", server_frame(0x81, "ping") + server_frame(0x81, "pong") +
                                                  server_frame(0x82, "ping"),
         {{"ping", true}}, {}, nullptr},
        {"fragments around a ping", server_frame(0x01, "ab") + server_frame(0x89, "xy") + server_frame(0x80, "cd"),
         {{"abcd", false}}, {{10, "xy"}}, nullptr},
        {"126 with 5", std::string("\x81\x7e\x00\x05", 4) + "abcde", {{"abcde", false}}, {}, nullptr},
        {"the largest message", server_frame(0x82, big), {{big, true}}, {}, nullptr},
        {"announced over the largest", std::string("\x82\x7f\x00\x00\x00\x00\x00\x10\x00\x01", 10), {}, {{8, ""}},
         "a message too long"},
        {"close", server_frame(0x81, "bye") + server_frame(0x88, "\x03\xe8"), {{"bye", false}}, {{8, ""}},
         "the lobby closed it"},
        {"reserved bit", server_frame(0xC1, "x"), {}, {{8, ""}}, "a reserved bit set"},
        {"masked", std::string("\x81\x81\x01\x02\x03\x04x", 7), {}, {{8, ""}}, "a frame masked by the server"},
        {"opcode 3", server_frame(0x83, ""), {}, {{8, ""}}, "an opcode the protocol doesn't have"},
        {"long ping", server_frame(0x89, std::string(126, 'p')), {}, {{8, ""}},
         "a control frame fragmented or too long"},
        {"new in the middle", server_frame(0x01, "a") + server_frame(0x81, "b"), {}, {{8, ""}},
         "a new message in the middle of one"},
        {"stray continuation", server_frame(0x80, "a"), {}, {{8, ""}}, "a continuation with no message begun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::WsPeer peer;
        Socket s;
        s.start(peer.url());
        // The frames go out in the same write as the 101 answer, so the socket may receive them
        // along with the header and must not lose what follows the blank line.
        ASSERT_TRUE(peer.open(c.bytes));
        std::vector<Expected> got;
        Message m;
        // Each call first moves the waiting messages into got. A case with an end waits for the
        // socket to end; the others wait for the expected number of messages.
        auto settled = [&] {
            while (s.take(m))
                got.push_back({std::move(m.text), m.binary});
            return c.end ? s.state() == Socket::ended : got.size() >= c.messages.size();
        };
        ASSERT_TRUE(qvtest::eventually(settled));
        EXPECT_EQ(got.size(), c.messages.size());
        // Comparing inside EXPECT_TRUE keeps a failure from printing a payload of a megabyte; the
        // size check above tells a missing message from a wrong one.
        EXPECT_TRUE(got == c.messages);
        // Replies are read in the order of the table, each as one complete client frame.
        for (auto& [opcode, payload] : c.replies) {
            qvtest::ClientFrame f;
            ASSERT_TRUE(peer.read_frame(f));
            EXPECT_EQ(f.opcode, opcode);
            EXPECT_EQ(f.payload, payload);
        }
        if (c.end) {
            EXPECT_EQ(s.end_text(), c.end);
            // Besides the close frame, the client must also close its side of the connection.
            EXPECT_TRUE(peer.sees_end());
        } else {
            EXPECT_EQ(s.state(), Socket::open);
            // A further message shows that the parser is back at a frame boundary and that the
            // socket still reads.
            peer.write(server_frame(0x81, "still here"));
            ASSERT_TRUE(qvtest::eventually([&] { return s.take(m); }));
            EXPECT_EQ(m.text, "still here");
        }
    }
}

TEST(WsFrames, ServerHangingUpEndsIt) {
    use_curl_for_tests(plat::libcurl());
    if (!load_curl_send_recv())
        GTEST_SKIP() << "no libcurl with curl_easy_send on this system";
    qvtest::WsPeer peer;
    Socket s;
    s.start(peer.url());
    ASSERT_TRUE(peer.open(server_frame(0x81, "one")));
    ::shutdown(peer.fd, SHUT_RDWR);
    // The message written before the hang-up can still be taken after the end; ending doesn't
    // empty the queue.
    ASSERT_TRUE(qvtest::ended(s));
    EXPECT_EQ(s.end_text(), "the connection ended");
    Message m;
    ASSERT_TRUE(s.take(m));
    EXPECT_EQ(m.text, "one");
}

}  // namespace
