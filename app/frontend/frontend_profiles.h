#pragma once
// The front end's profiles: the looks and unlocks stores, read before the
// window opens and written at save points and at quit when changed, and
// the game's match results and card updates applied to them once a pass.
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/safe_file.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"

struct Settings;
namespace naomi2 {
struct Vf4HookState;
struct Vf4LookFacts;
}  // namespace naomi2

namespace frontend {

struct Profiles {
    looks::Store looks;
    unlocks::Store unlocks;
    bool looks_changed = false;
    bool unlocks_changed = false;
    // Tests make single steps of the saves fail.
    SaveFileOps looks_ops, unlocks_ops;
    uint32_t last_words[2] = {};  // the players' inputs of the pass before
};

// looks.ini (or the legacy looks of settings.ini), the both-players check,
// then unlocks.ini.
void load_profiles(Profiles& p, const std::string& data_folder, Settings& s, bool& settings_changed);

// Writes each changed file; a flag is lowered only when its file now holds
// the store, so an edit a failed save lost is written again later. True
// when neither file is left due.
bool save_profiles(Profiles& p, const std::string& data_folder);

// At the character select, Start held with Left or Right pressed steps that
// player's profile. Returns the player whose profile changed (the looks
// flag raised), or -1.
int pad_profile_step(Profiles& p, Settings& s, const std::array<uint32_t, 2>& words, bool selecting,
                     bool& settings_changed);

// Takes the queued match results and card updates from the hook and applies
// them: awards, log lines, the flags, `show` for each unlock card, then one
// refresh of the card panels. True when anything was applied.
bool apply_game_reports(Profiles& p, naomi2::Vf4HookState& hook, Settings& s, bool& settings_changed,
                        const naomi2::Vf4LookFacts& facts, const std::function<void(const unlocks::Notice&)>& show);

}  // namespace frontend
