// What the front end hands the card overlay and the card panels each frame:
// who has a card, the profile's name, the rank's badge and the record line.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/frontend/frontend_cards.h"
#include "app/settings/settings.h"
#include "tests/support/sprite_game.h"
#include "ui/cards/card_sprites.h"
#include "ui/menu.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace {

struct Fixture {
    Settings s;
    looks::Store looks;
    unlocks::Store unlocks;
    frontend::CardFrame f;
    Fixture() {
        s.card_panels = true;
        s.card_style = 2;
        looks.player1 = 0;
        looks.player2 = 1;
        looks.profiles[1].name = "Bob";
        f.round.phase = 1;
        f.round.p1_present = f.round.p2_present = 1;
        f.round.p1_fighter = 0;
        f.round.p2_fighter = 13;  // Dural: no rank
    }
};

TEST(PlayerCard, PanelsFilledFromTheProfiles) {
    struct Case {
        int points, wins, losses;
        const char *badge, *unit, *record;
        bool word;
    } cases[] = {
        {0, 2, 1, "10", "KYU", "2W 1L \xC2\xB7 67%", false},
        {20, 1, 2, "1", "DAN", "1W 2L \xC2\xB7 33%", false},
        {24, 0, 0, "2", "DAN", "0W 0L \xC2\xB7 0%", false},
        // A hand-edited unlocks.ini: 32-bit arithmetic would wrap.
        {0, 50000000, 0, "10", "KYU", "50000000W 0L \xC2\xB7 100%", false},
    };
    for (const Case& c : cases) {
        Fixture x;
        unlocks::Fighter& u = x.unlocks.fighters[0][0];
        u.points = c.points, u.wins = c.wins, u.losses = c.losses;
        ui::PlayerCardPanel out[2];
        frontend::fill_player_card_panels(1, true, x.f, x.looks, x.unlocks, x.s, out);
        ASSERT_TRUE(out[0].shown);
        EXPECT_EQ(out[0].name, tr::str({tr::CU_PROFILE}) + " 1");
        EXPECT_EQ(out[0].badge, c.badge) << c.points;
        EXPECT_EQ(out[0].badge_unit, c.unit) << c.points;
        EXPECT_EQ(out[0].record, c.record);
        EXPECT_EQ(out[0].rank, unlocks::rank_name(unlocks::rank_from_points(c.points)));
        EXPECT_EQ(out[0].word, c.word);
        // Player 2 plays Dural: a card with a name and no rank.
        ASSERT_TRUE(out[1].shown);
        EXPECT_EQ(out[1].name, "Bob");
        EXPECT_TRUE(out[1].badge.empty());
        EXPECT_TRUE(out[1].record.empty());
    }
    Fixture x;
    x.unlocks.fighters[0][0].points = 150;  // rank 20: the title word
    ui::PlayerCardPanel out[2];
    frontend::fill_player_card_panels(2, true, x.f, x.looks, x.unlocks, x.s, out);
    EXPECT_TRUE(out[0].word);
    EXPECT_EQ(out[0].badge, unlocks::rank_name(20));
    EXPECT_TRUE(out[0].badge_unit.empty());
}

TEST(PlayerCard, PanelsOnlyForCardsInAFrameWithAPicture) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        bool drawn;
        void (*change)(Fixture&);
        bool p1, p2;
    } cases[] = {
        {"both", 1, true, [](Fixture&) {}, true, true},
        {"kind 0", 0, true, [](Fixture&) {}, false, false},
        {"no picture", 1, false, [](Fixture&) {}, false, false},
        {"player 1 without a card", 1, true, [](Fixture& x) { x.s.no_card_p1 = true; }, false, true},
        {"player 2 not in the game", 2, true, [](Fixture& x) { x.f.round.p2_present = 0; }, true, false},
    };
    for (const Case& c : cases) {
        Fixture x;
        c.change(x);
        ui::PlayerCardPanel out[2];
        out[0].name = "stale";
        frontend::fill_player_card_panels(c.kind, c.drawn, x.f, x.looks, x.unlocks, x.s, out);
        EXPECT_EQ(out[0].shown, c.p1) << c.what;
        EXPECT_EQ(out[1].shown, c.p2) << c.what;
        if (!c.p1) {
            EXPECT_TRUE(out[0].name.empty()) << c.what;
        }
    }
}

TEST(CardOverlay, PlayersFilledFromTheProfiles) {
    Fixture x;
    x.unlocks.fighters[0][0] = {20, 5, 3, {}, {}};
    cards::CardHudPlayer out[2];
    frontend::fill_card_hud_players(x.f, x.looks, x.unlocks, x.s, out);
    EXPECT_EQ(out[0].present, 1);
    EXPECT_EQ(out[0].rank, 10);
    EXPECT_EQ(out[0].rank_text, unlocks::rank_name(10));
    EXPECT_EQ(out[0].wins, 5);
    EXPECT_EQ(out[0].losses, 3);
    EXPECT_EQ(out[0].panels, 1);
    EXPECT_EQ(out[1].name, "Bob");
    EXPECT_EQ(out[1].rank, -1);
    x.s.card_panels = false;
    x.s.no_card_p2 = true;
    frontend::fill_card_hud_players(x.f, x.looks, x.unlocks, x.s, out);
    EXPECT_EQ(out[0].panels, 0);
    EXPECT_EQ(out[1].present, 0);
    // The game draws its own cards unless they are drawn over.
    EXPECT_FALSE(frontend::game_draws_cards(x.s));
    x.s.card_panels = true;
    x.s.card_style = 1;
    EXPECT_TRUE(frontend::game_draws_cards(x.s));
}

// The layer in a frame: the sprites loaded on the first frame, again after a
// renderer reset and for another game image; the panels only when the
// sprites did not draw the frame.
TEST(PlayerCard, LayerLoadsTheSpritesAndStandsThePanelsAside) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    ui::game_menu menu;
    ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
    const qv::SpriteGame game;
    const std::vector<std::uint8_t> no_sprites(4096, 0);
    Fixture x;
    const SDL_FRect picture{0, 0, 640, 480};
    {
        frontend::CardLayer layer;
        layer.draw(r, picture, true, game.img.bytes, x.f, x.looks, x.unlocks, x.s, menu);
        EXPECT_EQ(cards::card_sprites().loaded, 1);
        EXPECT_TRUE(menu.panels_markup().empty());
        // The textures may be gone after a reset: loaded again.
        cards::card_hud_release();
        layer.lost = true;
        layer.draw(r, picture, true, game.img.bytes, x.f, x.looks, x.unlocks, x.s, menu);
        EXPECT_EQ(cards::card_sprites().loaded, 1);
        EXPECT_FALSE(layer.lost);
        // Another image without the sprite files: the panels show.
        layer.draw(r, picture, true, no_sprites, x.f, x.looks, x.unlocks, x.s, menu);
        EXPECT_EQ(cards::card_sprites().loaded, 0);
        EXPECT_NE(menu.panels_markup().find("cpanel"), std::string::npos);
        // The game draws its own cards, or no picture was drawn: none.
        x.s.card_style = 0;
        layer.draw(r, picture, true, no_sprites, x.f, x.looks, x.unlocks, x.s, menu);
        EXPECT_TRUE(menu.panels_markup().empty());
        x.s.card_style = 2;
        layer.draw(r, picture, false, no_sprites, x.f, x.looks, x.unlocks, x.s, menu);
        EXPECT_TRUE(menu.panels_markup().empty());
    }
    // Released with the layer, before the renderer goes.
    EXPECT_EQ(cards::card_sprites().renderer, nullptr);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace
