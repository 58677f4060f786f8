#pragma once
// Who the local player is online: the adapter's boot settings, looks, ranks
// and card, and the online object's identity for the lobby and the session.
#include <array>
#include <cstdint>
#include <string>

#include "app/settings/settings.h"

class Online;

// One fighter's row of a profile's unlocks.
struct OnlineFighterRow {
    std::uint32_t points = 0;
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
};
using OnlineProfileRows = std::array<std::array<OnlineFighterRow, 16>, 4>;

struct OnlineIdentitySources {
    Online& online;
    const Settings& settings;
    std::int32_t fit_shape = 0;      // the shape in use when the setting is "fit" (0..3)
    std::int32_t card_language = 0;  // the card-text language of the program's language
    // The looks store's player-1 profile choice and profile names, and the
    // unlocks rows (null: every row zero), until those stores come here.
    std::int32_t player1_choice = 0;
    std::array<std::string, 4> profile_names{};
    const OnlineProfileRows* unlocks = nullptr;
    std::int32_t& profile_out;
    bool& identity_done;
    std::string game_set;
    std::string game_title;
    std::uint64_t content = 0;
};

void make_online_identity(OnlineIdentitySources& sources);

// The rank level that rank points reach: 2 points a level up to 10, then
// 2j - 16 for level j + 1, at most 30.
std::int32_t rank_level(std::uint32_t points);
