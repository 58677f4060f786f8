// The card overlay's runs of glyphs, plates, lines and rank panel.
#include "ui/cards/card_hud.h"

#include <array>
#include <cstdlib>

#include "ui/cards/card_sprites.h"

namespace cards {

namespace {

// Draws both players' names, records, win streaks and ranks over the game picture, in a space 480
// units high that hud_view maps to pixels. card_hud_draw picks a layout for each side by kind:
// name plates for 1, match lines and the rank panel for 2. Text goes through run and rank glyphs
// through rank_run; both measure first, so that they can align right, and draw through blit.
// Glyphs and textures come from the shared card_sprites(), which must be loaded for the same
// renderer.
struct Rgba {
    Uint8 r, g, b, a;
};
constexpr Rgba kPlate{11, 20, 48, 200}, kRankBox{70, 74, 84, 170};
constexpr Rgba kStripe[2] = {{232, 53, 43, 255}, {58, 92, 255, 255}};
// The rank panel's band: its outer end, then its inner end.
constexpr float kBand[2][2][4] = {{{0.85f, 0.08f, 0.05f, 0.95f}, {1.0f, 0.8f, 0.1f, 0.0f}},
                                  {{0.15f, 0.35f, 1.0f, 0.95f}, {0.3f, 0.9f, 1.0f, 0.0f}}};

// Null for a slot outside the texture list, which blit takes as nothing to draw.
SDL_Texture* slot_texture(int slot) {
    const CardSprites& c = card_sprites();
    return slot >= 0 && slot < int(c.textures.size()) ? c.textures[std::size_t(slot)] : nullptr;
}

// A glyph at (x, y) of the space, w x h units; nothing for an empty one.
void blit(const HudView& v, const SpriteGlyph& g, float x, float y, float w, float h) {
    SDL_Texture* t = g.h == 0 ? nullptr : slot_texture(g.slot);
    if (!t)
        return;
    const SDL_Rect src{int(g.x), int(g.y), int(g.w), int(g.h)};
    const SDL_FRect dst{v.x0 + x * v.s, v.y0 + y * v.s, w * v.s, h * v.s};
    SDL_RenderCopyF(v.r, t, &src, &dst);
}

void fill(const HudView& v, float x, float y, float w, float h, Rgba c) {
    SDL_SetRenderDrawColor(v.r, c.r, c.g, c.b, c.a);
    const SDL_FRect box{v.x0 + x * v.s, v.y0 + y * v.s, w * v.s, h * v.s};
    SDL_RenderFillRectF(v.r, &box);
}

// Adding 0.5 rounds to nearest: 0.85 gives 217.25, stored as 217. Inputs must lie in 0 to 1 to fit
// a Uint8.
SDL_Color colour(const float (&c)[4]) {
    auto b = [](float f) { return Uint8(f * 255.0f + 0.5f); };
    return {b(c[0]), b(c[1]), b(c[2]), b(c[3])};
}

// Lower case is drawn with the capitals, and a byte outside 32 to 127 takes entry 0, the one for a
// space.
const SpriteGlyph& name_glyph(unsigned char b) {
    if (b >= 'a' && b <= 'z')
        b = static_cast<unsigned char>(b - 'a' + 'A');
    return card_sprites().name_font[b < 32 || b >= 128 ? 0 : b - 32];
}

// A byte missing from kCardLetters gets the blank glyph, which is static so that the returned
// reference stays valid.
const SpriteGlyph& card_glyph(unsigned char b) {
    static const SpriteGlyph blank{-1, 0, 0, 4, 0, 0, 15};
    for (int i = 0; i < kCardGlyphs; ++i)
        if (b == static_cast<unsigned char>(kCardLetters[i]))
            return card_sprites().card_font[std::size_t(i)];
    return blank;
}

// Draws text scaled from each glyph's design size to size, and returns its width in units. With
// right set, x is the right edge: a run 40 wide at x 632 starts at 592. Both loops must advance by
// the same amount, or right-aligned text would miss its edge.
template <class Pick>
float run(const HudView& v, const std::string& text, float x, float y, float size, bool right, float spacing,
          Pick pick) {
    if (text.empty())
        return 0;
    float width = 0;
    for (char ch : text) {
        const SpriteGlyph& g = pick(static_cast<unsigned char>(ch));
        width += g.w * (size / g.design) + spacing;
    }
    // The last glyph has no gap after it.
    width -= spacing;
    float pen = right ? x - width : x;
    for (char ch : text) {
        const SpriteGlyph& g = pick(static_cast<unsigned char>(ch));
        const float k = size / g.design;
        blit(v, g, pen, y + g.top * k, g.w * k, g.h * k);
        pen += g.w * k + spacing;
    }
    return width;
}

// The rank's glyphs at height h, centred on the line; the shadow first.
void rank_run(const HudView& v, int rank, float anchor, float centre, float h, float gap, bool right) {
    // Each pair is a table and a cell in it; a negative rank has an empty list and draws nothing.
    const auto& list = rank_glyph_list(rank);
    if (list.empty())
        return;
    const CardSprites& c = card_sprites();
    float width = 0;
    for (auto [t, cell] : list) {
        const SpriteGlyph& g = c.rank_tables[std::size_t(t)][std::size_t(cell)];
        width += g.w * (h / g.design) + gap;
    }
    width -= gap;
    SDL_Texture* atlas = c.textures[kAtlasSlot];
    auto draw = [&](float at, float mid) {
        float pen = right ? at - width : at;
        for (auto [t, cell] : list) {
            const SpriteGlyph& g = c.rank_tables[std::size_t(t)][std::size_t(cell)];
            const float k = h / g.design;
            blit(v, g, pen, mid - g.h * k / 2, g.w * k, g.h * k);
            pen += g.w * k + gap;
        }
    };
    // The colour mod stays on the shared atlas texture, so it must go back to white before the
    // real glyphs, or they and later text would come out black.
    if (atlas)
        SDL_SetTextureColorMod(atlas, 0, 0, 0);
    draw(anchor + 1.2f, centre + 1.2f);
    if (atlas)
        SDL_SetTextureColorMod(atlas, 255, 255, 255);
    draw(anchor, centre);
}

// Side 0 is the left player, 1 the right. The compact form leaves out the backing plate and
// stripe. limit is a right edge: the rank's when sprites are on, the record line's when the rank
// is plain text at the left.
void name_plate(const HudView& v, const CardHudPlayer& p, int side, bool compact) {
    const float top = compact ? 5 : 26;
    const float name_x = compact ? (side ? 390 : 30) : (side ? 398 : 16);
    const float name_y = compact ? 11 : 32;
    const float limit = compact ? (side ? 609 : 249) : (side ? 623 : 241);
    if (!compact) {
        fill(v, side ? 392 : 6, 26, 241, 62, kPlate);
        fill(v, side ? 629 : 6, 26, 4, 62, kStripe[side]);
    }
    draw_name_text(v, p.name, name_x, name_y, 22, false);
    if (v.sprites) {
        if (p.rank >= 0)
            draw_rank_plate(v, p, limit, top + 16);
        if (compact && card_sprites().card_glyphs) {
            // Widened before adding so that the total cannot overflow 32 bits. 12 wins and 8
            // losses give "M20 12W 8L R60%".
            const std::string line = "M" + std::to_string(std::int64_t{p.wins} + p.losses) + " " + record_text(p, true);
            draw_card_text(v, line, name_x + 2, top + 43, 14, false);
        } else {
            draw_record_line(v, p, false, name_x + 2, top + 41, 17);
        }
        return;
    }
    if (p.rank >= 0)
        draw_name_text(v, p.rank_text, name_x + 2, top + 42, 13, false);
    draw_record_line(v, p, true, limit, top + 43, 12);
}

void rank_panel(const HudView& v, const CardHudPlayer& p, int side) {
    const bool right = side == 1;
    fill(v, right ? 382 : 8, 372, 250, 26, kRankBox);
    draw_record_line(v, p, right, right ? 624 : 16, 377, 15);
    // The band runs from the screen's side to the inner edge of the box above; on the left that is
    // 8 + 250 = 258.
    const float outer = right ? 632 : 8, inner = right ? 382 : 258;
    const SDL_Color out = colour(kBand[side][0]), in = colour(kBand[side][1]);
    auto at = [&v](float x, float y) { return SDL_FPoint{v.x0 + x * v.s, v.y0 + y * v.s}; };
    const SDL_Vertex band[4] = {{at(outer, 404), out, {0, 0}},
                                {at(inner, 404), in, {0, 0}},
                                {at(outer, 436), out, {0, 0}},
                                {at(inner, 436), in, {0, 0}}};
    // Two triangles sharing the edge between corners 1 and 2. The inner corners have alpha 0, so
    // the band fades out towards the middle, which relies on the blend mode set in card_hud_draw.
    const int order[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(v.r, nullptr, band, 4, order, 6);
    if (SDL_Texture* icon = card_sprites().textures[5]) {
        const SDL_FRect dst{v.x0 + (right ? 592 : 8) * v.s, v.y0 + 400 * v.s, 40 * v.s, 40 * v.s};
        SDL_RenderCopyF(v.r, icon, nullptr, &dst);
    }
    if (v.sprites)
        draw_rank_panel(v, p, right ? 584 : 56, right);
    else
        draw_name_text(v, p.rank_text, right ? 584 : 56, 408, 24, right);
}

// panel_flag moves the rank from beside the name to the panel below and hides the streak.
void match_lines(const HudView& v, const CardHudPlayer& p, int side, bool panel_flag) {
    const bool right = side == 1;
    const float x = right ? 632 : 8;
    const float w = draw_name_text(v, p.name, x, 81, 13, right);
    if (!panel_flag && p.streak > 0)
        draw_name_text(v, streak_text(p.streak), x, 97, 13, right);
    if (!panel_flag && p.rank >= 0) {
        // Starts 6 units past the drawn name: a name 100 wide puts the rank's left edge at 114 on
        // the left side, or its right edge at 526 on the right.
        const float bx = right ? 632 - w - 6 : 8 + w + 6;
        if (v.sprites)
            draw_rank_beside_name(v, p, bx, right);
        else
            draw_name_text(v, p.rank_text, bx, 82, 11, right);
    }
    if (panel_flag && p.rank >= 0)
        rank_panel(v, p, side);
}

}  // namespace

std::string streak_text(std::int32_t streak) { return std::to_string(streak) + (streak == 1 ? " WIN" : " WINS"); }

// Scales by height and centres a 4:3 area across the picture. A 1920 x 1080 picture gives a scale
// of 2.25 and an x0 of 240, so x 632 lands at pixel 1662.
HudView hud_view(SDL_Renderer* r, const SDL_FRect& game, bool sprites) {
    HudView v;
    v.r = r;
    v.s = game.h / 480.0f;
    v.x0 = game.x + (game.w - game.h * 4.0f / 3.0f) / 2.0f;
    v.y0 = game.y;
    v.sprites = sprites;
    return v;
}

// The negative spacing pulls letters together in proportion to size, by 0.88 units at size 22.
float draw_name_text(const HudView& v, const std::string& text, float x, float y, float size, bool right) {
    return run(v, text, x, y, size, right, -0.04f * size, name_glyph);
}

// Draws nothing and returns 0 without the card glyphs, so callers that need the text shown test
// card_glyphs first.
float draw_card_text(const HudView& v, const std::string& text, float x, float y, float size, bool right) {
    if (!card_sprites().card_glyphs)
        return 0;
    return run(v, text, x, y, size, right, 0.5f, card_glyph);
}

std::int64_t record_rate(std::int32_t wins, std::int32_t losses) {
    // 64 bits: a hand-edited record past 21 million wins must not wrap.
    const std::int64_t total = std::int64_t{wins} + losses;
    // Half the total is added to round to nearest: 2 wins and 1 loss give 201 / 3 = 67. No games
    // gives 0 instead of a division by zero.
    return total == 0 ? 0 : (std::int64_t{wins} * 100 + total / 2) / total;
}

std::string record_text(const CardHudPlayer& p, bool card_font) {
    return std::to_string(p.wins) + "W " + std::to_string(p.losses) + (card_font ? "L R" : "L ") +
           std::to_string(record_rate(p.wins, p.losses)) + "%";
}

// Falls back to the name font, whose text has no R before the rate, when sprites are off or the
// card glyphs are absent.
void draw_record_line(const HudView& v, const CardHudPlayer& p, bool right, float x, float y, float size) {
    if (card_sprites().card_glyphs && v.sprites)
        draw_card_text(v, record_text(p, true), x, y, size, right);
    else
        draw_name_text(v, record_text(p, false), x, y, size, right);
}

// Entry 0 stays empty for a negative rank, and rank n is at n + 1. The table is built on first use
// and kept, so the returned references stay valid.
const std::vector<std::pair<int, int>>& rank_glyph_list(int rank) {
    using List = std::vector<std::pair<int, int>>;
    static const std::array<List, 32> lists = [] {
        std::array<List, 32> l;
        for (int r = 0; r < 10; ++r)
            l[std::size_t(r) + 1] = {{0, 10 - r - 1}, {0, 10}};
        l[11] = {{0, 19}, {0, 11}};
        for (int r = 11; r < 20; ++r)
            l[std::size_t(r) + 1] = {{0, r - 10}, {0, 11}};
        l[21] = {{2, 7}, {2, 5}};
        l[22] = {{2, 6}, {2, 5}};
        l[23] = {{0, 17}, {2, 5}};
        l[24] = {{0, 16}, {2, 3}};
        l[25] = {{2, 1}, {2, 3}};
        l[26] = {{0, 23}, {2, 3}};
        l[27] = {{0, 15}, {2, 2}};
        l[28] = {{2, 0}, {2, 2}};
        l[29] = {{0, 21}, {2, 2}};
        l[30] = {{1, 15}, {0, 12}, {0, 17}};
        l[31] = {{0, 12}, {0, 17}};
        return l;
    }();
    // Ranks above 30 share the last entry, so no rank reads past the table.
    return lists[rank < 0 ? 0 : std::size_t(rank > 30 ? 30 : rank) + 1];
}

void draw_rank_plate(const HudView& v, const CardHudPlayer& p, float right_limit, float centre) {
    rank_run(v, p.rank, right_limit, centre, 32, 1, true);
}

void draw_rank_beside_name(const HudView& v, const CardHudPlayer& p, float x, bool right) {
    rank_run(v, p.rank, x, 88, 17, 0.5f, right);
}

// Centre 420 is the middle of the panel's band, which spans 404 to 436.
void draw_rank_panel(const HudView& v, const CardHudPlayer& p, float x, bool right) {
    rank_run(v, p.rank, x, 420, 34, 3, right);
}

bool card_sprites_wanted() {
    // Read once per run: the variable turns the sprites off by being set, even to an empty value,
    // and later changes have no effect.
    static const bool wanted = std::getenv("OMBREL_CARD_LETTERS") == nullptr;
    return wanted;
}

void card_hud_draw(SDL_Renderer* r, int kind, bool panel_flag, const CardHudPlayer players[2], const SDL_FRect& game,
                   bool compact, bool sprites) {
    const CardSprites& c = card_sprites();
    // Textures belong to the renderer that made them, so another renderer draws nothing.
    if (!c.loaded || !r || r != c.renderer || (kind != 1 && kind != 2))
        return;
    const HudView v = hud_view(r, game, sprites);
    // Plates and the band are translucent and need blending; the mode stays set on the renderer
    // afterwards.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (int side = 0; side < 2; ++side) {
        const CardHudPlayer& p = players[side];
        if (p.present != 1)
            continue;
        if (kind == 1) {
            if (p.panels)
                name_plate(v, p, side, compact);
        } else if (p.panels) {
            match_lines(v, p, side, panel_flag);
        } else if (!panel_flag && p.streak > 0) {
            // Without panels the streak takes the name's row at 81 instead of the one below it.
            draw_name_text(v, streak_text(p.streak), side ? 632 : 8, 81, 13, side == 1);
        }
    }
}

}  // namespace cards
