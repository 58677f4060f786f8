// The server-frame parser on its own, fed whole and byte by byte, and the
// pieces of the upgrade: address split, key, accept token and status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/http/frame_parser.h"
#include "net/http/upgrade.h"

using namespace vfnet::http;

namespace {

// Builds a frame as a server would send it: the first byte carries the fin bit, the reserved bits
// and the opcode, then come the length and the payload. "hello" with 0x81 gives 0x81, 0x05 and the
// five letters. mask_bit sets only the top bit of the length byte and adds no masking key, enough
// for a frame that must be refused.
std::string frame(unsigned first, const std::string& payload, unsigned mask_bit = 0) {
    std::string f(1, char(first));
    std::size_t n = payload.size();
    if (n <= 125) {
        f += char(mask_bit | n);
    } else if (n <= 65535) {
        f += char(mask_bit | 126);
        // High byte first: a payload of 300 gives 1 and then 44.
        f += char(n >> 8);
        f += char(n & 0xFF);
    } else {
        f += char(mask_bit | 127);
        for (int i = 7; i >= 0; --i)
            f += char(std::uint64_t(n) >> (8 * i) & 0xFF);
    }
    return f + payload;
}

// What one run produced. The bool beside each message is true for binary and false for text.
struct Outcome {
    std::vector<std::pair<std::string, bool>> messages;
    std::vector<std::string> pings;
    std::string error;
    std::size_t left = 0;  // bytes still in the buffer
};

// Feeds the bytes to one parser in pieces of the given step, which must be above 0 or the loop
// would never move on. The parser and buffer live through all the pieces, so a frame cut anywhere
// has to be picked up again.
Outcome run(const std::string& bytes, std::size_t step) {
    Outcome o;
    FrameParser p;
    std::string buffer;
    MessageHandler on_message = [&](std::string&& t, bool b) { o.messages.emplace_back(std::move(t), b); };
    PingHandler on_ping = [&](std::string_view t) { o.pings.emplace_back(t); };
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        // append stops at the end of the bytes, so the last piece may be shorter than step.
        buffer.append(bytes, at, step);
        // parse returns true when the connection has to end, and the reason is then in error.
        // Later pieces aren't fed.
        if (p.parse(buffer, on_message, on_ping)) {
            o.error = p.error;
            break;
        }
    }
    o.left = buffer.size();
    return o;
}

TEST(FrameParser, Cases) {
    using M = std::vector<std::pair<std::string, bool>>;
    std::string big(largest_message, 'b');
    // Each row gives the bytes and what must come out before the end or the error. The case with
    // only a header announces 0x100001 bytes, 1048577, and brings none, so the length must be
    // refused before any payload arrives. A close is reported like an error, and the text after it
    // is never delivered.
    struct Case {
        const char* name;
        std::string bytes;
        M messages;
        std::vector<std::string> pings;
        const char* error;
    } cases[] = {
        {"text", frame(0x81, "hello"), {{"hello", false}}, {}, ""},
        {"binary", frame(0x82, "ping"), {{"ping", true}}, {}, ""},
        {"fragments around a ping", frame(0x01, "ab") + frame(0x89, "xy") + frame(0x80, "cd"), {{"abcd", false}},
         {"xy"}, ""},
        {"pong ignored", frame(0x8A, "p") + frame(0x81, "t"), {{"t", false}}, {}, ""},
        {"126 with 5", std::string("\x81\x7e\x00\x05", 4) + "abcde", {{"abcde", false}}, {}, ""},
        {"largest message", frame(0x82, big), {{big, true}}, {}, ""},
        {"reserved bit", frame(0xC1, "x"), {}, {}, "a reserved bit set"},
        {"masked", frame(0x81, "xxxx", 0x80), {}, {}, "a frame masked by the server"},
        {"opcode 3", frame(0x83, ""), {}, {}, "an opcode the protocol doesn't have"},
        {"opcode 11", frame(0x8B, ""), {}, {}, "an opcode the protocol doesn't have"},
        {"ping without fin", frame(0x09, ""), {}, {}, "a control frame fragmented or too long"},
        {"long ping", frame(0x89, std::string(126, 'p')), {}, {}, "a control frame fragmented or too long"},
        {"over the largest, header only", std::string("\x82\x7f\x00\x00\x00\x00\x00\x10\x00\x01", 10), {}, {},
         "a message too long"},
        {"fragments over the largest", frame(0x02, big) + frame(0x80, "x"), {}, {}, "a message too long"},
        {"close", frame(0x81, "a") + frame(0x88, "") + frame(0x81, "b"), {{"a", false}}, {}, "the lobby closed it"},
        {"new in the middle", frame(0x01, "a") + frame(0x81, "b"), {}, {}, "a new message in the middle of one"},
        {"stray continuation", frame(0x80, "a"), {}, {}, "a continuation with no message begun"},
    };
    for (const Case& c : cases) {
        bool big_case = c.bytes.size() > 100000;  // byte by byte would be slow on a megabyte
        // Small cases run whole, then by 1 and by 3 bytes, which cuts headers and payloads in
        // different places. The big ones use 65537 and 4099 instead.
        for (std::size_t step : {c.bytes.size(), big_case ? std::size_t(65537) : 1, big_case ? std::size_t(4099) : 3}) {
            SCOPED_TRACE(std::string(c.name) + " in steps of " + std::to_string(step));
            Outcome o = run(c.bytes, step);
            EXPECT_EQ(o.error, c.error);
            EXPECT_EQ(o.messages.size(), c.messages.size());
            // Compared as a plain truth, so a mismatch doesn't print messages of a megabyte.
            EXPECT_TRUE(o.messages == c.messages);
            EXPECT_EQ(o.pings, c.pings);
            // After an error the unread bytes may stay in the buffer, so it must be empty only
            // when all went well.
            if (!*c.error) {
                EXPECT_EQ(o.left, 0u);
            }
        }
    }
}

TEST(FrameParser, WaitsForWholeFramesAndLeavesTheRest) {
    FrameParser p;
    // The second frame is 5 bytes long and is cut to 3: its two header bytes and the "t". It must
    // stay in the buffer untouched until the rest comes.
    std::string buffer = frame(0x81, "one") + frame(0x81, "two").substr(0, 3);
    std::vector<std::string> got;
    EXPECT_FALSE(p.parse(buffer, [&](std::string&& t, bool) { got.push_back(t); }, [](std::string_view) {}));
    EXPECT_EQ(got, std::vector<std::string>{"one"});
    EXPECT_EQ(buffer, frame(0x81, "two").substr(0, 3));
}

TEST(Upgrade, AddressKeyAcceptAndStatus) {
    struct Case {
        const char* url;
        bool ok, secure;
        const char *host, *path;
    } cases[] = {
        {"https://lobby.test/v2/rooms/ab?x=1", true, true, "lobby.test", "/v2/rooms/ab?x=1"},
        {"http://127.0.0.1:8080", true, false, "127.0.0.1:8080", "/"},
        {"http://127.0.0.1:8080/", true, false, "127.0.0.1:8080", "/"},
        {"lobby.test/room", false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        SocketAddress a;
        // For a refused address only the false is checked. For the others the port stays part of
        // the host, and a missing path becomes "/".
        ASSERT_EQ(split_address(c.url, a), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(a.secure, c.secure);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.path, c.path);
    }
    // RFC 6455's own example.
    EXPECT_EQ(accept_for("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // Picked to reach the last two digits of the alphabet: cut into sixes, the 24 bits are 62, 63,
    // 62, 63, or "+/+/". With two bytes the last group is 1111 filled up with zeros, 60, which is
    // "8" and one "=".
    const unsigned char three[] = {0xfb, 0xff, 0xbf};
    EXPECT_EQ(base64(three, 3), "+/+/");
    EXPECT_EQ(base64(three, 2), "+/8=");
    EXPECT_EQ(base64(three, 1), "+w==");

    auto rng = make_mask_generator();
    std::string key = make_key(rng);
    // 24 characters ending in "==" hold 22 digits, which is 16 bytes.
    EXPECT_EQ(key.size(), 24u);
    EXPECT_EQ(key.substr(22), "==");

    EXPECT_EQ(answer_status("HTTP/1.1 101 Switching Protocols\r\n\r\n"), 101);
    EXPECT_EQ(answer_status("HTTP/1.1 403 Forbidden\r\n\r\n"), 403);
    EXPECT_EQ(answer_status("HTTP/1.0 101 Switching Protocols\r\n\r\n"), 0);
    EXPECT_EQ(answer_status("HTTP/1.1 101"), 0) << "shorter than 13 bytes";

    // The header's name is in lower case and its value has spaces on both sides; neither may keep
    // the token from matching.
    std::string good = "HTTP/1.1 101 x\r\nUpgrade: websocket\r\nsec-websocket-accept:  " + accept_for(key) +
                       " \r\n\r\n";
    EXPECT_TRUE(accepts_key(good, key));
    EXPECT_FALSE(accepts_key("HTTP/1.1 101 x\r\nUpgrade: websocket\r\n\r\n", key));
    // A well-formed token made from another key must be refused, not just a missing one.
    EXPECT_FALSE(accepts_key("HTTP/1.1 101 x\r\nSec-WebSocket-Accept: " + accept_for("other") + "\r\n\r\n", key));
}

TEST(Upgrade, MaskGeneratorsAreNotTheClocks) {
    // Made in the same instant, two generators still differ: the seed comes
    // from the random device, not from a clock.
    std::vector<std::uint32_t> firsts;
    for (int i = 0; i < 8; ++i)
        firsts.push_back(make_mask_generator()());
    // unique only finds equal neighbours, so the values have to be sorted first. Among eight
    // random 32-bit values, a pair matches by chance about once in 150 million runs.
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(std::unique(firsts.begin(), firsts.end()), firsts.end());
}

}  // namespace
