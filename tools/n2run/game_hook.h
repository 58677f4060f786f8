#pragma once
// n2run --roms DIR --game SET: the offline per-field hook runs every field,
// as the front end will run it, with its options from --option NAME=VALUE.
#include <cstdint>
#include <memory>
#include <string>

namespace naomi2 {
class Board;
}

namespace n2run {

struct GameSwitches {
    int aspect_mode = 2;  // the front end's default shape, 16:9
    bool red_face = true;
    bool detail_low = false;
    bool inf_time = false;
    uint32_t inf_energy = 0;
    bool card_text = false;
    int card_text_language = 0;
    bool challenge_text = true;
    uint32_t cheat_dural = 0;
    float fit_aspect = 16.0f / 9.0f;
};

// One NAME=VALUE; false with a message for an unknown name or a bad value.
bool apply_game_option(GameSwitches& s, const std::string& text, std::string& error);
// The names, for the usage text.
const char* game_option_names();

class GameHookRun {
public:
    GameHookRun(naomi2::Board& board, const GameSwitches& s);
    ~GameHookRun();
    GameHookRun(const GameHookRun&) = delete;
    GameHookRun& operator=(const GameHookRun&) = delete;
    // Before every field, as the game thread does.
    void before_field();
    // Installs the hook, counting fields into `fields`.
    void install(uint64_t& fields);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace n2run
