#pragma once
// The game's own card artwork, found in its image and cut into glyphs: the
// sprite files behind 256-byte headers, their twiddled and VQ pixels, the
// name font, the rank-glyph sheets and the card font packed into one atlas.
// No SDL here: the card sprites upload what this makes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cards {

// A named file of the game's image: headers on 256-byte steps, walked while
// `bound` bytes remain; the name at +128, the size at +12, the data at +256.
// False when there is none, or its data would not fit in the image.
bool find_game_file(const std::uint8_t* image, std::size_t length, const char* name, std::size_t bound,
                    std::size_t& data_at, std::size_t& size);
// The index of (x, y) in the texture unit's twiddled order (y0 x0 y1 x1 ...).
std::uint32_t twiddled_index(std::uint32_t x, std::uint32_t y);

// Decoded pixels are bytes red, green, blue, alpha (ABGR8888 words).
inline std::uint8_t pixel_alpha(std::uint32_t p) { return std::uint8_t(p >> 24); }
// One ARGB4444 texel, each channel times 17.
std::uint32_t argb4444_pixel(std::uint16_t v);

struct SpriteSheet {
    std::size_t offset = 0;  // of its pixels in the image
    int width = 0, height = 0;  // width 0: absent
    bool vq = false;
    std::size_t bytes = 0;
};
// width x height pixels, rows flipped (source row y lands in row h-1-y).
// The sheet's bytes must lie inside the image.
std::vector<std::uint32_t> decode_sheet(const std::uint8_t* image, const SpriteSheet& sheet);

struct SpriteGlyph {
    std::int32_t slot = -1;  // texture slot; -1 = nothing to draw
    float x = 0, y = 0, w = 0, h = 0;
    float top = 0;  // from the line's top to the glyph's, in source pixels
    float design = 1.0f;  // drawn at size S, scaled by S / design
    bool operator==(const SpriteGlyph&) const = default;
};

// Shelves of glyphs in one 512 x 512 picture, two pixels apart.
struct GlyphAtlas {
    static constexpr int kSize = 512;
    std::vector<std::uint32_t> px = std::vector<std::uint32_t>(std::size_t(kSize) * kSize, 0);
    int x = 1, shelf_y = 1, shelf_h = 0;
    // A place for w x h pixels; false when it doesn't fit.
    bool place(int w, int h, int& at_x, int& at_y);
};

constexpr int kSheetSlots = 6, kAtlasSlot = 6;
constexpr int kNameGlyphs = 96, kRankCells = 25, kCardGlyphs = 15;
// The card font's letters in their order.
constexpr const char kCardLetters[kCardGlyphs + 1] = "WLR%M0123456789";

// Cuts `count` glyphs of a sheet 256 pixels wide and `rows` high into `table`.
void cut_sheet_glyphs(GlyphAtlas& atlas, const std::uint32_t* sheet, int rows, int count, SpriteGlyph* table,
                      float cell_w, float cell_h);
// One glyph of the 128 x 128 card sheet from the inclusive rectangle.
SpriteGlyph cut_card_glyph(GlyphAtlas& atlas, const std::uint32_t* sheet, int x0, int y0, int x1, int y1);

// Everything taken from one image.
struct SpriteCut {
    std::array<SpriteSheet, kSheetSlots> sheets{};
    std::array<std::vector<std::uint32_t>, kSheetSlots> pixels;
    std::array<SpriteGlyph, kNameGlyphs> name_font{};
    std::array<std::array<SpriteGlyph, kRankCells>, 3> rank_tables{};
    std::array<SpriteGlyph, kCardGlyphs> card_font{};
    bool card_glyphs = false;
    GlyphAtlas atlas;
};
// The six sheets; false when a required file is missing, short or past the
// image's end (then nothing is loaded).
bool find_sprite_sheets(const std::uint8_t* image, std::size_t length, std::array<SpriteSheet, kSheetSlots>& out);
// Finds, decodes and cuts; false as above.
bool cut_game_sprites(const std::uint8_t* image, std::size_t length, SpriteCut& out);

}  // namespace cards
