// The card sprites from a made-up game image: the finder's rules, both
// pixel encodings, the name font, the rank glyphs' components and seeds,
// the card font, the atlas and the textures on a software renderer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>

#include "tests/support/sprite_game.h"
#include "ui/cards/card_sprites.h"
#include "ui/cards/game_sprites.h"

namespace {

using cards::SpriteGlyph;

constexpr SpriteGlyph kNoRank{-1, 0, 0, 20.48f, 0, 0, 51.2f};

std::uint32_t atlas_at(const cards::SpriteCut& c, int x, int y) { return c.atlas.px[std::size_t(y) * 512 + std::size_t(x)]; }

struct Soft {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Soft() {
        cards::card_hud_release();
        if (r) SDL_DestroyRenderer(r);
        if (surface) SDL_FreeSurface(surface);
    }
};

TEST(CardSprites, GlyphsCutExactly) {
    qv::SpriteGame g;
    cards::SpriteCut c;
    ASSERT_TRUE(cards::cut_game_sprites(g.img.bytes.data(), g.img.bytes.size(), c));
    // The name font: a glyph's box, a faint cell, a cell below the sheet.
    EXPECT_EQ(c.name_font['A' - 32], (SpriteGlyph{0, 35, 70, 6, 10, 6, 32}));
    EXPECT_EQ(c.name_font['B' - 32], (SpriteGlyph{0, 64, 64, 12.8f, 0, 0, 32}));
    EXPECT_EQ(c.name_font['a' - 32], (SpriteGlyph{0, 32, 128, 12.8f, 0, 0, 32}));
    // Table 0: cell 0 alone, cell 1 with the blob nearer its seed, cell 6's
    // three pixels dropped.
    EXPECT_EQ(c.rank_tables[0][0], (SpriteGlyph{6, 1, 1, 10, 10, 9, 51.2f}));
    EXPECT_EQ(c.rank_tables[0][1], (SpriteGlyph{6, 13, 1, 18, 10, 9, 51.2f}));
    EXPECT_EQ(c.rank_tables[0][6], kNoRank);
    for (const SpriteGlyph& e : c.rank_tables[1]) EXPECT_EQ(e, kNoRank);
    // Table 2: 48-pixel cells, ten of them.
    EXPECT_EQ(c.rank_tables[2][7], (SpriteGlyph{6, 33, 1, 6, 5, 1, 51.2f}));
    EXPECT_EQ(c.rank_tables[2][0], kNoRank);
    EXPECT_EQ(c.rank_tables[2][10], SpriteGlyph{});
    // The card font: "W" by its bright pixels, "L" its whole rectangle.
    ASSERT_TRUE(c.card_glyphs);
    EXPECT_EQ(c.card_font[0], (SpriteGlyph{6, 41, 1, 6, 8, 6, 15}));
    EXPECT_EQ(c.card_font[1], (SpriteGlyph{6, 49, 1, 14, 15, -1, 15}));
    // Cell 1 in the atlas from sheet (47, 9): the glyph, the faint pixel
    // touching the blob, none of the faint pixels touching nothing.
    EXPECT_EQ(atlas_at(c, 13 + 56 - 47, 1 + 10 - 9), 0xFFFFFFFFu);
    EXPECT_EQ(atlas_at(c, 13 + 50 - 47, 1 + 12 - 9), cards::argb4444_pixel(qv::SpriteGame::kFaint));
    EXPECT_EQ(atlas_at(c, 13 + 51 - 47, 1 + 12 - 9), 0u);
    EXPECT_EQ(atlas_at(c, 13 + 52 - 47, 1 + 16 - 9), 0u);
    // Decoded pixels are bytes R, G, B, A.
    EXPECT_EQ(cards::argb4444_pixel(0x8F21), 0x881122FFu);
}

TEST(CardSprites, DecodingFlipsRowsAndUntwiddles) {
    qv::SpriteImage img;
    const std::size_t at = img.add_file("x", 0, 64 * 32 * 2);
    img.texel(at, 64, 32, 40, 3, 0xF00F);  // a wide sheet: two 32 x 32 squares
    img.texel(at, 64, 32, 1, 30, 0x1234);
    const auto px = cards::decode_sheet(img.bytes.data(), {at, 64, 32, false, 64 * 32 * 2});
    ASSERT_EQ(px.size(), 64u * 32u);
    EXPECT_EQ(px[3 * 64 + 40], cards::argb4444_pixel(0xF00F));
    EXPECT_EQ(px[30 * 64 + 1], cards::argb4444_pixel(0x1234));
    // The source's first texel is the picture's bottom-left pixel.
    qv::SpriteImage raw;
    const std::size_t r = raw.add_file("y", 0, 2048 + 16);
    raw.put16(r, 0x1111);
    raw.put16(r + 2, 0x2222);
    raw.put16(r + 4, 0x3333);
    raw.put16(r + 8, 0x4444);
    raw.bytes[r + 2048] = 0;  // block (0, 0) of the source: entry 0
    raw.bytes[r + 2048 + 1] = 1;
    const auto vq = cards::decode_sheet(raw.bytes.data(), {r, 8, 8, true, 2048 + 16});
    // Texel (x mod 2) x 2 + (y mod 2) of the entry, source rows 0 and 1 at the bottom.
    EXPECT_EQ(vq[7 * 8 + 0], cards::argb4444_pixel(0x1111));
    EXPECT_EQ(vq[6 * 8 + 0], cards::argb4444_pixel(0x2222));
    EXPECT_EQ(vq[7 * 8 + 1], cards::argb4444_pixel(0x3333));
    // Index 1 in twiddled order is block (0, 1) of the source.
    EXPECT_EQ(vq[5 * 8 + 0], cards::argb4444_pixel(0x4444));
}

TEST(CardSprites, AtlasShelves) {
    cards::GlyphAtlas a;
    int x = 0, y = 0;
    ASSERT_TRUE(a.place(500, 10, x, y));
    EXPECT_EQ(x, 1); EXPECT_EQ(y, 1);
    ASSERT_TRUE(a.place(9, 5, x, y));  // 503 + 9 reaches 512: a new shelf
    EXPECT_EQ(x, 1); EXPECT_EQ(y, 13);
    EXPECT_FALSE(a.place(5, 499, x, y));  // 13 + 499 passes 511
    EXPECT_TRUE(a.place(5, 498, x, y));
}

TEST(CardSprites, FilesFoundOnlyAsTheyStand) {
    struct Case {
        const char* what;
        std::function<void(qv::SpriteGame&)> spoil;
        bool loads;
    } cases[] = {
        {"as made", [](qv::SpriteGame&) {}, true},
        {"spr_name.bin off the 256-byte steps",
         [](qv::SpriteGame& g) {
             auto& b = g.img.bytes;
             std::memset(&b[g.name - 128], 0, 16);
             std::memcpy(&b[g.name], "spr_name.bin", 13);
             b[g.name - 128 + 12 + 2] = 2;  // 0x20000
         },
         false},
        {"a longer name", [](qv::SpriteGame& g) { g.img.bytes[g.name - 128 + 12] = '2'; }, false},
        {"spr_game.bin one byte short", [](qv::SpriteGame& g) { g.img.bytes[g.game - 256 + 12] = 0xFF, g.img.bytes[g.game - 256 + 13] = 0x17; },
         false},
        // A size that wraps 32-bit arithmetic round into a pass.
        {"spr_game.bin huge",
         [](qv::SpriteGame& g) {
             for (int i = 0; i < 4; ++i) g.img.bytes[g.game - 256 + 12 + std::size_t(i)] = i ? 0xFF : 0x00;
         },
         false},
        {"the image cut inside spr_game.bin", [](qv::SpriteGame& g) { g.img.bytes.resize(g.game + 0x1A0000); }, false},
        {"268 bytes", [](qv::SpriteGame& g) { g.img.bytes.resize(268); }, false},
    };
    for (const Case& c : cases) {
        qv::SpriteGame g;
        c.spoil(g);
        cards::SpriteCut cut;
        EXPECT_EQ(cards::cut_game_sprites(g.img.bytes.data(), g.img.bytes.size(), cut), c.loads) << c.what;
        Soft soft;
        ASSERT_NE(soft.r, nullptr) << SDL_GetError();
        cards::card_hud_load_sprites(soft.r, g.img.bytes);
        EXPECT_EQ(cards::card_sprites().loaded, c.loads ? 1 : 0) << c.what;
    }
}

TEST(CardSprites, TexturesAndTheOptionalFiles) {
    Soft soft;
    ASSERT_NE(soft.r, nullptr) << SDL_GetError();
    qv::SpriteGame g;
    cards::card_hud_load_sprites(soft.r, g.img.bytes);
    const cards::CardSprites& s = cards::card_sprites();
    ASSERT_EQ(s.loaded, 1);
    EXPECT_EQ(s.card_glyphs, 1);
    EXPECT_EQ(s.renderer, soft.r);
    for (SDL_Texture* t : s.textures) EXPECT_NE(t, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(s.textures[6], nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 512); EXPECT_EQ(h, 512);
    SDL_QueryTexture(s.textures[2], nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 256); EXPECT_EQ(h, 256);
    const auto name_font = s.name_font;
    const auto tables = s.rank_tables;
    // Again with the same image: the same glyphs.
    cards::card_hud_load_sprites(soft.r, g.img.bytes);
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.name_font, name_font);
    EXPECT_EQ(s.rank_tables, tables);
    // Without spr_card.bin: loaded, no card font, slot 1 empty.
    qv::SpriteGame plain(false);
    cards::card_hud_load_sprites(soft.r, plain.img.bytes);
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.card_glyphs, 0);
    EXPECT_EQ(s.textures[1], nullptr);
    EXPECT_NE(s.textures[5], nullptr);
    // A small spr_nick_comm.bin: no icon.
    qv::SpriteGame small;
    small.img.bytes[small.nick - 256 + 12 + 1] = 0x5F;
    small.img.bytes[small.nick - 256 + 12] = 0xFF;  // 0x5FFF
    cards::card_hud_load_sprites(soft.r, small.img.bytes);
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.textures[5], nullptr);
    // Released: no textures, the glyphs kept.
    cards::card_hud_release();
    EXPECT_EQ(s.loaded, 0);
    EXPECT_EQ(s.renderer, nullptr);
    for (SDL_Texture* t : s.textures) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(s.name_font, name_font);
}

}  // namespace
