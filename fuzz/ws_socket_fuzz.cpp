// A WebSocket's whole connection on a lobby's bytes: the opening answer
// (any "@ACCEPT@" in it becomes the value for the key the socket sent), then
// the server's frames, read by the socket's own thread in the pieces the
// first byte picks. The socket opens only on a 101 that accepts its key; the
// owner then gets exactly the messages a frame parser finds in the bytes
// after the header, without keep-alive texts and within the queue's
// bounds, and the end says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fake_lobby.h"
#include "net/http/frame_parser.h"
#include "net/http/http.h"
#include "net/http/upgrade.h"

namespace {

using vfnet::http::Socket;

void check(bool ok) {
    if (!ok)
        std::abort();
}

struct Model {
    std::vector<std::pair<std::string, bool>> messages;
    std::string error;
};

// What the owner must get from the bytes after the header.
Model model(std::string bytes) {
    Model m;
    vfnet::http::FrameParser p;
    std::uint64_t waiting = 0;
    vfnet::http::MessageHandler on_message = [&](std::string&& t, bool binary) {
        if (!binary && (t == "ping" || t == "pong"))
            return;
        if (m.messages.size() >= Socket::max_incoming || waiting + t.size() > Socket::max_incoming_bytes)
            return;
        waiting += t.size();
        m.messages.emplace_back(std::move(t), binary);
    };
    vfnet::http::PingHandler on_ping = [](std::string_view) {};
    if (p.parse(bytes, on_message, on_ping))
        m.error = p.error;
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_lobby::install();
    if (size < 1)
        return 0;
    const std::uint32_t seed = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t end = input.find("\r\n\r\n");
    const std::string header = end == std::string::npos ? input : input.substr(0, end + 4);
    const std::string rest = end == std::string::npos ? std::string() : input.substr(end + 4);

    // The checks of the opening answer on their own: a status is a number,
    // and the accept value made for a key is taken for that key only.
    const int status = vfnet::http::answer_status(header);
    check(status >= 0 && status < 1000000);
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    std::string accepted = header;
    if (std::size_t a = accepted.find("@ACCEPT@"); a != std::string::npos) {
        accepted.replace(a, 8, vfnet::http::accept_for(key));
        vfnet::http::accepts_key(accepted, key);
        check(!vfnet::http::accepts_key(accepted, "AAAAAAAAAAAAAAAAAAAAAA=="));
    }

    fuzz_lobby::clear();
    fuzz_lobby::serve_socket("/v1/fuzz/ws", header, rest, seed);
    std::vector<std::pair<std::string, bool>> got;
    std::string end_text;
    int http_status = 0;
    {
        Socket s;
        s.send("{\"op\":\"poll\"}", false);
        s.start("http://lobby.test/v1/fuzz/ws?code=ABCDEF");
        // The server hangs up after its last byte, so the socket always ends.
        check(fuzz_lobby::settle());
        check(s.state() == Socket::ended);
        vfnet::http::Message m;
        while (s.take(m))
            got.emplace_back(std::move(m.text), m.binary);
        end_text = s.end_text();
        http_status = s.http_status();
    }
    const bool opened = end_text.rfind("the lobby didn't", 0) != 0;
    if (!opened) {
        check(got.empty());
        return 0;
    }
    check(http_status == 101);
    check(end != std::string::npos);
    const Model want = model(rest);
    check(got == want.messages);
    check(end_text == (want.error.empty() ? std::string("the connection ended") : want.error));
    for (const auto& [text, binary] : got)
        check(text.size() <= vfnet::http::largest_message);
    return 0;
}
