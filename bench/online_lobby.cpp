// A room-code attempt against the lobby stand-in on 127.0.0.1.
//   tick_max_ms: the longest tick while the stand-in holds every answer back
//                5 s and refuses the room socket (the tick never waits);
//   match_ms:    from the host's start to both sessions connected, waits
//                held 200 ms, no STUN, FakeGames;
//   requests:    lobby requests of that match.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/json/json.h"
#include "net/link.h"
#include "online/online.h"
#include "tests/support/lobby_process.h"
#include "tests/support/net_fake_game.h"

namespace {

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The online object holds a pointer to the game beside it, so a Side must stay where it was built.
// The game is declared first and so outlives online.
struct Side {
    qv::net::FakeGame game;
    Online online;
    double next_due = 0;
    std::uint16_t word = 0;
    Side() {
        online.game = &game;
        online.log_sink = [](const std::string&) {};
        online.local.game = "vf4 test";
        online.local.version = online_protocol_tag;
        online.local.rom = 0x1234;
        online.boot_block_source = [] { return std::vector<std::uint8_t>(3000, 7); };
    }
    // One tick, and a step when a field is due; the tick's own time.
    double turn() {
        // Only the tick is in the returned time; the step below comes after the clock is read.
        const double t0 = now_ms();
        online.tick(t0);
        const double spent = now_ms() - t0;
        if (online.mode == 3 && t0 >= next_due) {
            // Keeps a steady 17.384 ms step but limits the backlog to 100 ms. If a step due at
            // 1000 runs at 1500, the next is due at max(1017.384, 1400) = 1400, and about six
            // quick turns catch up.
            next_due = std::max(next_due + 17.384, t0 - 100);
            // The word changes on every step and wraps from 511 to 0.
            online.step(++word & 0x1FF);
        }
        return spent;
    }
};

OnlineSettings settings_for(const qvtest::LobbyProcess& lobby, const char* name) {
    OnlineSettings s;
    s.name = name;
    s.input_delay = 2;
    s.lobby = lobby.base();
    return s;
}

std::string local_ip() { return "127.0.0.1"; }

}  // namespace

int main() {
    vfnet::local_ipv4_probe = local_ip;
    double tick_max = 0;
    {
        qvtest::LobbyProcess lobby({"--test-control", "--delay-ms", "5000"});
        if (!lobby.ok()) {
            std::fprintf(stderr, "online_lobby: the stand-in didn't start\n");
            return 1;
        }
        // The refusal is in place before the host starts, so its first try at the room socket
        // already meets it.
        lobby.call("POST", "/_test/refuse_ws", R"({"path":"/v1/room/ws","status":503})");
        Side host;
        tr::line why;
        const double start = now_ms();
        if (!host.online.host_code(settings_for(lobby, "HOST"), "", why))
            return 1;
        // Long enough for two of the 5 s answers to arrive one after the other.
        while (now_ms() - start < 12000) {
            tick_max = std::max(tick_max, host.turn());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        host.online.stop();
    }
    // Stays -1 if the match never connects, which also makes the exit status 1.
    double match_ms = -1;
    int requests = 0;
    {
        qvtest::LobbyProcess lobby({"--test-control", "--hold-ms", "200"});
        if (!lobby.ok())
            return 1;
        Side host, guest;
        tr::line why;
        const double start = now_ms();
        if (!host.online.host_code(settings_for(lobby, "HOST"), "", why))
            return 1;
        bool joined = false;
        // Both sides take turns on this one thread, for 20 s at most.
        while (now_ms() - start < 20000) {
            host.turn();
            guest.turn();
            // The guest needs the host's room code, so it waits for lobby phase 3. The flag allows
            // a single join, and a refused one ends the program.
            if (!joined && host.online.lobby_phase == 3) {
                joined = true;
                if (!guest.online.join_code(settings_for(lobby, "GUEST"), host.online.room_code, false, why))
                    return 1;
            }
            if (host.online.mode == 3 && guest.online.mode == 3) {
                match_ms = now_ms() - start;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The log is fetched before the sides stop, so requests made by stopping are not counted.
        // If it does not parse, the count stays 0.
        json::value v;
        if (json::parse(lobby.call("GET", "/_test/log").body, v))
            requests = static_cast<int>(v.member("requests").items.size());
        host.online.stop();
        guest.online.stop();
    }
    std::printf("tick_max_ms=%.3f\nmatch_ms=%.0f\nrequests=%d\n", tick_max, match_ms, requests);
    return match_ms >= 0 ? 0 : 1;
}
