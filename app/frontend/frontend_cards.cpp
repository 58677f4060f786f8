#include "app/frontend/frontend_cards.h"

#include <algorithm>
#include <string>

#include "app/settings/settings.h"
#include "ui/cards/card_sprites.h"
#include "ui/menu.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace frontend {

namespace {

struct Seat {
    int profile = 0;
    int fighter = -1;  // -1: no fighter with a rank
};

Seat seat_of(const CardFrame& f, const looks::Store& looks, int player) {
    Seat s;
    s.profile = std::clamp(player == 0 ? looks.player1 : looks.player2, 0, looks::kProfiles - 1);
    const int32_t fighter = player == 0 ? f.round.p1_fighter : f.round.p2_fighter;
    if (fighter >= 0 && fighter < 16 && fighter != int32_t(naomi2::kFighterDural))
        s.fighter = fighter;
    return s;
}

std::string profile_name(const looks::Store& looks, int profile) {
    const std::string& n = looks.profiles[std::size_t(profile)].name;
    return n.empty() ? tr::str({tr::CU_PROFILE}) + " " + std::to_string(profile + 1) : n;
}

}  // namespace

bool game_draws_cards(const Settings& s) { return s.card_panels && s.card_style < 2; }

bool card_flag(const CardFrame& f, const Settings& s, int player) {
    return player == 0 ? f.round.p1_present && !s.no_card_p1 : f.round.p2_present && !s.no_card_p2;
}

void fill_card_hud_players(const CardFrame& f, const looks::Store& looks, const unlocks::Store& unlocks,
                           const Settings& s, cards::CardHudPlayer out[2]) {
    for (int p = 0; p < 2; ++p) {
        cards::CardHudPlayer& c = out[p];
        c = {};
        if (!card_flag(f, s, p))
            continue;
        const Seat seat = seat_of(f, looks, p);
        c.present = 1;
        c.name = profile_name(looks, seat.profile);
        c.panels = s.card_panels ? 1 : 0;
        if (seat.fighter >= 0) {
            const unlocks::Fighter& u = unlocks.fighters[std::size_t(seat.profile)][std::size_t(seat.fighter)];
            c.rank = unlocks::rank_from_points(u.points);
            c.rank_text = unlocks::rank_name(c.rank);
            c.wins = u.wins;
            c.losses = u.losses;
        }
    }
}

void fill_player_card_panels(std::uint32_t kind, bool picture_drawn, const CardFrame& f, const looks::Store& looks,
                             const unlocks::Store& unlocks, const Settings& s, ui::PlayerCardPanel out[2]) {
    for (int p = 0; p < 2; ++p)
        out[p] = {};
    if (kind == 0 || !picture_drawn)
        return;
    for (int p = 0; p < 2; ++p) {
        if (!card_flag(f, s, p))
            continue;
        ui::PlayerCardPanel& c = out[p];
        const Seat seat = seat_of(f, looks, p);
        c.shown = true;
        c.name = profile_name(looks, seat.profile);
        if (seat.fighter < 0)
            continue;
        const unlocks::Fighter& u = unlocks.fighters[std::size_t(seat.profile)][std::size_t(seat.fighter)];
        const int32_t r = unlocks::rank_from_points(u.points);
        if (r < 10) {
            c.badge = std::to_string(10 - r);
            c.badge_unit = tr::str({tr::UN_BADGE_KYU});
        } else if (r == 10) {
            c.badge = tr::str({tr::UN_BADGE_DAN_1});
            c.badge_unit = tr::str({tr::UN_BADGE_DAN});
        } else if (r < 20) {
            c.badge = std::to_string(r - 9);
            c.badge_unit = tr::str({tr::UN_BADGE_DAN});
        } else {
            c.badge = unlocks::rank_name(r);
            c.word = true;
        }
        c.rank = unlocks::rank_name(r);
        const std::string wins = std::to_string(u.wins), losses = std::to_string(u.losses),
                          rate = std::to_string(cards::record_rate(u.wins, u.losses));
        c.record = tr::format({tr::UN_PANEL_RECORD}, {{"wins", wins}, {"losses", losses}, {"rate", rate}});
    }
}

void CardLayer::draw(SDL_Renderer* r, const SDL_FRect& picture, bool picture_drawn,
                     const std::vector<std::uint8_t>& rom, const CardFrame& f, const looks::Store& looks,
                     const unlocks::Store& unlocks, const Settings& s, ui::game_menu& menu) {
    // Loaded on the first frame, for another game image, another renderer
    // or after a reset that may have taken the textures.
    if (r && (lost || rom.data() != rom_ || r != renderer_)) {
        cards::card_hud_load_sprites(r, rom);
        rom_ = rom.data();
        renderer_ = r;
        lost = false;
    }
    const bool own = game_draws_cards(s);
    const std::uint32_t kind = !s.hud || f.free_camera || f.menu_open ? 0 : f.round.phase;
    if (picture_drawn && kind != 0 && !own) {
        cards::CardHudPlayer players[2];
        fill_card_hud_players(f, looks, unlocks, s, players);
        cards::card_hud_draw(r, int(kind), f.round.match_start != 0, players, picture, f.compact, f.sprites);
    }
    ui::PlayerCardPanel panels[2];
    fill_player_card_panels(kind, picture_drawn, f, looks, unlocks, s, panels);
    // The sprite overlay had the frame, or the game shows its own cards.
    if ((cards::card_sprites().loaded && !own) || !s.card_panels || own)
        panels[0].shown = panels[1].shown = false;
    const float rect[4] = {picture_drawn ? picture.x : 0, picture_drawn ? picture.y : 0,
                           picture_drawn ? picture.w : 0, picture_drawn ? picture.h : 0};
    menu.show_player_card(kind, f.round.match_start, panels, rect, f.compact);
}

void CardLayer::release() {
    cards::card_hud_release();
    rom_ = nullptr;
    renderer_ = nullptr;
}

}  // namespace frontend
