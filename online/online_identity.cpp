/*
 * Fills the adapter and the online object with the local player's settings, profile name and
 * fighter records, and works out the name to show for the opponent. make_online_identity may run
 * again to pick up changed settings, while the game's own identity is filled in only once. Ranks
 * come from rank_level, which turns stored points into a level.
 */
#include "online/online_identity.h"

#include <algorithm>

#include "online/online.h"
#include "online/online_text.h"

namespace {

constexpr int dural = 13;

}  // namespace

std::int32_t rank_level(std::uint32_t points) {
    std::uint64_t need = 0;
    std::int32_t level = 0;
    for (std::int32_t j = 0; j < 30; ++j) {
        // Running total of points needed: 20 for level 10, 24 for 11, 30 for 12 and 480 for 30. So
        // 25 points stop at level 11.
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

    a.screen_shape = s.shape < 1 ? src.fit_shape : std::min(s.shape - 1, 3);
    a.dural_sides = s.cheat_dural;
    a.red_face = s.red_face;
    a.card_texts = s.card_text != 0;
    a.card_text_language = src.card_language;

    // A negative setting follows player 1's choice; either way the index stays within 0 to 3.
    std::int32_t profile = s.online_profile >= 0 ? std::min(s.online_profile, 3)
                                                 : std::clamp(src.player1_choice, 0, 3);
    src.profile_out = profile;

    // Without the looks store every fighter wears its plain look.
    a.own_looks = vf4net::Looks{};
    a.own_name = src.profile_names[std::size_t(profile)];
    o.profile_name = a.own_name;

    for (int f = 0; f < vf4net::kFighters; ++f) {
        naomi2::Vf4CardFighter& r = a.own_stats[std::size_t(f)];
        // Cleared first, so that no earlier profile's numbers remain when there are no unlocks.
        r = naomi2::Vf4CardFighter{};
        if (f == dural) {
            r.rank = -1;
            continue;
        }
        if (src.unlocks) {
            const OnlineFighterRow& row = (*src.unlocks)[std::size_t(profile)][std::size_t(f)];
            r.rank = rank_level(row.points);
            // Capped before the cast, as a larger count would turn negative.
            r.wins = std::int32_t(std::min<std::uint32_t>(row.wins, INT32_MAX));
            r.losses = std::int32_t(std::min<std::uint32_t>(row.losses, INT32_MAX));
        }
    }
    // No card panels yet: the adapter's "no card".
    a.own_card = vf4net::IdentityCard{};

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

std::string Online::their_name() const {
    if (!session)
        return {};
    std::string name = normalise_player_name(session->peer_name);
    if (name.empty())
        name = normalise_player_name(peer_name);
    if (!name.empty())
        return name;
    // The fallback names the other side: a host's opponent is player 2.
    return is_host ? "PLAYER 2" : "PLAYER 1";
}
