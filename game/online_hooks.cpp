// The online hooks: match start, the per-field hook with the adapter's
// frame hooks, and running one field with re-runs after a rollback.
#include "game/online_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "game/ram.h"

namespace vf4net {

namespace {
using naomi2::Board;
namespace ram = naomi2::ram;

// Vf4OnlineHooks::field reads the same two bytes to decide about the awards, so the addresses
// there must match this one.
constexpr uint32_t kTunedExtra = 0x2A01FC;

// An absent player is latched as fighter 255, which the range test drops together with cards not
// in use.
void count_result(naomi2::Vf4CardRecord& card, uint32_t fighter, bool won) {
    if (!card.in_use || fighter >= 16 || fighter == naomi2::kFighterDural) return;
    if (won)
        ++card.fighters[fighter].wins;
    else
        ++card.fighters[fighter].losses;
}

// Counts each match once on the cards. The latch arms in the fight scene while the rounds stand at
// 0-0 and counts on the first field of the match end scene: rounds of 3-1 give player 1 a win and
// player 2 a loss.
void result_latch(Board& b, FrameHookFields& a) {
    naomi2::Vf4MatchState m;
    if (!naomi2::vf4_read_match_state(b, m)) return;
    if (m.scene == naomi2::kSceneFight && m.p1_rounds == 0 && m.p2_rounds == 0) {
        a.latch_armed = m.p1_present ? 1 : m.p2_present;
        // Fighters are taken at 0-0, so the result goes to whoever started the match, whatever the
        // state says at its end.
        a.latch_fighter[0] = m.p1_present ? uint8_t(m.p1_fighter) : 255;
        a.latch_fighter[1] = m.p2_present ? uint8_t(m.p2_fighter) : 255;
        a.latch_scene = naomi2::kSceneFight;
    } else if (m.scene != naomi2::kSceneMatchEnd || a.latch_scene == naomi2::kSceneMatchEnd) {
        a.latch_scene = uint8_t(m.scene);
    } else {
        // Stored before the early returns, so the following fields of the same match end take the
        // branch above and count nothing.
        a.latch_scene = naomi2::kSceneMatchEnd;
        if (!a.latch_armed) return;
        a.latch_armed = 0;
        // Equal rounds count for neither card, and the latch is already disarmed.
        if (m.p1_rounds == m.p2_rounds) return;
        count_result(a.cards[0], a.latch_fighter[0], m.p1_rounds > m.p2_rounds);
        count_result(a.cards[1], a.latch_fighter[1], m.p2_rounds > m.p1_rounds);
    }
}

// A byte compare works because the look's padding is spelled out as zeroed `pad_` members. One
// non-zero byte for one fighter on either side is enough.
bool any_look(const FrameHookFields& a) {
    static const naomi2::Vf4Look empty{};
    for (const auto& side : a.looks)
        for (const naomi2::Vf4Look& l : side)
            if (std::memcmp(&l, &empty, sizeof l) != 0) return true;
    return false;
}
}  // namespace

// Takes its options from the adapter's fields and not from Vf4HookState, so this machine's own
// settings do not reach the game here.
bool frame_hooks(FrameHookFields& a) {
    if (!a.board) return false;
    Board& b = *a.board;
    // 1. Aspect and patches, the host's red face, full detail.
    const bool wider = naomi2::vf4_set_aspect(b, a.aspect_mode);
    const bool base = naomi2::vf4_patch_code(b);
    naomi2::vf4_fix_backup_data(b);
    naomi2::vf4_patch_call(b);
    naomi2::vf4_patch_word(b, a.red_face != 0);
    naomi2::vf4_patch_pointers(b, false);
    // 2. Cards.
    if (a.cards_in_use) {
        // Latched before the cards are applied, so a win counted in this field is already in the
        // records that vf4_apply_cards receives.
        result_latch(b, a);
        naomi2::vf4_apply_cards(b, a.cards, base);
        if (naomi2::vf4_version(b) == naomi2::Vf4Version::vf4tuned && a.card_mode <= 1) {
            const uint8_t x = ram::u8(b, kTunedExtra), y = ram::u8(b, kTunedExtra + 1);
            // Card mode 0 clears the two bytes whenever one is set. Mode 1 keeps them if bit 0 or
            // 1 is set in either: 5 stays, 4 is cleared. Mode 2 does not get here.
            if ((x || y) && (a.card_mode != 1 || !((x | y) & 3))) ram::put16(b, kTunedExtra, 0);
        }
        naomi2::vf4_card_text(b, a.card_text, a.card_text_shown != 0, int32_t(a.frame), a.card_text_language);
    }
    // 3. Looks, the same on both sides.
    if (any_look(a))
        naomi2::vf4_apply_look(b, a.looks[0].data(), a.looks[1].data(), true);
    else
        naomi2::vf4_apply_look(b, nullptr, nullptr, true);
    return wider;
}

}  // namespace vf4net

namespace naomi2 {

void Vf4OnlineHooks::match_start() {
    // The copy is taken at each session's first match, so offline play
    // saved between two sessions is not lost when the front end restores it.
    if (!session_copy_taken_) {
        std::memcpy(shared_.saved_eeprom, board_.maple.eeprom, sizeof shared_.saved_eeprom);
        shared_.saved_backup.assign(board_.sram, board_.sram + Board::kSramBytes);
        shared_.saved = true;
        session_copy_taken_ = true;
    }
    shared_.home_start.store(0);
    shared_.frame_generation.fetch_add(1);
    shared_.online_frames.store(1);
    const int32_t session = adapter_.aspect_mode;
    shared_.session_aspect_mode.store(session);
    const int32_t mine = state_.aspect_mode.load();
    float mine_f, session_f;
    const uint32_t mb = vf4_aspect_bits(mine), sb = vf4_aspect_bits(session);
    // vf4_aspect_bits returns the bit pattern of a float, so it is copied into one before
    // comparing; a plain conversion would give a huge number.
    std::memcpy(&mine_f, &mb, 4);
    std::memcpy(&session_f, &sb, 4);
    // The smaller aspect wins: the session's mode replaces this machine's only when it is clearly
    // smaller. The 0.0001 margin keeps the local mode when both are equal.
    state_.aspect_mode.store(session_f + 0.0001f < mine_f ? session : mine);
    std::lock_guard<std::mutex> lock(state_.phase_mutex);
    std::memset(win_table_, 0, sizeof win_table_);
    // The detector belongs to field(), so this only leaves a request that field() carries out
    // under the same mutex.
    reset_detector_ = true;
}

void Vf4OnlineHooks::field() {
    Board& b = board_;
    Vf4HookState& s = state_;
    // 1. Aspect, and the adapter's frame hooks.
    const int32_t mode = shared_.session_aspect_mode.load();
    s.aspect_mode_seen.store(mode);
    s.aspect_bits.store(vf4_aspect_bits(mode));
    // Runs on re-run fields too, because each of them needs the patches, cards and looks in game
    // memory again. Only the counting below is skipped.
    s.wider.store(vf4net::frame_hooks(adapter_) ? 1 : 0);
    // 2. A re-run after a rollback counts nothing again.
    if (!shared_.rerunning.load()) {
        // 3. Results and the win table.
        Vf4RoundState round;
        if (!vf4_read_round_state(b, round)) round = Vf4RoundState{};
        Vf4MatchState m;
        const bool have = vf4_read_match_state(b, m);
        std::vector<Vf4MatchResult> mine;
        {
            std::lock_guard<std::mutex> lock(s.phase_mutex);
            if (reset_detector_) {
                detector_.armed = 0;
                detector_.last_scene = -1;
                reset_detector_ = false;
            }
            if (have && vf4_detect_results(detector_, m, results_))
                for (const Vf4MatchResult& r : results_) {
                    // Index 0 holds wins and 1 losses: a loss by side 1 with fighter 3 adds to
                    // win_table_[1][3][1]. Both sides are counted here.
                    if (r.fighter <= 15) ++win_table_[r.side & 1][r.fighter][r.won ? 0 : 1];
                    // Awards are for this machine's side alone. They are collected now and queued
                    // after the phase mutex is released, so the two mutexes are not held together.
                    if (!adapter_.watched && int32_t(r.side) == side_) mine.push_back(r);
                }
            s.round_state = round;
        }
        // 4. Awards.
        if (adapter_.frame < 2) tuned_extra_ = false;
        // Remembered until the next match starts, as the bytes may be zero again when the result
        // arrives. frame_hooks has already run in this field, so bytes it cleared do not count.
        if (vf4_version(b) == Vf4Version::vf4tuned && (ram::u8(b, 0x2A01FC) || ram::u8(b, 0x2A01FD)))
            tuned_extra_ = true;
        for (const Vf4MatchResult& r : mine) {
            Vf4AwardRecord a{.side = r.side, .fighter = r.fighter, .won = r.won,
                             .opponent_present = r.opponent_present, .counted = r.counted};
            for (uint32_t slot = 0; slot < 4; ++slot) vf4_item_list(a.items[slot], b, r.fighter, slot);
            a.extra = adapter_.card_mode > 1 || tuned_extra_;
            a.profile = shared_.profile.load();
            std::lock_guard<std::mutex> lock(s.results_mutex);
            s.awards.push_back(std::move(a));
        }
        // 5. Card updates.
        card_updates();
    }
    // 6. The field is done.
    s.field_done.store(1);
    b.cpu.running = 0;
    b.cpu.budget = 0;
}

// Reports what this side's current card record gained since the last report. It is called only for
// fields that are not re-runs, so a rollback does not report the same gain twice.
void Vf4OnlineHooks::card_updates() {
    if (!adapter_.cards_in_use || adapter_.watched || side_ < 0 || side_ > 1) return;
    const Vf4CardRecord& card = adapter_.cards[side_];
    if (!card.in_use) return;
    if (adapter_.rank_table_generation != rank_generation_) {
        // Differences against records from the earlier rank table would mean nothing, so the next
        // changed record of each fighter is sent whole.
        snapshots_.clear();
        rank_generation_ = adapter_.rank_table_generation;
    }
    const int32_t f = std::clamp(card.current_fighter, 0, 15);
    const std::array<uint8_t, 60>& record = card.records[f];
    // Most fields change nothing; without this test every field would queue an update.
    if (record == last_record_ && f == last_fighter_) return;
    last_record_ = record;
    last_fighter_ = f;
    // Counters are 16-bit, low byte first, from byte 12: counter 1 is bytes 14 and 15, and 0x34,
    // 0x12 reads as 0x1234. The 24 counters end exactly at byte 60.
    auto counter = [](const std::array<uint8_t, 60>& r, int i) { return uint16_t(r[12 + 2 * i] | r[13 + 2 * i] << 8); };
    Vf4CounterUpdate u;
    u.player = 0;
    u.fighter = f;
    std::memcpy(u.head, record.data(), 8);
    u.stamp = card.match_stamp[0];
    const auto snap = snapshots_.find(f);
    bool down = snap == snapshots_.end();
    // One counter below its snapshot means the record was replaced, not advanced, and subtracting
    // would wrap around. All 24 are then sent whole, as for a fighter without a snapshot.
    // Otherwise 5 followed by 7 sends 2.
    for (int i = 0; i < 24 && !down; ++i) down = counter(record, i) < counter(snap->second, i);
    for (int i = 0; i < 24; ++i)
        u.counters[i] = down ? counter(record, i) : uint16_t(counter(record, i) - counter(snap->second, i));
    // Replaced only after the differences are taken, so the next update starts from this record.
    snapshots_[f] = record;
    u.profile = shared_.profile.load();
    std::lock_guard<std::mutex> lock(state_.card_mutex);
    shared_.counter_updates.push_back(u);
}

void Vf4OnlineHooks::run_field(bool rerun) {
    shared_.rerunning.store(rerun ? 1 : 0);
    if (rerun) shared_.rerun_seen.store(1);
    board_.field_hook = [this] { field(); };
    // Cleared before the processor starts, since field() sets it and the loop below waits for it.
    // The loop is needed because one run may return before the field is done.
    state_.field_done.store(0);
    while (!state_.field_done.load()) {
        if (run_cpu)
            run_cpu();
        else
            board_.cpu.run();
    }
    shared_.rerunning.store(0);
    // A re-run field was already heard and counted the first time, so it returns before the push
    // and the field counter.
    if (rerun) {
        if (drop_audio) drop_audio();
        return;
    }
    if (!shared_.no_sound.load() && push_audio) push_audio();
    // Also runs after a push, and is what discards the audio when sound is off.
    if (drop_audio) drop_audio();
    if (++fields_ % 600 == 0) std::fprintf(stderr, "online: %llu fields\n", static_cast<unsigned long long>(fields_));
}

}  // namespace naomi2
