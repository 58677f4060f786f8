// The room page of a room with 40 in line (the player 30th) built and laid
// out in a 1280 x 960 context, where the line shows 23 rows: the page is
// built again on every state the room sends.
#include <memory>
#include <string>

#include "bench/best_time.h"
#include "online/menus/online_page.h"

double room_page_build_us(ui::game_menu& menu, Online& online, OnlineSettings& settings, int count) {
    menu.set_output_size(1280, 960);
    online.room2 = std::make_unique<Online::Room2>();
    Online::Room2& r = *online.room2;
    r.code = "KXQ4M7";
    online.room_code = r.code;
    r.mid = "0123456789abcdef";
    r.has_state = true;
    r.room_name = "KEN'S ROOM";
    r.has_seat_a = r.has_seat_b = true;
    r.seat_a = {"ANN", "JP", true};
    r.seat_b = {"BOB", "US", true};
    r.holder = "a";
    r.streak = 3;
    r.watchers = 5;
    const char* countries[] = {"JP", "US", "FR", "KR", "BR", "GB", "DE", "TW"};
    for (int i = 0; i < count; ++i)
        r.line.push_back({"PLAYER" + std::to_string(i + 1), countries[i % 8], i % 3 != 0});
    r.line_pos = count * 3 / 4;
    auto changed = [] {};
    ui::rgba_image img;
    img.resize(1280, 960);
    menu.push(online_menu::page(online, settings, menu, changed));
    menu.compose(img);  // fonts and glyphs warm
    int run = 0;
    const double us = best_us(30, [&] {
        ++online.room2->view_version;
        if (count > 0)
            online.room2->line[static_cast<std::size_t>(run % count)].ready ^= true;  // the markup changes
        menu.replace(online_menu::page(online, settings, menu, changed), -1);
        menu.select(run++ % 4);
        menu.screen_doc()->layout();
    });
    menu.back();
    online.room2.reset();
    return us;
}
