#pragma once
// The game's 174 emblems as one picture, from its sprite sheet in the ROM
// image and the emblems' entries of its texture table in system RAM.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/cards/game_sprites.h"

namespace frontend {

constexpr int kEmblemAtlasW = 512, kEmblemAtlasH = 352;

// The one finder and twiddle the card sprites use too.
using cards::find_game_file;
using cards::twiddled_index;
// 0xAARRGGBB from one 16-bit pixel of format 0 (1555), 1 (565) or 2 (4444).
std::uint32_t emblem_pixel(std::uint16_t v, int format);
// 512 x 352 pixels, 16 cells of 32 x 32 to a row; empty when the image or
// the table doesn't hold the emblems.
std::vector<std::uint32_t> emblem_atlas_pixels(const std::uint8_t* rom, std::size_t rom_length,
                                               const std::uint8_t* ram, std::size_t ram_length);

// The picture as a texture, made again when the ROM image changes or the
// renderer lost its textures.
class EmblemAtlas {
public:
    ~EmblemAtlas();
    // lost: the renderer reset its targets or device; lowered here.
    // pixels fills the atlas's pixels (none: the game has no atlas) and
    // returns false when the game could not be read now, which, like a
    // texture that could not be made, leaves it to be tried again.
    void check(SDL_Renderer* r, const std::uint8_t* rom_start, bool& lost,
               const std::function<bool(std::vector<std::uint32_t>&)>& pixels);
    bool draw(SDL_Renderer* r, int n, const SDL_FRect& rect) const;
    void release();

private:
    SDL_Texture* texture_ = nullptr;
    const std::uint8_t* rom_ = nullptr;
    bool built_ = false;
};

}  // namespace frontend
