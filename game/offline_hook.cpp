// The offline per-field hook, the one place where the game adaptation runs.
#include "game/offline_hook.h"

#include <algorithm>

#include "board/board.h"
#include "game/ram.h"

namespace naomi2 {

// Takes the front end's card whole, then puts back the fields the hook side maintains. A new field
// that the card routine keeps between video fields has to be added to this list, or it is
// overwritten at the next refresh.
void vf4_refresh_card(Vf4CardRecord& copy, const Vf4CardRecord& front, bool changed) {
    Vf4CardRecord kept = std::move(copy);
    copy = front;
    copy.block_written = kept.block_written;
    copy.results_present = kept.results_present;
    copy.marked_card_item = kept.marked_card_item;
    copy.match_stamp[0] = kept.match_stamp[0];
    copy.match_stamp[1] = kept.match_stamp[1];
    copy.last_block_fighter = kept.last_block_fighter;
    copy.last_block = kept.last_block;
    copy.card_in_reader = std::move(kept.card_in_reader);
    copy.eject_countdown = kept.eject_countdown;
    copy.last_image = kept.last_image;
    copy.last_directions = kept.last_directions;
    copy.repeat_counter = kept.repeat_counter;
    // While `changed` is set the front end has not yet taken the last update, so its own record is
    // behind. The updated fighter's record and counters stay as the game left them; the other
    // fighters' records still come from the front end.
    if (changed) {
        copy.update_fighter = kept.update_fighter;
        copy.records[std::clamp(kept.update_fighter, 0, 15)] = kept.records[std::clamp(kept.update_fighter, 0, 15)];
        copy.updated_counters = kept.updated_counters;
        copy.updated_head = kept.updated_head;
    }
}

Vf4CardUpdate vf4_card_update_of(const Vf4CardRecord& card, int32_t player) {
    Vf4CardUpdate u;
    u.player = player;
    u.fighter = card.update_fighter;
    std::copy(card.updated_counters.begin(), card.updated_counters.end(), u.bytes.begin());
    // The head starts at byte 48, so the counters must fit in the 48 bytes before it.
    std::copy(card.updated_head.begin(), card.updated_head.end(), u.bytes.begin() + 48);
    u.match_stamp = card.match_stamp[0];
    return u;
}

void vf4_card_text(Board&, bool, int32_t, int32_t) {}

void Vf4OfflineHook::install() {
    board_.field_hook = [this] { run(); };
}

void Vf4OfflineHook::run() {
    Board& b = board_;
    Vf4HookState& s = state_;
    // Read once, so a state change in the middle of a field cannot give its steps different
    // answers.
    const bool online = online_match_on(s.online_state.load());
    // 1. Aspect.
    const int32_t mode = s.aspect_mode.load();
    s.aspect_mode_seen.store(mode);
    s.aspect_bits.store(vf4_aspect_bits(mode));
    s.wider.store(vf4_set_aspect(b, mode) ? 1 : 0);
    // 2. Code patches and the backup repair.
    const bool base = vf4_patch_code(b);
    // Only raised here: a later field without a repair leaves the flag set.
    if (vf4_fix_backup_data(b)) s.backup_changed.store(1);
    vf4_patch_call(b);
    vf4_patch_word(b, s.red_face.load() != 0);
    vf4_patch_pointers(b, s.detail_low.load() != 0 && !online);
    // 3. Infinite time and energy, only while the base patches hold.
    if (base) {
        holds_.time(b, s.inf_time.load() != 0);
        holds_.energy(b, s.inf_energy.load());
    }
    // 4. Player cards.
    {
        std::lock_guard<std::mutex> lock(s.card_mutex);
        for (int p = 0; p < 2; ++p) vf4_refresh_card(cards_[p], s.cards[p], s.card_changed[p] != 0);
    }
    vf4_apply_cards(b, cards_, base);
    // 5. The selecting flag.
    const uint32_t state_word = vf4_state_word_offset(vf4_version(b));
    // Offset 0 means the version has no state word, and the range test must come before the read.
    // A value of 2 is the selecting state.
    s.selecting.store(state_word != 0 && ram::inside(state_word, 4) && ram::u32(b, state_word) == 2);
    // 6. Card texts: shown only while a player's card is in use.
    const bool card_in_use = cards_[0].in_use || cards_[1].in_use;
    vf4_card_text(b, s.card_text.load() != 0 && card_in_use, -1, s.card_text_language.load());
    // 7. Challenge texts.
    challenge_.step(b, s.challenge_text.load() != 0 && !online);
    // 8. Card changes.
    for (int p = 0; p < 2; ++p) {
        if (!cards_[p].update_pending) continue;
        // Cleared so that the update is queued once. The flag set below makes the next refresh
        // keep this record until the front end has taken it.
        cards_[p].update_pending = 0;
        std::lock_guard<std::mutex> lock(s.card_mutex);
        s.card_updates.push_back(vf4_card_update_of(cards_[p], p));
        s.card_changed[p] = 1;
    }
    // 9. Looks.
    {
        std::unique_lock<std::mutex> lock(s.card_mutex);
        // The looks are copied under the lock and applied after it is released, so the front end
        // does not wait while game memory is written.
        looks_ = s.looks;
        const bool in_use = s.looks_in_use != 0;
        lock.unlock();
        if (in_use)
            vf4_apply_look(b, looks_[0].data(), looks_[1].data(), false);
        else
            vf4_apply_look(b, nullptr, nullptr, false);
    }
    // 10. Match results.
    Vf4MatchState m;
    // The detector runs only on a state that was really read, so a failed read cannot disturb what
    // it remembers.
    if (vf4_read_match_state(b, m) && vf4_detect_results(detector_, m, results_)) {
        std::lock_guard<std::mutex> lock(s.results_mutex);
        for (const Vf4MatchResult& r : results_) {
            Vf4AwardRecord a{.side = r.side, .fighter = r.fighter, .won = r.won,
                             .opponent_present = r.opponent_present, .counted = r.counted};
            for (uint32_t slot = 0; slot < 4; ++slot) vf4_item_list(a.items[slot], b, r.fighter, slot);
            a.profile = -1;
            s.awards.push_back(std::move(a));
        }
    }
    // 11. Phase.
    Vf4RoundState round;
    // A failed read publishes the default state instead of a half-filled or stale one.
    if (!vf4_read_round_state(b, round)) round = Vf4RoundState{};
    {
        std::lock_guard<std::mutex> lock(s.phase_mutex);
        s.round_state = round;
    }
    // 12. The field is done: the processor returns to the game thread at once.
    s.field_done.store(1);
    // Both are cleared on the processor that is running this hook, so its run loop ends here
    // instead of going on into the next field.
    b.cpu.running = 0;
    b.cpu.budget = 0;
}

}  // namespace naomi2
