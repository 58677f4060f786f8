// Entering a Rooms 2 room and staying in it on a lobby's answers: the enter
// (or create) answer with its fall-backs to the older rooms and the peek,
// the HTTP polls, the room socket's messages, the operations' and settings'
// answers, each served by the in-process lobby to the request the program
// sends, in the order the input gives, with frames between them. The relay
// question gets a fixed answer (its host names would be looked up). After
// every frame the record, when there is one, keeps its ranges, the room code
// is a room code and the mode a known one. Each event: a kind byte, a status
// pick, a seed for the pieces, a count of frames, and its bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/online_fuzz_kit.h"
#include "fuzz/rooms2_checks.h"
#include "online/online_text.h"
#include "tests/support/net_fake_game.h"

namespace {

using namespace online_fuzz;

const long statuses[] = {200, 200, 200, 200, 404, 410, 412, 429, 400, 403, 500, 0, 200, 409, 503, 200};
const char* const paths[] = {"/v2/room/enter", "/v2/room/create", "/v2/room/poll", "/v2/room/ws",
                             "/v2/room/ready", "/v2/room/settings", "/v1/peek", "/v1/join"};

// The socket's text messages: each a 16-bit length and its bytes.
std::string socket_frames(const std::string& block) {
    Input in{reinterpret_cast<const std::uint8_t*>(block.data()), block.size()};
    std::string out;
    while (in.left > 0)
        out += fuzz_lobby::server_frame(0x81, in.block());
    return out;
}

void invariants(const Online& o) {
    check(o.mode >= 0 && o.mode <= 4);
    check(o.room_code.empty() || is_room_code(o.room_code));
    if (o.room2)
        rooms2_fuzz::check_record(*o.room2, o.room2->enter_state == 2);
    for (const auto& m : o.messages)
        check(tr::render(m.line, 0).size() <= 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    install();
    Input in{data, size};
    {
        qv::net::FakeGame game;
        Online o;
        quiet(o, &game);
        const std::uint32_t head = in.take(1);
        o.settings.room_listed = head & 2 ? 1 : 0;
        o.settings.hide_ip = false;
        tr::line why;
        const bool create = head & 1;
        if (!(create ? o.room2_enter(o.settings, "", true, why) : o.room2_join_code(o.settings, "ABCDEF", why, false)))
            return 0;
        fuzz_lobby::serve("/v1/turn", 200, "{\"country\":\"GB\",\"servers\":[]}");
        double now = 1000;
        for (int event = 0; event < 48 && in.left > 0; ++event) {
            const std::uint32_t kind = in.take(1);
            const long status = statuses[in.take(1) % 16];
            const std::uint32_t seed = in.take(1);
            const std::uint32_t frames = in.take(1) % 32;
            const std::string block = in.block();
            const char* path = paths[kind % 8];
            if (kind % 8 == 3) {
                std::string header(fuzz_lobby::open_header);
                if (status != 200)
                    header = "HTTP/1.1 " + std::to_string(status) + " No\r\n\r\n";
                fuzz_lobby::serve_socket(path, header, socket_frames(block), seed);
            } else {
                fuzz_lobby::serve(path, status, block, seed);
            }
            if (kind & 0x80)
                now += 1000.0 * double(seed);
            for (std::uint32_t f = 0; f <= frames; ++f) {
                o.tick(now);
                settle();
                o.step(kind & 0x40 ? 256 : 0);  // Start held or not
                invariants(o);
                now += 17.384;
            }
        }
        finish(o);
        invariants(o);
    }
    settle();
    return 0;
}
