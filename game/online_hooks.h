#pragma once
// The online hooks: while the netplay session drives the board frame by
// frame (re-running frames after a rollback) these take the offline
// hook's place. The options that change the game are the host's, detail is
// full, the challenge texts and the holds are off, and each side counts
// wins per fighter.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "game/card_text.h"
#include "game/cards.h"
#include "game/looks.h"
#include "game/offline_hook.h"

namespace vf4net {

// The netplay adapter's fields that frame_hooks reads; the adapter embeds
// this record.
struct FrameHookFields {
    naomi2::Board* board = nullptr;
    int32_t aspect_mode = 0;     // the session's (boot block flags bits 4-7)
    uint8_t red_face = 1;        // the host's
    uint8_t cards_in_use = 0;
    // The result latch: last scene, armed, player 1's and player 2's fighter.
    uint8_t latch_scene = 0, latch_armed = 0, latch_fighter[2] = {};
    uint8_t card_text_shown = 0;
    int32_t card_text_language = 0;
    int32_t card_mode = 2;       // 0-2, from the boot block
    naomi2::Vf4CardRecord cards[2];
    naomi2::Vf4CardText card_text;
    uint32_t frame = 0;          // below 2 right after a match starts
    std::array<std::array<naomi2::Vf4Look, 16>, 2> looks{};
    uint8_t watched = 0;         // looks came with the boot block: no awards or card updates
    uint64_t rank_table_generation = 0;
};

// One frame's game hooks; returns whether the game now draws wider than 4:3.
bool frame_hooks(FrameHookFields& adapter);

}  // namespace vf4net

namespace naomi2 {

// Counters a card gained online, for the front end.
struct Vf4CounterUpdate {
    int32_t player = 0;
    int32_t fighter = 0;
    uint8_t head[8] = {};
    float stamp = 0;
    uint16_t counters[24] = {};
    uint8_t set = 1;
    int32_t profile = -1;
};

// What the online hooks share with the front end beyond the offline state.
struct Vf4OnlineShared {
    std::atomic<uint8_t> rerunning{0}, rerun_seen{0};
    std::atomic<uint8_t> online_frames{0};
    std::atomic<uint8_t> home_start{0};
    std::atomic<uint64_t> frame_generation{0};
    std::atomic<int32_t> session_aspect_mode{0};
    std::atomic<uint8_t> no_sound{0};
    std::atomic<int32_t> profile{-1};
    std::vector<Vf4CounterUpdate> counter_updates;  // under the card mutex
    // The EEPROM and backup images as they stood before this online
    // session; the front end puts them back after online play.
    uint8_t saved_eeprom[128] = {};
    std::vector<uint8_t> saved_backup;
    bool saved = false;
};

class Vf4OnlineHooks {
public:
    Vf4OnlineHooks(Board& board, Vf4HookState& state, Vf4OnlineShared& shared, vf4net::FrameHookFields& adapter,
                   int32_t side)
        : board_(board), state_(state), shared_(shared), adapter_(adapter), side_(side) {}

    // A new online session: the next match start takes the save copy again.
    void session_start() { session_copy_taken_ = false; }
    // Once at the start of each online match.
    void match_start();
    // The per-field hook.
    void field();
    // Runs one field; `rerun` after a rollback drops the field's audio.
    void run_field(bool rerun);

    // Runs the processor until the field is done (tests replace it).
    std::function<void()> run_cpu;
    // The field's audio: pushed to the output, or dropped.
    std::function<void()> push_audio, drop_audio;

    int32_t wins(int side, int fighter) const { return win_table_[side][fighter][0]; }
    int32_t losses(int side, int fighter) const { return win_table_[side][fighter][1]; }
    uint64_t fields_counted() const { return fields_; }

private:
    void card_updates();

    Board& board_;
    Vf4HookState& state_;
    Vf4OnlineShared& shared_;
    vf4net::FrameHookFields& adapter_;
    int32_t side_;
    bool session_copy_taken_ = false;
    bool reset_detector_ = false;
    bool tuned_extra_ = false;
    int32_t win_table_[2][16][2] = {};
    Vf4ResultDetector detector_;
    std::vector<Vf4MatchResult> results_;
    std::map<int32_t, std::array<uint8_t, 60>> snapshots_;
    std::array<uint8_t, 60> last_record_{};
    int32_t last_fighter_ = -1;
    uint64_t rank_generation_ = 0;
    uint64_t fields_ = 0;
};

}  // namespace naomi2
