#pragma once
// The offline per-field hook: once per video field it sets the aspect,
// applies the patches and options, swaps the challenge texts, reports
// finished matches and publishes the game's phase, then stops the
// processor so that the game thread's field loop returns. Also the match
// result detector that the online hook shares.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <array>

#include "game/challenge_texts.h"
#include "game/cards.h"
#include "game/looks.h"
#include "game/vf4.h"

namespace naomi2 {

class Board;

struct Vf4ResultDetector {
    uint8_t armed = 0;
    uint8_t p1_in = 0, p2_in = 0;
    int32_t p1_fighter = 0, p2_fighter = 0;
    int32_t last_scene = 0;
};

struct Vf4MatchResult {
    uint32_t side = 0;  // 0 player 1, 1 player 2
    uint32_t fighter = 0;
    uint8_t won = 0;
    uint8_t opponent_present = 0;
    uint8_t counted = 1;
    bool operator==(const Vf4MatchResult&) const = default;
};

// Clears `results`; true when it appended at least one.
bool vf4_detect_results(Vf4ResultDetector& d, const Vf4MatchState& m, std::vector<Vf4MatchResult>& results);

// One match result for the rank and item awards.
struct Vf4AwardRecord {
    uint32_t side = 0;
    uint32_t fighter = 0;
    uint8_t won = 0;
    uint8_t opponent_present = 0;
    uint8_t counted = 1;
    std::vector<uint8_t> items[4] = {};  // what that fighter can have in slots 0-3
    int32_t profile = -1;
};

// Online states 3 and 4 are a match under way.
inline bool online_match_on(int32_t online_state) { return online_state == 3 || online_state == 4; }

// What the hook shares with the front end. Options are atomics written by
// the main thread; the lists are taken under their mutexes.
struct Vf4HookState {
    // Options.
    std::atomic<int32_t> aspect_mode{2};  // 0-4, from `shape`
    std::atomic<uint8_t> red_face{1};
    std::atomic<uint8_t> detail_low{0};
    std::atomic<uint8_t> inf_time{0};
    std::atomic<uint32_t> inf_energy{0};  // bits 0, 1: players
    std::atomic<uint8_t> card_text{0};
    std::atomic<int32_t> card_text_language{0};
    std::atomic<uint8_t> challenge_text{1};
    std::atomic<int32_t> online_state{0};
    // What the hook reports.
    std::atomic<int32_t> aspect_mode_seen{-1};
    std::atomic<uint32_t> aspect_bits{kAspect4x3};  // the renderer's aspect float
    std::atomic<uint8_t> wider{0};                  // the game now draws wider than 4:3
    std::atomic<uint8_t> backup_changed{0};
    std::atomic<uint8_t> selecting{0};
    std::atomic<uint8_t> field_done{0};
    std::mutex results_mutex;
    std::vector<Vf4AwardRecord> awards;
    std::mutex phase_mutex;
    Vf4RoundState round_state;
    // Under the card mutex: the players' cards as the front end fills them,
    // the changed flags it clears once it took an update, the updates, and
    // both sides' looks (by fighter) and whether they are in use.
    std::mutex card_mutex;
    Vf4CardRecord cards[2];
    uint8_t card_changed[2] = {};
    std::vector<Vf4CardUpdate> card_updates;
    std::array<std::array<Vf4Look, 16>, 2> looks{};
    uint8_t looks_in_use = 0;
};

class Vf4OfflineHook {
public:
    Vf4OfflineHook(Board& board, Vf4HookState& state) : board_(board), state_(state) {}
    Vf4OfflineHook(const Vf4OfflineHook&) = delete;
    Vf4OfflineHook& operator=(const Vf4OfflineHook&) = delete;

    // Installs the hook as the board's per-field hook; the hook must outlive it.
    void install();
    // The twelve steps of one field.
    void run();

    const Vf4Holds& holds() const { return holds_; }
    const Vf4ChallengeTexts& challenge_texts() const { return challenge_; }

private:
    Board& board_;
    Vf4HookState& state_;
    Vf4Holds holds_;
    Vf4ChallengeTexts challenge_;
    Vf4ResultDetector detector_;
    std::vector<Vf4MatchResult> results_;
    std::array<std::array<Vf4Look, 16>, 2> looks_{};
    Vf4CardRecord cards_[2];
};

// The hook's copy of a card refreshed from the front end's, keeping what
// the card routine maintains (and the pending update while it is unseen).
void vf4_refresh_card(Vf4CardRecord& copy, const Vf4CardRecord& front, bool changed);
// The update a card copy holds, for the front end.
Vf4CardUpdate vf4_card_update_of(const Vf4CardRecord& card, int32_t player);

// The steps that the card texts fill in.
void vf4_card_text(Board& board, bool shown, int32_t tick, int32_t language);

}  // namespace naomi2
