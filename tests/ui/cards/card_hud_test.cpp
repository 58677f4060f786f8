// The card overlay drawn on a software renderer and read back: the space
// over the picture, plate colours, the rank panel and its band, the rank
// glyphs' shadow, streaks, capitals, and the record line's numbers.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstring>
#include <vector>

#include "tests/support/sprite_game.h"
#include "ui/cards/card_hud.h"
#include "ui/cards/card_sprites.h"

namespace {

using cards::CardHudPlayer;

// One software-rendered screen per test. The sprites it loads are shared state behind
// cards::card_sprites(), and its destructor releases them, so two Targets must not be alive
// together: the end of one would empty the other's sprites.
struct Target {
    int w, h;
    SDL_Surface* surface;
    SDL_Renderer* r;
    Target(int width, int height, Uint8 grey = 0)
        : w(width), h(height), surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888)),
          r(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {
        // Built for the first Target and kept for the whole run. The load below is still needed
        // for each Target, because textures belong to the renderer that made them.
        static const qv::SpriteGame game;
        cards::card_hud_load_sprites(r, game.img.bytes);
        clear(grey);
    }
    ~Target() {
        // The order matters: the sprites' textures go while their renderer still exists, and the
        // surface goes last because the software renderer draws into it.
        cards::card_hud_release();
        if (r) SDL_DestroyRenderer(r);
        if (surface) SDL_FreeSurface(surface);
    }
    void clear(Uint8 grey) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, grey, grey, grey, 255);
        SDL_RenderClear(r);
    }
    std::vector<std::uint32_t> read() {
        std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), w * 4);
        return px;
    }
    std::array<int, 3> at(int x, int y) {
        std::uint32_t p = 0;
        const SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ABGR8888, &p, 4);
        // Red sits in the low byte of this packed format, so an opaque {232, 53, 43} is read as
        // 0xFF2B35E8 and taken apart by shifts of 0, 8 and 16.
        return {int(p & 255), int(p >> 8 & 255), int(p >> 16 & 255)};
    }
    // Pixels in the box that differ from the background.
    int drawn(int x0, int y0, int x1, int y1, std::uint32_t background) {
        // x1 and y1 lie just outside the box. Alpha is masked off before comparing, so background
        // must have a zero top byte, as the 0 for black has.
        const auto px = read();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (px[std::size_t(y) * std::size_t(w) + std::size_t(x)] & 0xFFFFFF) != background;
        return n;
    }
};

void near(std::array<int, 3> got, std::array<int, 3> want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[std::size_t(i)], want[std::size_t(i)], 2) << what << " channel " << i;
}

CardHudPlayer player(const char* name, int rank = -1, int streak = 0) {
    CardHudPlayer p;
    p.present = 1;
    p.name = name;
    p.rank = rank;
    p.rank_text = "1ST DAN";
    p.wins = 2, p.losses = 1;
    p.panels = 1;
    p.streak = streak;
    return p;
}

TEST(CardOverlay, SpaceOverThePicture) {
    // The scale is 1080 / 480 = 2.25, the 640-wide space becomes 1440 pixels, and the spare 480 is
    // split into 240 on each side. A picture moved to (100, 50) takes the origin along: 100 + 240
    // = 340.
    const cards::HudView v = cards::hud_view(nullptr, {0, 0, 1920, 1080}, true);
    EXPECT_FLOAT_EQ(v.s, 2.25f);
    EXPECT_FLOAT_EQ(v.x0, 240.0f);
    const cards::HudView moved = cards::hud_view(nullptr, {100, 50, 1920, 1080}, true);
    EXPECT_FLOAT_EQ(moved.x0, 340.0f);
    EXPECT_FLOAT_EQ(moved.y0, 50.0f);
    // On the screen: player 1's stripe at (7, 50) of the space.
    Target t(1920, 1080);
    ASSERT_NE(t.r, nullptr) << SDL_GetError();
    ASSERT_EQ(cards::card_sprites().loaded, 1);
    const CardHudPlayer both[2] = {player(""), player("")};
    cards::card_hud_draw(t.r, 1, false, both, {0, 0, 1920, 1080}, false, true);
    // Space (7, 50) lands at 240 + 7 * 2.25 = 255.75 and 50 * 2.25 = 112.5. The next sample is two
    // pixels left of the space's edge at 240 and has to stay black.
    near(t.at(256, 112), {232, 53, 43}, "stripe at 1920 x 1080");
    near(t.at(238, 112), {0, 0, 0}, "left of the 4:3 middle");
}

TEST(CardOverlay, RankGlyphLists) {
    using L = std::vector<std::pair<int, int>>;
    EXPECT_TRUE(cards::rank_glyph_list(-1).empty());
    EXPECT_EQ(cards::rank_glyph_list(0), (L{{0, 9}, {0, 10}}));
    EXPECT_EQ(cards::rank_glyph_list(9), (L{{0, 0}, {0, 10}}));
    EXPECT_EQ(cards::rank_glyph_list(10), (L{{0, 19}, {0, 11}}));
    EXPECT_EQ(cards::rank_glyph_list(15), (L{{0, 5}, {0, 11}}));
    EXPECT_EQ(cards::rank_glyph_list(20), (L{{2, 7}, {2, 5}}));
    EXPECT_EQ(cards::rank_glyph_list(29), (L{{1, 15}, {0, 12}, {0, 17}}));
    EXPECT_EQ(cards::rank_glyph_list(30), (L{{0, 12}, {0, 17}}));
    // Compares addresses, so rank_glyph_list has to return a reference to a kept list, and rank 35
    // has to share the one for rank 30 instead of holding an equal copy.
    EXPECT_EQ(&cards::rank_glyph_list(35), &cards::rank_glyph_list(30));
}

TEST(CardOverlay, RecordLineAndStreakTexts) {
    struct Case {
        int wins, losses;
        const char* card, *letters;
    } cases[] = {
        {0, 0, "0W 0L R0%", "0W 0L 0%"},
        {2, 1, "2W 1L R67%", "2W 1L 67%"},
        {1, 2, "1W 2L R33%", "1W 2L 33%"},
        // A hand-edited record: 32-bit arithmetic would wrap.
        {30000000, 0, "30000000W 0L R100%", "30000000W 0L 100%"},
        {2000000000, 2000000000, "2000000000W 2000000000L R50%", "2000000000W 2000000000L 50%"},
    };
    // No games at all gives 0% without dividing by zero; 2 of 3 rounds up to 67 and 1 of 3 down to
    // 33.
    for (const Case& c : cases) {
        CardHudPlayer p;
        p.wins = c.wins, p.losses = c.losses;
        EXPECT_EQ(cards::record_text(p, true), c.card);
        EXPECT_EQ(cards::record_text(p, false), c.letters);
    }
    // 21474837 is the smallest win count whose product with 100, here 2147483700, passes the
    // signed 32-bit limit of 2147483647.
    EXPECT_EQ(cards::record_rate(21474837, 1), 100);
    EXPECT_EQ(cards::streak_text(1), "1 WIN");
    EXPECT_EQ(cards::streak_text(2), "2 WINS");
}

TEST(CardOverlay, PlateColours) {
    Target t(640, 480);
    ASSERT_NE(t.r, nullptr) << SDL_GetError();
    const CardHudPlayer both[2] = {player(""), player("")};
    // At 640 x 480 the scale is 1 and the origin 0, so the points sampled below are positions in
    // the overlay's own space.
    cards::card_hud_draw(t.r, 1, false, both, {0, 0, 640, 480}, false, true);
    near(t.at(100, 50), {9, 16, 38}, "player 1's plate");
    near(t.at(500, 50), {9, 16, 38}, "player 2's plate");
    near(t.at(7, 50), {232, 53, 43}, "player 1's stripe");
    near(t.at(630, 50), {58, 92, 255}, "player 2's stripe");
    near(t.at(320, 50), {0, 0, 0}, "between the plates");
    // Compact: no box, no stripe.
    t.clear(0);
    cards::card_hud_draw(t.r, 1, false, both, {0, 0, 640, 480}, true, true);
    near(t.at(100, 50), {0, 0, 0}, "compact");
    near(t.at(7, 50), {0, 0, 0}, "compact stripe");
    // Nothing for another kind, another renderer, or a side without panels.
    t.clear(0);
    cards::card_hud_draw(t.r, 3, false, both, {0, 0, 640, 480}, false, true);
    CardHudPlayer no_panels[2] = {player(""), player("")};
    no_panels[0].panels = no_panels[1].panels = 0;
    cards::card_hud_draw(t.r, 1, false, no_panels, {0, 0, 640, 480}, false, true);
    EXPECT_EQ(t.drawn(0, 0, 640, 480, 0), 0);
}

TEST(CardOverlay, RankPanelAndBand) {
    Target t(640, 480);
    ASSERT_NE(t.r, nullptr) << SDL_GetError();
    // With the panel flag and no rank: no panel, no streak, no small rank.
    CardHudPlayer none[2] = {player("A", -1, 3), player("A", -1, 3)};
    cards::card_hud_draw(t.r, 2, true, none, {0, 0, 640, 480}, false, true);
    EXPECT_EQ(t.drawn(0, 95, 640, 480, 0), 0);
    EXPECT_GT(t.drawn(0, 81, 640, 95, 0), 0);  // the names
    const CardHudPlayer ranked[2] = {player("A", 9), player("A", 9)};
    // Drawn over the names without a clear. The samples below lie at y 396 and lower down, where
    // the first count has just shown an untouched background.
    cards::card_hud_draw(t.r, 2, true, ranked, {0, 0, 640, 480}, false, true);
    near(t.at(250, 396), {47, 49, 56}, "player 1's box");
    near(t.at(390, 396), {47, 49, 56}, "player 2's box");
    const auto p1 = t.at(200, 406), p2 = t.at(440, 406);
    EXPECT_GT(p1[0], p1[2]) << "player 1's band is red";
    EXPECT_GT(p2[2], p2[0]) << "player 2's band is blue";
    const auto outer = t.at(60, 430), inner = t.at(250, 430);
    EXPECT_GT(outer[0], inner[0] + 60) << "the band fades inwards";
    near(t.at(20, 420), {0, 255, 0}, "the icon");
}

TEST(CardOverlay, RankGlyphsCastTheirShadow) {
    Target t(200, 200, 100);
    ASSERT_NE(t.r, nullptr) << SDL_GetError();
    // Shows a small piece of the space at four times its size: pixel (37, 80) is the point ((37 +
    // 200) / 4, (80 + 1600) / 4) = (59.25, 420). The grey of 100 lets both a white glyph and a
    // black shadow stand out.
    cards::HudView v{t.r, 4, -200, -1600, true};
    const CardHudPlayer p = player("", 9);
    cards::draw_rank_panel(v, p, 56, false);
    near(t.at(37, 80), {255, 255, 255}, "the glyph");
    // The shadow, black over the grey (filtering leaves a little through).
    for (auto [x, y] : {std::pair{37, 93}, std::pair{50, 80}})
        for (int c : t.at(x, y)) EXPECT_LT(c, 30) << x << ", " << y;
    near(t.at(37, 60), {100, 100, 100}, "above it");
    // A colour mod stays on a texture until it is set again, so a tint left on texture 6 would
    // carry over to whatever is drawn from it next. Starting at 0 makes a failed query fail the
    // sum, which reaches 765 only when all three channels are 255.
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetTextureColorMod(cards::card_sprites().textures[6], &r, &g, &b);
    EXPECT_EQ(r + g + b, 3 * 255);
}

TEST(CardOverlay, StreaksAndCapitals) {
    Target t(640, 480);
    ASSERT_NE(t.r, nullptr) << SDL_GetError();
    struct Case {
        int streak;
        bool panel_flag;
        bool shows;
    } cases[] = {{1, false, true}, {2, false, true}, {0, false, false}, {3, true, false}};
    for (const Case& c : cases) {
        t.clear(0);
        CardHudPlayer both[2] = {player("", -1, c.streak), player("", -1, c.streak)};
        // With panels at 0, blank names and no rank, what gets drawn is the streak, which must
        // show without the panels.
        both[0].panels = both[1].panels = 0;
        cards::card_hud_draw(t.r, 2, c.panel_flag, both, {0, 0, 640, 480}, false, true);
        EXPECT_EQ(t.drawn(8, 81, 60, 100, 0) > 0, c.shows) << "player 1, streak " << c.streak;
        EXPECT_EQ(t.drawn(580, 81, 632, 100, 0) > 0, c.shows) << "player 2, streak " << c.streak;
        EXPECT_EQ(t.drawn(60, 0, 580, 480, 0), 0);
    }
    // Lower case draws as capitals; each byte of UTF-8 advances like a space.
    const cards::HudView v = cards::hud_view(t.r, {0, 0, 640, 480}, true);
    t.clear(0);
    const float upper = cards::draw_name_text(v, "WIN", 10, 10, 32, false);
    const auto a = t.read();
    t.clear(0);
    const float lower = cards::draw_name_text(v, "win", 10, 10, 32, false);
    EXPECT_EQ(a, t.read());
    EXPECT_FLOAT_EQ(upper, lower);
    // Guards the comparisons above, which two blank draws of width 0 would pass as well.
    EXPECT_GT(upper, 0);
    // Two bytes make two advances of 12.8 - 1.28 = 11.52, with 1.28 given back after the last:
    // 24.32 in all. An empty name must return 0, not that left-over 1.28.
    EXPECT_NEAR(cards::draw_name_text(v, "\xC3\xA9", 10, 10, 32, false), 2 * (12.8f - 1.28f) + 1.28f, 1e-4);
    EXPECT_FLOAT_EQ(cards::draw_name_text(v, "", 10, 10, 32, false), 0);
}

TEST(CardOverlay, NothingWithoutTheSprites) {
    Target t(640, 480);
    ASSERT_NE(t.r, nullptr) << SDL_GetError();
    // Target's destructor releases again, so card_hud_release has to bear being called twice in a
    // row.
    cards::card_hud_release();
    const CardHudPlayer both[2] = {player("A"), player("A")};
    cards::card_hud_draw(t.r, 1, false, both, {0, 0, 640, 480}, false, true);
    EXPECT_EQ(t.drawn(0, 0, 640, 480, 0), 0);
}

}  // namespace
