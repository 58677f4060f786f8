#pragma once
// Both players' cards as the game shows them, made from their profiles and
// what the profiles earned, and the looks the game shows with them. Main
// thread only; the per-field hook copies the result under its card mutex.
#include <string>

#include "game/cards.h"

struct Settings;
namespace looks {
struct Store;
}
namespace unlocks {
struct Store;
}
namespace naomi2 {
struct Vf4HookState;
}

namespace ui {

// One player's card from profile `profile` (0..3).
naomi2::Vf4CardRecord make_card_panel(const looks::Store& looks, const unlocks::Store& unlocks, const Settings& s,
                                      int profile, bool no_card);

// Both cards, both players' looks (unearned parts taken out unless every
// item is open) and whether any look is set, handed to the hook together.
// A player's changed flag is lowered only once every card update of the
// game has been taken, so a record the game changed stays the hook's until
// the profile holds it.
// `held_us`, when given, receives how long the card mutex was held.
void update_card_panels(naomi2::Vf4HookState& hook, const looks::Store& looks, const unlocks::Store& unlocks,
                        const Settings& s, double* held_us = nullptr);

// "No card", or the name of the player's profile as it stands.
std::string card_name_text(const looks::Store& looks, const Settings& s, int player);

// One step (+1 or -1) of `player`'s choice through profiles 0..3 and no
// card, skipping the profile the other player uses while that player has a
// card. Landing on no card sets the player's no-card setting.
void profile_step(looks::Store& looks, Settings& s, int player, int step);

}  // namespace ui
