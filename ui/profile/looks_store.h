#pragma once
// The looks store: four profiles, each a player's card details and six
// named look slots per fighter, and which profile each player uses. Lives in
// the front end for the whole run; main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/looks.h"

namespace looks {

inline constexpr int kProfiles = 4;
inline constexpr int kFighters = 16;
inline constexpr int kSlots = 6;
inline constexpr int kNameBytes = 12;
inline constexpr int kTeamBytes = 16;
inline constexpr int kCommentBytes = 24;
inline constexpr int kMaxEmblem = 174;
inline constexpr int kNoTitle = 8;

struct Slot {
    std::string name;  // empty = unnamed
    naomi2::Vf4Look look;
};

struct Profile {
    std::string name;
    std::string team;
    std::string comment;
    int32_t emblem = 0;  // 0..174, 0 = none
    int32_t title = 0;   // 0 highest level, 1..7 a kind, 8 none
    std::array<std::array<Slot, kSlots>, kFighters> slots{};
    std::array<uint8_t, kFighters> active{};  // 0..5
};

struct Store {
    std::array<Profile, kProfiles> profiles{};
    int32_t player1 = 0;
    int32_t player2 = 1;
};

void looks_store_reset(Store& store);

// Without leading and trailing spaces, tabs, line feeds and carriage returns.
std::string trim_spaces(std::string_view text);
// Control bytes and DEL removed, then cut to at most `limit` bytes at the
// start of a UTF-8 character.
std::string clean_name(std::string_view text, size_t limit);

// Field by field over what a look means; pad bytes never take part.
bool look_equal(const naomi2::Vf4Look& a, const naomi2::Vf4Look& b);
bool compare_look_parts(const naomi2::Vf4LookCostume& a, const naomi2::Vf4LookCostume& b);

// No name and an all-zero look, costume B included: not written to the file.
bool slot_empty(const Slot& slot);

}  // namespace looks
