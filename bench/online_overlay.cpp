// build/bench/online_overlay: the overlay's cost in an online match at
// 1920 x 1080, on a fake session. Prints idle_pass_us (a drive_online_frame
// pass in which nothing shown changes, with the overlay composed) and
// stats_update_ms (one statistics update, the overlay drawn again); the
// best of several runs of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "net/game.h"
#include "net/link.h"
#include "net/session.h"
#include "online/online.h"
#include "online/online_frame.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_memory_link.h"
#include "ui/menu.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
    ui::game_menu menu;
    if (!menu.init(std::string(QV_SOURCE_DIR) + "/assets")) {
        std::fprintf(stderr, "online_overlay: the documents didn't load\n");
        return 1;
    }
    std::uint64_t ms = 100000;
    menu.ticks = [&ms] { return ms; };
    menu.clock = [&ms] { return double(ms) / 1000.0; };
    qv::net::MemoryLink link, other;
    qv::net::MemoryLink::pair(link, other);
    other.deliver = false;
    qv::net::FakeGame game;
    Online online;
    online.game = &game;
    online.log_sink = [](const std::string&) {};
    vfnet::Session::Config cfg;
    online.session = std::make_unique<vfnet::Session>(&link, &game, vfnet::PeerIdentity{"g", "v", 1, "ANN", ""}, cfg,
                                                      true, std::vector<std::uint8_t>{});
    online.session->state = 1;
    online.session->peer_name = "BOB";
    online.session->ping_ms = 23.6;
    online.mode = online_mode::in_match;
    online.is_host = true;
    OnlineSettings settings;
    settings.connection = 2;
    bool running = true, paused = false, swapped = true, watching = false;
    std::uint16_t carried = 0;
    OnlineFrameContext c;
    c.online = &online;
    c.menu = &menu;
    c.online_settings = &settings;
    c.root_page = [] { return ui::menu_page{}; };
    c.online_running = &running;
    c.user_paused = &paused;
    c.carried_start_bits = &carried;
    c.backup_swapped = &swapped;
    c.online_watching = &watching;
    c.hold = [] {};
    c.release = [] {};
    c.hold_requested = [] { return true; };
    c.start_key_name = [] { return std::string("START"); };
    c.ticks = [&ms] { return ms; };
    c.now_ms = [&ms] { return double(ms); };
    c.log = [](const std::string&) {};
    // Both have pressed Start: no prompt; the statistics show.
    online.session->local_inputs = {256};
    online.session->peer_inputs = {256};
    ui::rgba_image img;
    img.resize(1920, 1080);
    drive_online_frame(c);
    menu.compose(img);

    double idle = 1e9, update = 1e9;
    for (int run = 0; run < 20; ++run) {
        // A pass 10 ms later: the statistics are not due, nothing changes.
        ms += 10;
        auto t = std::chrono::steady_clock::now();
        drive_online_frame(c);
        menu.compose(img);
        idle = std::min(idle, ms_since(t) * 1000.0);
        // 250 ms on, with a new ping: one statistics update drawn.
        ms += 250;
        online.session->ping_ms = 20 + run;
        t = std::chrono::steady_clock::now();
        drive_online_frame(c);
        menu.compose(img);
        update = std::min(update, ms_since(t));
    }
    std::printf("idle_pass_us=%.1f\nstats_update_ms=%.3f\n", idle, update);
    return 0;
}
