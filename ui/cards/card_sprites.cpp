// Uploading the cut artwork: static ABGR8888 textures, blended, linear.
#include "ui/cards/card_sprites.h"

namespace cards {

namespace {

// Passes the game image to cut_game_sprites, uploads the sheets and the atlas, and keeps textures
// and glyph records in one shared record. A load starts with a release, so a second load does not
// leak the first set, and a texture that can't be made releases the rest. Absent sheets leave
// their slots null, and loaded still becomes 1.
SDL_Texture* make_texture(SDL_Renderer* r, int w, int h, const std::vector<std::uint32_t>& px) {
    // SDL reads w * h words from px, so a shorter vector would be read past its end.
    if (px.size() != std::size_t(w) * std::size_t(h))
        return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t)
        return nullptr;
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

}  // namespace

CardSprites& card_sprites() {
    static CardSprites sprites;
    return sprites;
}

// Must run while the renderer still exists: SDL frees a renderer's textures with it, and the
// handles kept here would dangle.
void card_hud_release() {
    CardSprites& c = card_sprites();
    for (SDL_Texture*& t : c.textures) {
        if (t)
            SDL_DestroyTexture(t);
        t = nullptr;
    }
    c.loaded = 0;
    c.card_glyphs = 0;
    c.renderer = nullptr;
}

void card_hud_load_sprites(SDL_Renderer* renderer, const std::vector<std::uint8_t>& image) {
    card_hud_release();
    CardSprites& c = card_sprites();
    c.renderer = renderer;
    if (!renderer)
        return;
    SpriteCut cut;
    if (!cut_game_sprites(image.data(), image.size(), cut))
        return;
    for (int i = 0; i < kSheetSlots; ++i) {
        const SpriteSheet& s = cut.sheets[std::size_t(i)];
        if (s.width <= 0)
            continue;
        c.textures[std::size_t(i)] = make_texture(renderer, s.width, s.height, cut.pixels[std::size_t(i)]);
        if (!c.textures[std::size_t(i)]) {
            card_hud_release();
            return;
        }
    }
    c.name_font = cut.name_font;
    c.rank_tables = cut.rank_tables;
    if (cut.card_glyphs) {
        c.card_font = cut.card_font;
        c.card_glyphs = 1;
    }
    c.textures[kAtlasSlot] = make_texture(renderer, GlyphAtlas::kSize, GlyphAtlas::kSize, cut.atlas.px);
    if (!c.textures[kAtlasSlot]) {
        card_hud_release();
        return;
    }
    c.loaded = 1;
}

}  // namespace cards
