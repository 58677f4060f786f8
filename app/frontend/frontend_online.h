#pragma once
// Online play in the front end: the online object built after the board,
// the adapter's hooks into the game thread, the audio and the frame queue,
// the test starts, the online fields of the main pass and the quit's part.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/frontend/frontend_options.h"
#include "game/online_hooks.h"
#include "online/online.h"
#include "online/pace/field_pace.h"
#include "online/online_frame.h"

struct Settings;
namespace looks {
struct Store;
}
namespace unlocks {
struct Store;
}

namespace frontend {

class AudioOut;
class FrameQueue;
class GameThread;

struct OnlineFront {
    Settings& settings;
    naomi2::Board& board;
    GameThread& game;
    FrameQueue& frames;
    AudioOut& audio;
    naomi2::Vf4HookState& hook_state;
    ui::game_menu& menu;
    const LaunchOptions& launch;
    std::string data_folder;
    std::string game_set, game_title;
    bool& user_paused;
    std::function<ui::menu_page()> root_page;
    std::function<std::uint32_t()> clock;
    std::function<void()> audio_rule;
    // Draws the overlay over a black window and presents (keep_alive).
    std::function<void()> present_black;
    // The profiles the online identity is made from, and the picture aspect
    // the window gives a "fit" shape.
    const looks::Store* looks = nullptr;
    const unlocks::Store* unlocks = nullptr;
    std::function<double()> fit_aspect;
};

class OnlinePlay {
public:
    explicit OnlinePlay(OnlineFront front);
    ~OnlinePlay();

    // Once a pass after the input handling: the test starts, then the glue.
    void each_pass(std::uint64_t pass);
    // The online fields due now; the words are both players' as the input
    // gives them. False when no online field runs this pass.
    bool run_fields(std::uint32_t word_p1, std::uint32_t word_p2);
    bool running() const { return online_running_; }
    bool backup_swapped() const { return backup_swapped_; }
    // The match's screen shape (0 4:3 .. 3 21:9) while one is in force, else -1.
    std::int32_t shape_override() const { return shape_override_; }
    // The quit's part before the saves: online stopped, its threads let go,
    // the player's own backup back in the board.
    void quit();
    // After every save: true when a request may still be inside the HTTP
    // layer, and the process should end itself.
    static bool should_end_itself();

    // The Online page for the root page's Online row and the glue, with the
    // player's identity made first; its setting changes call settings_changed.
    ui::menu_page make_online_page();
    // The pause menu's match rows for the online state now.
    void match_rows(std::vector<ui::menu_item>& rows);
    std::function<void()> settings_changed;

    Online online;

private:
    void install_hooks();
    void identify();
    void test_starts();

    OnlineFront f_;
    naomi2::Vf4OnlineShared shared_;
    std::unique_ptr<naomi2::Vf4OnlineHooks> hooks_;
    OnlineFrameContext ctx_;
    bool online_running_ = false;
    bool backup_swapped_ = false;
    bool watching_ = false;
    std::uint16_t carried_ = 0;
    std::int32_t shape_override_ = -1;
    bool identity_done_ = false;
    bool tested_ = false;
    online_match::FieldPace pace_;
    bool start_was_ = false;  // Start held on the previous pass
    double last_alive_ms_ = -1e9;
};

}  // namespace frontend
