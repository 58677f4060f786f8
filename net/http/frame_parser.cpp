// Server frames after RFC 6455's base framing. Lengths are read as sent; a
// length over the largest message ends the connection from the header alone,
// before any of its payload is waited for.
#include "net/http/frame_parser.h"

namespace vfnet::http {

namespace {

enum Opcode : unsigned { continuation = 0, text = 1, binary_frame = 2, close = 8, ping = 9, pong = 10 };

// Opcodes 3 to 7 and 11 to 15 are refused.
bool known(unsigned op) { return op <= binary_frame || (op >= close && op <= pong); }

std::uint64_t big_endian(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

}  // namespace

void drop_consumed(std::string& buffer, std::size_t n) { buffer.erase(0, n); }

// Fragment state lives in the members, so a message may span calls. A frame not yet whole stays in
// the buffer, and its header is read again next time.
bool FrameParser::parse(std::string& buffer, const MessageHandler& on_message, const PingHandler& on_ping) {
    std::size_t at = 0;
    // Drops what lies before at: a bad header stays in the buffer, while a frame refused in the
    // switch below is already counted as consumed.
    auto fail = [&](const char* why) {
        error = why;
        drop_consumed(buffer, at);
        return true;
    };
    while (buffer.size() - at >= 2) {
        auto* p = reinterpret_cast<const unsigned char*>(buffer.data() + at);
        std::size_t have = buffer.size() - at;
        bool fin = p[0] & 0x80;
        unsigned op = p[0] & 0x0F;
        if (p[0] & 0x70)
            return fail("a reserved bit set");
        if (p[1] & 0x80)
            return fail("a frame masked by the server");
        if (!known(op))
            return fail("an opcode the protocol doesn't have");
        std::uint64_t length = p[1] & 0x7F;
        std::size_t head = 2;
        if (length == 126) {
            if (have < 4)
                break;
            length = big_endian(p + 2, 2);
            head = 4;
        } else if (length == 127) {
            if (have < 10)
                break;
            length = big_endian(p + 2, 8);
            head = 10;
        }
        if (op >= close && (!fin || length > 125))
            return fail("a control frame fragmented or too long");
        // The first test bounds length, so the sum in the second can't wrap. With the default
        // limit of 1048576, a partial of 1000000 bytes refuses a continuation of 50000.
        if (length > largest_message || (op == continuation && length + partial.size() > largest_message))
            return fail("a message too long");
        // have is at least head by the checks above, so the subtraction can't go below zero.
        if (have - head < length)
            break;
        // A view into the buffer, valid only until the buffer changes; on_ping must not alter the
        // buffer.
        std::string_view payload(buffer.data() + at + head, std::size_t(length));
        at += head + std::size_t(length);
        switch (op) {
        // continue goes back to the while loop past the fin step, so a ping or pong between
        // fragments doesn't finish the message being joined.
        case pong:
            continue;
        case ping:
            on_ping(payload);
            continue;
        case close:
            return fail("the lobby closed it");
        case text:
        case binary_frame:
            if (in_message)
                return fail("a new message in the middle of one");
            partial.assign(payload);
            // Only the first frame tells the kind; continuations leave it alone.
            binary = op == binary_frame;
            in_message = true;
            break;
        default:
            if (!in_message)
                return fail("a continuation with no message begun");
            partial.append(payload);
            break;
        }
        if (fin) {
            in_message = false;
            on_message(std::move(partial), binary);
            // A moved-from string has unspecified contents, and the size check above counts
            // partial, so it is emptied explicitly.
            partial.clear();
        }
    }
    drop_consumed(buffer, at);
    return false;
}

}  // namespace vfnet::http
