#pragma once
// The players' cards over each presented frame: the sprite overlay drawn
// from the game's own artwork (loaded again for a new game image or after
// a renderer reset), then the card panels on the menu overlay for when that
// artwork is not there. Main thread only.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "game/vf4.h"
#include "ui/cards/card_hud.h"
#include "ui/overlay/player_card.h"

struct Settings;
namespace looks {
struct Store;
}
namespace unlocks {
struct Store;
}
namespace ui {
class game_menu;
}

namespace frontend {

// What the frame is drawn from, copied once per frame.
struct CardFrame {
    naomi2::Vf4RoundState round;
    bool hud = true, free_camera = false, menu_open = false;
    bool compact = false;  // Final Tuned
    bool sprites = true;   // false: plain letters
};

// The game draws its own cards: the sprite overlay and the panels stand aside.
bool game_draws_cards(const Settings& s);
// A player's card flag: in the game and playing with a card.
bool card_flag(const CardFrame& f, const Settings& s, int player);
// Both sides of the sprite overlay.
void fill_card_hud_players(const CardFrame& f, const looks::Store& looks, const unlocks::Store& unlocks,
                           const Settings& s, cards::CardHudPlayer out[2]);
// Both panels: emptied, then filled for the players with a card flag when
// the kind is not 0 and a picture was drawn.
void fill_player_card_panels(std::uint32_t kind, bool picture_drawn, const CardFrame& f, const looks::Store& looks,
                             const unlocks::Store& unlocks, const Settings& s, ui::PlayerCardPanel out[2]);

class CardLayer {
public:
    ~CardLayer() { release(); }
    // The renderer lost its textures: the sprites are loaded again.
    bool lost = false;
    // After the picture and its filter, before the menus.
    void draw(SDL_Renderer* r, const SDL_FRect& picture, bool picture_drawn, const std::vector<std::uint8_t>& rom,
              const CardFrame& f, const looks::Store& looks, const unlocks::Store& unlocks, const Settings& s,
              ui::game_menu& menu);
    // Before the renderer goes.
    void release();

private:
    const std::uint8_t* rom_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace frontend
