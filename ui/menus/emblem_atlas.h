#pragma once
// The game's 174 emblems as one picture, from its sprite sheet in the ROM
// image and the emblems' entries of its texture table in system RAM.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace frontend {

constexpr int kEmblemAtlasW = 512, kEmblemAtlasH = 352;

// A named file of the game's image: entries on 256-byte steps, walked while
// `bound` bytes remain; the name at +128, the size at +12, the data at +256.
// False when there is none, or its data would not fit in the image.
bool find_game_file(const std::uint8_t* image, std::size_t length, const char* name, std::size_t bound,
                    std::size_t& data_at, std::size_t& size);
// The index of (x, y) in the texture unit's twiddled order (y0 x0 y1 x1 ...).
std::uint32_t twiddled_index(std::uint32_t x, std::uint32_t y);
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
    void check(SDL_Renderer* r, const std::uint8_t* rom_start, bool& lost,
               const std::function<std::vector<std::uint32_t>()>& pixels);
    bool draw(SDL_Renderer* r, int n, const SDL_FRect& rect) const;
    void release();

private:
    SDL_Texture* texture_ = nullptr;
    const std::uint8_t* rom_ = nullptr;
    bool built_ = false;
};

}  // namespace frontend
