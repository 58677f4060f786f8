// n2run's game adaptation: the offline hook and its options.
#include "tools/n2run/game_hook.h"

#include <cstdio>
#include <cstdlib>

#include "base/decimal.h"
#include "board/board.h"
#include "game/offline_hook.h"

namespace n2run {
namespace {

// One option with a whole-number value. A set function can narrow v without a check because the
// value has already been held to min and max.
struct Flag {
    const char* name;
    long min, max;
    void (*set)(GameSwitches& s, long v);
};

// The first row writes the same field as the shape option, 2 for on and 0 for off, so whichever
// comes later on the command line wins. A new row also needs its name in game_option_names, which
// is kept by hand.
const Flag kFlags[] = {
    {"widescreen", 0, 1, [](GameSwitches& s, long v) { s.aspect_mode = v ? 2 : 0; }},
    {"red_face", 0, 1, [](GameSwitches& s, long v) { s.red_face = v != 0; }},
    {"detail_low", 0, 1, [](GameSwitches& s, long v) { s.detail_low = v != 0; }},
    {"inf_time", 0, 1, [](GameSwitches& s, long v) { s.inf_time = v != 0; }},
    {"inf_energy", 0, 3, [](GameSwitches& s, long v) { s.inf_energy = uint32_t(v); }},
    {"card_text", 0, 1, [](GameSwitches& s, long v) { s.card_text = v != 0; }},
    {"card_text_language", 0, 12, [](GameSwitches& s, long v) { s.card_text_language = int(v); }},
    {"challenge_text", 0, 1, [](GameSwitches& s, long v) { s.challenge_text = v != 0; }},
    {"cheat_dural", 0, 3, [](GameSwitches& s, long v) { s.cheat_dural = uint32_t(v); }},
};

}  // namespace

const char* game_option_names() {
    return "shape=4:3|16:10|16:9|21:9|fit, fit_aspect=RATIO, widescreen, red_face, detail_low, inf_time,\n"
           "             inf_energy=0-3, card_text, card_text_language=0-12, challenge_text, cheat_dural=0-3";
}

// Splits at the first '=', so a value may contain another one. Each failure returns before s is
// written, so a rejected option leaves the earlier settings as they were.
bool apply_game_option(GameSwitches& s, const std::string& text, std::string& error) {
    const size_t eq = text.find('=');
    const std::string name = text.substr(0, eq), value = eq == std::string::npos ? "" : text.substr(eq + 1);
    if (eq == std::string::npos) {
        error = "--option wants NAME=VALUE, not '" + text + "'";
        return false;
    }
    if (name == "shape") {
        const int mode = naomi2::vf4_aspect_mode_of_shape(value);
        if (mode < 0) {
            error = "shape is 4:3, 16:10, 16:9, 21:9 or fit, not '" + value + "'";
            return false;
        }
        s.aspect_mode = mode;
        return true;
    }
    if (name == "fit_aspect") {
        char* end = nullptr;
        // The end pointer catches trailing text: "16:9" stops at the colon and is refused. The
        // range test is written as a negated "inside", so NaN fails it too.
        const float f = std::strtof(value.c_str(), &end);
        // The front end's window ratio lies in this range.
        if (value.empty() || *end != '\0' || !(f >= 4.0f / 3.0f && f <= 3.6f)) {
            error = "fit_aspect is a ratio from 1.334 to 3.6, not '" + value + "'";
            return false;
        }
        s.fit_aspect = f;
        return true;
    }
    for (const Flag& f : kFlags) {
        if (name != f.name) continue;
        long v;
        if (!parse_decimal(value, f.min, f.max, v)) {
            error = name + " is a number from " + std::to_string(f.min) + " to " + std::to_string(f.max) +
                    ", not '" + value + "'";
            return false;
        }
        f.set(s, v);
        return true;
    }
    error = "unknown game option '" + name + "'";
    return false;
}

// Members are built in the order they are declared, and hook is built from board and state, so
// state has to stay above it. The constructor body then copies the switches into state;
// cheat_dural is not among them, as before_field reads it from switches.
struct GameHookRun::Impl {
    naomi2::Board& board;
    GameSwitches switches;
    naomi2::Vf4HookState state;
    naomi2::Vf4OfflineHook hook;
    bool told_backup = false;
    Impl(naomi2::Board& b, const GameSwitches& s) : board(b), switches(s), hook(b, state) {
        state.aspect_mode = s.aspect_mode;
        state.red_face = s.red_face;
        state.detail_low = s.detail_low;
        state.inf_time = s.inf_time;
        state.inf_energy = s.inf_energy;
        state.card_text = s.card_text;
        state.card_text_language = s.card_text_language;
        state.challenge_text = s.challenge_text;
        naomi2::set_fit_aspect(s.fit_aspect);
    }
};

// The music address is worked out from the board's ROM, so the game must be loaded before this
// object is made.
GameHookRun::GameHookRun(naomi2::Board& board, const GameSwitches& s) : impl_(std::make_unique<Impl>(board, s)) {
    const std::vector<uint8_t>& rom = board.media.rom;
    board.aica.music_threshold = naomi2::vf4_music_address(rom.data(), rom.data() + rom.size());
}

// Defined here because unique_ptr can delete Impl only where the type is complete.
GameHookRun::~GameHookRun() = default;

// Clears field_done so that the coming field starts as not done; call it ahead of each field.
void GameHookRun::before_field() {
    naomi2::vf4_dural_select(impl_->board, impl_->switches.cheat_dural);
    impl_->state.field_done = 0;
}

// The closure stored in the board holds a plain pointer to Impl and a reference to fields, so this
// object and the counter must outlive every run of the hook. A field is counted after the hook has
// run, and told_backup limits the backup message to one per run.
void GameHookRun::install(uint64_t& fields) {
    Impl* impl = impl_.get();
    impl->board.field_hook = [impl, &fields] {
        impl->hook.run();
        if (impl->state.backup_changed.load() && !impl->told_backup) {
            std::fprintf(stderr, "%s\n", naomi2::kBackupFixedLine);
            impl->told_backup = true;
        }
        ++fields;
    };
}

}  // namespace n2run
