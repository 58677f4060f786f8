#pragma once
// Who the local player is online: the adapter's boot settings, looks, ranks
// and card, and the online object's identity for the lobby and the session.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "app/settings/settings.h"
#include "game/cards.h"
#include "game/looks.h"

class Online;
namespace looks {
struct Store;
}
namespace unlocks {
struct Store;
}

struct OnlineIdentitySources {
    Online& online;
    const Settings& settings;
    std::int32_t fit_shape = 0;      // the shape in use when the setting is "fit" (0..3)
    std::int32_t card_language = 0;  // the card-text language of the program's language
    // The profiles (names, looks, player 1's choice) and what they earned;
    // null: plain looks, no names, ranks 0 and no card.
    const looks::Store* looks = nullptr;
    const unlocks::Store* unlocks = nullptr;
    // What the menus and the customisation make of them, handed in by the
    // front end (their libraries sit beside this one): player 1's card panel
    // of a profile (ui::make_card_panel), and a look with what a fighter of
    // a profile hasn't earned taken out (unlocks::check_look_unlocks).
    std::function<naomi2::Vf4CardRecord(std::int32_t profile, bool no_card)> card_panel{};
    std::function<naomi2::Vf4Look(const naomi2::Vf4Look& look, std::int32_t profile, std::int32_t fighter)> earned_only{};
    // The profile used: online matches' awards and card counters go to it
    // (the game hooks read it on their thread).
    std::atomic<std::int32_t>& profile_out;
    bool& identity_done;
    std::string game_set;
    std::string game_title;
    std::uint64_t content = 0;
};

void make_online_identity(OnlineIdentitySources& sources);

// The rank level that rank points reach: 2 points a level up to 10, then
// 2j - 16 for level j + 1, at most 30.
std::int32_t rank_level(std::uint32_t points);
