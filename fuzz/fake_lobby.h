#pragma once
// A lobby inside the fuzzer's process: a libcurl table that answers the
// program's requests, streams and WebSockets from scripts the harness
// queues, so that fuzzed bytes reach the readers through the same transfer
// code the program runs. Nothing touches the network: an address with no
// script is not reached.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {
struct Curl;
}

namespace fuzz_lobby {

// Installs the table (once per process) in place of the system's libcurl.
void install();
// The table itself, for callers handed a libcurl of their own.
const plat::Curl* table();

// The next request or stream to an address containing `where` gets this
// status and body, handed on in pieces cut where `seed` says.
void serve(std::string where, long status, std::string body, std::uint32_t seed = 0);

// The next WebSocket to an address containing `where` reads this: the
// answer header (its "@ACCEPT@" replaced by the value for the socket's own
// key), then the server's bytes, in pieces, then the server hangs up.
void serve_socket(std::string where, std::string header, std::string bytes, std::uint32_t seed = 0);

// The usual opening answer of a WebSocket that is taken.
inline constexpr std::string_view open_header =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Accept: @ACCEPT@\r\n\r\n";

// One unmasked server frame: fin and opcode in the first byte.
std::string server_frame(unsigned first_byte, std::string_view payload);

// Forgets every script not yet taken.
void clear();

// Waits (at most about five seconds) until every request, stream and socket
// thread has ended, and `more` (the online service's thread count, say) is
// 0; false when some are still running.
bool settle(const std::atomic<int>* more = nullptr);

}  // namespace fuzz_lobby
