// build/bench/online_menu [--png out.png] [--screens-png prefix]: the Online
// page with 100 listed rooms built and laid out at 1920 x 1080, the per-frame
// refresh with nothing changed, a room page (online_menu_room.cpp), the
// Create room page, and the slowest of the seven screens of online play
// (online_menu_screens.cpp); the best of several runs of each. No lobby is
// asked: a lobby is named, but without an identity the list is never fetched.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/best_time.h"
#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "plat/png_file.h"

double room_page_build_us(ui::game_menu& menu, Online& online, OnlineSettings& settings, int count);
double screen_build_ms(ui::game_menu& menu, ui::rgba_image& img, const char* png_prefix);

int main(int argc, char** argv) {
    const char* png = nullptr;
    const char* screens_png = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--png"))
            png = argv[++i];
        else if (!std::strcmp(argv[i], "--screens-png"))
            screens_png = argv[++i];
    ui::game_menu menu;
    if (!menu.init(std::string(QV_BINARY_DIR) + "/assets")) {
        std::fprintf(stderr, "online_menu: the documents didn't load\n");
        return 1;
    }
    Online online;
    online.log_sink = [](const std::string&) {};
    online.game_title = "Virtua Fighter 4 Final Tuned";
    online.own_country = "JP";
    online.browse_state = browse_states::listed;
    online.browse_watch = true;
    const char* countries[] = {"JP", "US", "FR", "KR", "BR", "GB", "DE", "TW"};
    for (int i = 0; i < 100; ++i) {
        Online::RoomRow r;
        r.playing = i % 3 == 0;
        r.room2 = i % 4 == 0;
        r.name = i % 2 ? "ROOM " + std::to_string(i) : "";
        r.code = "ABCD" + std::string(1, char('E' + i % 20)) + std::string(1, char('E' + i / 20));
        r.p1 = "HOST" + std::to_string(i);
        r.p2 = "GUEST" + std::to_string(i);
        r.c1 = countries[i % 8];
        r.c2 = countries[(i + 3) % 8];
        r.s1 = i % 4;
        r.s2 = i % 3;
        r.watchers = i % 7;
        r.since = i;
        online.browse_rows.push_back(r);
    }
    online.browse_changes = 1;
    OnlineSettings settings;
    settings.name = "BENCH";
    settings.lobby = "http://127.0.0.1:9";
    auto changed = [] {};
    ui::rgba_image img;
    img.resize(1920, 1080);
    menu.set_output_size(1920, 1080);
    ui::menu_page root;
    root.rows.resize(1);
    menu.open(root);
    menu.push(online_menu::page(online, settings, menu, changed));
    menu.compose(img);  // fonts and glyphs warm

    int run = 0;
    double build = best_us(30, [&] {
        online_menu::select_room(menu, 100, 0);
        menu.replace(online_menu::page(online, settings, menu, changed), -1);
        menu.select(8 + (run++ % 10));  // a new selection each run: the markup changes
        menu.screen_doc()->layout();
    });
    auto maker = [&] { return online_menu::page(online, settings, menu, changed); };
    online_menu::refresh_browser(online, settings, menu, maker);
    double idle = best_us(2000, [&] { online_menu::refresh_browser(online, settings, menu, maker); });
    std::printf("browser_build_ms=%.3f\nrefresh_idle_us=%.3f\n", build / 1000.0, idle);
    std::printf("room_page_build_ms=%.3f\n", room_page_build_us(menu, online, settings, 40) / 1000.0);
    std::printf("screen_build_ms=%.3f\n", screen_build_ms(menu, img, screens_png));
    if (png) {
        menu.compose(img);
        std::string error;
        if (!::write_png(png, reinterpret_cast<const std::uint32_t*>(img.px.data()), std::uint32_t(img.w),
                         std::uint32_t(img.h), error))
            std::fprintf(stderr, "online_menu: couldn't write %s: %s\n", png, error.c_str());
    }
    // The Create room page over the browser: its markup and layout, with a
    // new selection each run (the note and the hints follow it).
    menu.push(online_menu::pages::create_room_page(online, settings, menu, changed));
    int picked = 0;
    double create = best_us(30, [&] {
        menu.replace(online_menu::pages::create_room_page(online, settings, menu, changed), -1);
        menu.select(picked++ % 8);
        menu.screen_doc()->layout();
    });
    std::printf("create_room_build_ms=%.3f\n", create / 1000.0);
    return 0;
}
