#pragma once
// vf4net::Adapter: the board as the match session's game. It boots the
// board from the host's boot block, advances it one field per frame with
// both players' input words, and saves and loads it with a small state
// trailer for rollback. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/cards.h"
#include "game/looks.h"
#include "game/online_hooks.h"
#include "net/game.h"
#include "net/vf4/identity.h"

namespace naomi2 {
class Board;
}

namespace vf4net {

inline constexpr size_t kCardPartBytes = 1454;
inline constexpr size_t kCardStateBytes = 2 * kCardPartBytes + 4;

class Adapter : public vfnet::Game {
public:
    // What the frame hooks read each field. Fields below that name one of
    // its values refer to it, so the hooks and the adapter share one copy.
    FrameHookFields hook;

    int32_t desync_test_frame = 0;  // 0 = off

    // Front-end hooks; every one may stay empty.
    std::function<void(int)> on_frame;
    std::function<void()> refresh_recompiler;
    std::function<void(bool)> run_field;
    std::function<void()> pause_front_end;
    std::function<void()> prepare_front_end;
    std::function<void()> keep_alive;

    // Local options.
    int32_t screen_shape = 2;
    int32_t peer_card_text_code = -1;
    int32_t peer_screen_shape = -1;
    int32_t dural_sides = 0;
    bool red_face = true;
    bool card_texts = false;
    int32_t card_text_language = 0;
    int32_t ranking_rule = 2;

    // This side's identity.
    Looks own_looks{};
    std::string own_name;
    Records own_stats{};
    IdentityCard own_card;

    bool is_player_one = false;
    std::string sent_identity;
    int32_t sent_screen_shape = -1;

    // The peer's identity from its hello.
    Looks peer_looks{};
    std::string peer_name;
    Records peer_stats{};
    IdentityCard peer_card;
    bool peer_long_texts = false;

    naomi2::Vf4CardRecord (&side_cards)[2] = hook.cards;
    std::array<std::string, 2> side_texts{};
    std::array<Looks, 2>& side_looks = hook.looks;
    // Looks from the boot block mean a watched match: the hooks then make
    // no awards and no card updates.
    uint8_t& looks_from_block = hook.watched;
    // Cards in play: the hooks run the card steps, the trailer carries them.
    uint8_t& card_state_in_trailer = hook.cards_in_use;
    bool colour_items = false;
    uint8_t& match_card_texts = hook.card_text_shown;
    int32_t& match_card_text_language = hook.card_text_language;
    // The hooks' card mode is the ranking rule: 0 off, 1 only for a rank-up, 2 always.
    int32_t& match_ranking_rule = hook.card_mode;
    naomi2::Vf4CardText& card_text_state = hook.card_text;
    bool dural_off = false;
    // While set, the fields run push no sound (the front end honours it).
    bool sound_held = false;
    int32_t stage_rule = -1;
    int32_t& match_screen_shape = hook.aspect_mode;
    int32_t match_dural_sides = 0;
    uint8_t& match_red_face = hook.red_face;
    uint32_t& frame = hook.frame;
    naomi2::Board*& board = hook.board;

    // Reads VF4_TEST_DESYNC_AT into desync_test_frame.
    explicit Adapter(naomi2::Board* b = nullptr);
    // The fields above refer into `hook`.
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;

    bool begin(const std::vector<unsigned char>& settings) override;
    void save_state(std::vector<unsigned char>& out) override;
    bool load_state(const std::vector<unsigned char>& state) override;
    void advance(const unsigned short* words, bool replay) override;
    size_t hash_skip() override;
    void take_peer_identity(const std::string& text) override;
    void apply_flags(const std::string& peer_text, std::vector<unsigned char>& block) override;
    int state_version() override { return 0; }
    void snapshot_extras(const std::vector<unsigned char>&, std::vector<unsigned char>& extras) override {
        extras.clear();
    }
    bool load_snapshot(const std::vector<unsigned char>& state, const std::vector<unsigned char>&,
                       uint32_t) override {
        return load_state(state);
    }
    std::pair<uint64_t, uint64_t> state_size_range() override { return {0, UINT64_MAX}; }

    // Decodes both texts into the side looks and cards. New cards bring new
    // ranks: the rank table generation grows so the hooks' card updates
    // start afresh.
    void apply_looks(const std::string& p1_text, const std::string& p2_text, bool accept_colours);
    // This side's identity text as sent in its hello.
    std::string own_identity() const;

    // One boot or match field.
    void run_one_field(bool replay);
    // The adapter's own per-field hook: the frame hooks, then the field
    // ends the processor's run so that one run is one field.
    void install_field_hook();
    // The result latch as the trailer carries it: last scene, flag, fighters.
    std::array<uint8_t, 4> result_watch() const;
    void set_result_watch(const std::array<uint8_t, 4>& w);
    // Fields run by the boot phases of the last begin (tests, the boot log).
    uint32_t boot_fields[2] = {};

private:
    void empty_card_text();
    bool main_program_loaded() const;
    bool at_attract_scene() const;
};

// The state trailer, parsed whole from the end of a saved state before
// anything is applied.
struct Trailer {
    uint32_t frame = 0;
    std::map<uint32_t, uint32_t> patched;
    bool has_cards = false;
    std::array<naomi2::Vf4CardRecord, 2> cards{};
    std::array<uint8_t, 4> result_watch{};
    size_t board_bytes = 0;  // the snapshot part before the trailer
};
// False when `n` is too short for the trailer it announces or its patched
// words are not in rising order of offset (as written). The card parts
// are read over `base`, two records (the fields the trailer does not carry stay).
bool parse_trailer(const uint8_t* data, size_t n, bool with_cards, const naomi2::Vf4CardRecord* base,
                   Trailer& out);
void append_trailer(std::vector<uint8_t>& out, uint32_t frame, const std::map<uint32_t, uint32_t>& patched,
                    const naomi2::Vf4CardRecord* cards, const uint8_t* result_watch);

}  // namespace vf4net
