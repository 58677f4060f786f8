/*
 * Keeps the looks and unlocks stores in step with their files, the pads and the game. Loading
 * resets and fills both stores; after that, pad steps and the game's queued reports change them
 * and raise the changed flags, which save_profiles lowers one by one as each file is written.
 * Changes also raise the caller's settings_changed, which is not lowered here. Profile and fighter
 * numbers from the game are forced into range before they index a store.
 */
#include "app/frontend/frontend_profiles.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "app/frontend/frontend_rules.h"
#include "app/settings/settings.h"
#include "game/offline_hook.h"
#include "game/vf4.h"
#include "ui/menus/card_panels.h"
#include "ui/profile/looks_file.h"

namespace frontend {

namespace {

std::string looks_path(const std::string& folder) { return settings_path(folder, "looks.ini"); }
std::string unlocks_path(const std::string& folder) { return settings_path(folder, "unlocks.ini"); }

// A reported profile of 0 or more wins, capped at the last one; a negative one means the profile
// the player has selected now.
int profile_of(const looks::Store& looks, int32_t reported, uint32_t player) {
    if (reported >= 0)
        return std::min(reported, looks::kProfiles - 1);
    return std::clamp(player == 0 ? looks.player1 : looks.player2, 0, looks::kProfiles - 1);
}

}  // namespace

void load_profiles(Profiles& p, const std::string& data_folder, Settings& s, bool& settings_changed) {
    looks::looks_store_reset(p.looks);
    looks::LegacyLooks legacy{};
    for (int f = 0; f < legacy_look_count; ++f) {
        const LegacyLook& l = s.looks[static_cast<size_t>(f)];
        auto& out = legacy[static_cast<size_t>(f)];
        // Slot order of a legacy look: items from 0, colours from 4, hair at 8, eyes at 9.
        std::copy(l.items.begin(), l.items.end(), out.begin());
        std::copy(l.colours.begin(), l.colours.end(), out.begin() + 4);
        out[8] = l.hair;
        out[9] = l.eyes;
    }
    if (looks::read_looks_file(p.looks, looks_path(data_folder), legacy))
        p.looks_changed = settings_changed = true;
    // Both players on one profile: player 2 moves on.
    if (p.looks.player1 == p.looks.player2 && !s.no_card_p1 && !s.no_card_p2) {
        // Player index 1 is player 2, moved one profile forward. This has to follow the read,
        // which is what fills in both players' choices, and it is skipped when either plays
        // without a card.
        ui::profile_step(p.looks, s, 1, 1);
        p.looks_changed = settings_changed = true;
    }
    p.unlocks = unlocks::Store{};
    unlocks::read_unlocks_file(p.unlocks, unlocks_path(data_folder));
}

bool save_profiles(Profiles& p, const std::string& data_folder) {
    // The two files are independent: a failed looks write doesn't hold back the unlocks. With
    // nothing changed, no file is touched and the result is true.
    if (p.looks_changed && looks::write_looks_file(p.looks, looks_path(data_folder), p.looks_ops))
        p.looks_changed = false;
    if (p.unlocks_changed && unlocks::write_unlocks_file(p.unlocks, unlocks_path(data_folder), p.unlocks_ops))
        p.unlocks_changed = false;
    return !p.looks_changed && !p.unlocks_changed;
}

int pad_profile_step(Profiles& p, Settings& s, const std::array<uint32_t, 2>& words, bool selecting,
                     bool& settings_changed) {
    int changed = -1;
    for (int player = 0; player < 2; ++player) {
        // Only bits that were up on the previous pass count as pressed. Start held and Left newly
        // down steps once by -1; on the next pass with both still held, pressed is 0 and nothing
        // moves.
        const uint32_t now = words[static_cast<size_t>(player)], pressed = now & ~p.last_words[player];
        // Stored before the checks, so the words stay current outside the character select too; a
        // direction already held when it opens is not a fresh press.
        p.last_words[player] = now;
        if (!selecting || !(now & bit_start) || !(pressed & (bit_left | bit_right)))
            continue;
        // Left wins when both directions go down in the same pass.
        ui::profile_step(p.looks, s, player, pressed & bit_left ? -1 : 1);
        p.looks_changed = settings_changed = true;
        changed = player;
    }
    // When both players step in one pass, both changes are made but only player index 1 is
    // returned.
    return changed;
}

bool apply_game_reports(Profiles& p, naomi2::Vf4HookState& hook, Settings& s, bool& settings_changed,
                        const naomi2::Vf4LookFacts& facts, const std::function<void(const unlocks::Notice&)>& show) {
    std::vector<naomi2::Vf4AwardRecord> awards;
    std::vector<naomi2::Vf4CardUpdate> updates;
    {
        // Swapping with an empty vector empties the queue, so a record is taken once, and keeps
        // the lock short: the work below runs without it. The two mutexes are held one after the
        // other, never together.
        std::lock_guard<std::mutex> lock(hook.results_mutex);
        awards.swap(hook.awards);
    }
    {
        std::lock_guard<std::mutex> lock(hook.card_mutex);
        updates.swap(hook.card_updates);
    }
    if (awards.empty() && updates.empty())
        return false;
    for (const naomi2::Vf4AwardRecord& a : awards) {
        const uint32_t player = std::min<uint32_t>(a.side, 1);
        // Without a card there is no selected profile to credit, so the result is dropped, unless
        // the record names a profile itself.
        if (a.profile < 0 && (player == 0 ? s.no_card_p1 : s.no_card_p2))
            continue;
        const int profile = profile_of(p.looks, a.profile, player);
        const int32_t fighter = static_cast<int32_t>(std::min<uint32_t>(a.fighter, unlocks::kFighters - 1));
        unlocks::Fighter& record = p.unlocks.fighters[static_cast<size_t>(profile)][static_cast<size_t>(fighter)];
        const unlocks::Award award =
            unlocks::award_items(record, fighter, a.won != 0, a.opponent_present != 0, a.items, a.counted != 0);
        std::fprintf(stderr, "Items: player %d (profile %d) %s %s as fighter %d: %d points, rank %d to %d, %zu items\n",
                     int(player) + 1, profile + 1, a.won ? "won" : "lost",
                     a.opponent_present ? "against a person" : "against the computer", fighter, record.points,
                     award.rank_before, award.rank_after, award.items.size());
        p.unlocks_changed = settings_changed = true;
        if (show)
            for (const unlocks::Notice& n : unlocks::award_notices(award, a.items, facts.vf1_model, facts.change_moves))
                show(n);
    }
    // A card update is the game's whole title record of one fighter.
    for (const naomi2::Vf4CardUpdate& u : updates) {
        // Negative numbers are raised to 0 before the unsigned cast, which would otherwise turn -1
        // into a huge value and so into player index 1. Thus -1 gives 0 and 5 gives 1.
        const uint32_t player = std::min<uint32_t>(static_cast<uint32_t>(std::max(u.player, 0)), 1);
        const int profile = profile_of(p.looks, -1, player);
        const int32_t fighter = std::clamp(u.fighter, 0, unlocks::kFighters - 1);
        std::array<uint8_t, 60> record{};
        // The card's bytes are reordered for titles_from_bytes: its 48 to 59 become 0 to 11, and
        // its 0 to 47 become 12 to 59, which fills the 60 exactly.
        std::copy(u.bytes.begin() + 48, u.bytes.begin() + 60, record.begin());
        std::copy(u.bytes.begin(), u.bytes.begin() + 48, record.begin() + 12);
        unlocks::Titles& titles = p.unlocks.fighters[static_cast<size_t>(profile)][static_cast<size_t>(fighter)].titles;
        // Replaces the titles instead of adding to them, so of several updates for one fighter the
        // last one stands.
        titles = unlocks::titles_from_bytes(record);
        p.unlocks_changed = settings_changed = true;
        std::fprintf(stderr, "titles: player %d's fighter %d, %d versus games\n", int(player) + 1, fighter,
                     int(titles.versus));
    }
    // Runs after both loops so that the panels are built once, from the final stores.
    ui::update_card_panels(hook, p.looks, p.unlocks, s);
    return true;
}

}  // namespace frontend
