#pragma once
// The card artwork as textures of the 2D renderer the front end draws on:
// six sheets and the glyph atlas, with the glyph records the card overlay
// reads. One process-wide record; main thread only.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ui/cards/game_sprites.h"

namespace cards {

struct CardSprites {
    std::uint8_t loaded = 0;       // every texture and the atlas in place
    std::uint8_t card_glyphs = 0;  // the card font was cut
    SDL_Renderer* renderer = nullptr;
    std::array<SDL_Texture*, 7> textures{};  // 0-5 the sheets, 6 the atlas
    std::array<SpriteGlyph, kNameGlyphs> name_font{};
    std::array<std::array<SpriteGlyph, kRankCells>, 3> rank_tables{};
    std::array<SpriteGlyph, kCardGlyphs> card_font{};  // kCardLetters' order
};

CardSprites& card_sprites();

// Releases what was loaded, then loads everything from the game image for
// the renderer; success shows as `loaded`.
void card_hud_load_sprites(SDL_Renderer* renderer, const std::vector<std::uint8_t>& image);
// Destroys the textures and forgets the renderer; the glyphs stay.
void card_hud_release();

}  // namespace cards
