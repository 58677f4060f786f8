// The emblem atlas: found by name in the ROM image, checked against the
// game's texture table, untwiddled and flipped into 32 x 32 cells.
#include "ui/menus/emblem_atlas.h"


namespace frontend {

namespace {

// Offset of the emblems' first entry in system RAM; entries follow one another, 16 bytes each, in
// emblem order.
constexpr std::size_t kTable = 0x321664;
constexpr int kEmblems = 174;
constexpr std::size_t kCellBytes = 2048;
constexpr std::size_t kSheetLeast = 0x57000;

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Scales a field so that its largest value becomes exactly 255, rounding down: 4-bit 15 gives 15 *
// 17 = 255, and 5-bit 16 gives 4080 / 31 = 131.
std::uint32_t widen(std::uint32_t v, int bits) {
    return bits == 4 ? v * 17 : v * 255 / ((1u << bits) - 1);
}

}  // namespace

// In each format the lowest bits are red and blue lies above green, so the channels swap ends on
// the way to 0xAARRGGBB: 0x001F in format 1 becomes 0xFFFF0000. Any format other than 0 and 1 is
// read as 4444, which is why the atlas builder refuses numbers above 2 beforehand.
std::uint32_t emblem_pixel(std::uint16_t v, int format) {
    std::uint32_t a, r, g, b;
    switch (format) {
    case 0:
        a = v & 0x8000 ? 255 : 0;
        r = widen(v & 31, 5), g = widen(v >> 5 & 31, 5), b = widen(v >> 10 & 31, 5);
        break;
    case 1:
        a = 255;
        r = widen(v & 31, 5), g = widen(v >> 5 & 63, 6), b = widen(v >> 11 & 31, 5);
        break;
    default:
        a = widen(v >> 12 & 15, 4);
        r = widen(v & 15, 4), g = widen(v >> 4 & 15, 4), b = widen(v >> 8 & 15, 4);
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

std::vector<std::uint32_t> emblem_atlas_pixels(const std::uint8_t* rom, std::size_t rom_length,
                                               const std::uint8_t* ram, std::size_t ram_length) {
    std::size_t at = 0, size = 0;
    // The least sheet size is 174 * 2048 bytes, so once this passes, every cell read below stays
    // inside the found file.
    if (!ram || ram_length < kTable + kEmblems * 16 || !find_game_file(rom, rom_length, "spr_emb.bin", 268, at, size) ||
        size < kSheetLeast)
        return {};
    int formats[kEmblems];
    const std::uint8_t* table = ram + kTable;
    // Only distances from the first entry's address are compared, so the sheet may be loaded
    // anywhere: entry 3 must lie 6144 bytes after entry 0. One entry that doesn't fit rejects the
    // whole atlas.
    const std::uint32_t first = le32(table + 8);
    for (int k = 0; k < kEmblems; ++k) {
        const std::uint8_t* e = table + k * 16;
        unsigned w = e[0] | e[1] << 8, h = e[2] | e[3] << 8, format = e[4], flag = e[5];
        if (w != 32 || h != 32 || flag != 1 || format > 2 || le32(e + 8) != first + kCellBytes * std::uint32_t(k))
            return {};
        formats[k] = static_cast<int>(format);
    }
    // Starts transparent, because 16 x 11 cells leave the last two without an emblem.
    std::vector<std::uint32_t> out(std::size_t(kEmblemAtlasW) * kEmblemAtlasH, 0);
    for (int k = 0; k < kEmblems; ++k) {
        const std::uint8_t* cell = rom + at + kCellBytes * std::size_t(k);
        const int cx = (k % 16) * 32, cy = (k / 16) * 32;
        for (std::uint32_t y = 0; y < 32; ++y)
            for (std::uint32_t x = 0; x < 32; ++x) {
                // Rows are stored bottom up, hence 31 - y; the index counts pixels of two bytes.
                const std::uint8_t* px = cell + 2 * twiddled_index(x, 31 - y);
                out[std::size_t(cy + int(y)) * kEmblemAtlasW + std::size_t(cx) + x] =
                    emblem_pixel(std::uint16_t(px[0] | px[1] << 8), formats[k]);
            }
    }
    return out;
}

EmblemAtlas::~EmblemAtlas() { release(); }

void EmblemAtlas::release() {
    if (texture_)
        SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    built_ = false;
}

void EmblemAtlas::check(SDL_Renderer* r, const std::uint8_t* rom_start, bool& lost,
                        const std::function<bool(std::vector<std::uint32_t>&)>& pixels) {
    if (built_ && !lost && rom_start == rom_)
        return;
    // SDL2 keeps a texture object across a device reset: destroy it either way.
    release();
    lost = false;
    rom_ = rom_start;
    std::vector<std::uint32_t> px;
    // Only the game's own facts make "no atlas" for good.
    if (!r || (pixels && !pixels(px)))
        return;
    // From here the result stands, even an empty one: without a texture nothing is tried again
    // until the ROM pointer changes or the textures are lost.
    built_ = true;
    if (px.size() != std::size_t(kEmblemAtlasW) * kEmblemAtlasH)
        return;
    texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kEmblemAtlasW, kEmblemAtlasH);
    if (!texture_) {
        built_ = false;
        return;
    }
    SDL_UpdateTexture(texture_, nullptr, px.data(), kEmblemAtlasW * 4);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
}

bool EmblemAtlas::draw(SDL_Renderer* r, int n, const SDL_FRect& rect) const {
    // Emblem numbers start at 1 while cells start at 0: n = 17 takes the cell at x 0, y 32.
    if (!texture_ || n < 1 || n > kEmblems)
        return false;
    SDL_Rect src{((n - 1) % 16) * 32, ((n - 1) / 16) * 32, 32, 32};
    return SDL_RenderCopyF(r, texture_, &src, &rect) == 0;
}

}  // namespace frontend
