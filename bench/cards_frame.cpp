// card_hud_us, player_card_same_us, emblem_page_us and sprite_load_ms.
#include "bench/cards_frame.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "tests/support/sprite_game.h"
#include "ui/cards/card_hud.h"
#include "ui/cards/card_sprites.h"
#include "ui/entry/text_pages.h"
#include "ui/menu.h"
#include "ui/menus/emblem_atlas.h"

namespace {

using clock_type = std::chrono::steady_clock;

template <class F>
double best_us(int runs, F&& f, SDL_Renderer* r) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const auto t = clock_type::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::micro>(clock_type::now() - t).count());
        // The batch is drawn outside the timing.
        if (r)
            SDL_RenderFlush(r);
    }
    return best;
}

}  // namespace

bool bench_cards_frame(ui::game_menu& menu) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);  // the dummy driver comes only when asked for
    if (SDL_VideoInit("dummy") != 0) {
        std::fprintf(stderr, "cards: no dummy video: %s\n", SDL_GetError());
        return false;
    }
    SDL_Window* w = SDL_CreateWindow("cards", 0, 0, 1920, 1080, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) {
        std::fprintf(stderr, "cards: no renderer: %s\n", SDL_GetError());
        return false;
    }
    const qv::SpriteGame game;
    const double load_us = best_us(3, [&] { cards::card_hud_load_sprites(r, game.img.bytes); }, r);
    if (!cards::card_sprites().loaded) {
        std::fprintf(stderr, "cards: the sprites didn't load\n");
        return false;
    }
    cards::CardHudPlayer both[2];
    for (cards::CardHudPlayer& p : both) {
        p.present = 1, p.panels = 1, p.rank = 9, p.wins = 123, p.losses = 45, p.streak = 3;
        p.name = "KAGE-MARU";
        p.rank_text = "1ST KYU";
    }
    const SDL_FRect picture{0, 0, 1920, 1080};
    const double hud_us =
        best_us(200, [&] { cards::card_hud_draw(r, 2, true, both, picture, false, true); }, r);

    ui::PlayerCardPanel panels[2] = {{true, "KAGE-MARU", "3", "DAN", "3rd dan", "123W 45L \xC2\xB7 73%", false},
                                     {true, "AOI", "CHAMP", "", "Champion", "9W 1L \xC2\xB7 90%", true}};
    const float rect[4] = {0, 0, 1920, 1080};
    menu.show_player_card(1, 0, panels, rect, 0);
    const double same_us = best_us(2000, [&] { menu.show_player_card(1, 0, panels, rect, 0); }, nullptr);

    frontend::EmblemAtlas atlas;
    bool lost = false;
    static const std::uint8_t rom_tag = 0;
    atlas.check(r, &rom_tag, lost, [] {
        return std::vector<std::uint32_t>(std::size_t(frontend::kEmblemAtlasW) * frontend::kEmblemAtlasH, 0x80FF8040u);
    });
    ui::menu_page page = online_menu::emblem_page(
        menu, "Emblem", 1, 175, [&atlas](SDL_Renderer* rr, int n, const SDL_FRect& box) { return atlas.draw(rr, n, box); },
        [](int) {});
    const SDL_Rect grid{200, 120, 1200, 800};
    const double emblem_us = page.picture ? best_us(200, [&] { page.picture(r, grid); }, r) : -1;
    atlas.release();

    std::printf("card_hud_us=%.3f\nplayer_card_same_us=%.3f\nemblem_page_us=%.3f\nsprite_load_ms=%.3f\n", hud_us, same_us,
                emblem_us, load_us / 1000.0);
    cards::card_hud_release();
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_VideoQuit();
    return true;
}
