// Arbitrary lobby answers, one per step of the conversation: statuses and
// bodies as each phase's answer and as messages of the room's socket.
// Afterwards the room code is empty or a room code, the watch code holds
// room-code letters only, the texts kept are within bounds and the phase
// is a known one. Nothing goes on the network: no libcurl, and the link's
// datagrams go nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <chrono>

#include "app/json/json.h"
#include "net/http/http.h"
#include "online/online.h"
#include "online/online_text.h"
#include "tests/support/net_fake_game.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

ssize_t no_send(int, const void*, size_t length, int, const sockaddr*, socklen_t) {
    return static_cast<ssize_t>(length);
}

struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    std::uint32_t take(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes && left; ++i, --left)
            v = v << 8 | *p++;
        return v;
    }
    std::string text(std::size_t n) {
        n = std::min(n, left);
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
};

void invariants(const Online& o) {
    check(o.room_code.empty() || is_room_code(o.room_code));
    check(o.watch_code.size() <= 6);
    for (char c : o.watch_code)
        check(room_code_letters.find(c) != std::string_view::npos);
    check(o.watch_key.empty() || is_watch_key(o.watch_key));
    check(o.lobby_phase >= 0 && o.lobby_phase <= 6);
    check(o.their_country.empty() || o.their_country.size() == 2);
    check(o.own_country.empty() || o.own_country.size() == 2);
    check(o.listed_name.size() <= 16);
    check(o.queue_position >= 0 && o.queue_position <= 99);
    check(o.queue_size >= 0 && o.queue_size <= 99);
    check(o.pool_players >= 0 && o.pool_players <= 1000000);
    check(o.peer_name.size() <= 65536 && o.random_ticket.size() <= 65536 && o.room_key.size() <= 65536);
    for (const auto& m : o.messages)
        check(tr::render(m.line, 0).size() <= 70000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        vfnet::http::use_curl_for_tests(nullptr);
        vfnet::room_sendto = no_send;
        return true;
    }();
    (void)once;
    Reader in{data, size};
    qv::net::FakeGame game;
    Online o;
    o.game = &game;
    o.log_sink = [](const std::string&) {};
    o.local.game = "vf4tuned";
    o.local.version = online_protocol_tag;
    o.boot_block_source = [] { return std::vector<std::uint8_t>(64, 1); };
    OnlineSettings s;
    s.lobby = "http://127.0.0.1:9";
    const std::uint32_t head = in.take(1);
    s.hide_ip = head & 8;
    s.room_listed = head & 16 ? 1 : 0;
    s.room_name = head & 32 ? "A ROOM" : "";
    tr::line why;
    bool started = false;
    switch (head % 3) {
    case 0:
        started = o.find_random(s, why);
        break;
    case 1:
        started = o.host_code(s, "", why);
        break;
    default:
        started = o.join_code(s, "ABCDEF", false, why);
        break;
    }
    if (!started)
        return 0;
    // The socket is not opened here; its messages come as answers below.
    o.room_socket_off = true;
    o.now_ms = 1000;
    for (int step = 0; step < 64 && in.left > 0; ++step) {
        const std::uint32_t kind = in.take(1);
        const int status = static_cast<int>(in.take(2) % 700);
        const std::string body = in.text(std::min<std::uint32_t>(in.take(2), 65536));
        auto j = std::make_shared<Online::Job>();
        if (kind & 1) {
            // A room socket's message: 404 for "no_room", 200 for other JSON.
            json::value v;
            if (!json::parse(body, v))
                continue;
            j->status = v.member("error").text() == "no_room" ? 404 : 200;
        } else {
            j->status = status;
        }
        j->body = body;
        if (kind & 2)
            j->country = body.substr(0, 3);
        j->done.store(true);
        o.job = j;
        o.now_ms += (kind >> 2) * 500.0;
        o.room_poll();
        invariants(o);
        if (!o.lobby_matched)
            break;
    }
    o.stop();
    invariants(o);
    // The workers this input started end before the next input (and before
    // the leak check at exit): without libcurl each ends at once.
    for (int i = 0; i < 5000 && online_threads.load() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return 0;
}
