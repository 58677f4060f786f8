/*
 * Fills the online adapter with the local player's display settings, looks, name, ranks and card.
 * make_online_identity settles on one profile first, because the looks, name, ranks and card are
 * all read from it, and rank_level turns earned points into a rank. The adapter's part is rebuilt
 * on each call, while the identity in o.local is set once, guarded by identity_done.
 */
#include "online/identity/online_identity.h"

#include <algorithm>

#include "online/online.h"
#include "online/online_text.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"

namespace {

// The fighter index that gets rank -1 and no wins or losses from the store.
constexpr int dural = 13;

}  // namespace

// Adds up the levels' costs until the points no longer cover them. Level 10 takes 20 points in
// all, level 11 takes 24 and level 30 takes 480, so 25 points give level 11.
std::int32_t rank_level(std::uint32_t points) {
    std::uint64_t need = 0;
    std::int32_t level = 0;
    for (std::int32_t j = 0; j < 30; ++j) {
        need += j < 10 ? 2 : std::uint64_t(2 * j - 16);
        if (need > points)
            break;
        level = j + 1;
    }
    return level;
}

void make_online_identity(OnlineIdentitySources& src) {
    Online& o = src.online;
    const Settings& s = src.settings;
    vf4net::Adapter& a = o.adapter;

    // Settings 1 to 4 become shapes 0 to 3, and larger ones stay at 3.
    a.screen_shape = s.shape < 1 ? src.fit_shape : std::min(s.shape - 1, 3);
    a.dural_sides = s.cheat_dural;
    a.red_face = s.red_face;
    a.card_texts = s.card_text != 0;
    a.card_text_language = src.card_language;

    const std::int32_t choice = src.looks ? src.looks->player1 : 0;
    // A negative online_profile follows player 1's choice. Either way the result is 0 to 3, as it
    // indexes the profile arrays below.
    const std::int32_t profile = s.online_profile >= 0 ? std::min(s.online_profile, 3) : std::clamp(choice, 0, 3);
    src.profile_out.store(profile);
    const std::size_t p = std::size_t(profile);

    // The looks of the profile's active slots, without what it hasn't earned.
    a.own_looks = vf4net::Looks{};
    if (src.looks)
        for (int f = 0; f < vf4net::kFighters; ++f) {
            const looks::Profile& prof = src.looks->profiles[p];
            // A stored slot number past the end falls back to the last slot.
            const int slot = std::min<int>(prof.active[std::size_t(f)], looks::kSlots - 1);
            naomi2::Vf4Look look = prof.slots[std::size_t(f)][std::size_t(slot)].look;
            if (!s.all_items && src.earned_only)
                look = src.earned_only(look, profile, f);
            a.own_looks[std::size_t(f)] = look;
        }
    a.own_name = src.looks ? src.looks->profiles[p].name : std::string();
    o.profile_name = a.own_name;

    for (int f = 0; f < vf4net::kFighters; ++f) {
        naomi2::Vf4CardFighter& r = a.own_stats[std::size_t(f)];
        r = naomi2::Vf4CardFighter{};
        if (f == dural) {
            r.rank = -1;
            continue;
        }
        if (src.unlocks) {
            const unlocks::Fighter& row = src.unlocks->fighters[p][std::size_t(f)];
            // Negative points cast to unsigned would be huge and give level 30, so they are raised
            // to 0 first.
            r.rank = rank_level(std::uint32_t(std::max(row.points, 0)));
            r.wins = std::max(row.wins, 0);
            r.losses = std::max(row.losses, 0);
        }
    }
    // Player 1's card from the profile; its no-card flag only when the
    // profile is player 1's own choice.
    a.own_card = vf4net::IdentityCard{};
    if (src.card_panel)
        a.own_card.record = src.card_panel(profile, s.online_profile < 0 && s.no_card_p1);

    // Later calls leave o.local and the title as they are, even when src holds other values by
    // then.
    if (!src.identity_done) {
        o.local.game = src.game_set;
        o.local.version = online_protocol_tag;
        o.local.rom = src.content;
        o.local.name.clear();
        o.local.identity.clear();
        o.game_title = src.game_title;
        src.identity_done = true;
    }
}
