/*
 * Turns the saved profiles, unlocks and settings into the card records and fighter looks that the
 * game reads from Vf4HookState. update_card_panels makes everything for both players first,
 * through make_card_panel, and takes card_mutex only to hand it over. card_name_text and
 * profile_step serve the choice of card: a step changes the store and settings in place, and
 * reaches the hook only with the next update_card_panels. Profile numbers are clamped wherever
 * they index the store.
 */
#include "ui/menus/card_panels.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "app/settings/settings.h"
#include "game/offline_hook.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace ui {

// Fills the whole record even when in_use comes out false.
naomi2::Vf4CardRecord make_card_panel(const looks::Store& looks, const unlocks::Store& unlocks, const Settings& s,
                                      int profile, bool no_card) {
    profile = std::clamp(profile, 0, looks::kProfiles - 1);
    const looks::Profile& p = looks.profiles[static_cast<size_t>(profile)];
    const auto& earned = unlocks.fighters[static_cast<size_t>(profile)];
    naomi2::Vf4CardRecord card;
    card.in_use = s.card_panels && s.card_style <= 1 && !no_card;
    // An unnamed profile shows its number counted from 1, so profile 2 becomes "PLAYER 3".
    card.card_name = p.name.empty() ? "PLAYER " + std::to_string(profile + 1) : p.name;
    card.name_plate = p.comment;
    card.team_name = p.team;
    card.emblem = p.emblem;
    card.panel_follows_cursor = s.card_style == 0;
    // Title 0 gives -1, titles 1 to 7 give items 0 to 6, and 8 or more gives -2.
    card.chosen_card_item = p.title == 0 ? -1 : p.title >= 8 ? -2 : p.title - 1;
    // Starts below zero so that a fighter with no matches can still be picked.
    int32_t best = -1;
    for (int f = 0; f < unlocks::kFighters; ++f) {
        const unlocks::Fighter& u = earned[static_cast<size_t>(f)];
        naomi2::Vf4CardFighter& out = card.fighters[static_cast<size_t>(f)];
        out.rank = unlocks::rank_from_points(u.points);
        // True when two more points would bring a higher rank. Near the top of the range the sum
        // is held at INT32_MAX instead of overflowing.
        out.rank_colour = unlocks::rank_from_points(u.points > INT32_MAX - 2 ? INT32_MAX : u.points + 2) > out.rank;
        out.wins = u.wins;
        out.losses = u.losses;
        card.records[static_cast<size_t>(f)] = unlocks::titles_bytes(u.titles);
        // Added in 64 bits, as two large 32-bit counts could overflow.
        const int64_t matches = int64_t{u.wins} + u.losses;
        // Fighter 13 gets its rank and records but is never made the current one. On a tie the
        // lower number stays.
        if (f != 13 && matches > best) {
            best = static_cast<int32_t>(std::min<int64_t>(matches, INT32_MAX));
            card.current_fighter = f;
        }
    }
    return card;
}

void update_card_panels(naomi2::Vf4HookState& hook, const looks::Store& looks, const unlocks::Store& unlocks,
                        const Settings& s, double* held_us) {
    // Everything is made first; the lock is held only to hand it over.
    const int profiles[2] = {std::clamp(looks.player1, 0, looks::kProfiles - 1),
                             std::clamp(looks.player2, 0, looks::kProfiles - 1)};
    naomi2::Vf4CardRecord cards[2] = {make_card_panel(looks, unlocks, s, profiles[0], s.no_card_p1),
                                      make_card_panel(looks, unlocks, s, profiles[1], s.no_card_p2)};
    std::array<std::array<naomi2::Vf4Look, 16>, 2> game_looks{};
    bool in_use = false;
    const naomi2::Vf4Look none{};
    for (int p = 0; p < 2; ++p)
        for (int f = 0; f < looks::kFighters; ++f) {
            const looks::Profile& profile = looks.profiles[static_cast<size_t>(profiles[p])];
            // A slot number past the last one is brought down to it, to stay inside the array.
            const int slot = std::min<int>(profile.active[static_cast<size_t>(f)], looks::kSlots - 1);
            const naomi2::Vf4Look& look = profile.slots[static_cast<size_t>(f)][static_cast<size_t>(slot)].look;
            // Tested on the look as chosen, before locked items are taken out of it.
            in_use = in_use || !looks::look_equal(look, none);
            game_looks[static_cast<size_t>(p)][static_cast<size_t>(f)] =
                s.all_items ? look
                            : unlocks::check_look_unlocks(
                                  look, unlocks.fighters[static_cast<size_t>(profiles[p])][static_cast<size_t>(f)]);
        }
    std::unique_lock<std::mutex> lock(hook.card_mutex);
    // Started once the lock is held, so time spent waiting for it isn't counted.
    const auto held = std::chrono::steady_clock::now();
    // Swapping leaves the old records in cards, whose strings are then freed at the end of the
    // function, after the unlock.
    for (int p = 0; p < 2; ++p)
        std::swap(hook.cards[p], cards[p]);
    hook.looks = game_looks;
    hook.looks_in_use = in_use ? 1 : 0;
    // While updates are still queued the flags stay as they are.
    if (hook.card_updates.empty())
        hook.card_changed[0] = hook.card_changed[1] = 0;
    if (held_us)
        *held_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - held).count();
    lock.unlock();
    // The old cards go outside the lock.
}

std::string card_name_text(const looks::Store& looks, const Settings& s, int player) {
    if (player == 0 ? s.no_card_p1 : s.no_card_p2)
        return tr::str({tr::G_NO_CARD});
    const int p = std::clamp(player == 0 ? looks.player1 : looks.player2, 0, looks::kProfiles - 1);
    return looks.profiles[static_cast<size_t>(p)].name;
}

// Moves one choice on, whatever the size of step, and passes over the profile the other player's
// card uses. A step of 0 counts as forward.
void profile_step(looks::Store& looks, Settings& s, int player, int step) {
    bool& no_card = player == 0 ? s.no_card_p1 : s.no_card_p2;
    int32_t& mine = player == 0 ? looks.player1 : looks.player2;
    const bool other_has_card = !(player == 0 ? s.no_card_p2 : s.no_card_p1);
    const int32_t other = player == 0 ? looks.player2 : looks.player1;
    // Choices 0..3 are the profiles, 4 no card.
    int choice = no_card ? looks::kProfiles : std::clamp(mine, 0, looks::kProfiles - 1);
    const int dir = step < 0 ? -1 : 1;
    // No card is always allowed, so a full round is sure to stop somewhere.
    for (int tries = 0; tries < looks::kProfiles + 1; ++tries) {
        // The added count keeps the sum from going negative: back from 0 is (0 - 1 + 5) % 5 = 4,
        // no card.
        choice = (choice + dir + looks::kProfiles + 1) % (looks::kProfiles + 1);
        if (choice == looks::kProfiles || !other_has_card || choice != other)
            break;
    }
    // The profile number is left alone here, but the next step starts from choice 4: forward to 0
    // or back to 3.
    if (choice == looks::kProfiles) {
        no_card = true;
    } else {
        no_card = false;
        mine = choice;
    }
}

}  // namespace ui
