#pragma once
// The server's side of a WebSocket: frames parsed in place in the receive
// buffer, fragments joined into whole messages, control frames passed on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vfnet::http {

inline constexpr std::uint64_t largest_message = 1048576;

using MessageHandler = std::function<void(std::string&& text, bool binary)>;
using PingHandler = std::function<void(std::string_view payload)>;

struct FrameParser {
    std::uint64_t largest_message = http::largest_message;
    std::string error;    // why parsing stopped, when it did
    std::string partial;  // the message being assembled
    bool in_message = false;
    bool binary = false;

    // Takes every whole frame off the front of the buffer; true (with error
    // set) when the connection must end.
    bool parse(std::string& buffer, const MessageHandler& on_message, const PingHandler& on_ping);
};

// Removes the first n bytes of the buffer.
void drop_consumed(std::string& buffer, std::size_t n);

}  // namespace vfnet::http
