// A hosted room's WebSocket on a lobby's bytes: the host's room opens on
// fixed answers (the relay question's host names would be looked up), then
// each connection of the room socket reads what the input gives (its
// opening taken or refused, then text and binary messages), and the waits
// over HTTPS once the socket is given up get the input's answers, with
// frames between them. After every frame the conversation keeps its
// ranges: a known phase, a room code that is one, the guest's texts within
// bounds. Each event: a kind byte, a status pick, a seed for the pieces, a
// count of frames, and its bytes (16-bit length first).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/online_fuzz_kit.h"
#include "online/online_text.h"
#include "tests/support/net_fake_game.h"

namespace {

using namespace online_fuzz;

const long statuses[] = {200, 200, 200, 200, 101, 404, 429, 500, 403, 0, 410, 200, 200, 401, 502, 200};
const std::string room_key = "00112233445566778899aabbccddeeff";

// Messages: a type byte (bit 0: binary), a 16-bit length and the bytes.
std::string socket_frames(const std::string& block) {
    Input in{reinterpret_cast<const std::uint8_t*>(block.data()), block.size()};
    std::string out;
    while (in.left > 0) {
        const std::uint32_t type = in.take(1);
        out += fuzz_lobby::server_frame(type & 1 ? 0x82 : 0x81, in.block());
    }
    return out;
}

void invariants(const Online& o) {
    check(o.lobby_phase >= 0 && o.lobby_phase <= 6);
    check(o.room_code.empty() || is_room_code(o.room_code));
    check(o.their_country.empty() || o.their_country.size() == 2);
    check(o.peer_name.size() <= 65536);
    check(o.room_socket_closes >= 0 && o.room_socket_closes <= 6);
    for (const auto& m : o.messages)
        check(tr::render(m.line, 0).size() <= 70000);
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
        o.settings.room_listed = head & 1 ? 1 : 0;
        tr::line why;
        fuzz_lobby::serve("/v1/turn", 200, "{\"country\":\"GB\",\"servers\":[]}");
        fuzz_lobby::serve("/v1/host", 200, "{\"code\":\"ABCDEF\",\"key\":\"" + room_key + "\",\"persist\":true}");
        if (!o.host_code(o.settings, "", why))
            return 0;
        double now = 1000;
        // The room opens on the fixed answers.
        for (int i = 0; i < 8 && o.lobby_phase != 3; ++i) {
            o.tick(now);
            settle();
            now += 17.384;
        }
        check(o.lobby_phase == 3 && o.room_key == room_key);
        for (int event = 0; event < 48 && in.left > 0; ++event) {
            const std::uint32_t kind = in.take(1);
            const long status = statuses[in.take(1) % 16];
            const std::uint32_t seed = in.take(1);
            const std::uint32_t frames = in.take(1) % 32;
            const std::string block = in.block();
            if (kind % 2 == 0) {
                std::string header(fuzz_lobby::open_header);
                if (status != 200)
                    header = "HTTP/1.1 " + std::to_string(status) + " No\r\n\r\n";
                fuzz_lobby::serve_socket("/v1/room/ws", header, socket_frames(block), seed);
            } else {
                fuzz_lobby::serve("/v1/wait", status, block, seed);
            }
            if (kind & 0x80)
                now += 1000.0 * double(seed);
            for (std::uint32_t f = 0; f <= frames; ++f) {
                o.tick(now);
                settle();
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
