// Online play in the front end (see frontend_online.h).
#include "app/frontend/frontend_online.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <cstring>

#include "app/frontend/frontend_audio.h"
#include "app/frontend/frontend_game.h"
#include "app/frontend/frontend_rules.h"
#include "ui/profile/unlocks.h"
#include "ui/menus/card_panels.h"
#include "app/settings/settings.h"
#include "board/board.h"
#include "net/clock.h"
#include "net/http/http.h"
#include "net/link.h"
#include "net/packet.h"
#include "online/lobby/lobby_requests.h"
#include "online/menus/match_rows.h"
#include "online/menus/online_page.h"
#include "online/identity/online_identity.h"
#include "online/online_text.h"
#include "ui/menus/game_menus_controls.h"

namespace frontend {

namespace {

// VF3_TEST_LOCAL_IP names this machine's address for the run ("none": no
// address), so that no test process asks the system for it.
std::string test_local_ip() {
    // Both an unset variable and "none" give an empty string; anything else is passed on
    // unchanged.
    const char* v = std::getenv("VF3_TEST_LOCAL_IP");
    return v && std::strcmp(v, "none") != 0 ? std::string(v) : std::string();
}

}  // namespace

// online reads front's board and data folder while f_ moves front away. Members are built in the
// order of their declaration, so online has to be declared ahead of f_.
OnlinePlay::OnlinePlay(OnlineFront front) : online(&front.board, front.data_folder + "/room2.txt"), f_(std::move(front)) {
    if (std::getenv("VF3_TEST_LOCAL_IP"))
        vfnet::local_ipv4_probe = test_local_ip;
    online.take_settings(f_.settings.online);
    online.game_title = f_.game_title;
    install_hooks();

    // The context holds addresses of this object's members and callbacks that capture this, so the
    // object must stay where it is for as long as ctx_ is used.
    ctx_.online = &online;
    ctx_.menu = &f_.menu;
    ctx_.root_page = f_.root_page;
    ctx_.online_page = [this] { return make_online_page(); };
    ctx_.refresh_online_page = [this] {
        online_menu::refresh_browser(online, f_.settings.online, f_.menu, [this] { return make_online_page(); });
    };
    ctx_.online_settings = &f_.settings.online;
    ctx_.online_running = &online_running_;
    ctx_.user_paused = &f_.user_paused;
    ctx_.carried_start_bits = &carried_;
    ctx_.backup_swapped = &backup_swapped_;
    ctx_.online_watching = &watching_;
    ctx_.audio_rule = f_.audio_rule;
    ctx_.hold = [this] { f_.game.hold(); };
    ctx_.release = [this] { f_.game.release(); };
    ctx_.hold_requested = [this] { return f_.game.hold_requested(); };
    ctx_.field_count = [this] { return f_.game.field_count(); };
    ctx_.unattended = f_.launch.fields != 0;
    ctx_.start_key_name = [this] { return key_display_name(f_.settings, false); };
    ctx_.ticks = [] { return static_cast<std::uint64_t>(SDL_GetTicks()); };
    // The online clock is the one the online fields tick with.
    ctx_.now_ms = [] { return vfnet::steady_ms(); };
    OnlineEndOfMatch& e = ctx_.end;
    e.board = &f_.board;
    // This points at the saved copy, which is still unfilled at this moment; prepare_front_end
    // writes it when the first match is prepared.
    e.saved_eeprom = shared_.saved_eeprom;
    e.saved_sram = &shared_.saved_backup;
    e.shape_override = &shape_override_;
    e.widescreen_mode = &f_.hook_state.aspect_mode;
    e.screen_shape = f_.settings.shape;
    e.arcade = f_.settings.arcade;
    e.cabinet_players = f_.settings.cabinet_players;
    e.clock = f_.clock;
    // Read at construction, before any match has been prepared.
    e.field_hook = f_.board.field_hook;
    e.restart_count = [this] { f_.game.restart_count(); };
}

OnlinePlay::~OnlinePlay() = default;

void OnlinePlay::install_hooks() {
    vf4net::Adapter& a = online.adapter;
    naomi2::Board& b = f_.board;
    a.pause_front_end = [this] { f_.game.hold(); };
    // Saves the player's backup, clears the old picture shape and then builds the hooks. The game
    // should already be held, since this reads and replaces what the game thread works with.
    a.prepare_front_end = [this] {
        naomi2::Board& board = f_.board;
        // One kept copy of the player's own backup, however many matches follow.
        if (!backup_swapped_) {
            // Skipped while backup_swapped_ is raised: a second match would otherwise save the
            // first one's backup memory over the player's own.
            std::memcpy(shared_.saved_eeprom, board.maple.eeprom, sizeof shared_.saved_eeprom);
            shared_.saved_backup.assign(board.sram, board.sram + naomi2::Board::kSramBytes);
            shared_.saved = true;
            backup_swapped_ = true;
        }
        // Waiting records were captured in the former shape, so they go before the new one is set.
        f_.frames.drop_waiting();
        shape_override_ = online.adapter.match_screen_shape;
        // The last argument is the seat: 0 for the host, 1 for the side that joined.
        hooks_ = std::make_unique<naomi2::Vf4OnlineHooks>(board, f_.hook_state, shared_, online.adapter.hook,
                                                           online.is_host ? 0 : 1);
        // `running` is raised before each run because cpu.run is entered afresh for every field.
        hooks_->run_cpu = [&board] {
            board.cpu.running = 1;
            board.cpu.run();
        };
        // The samples come from the game thread's buffer, which is open to use here only while the
        // game is held.
        hooks_->push_audio = [this] {
            if (!online.adapter.sound_held)
                f_.audio.push(f_.game.held_samples());
        };
        hooks_->drop_audio = [this] { f_.game.held_samples().clear(); };
        // Called last, when the callbacks for the processor and the sound are all in place.
        hooks_->match_start();
    };
    a.refresh_recompiler = [this] { f_.game.fresh_recompiler(); };
    // Once prepare_front_end has made the hooks, they run the field and receive the replay flag.
    // Before that the field is run directly and its samples are cleared, so no sound is handed on.
    a.run_field = [this, &b](bool replay) {
        if (hooks_) {
            hooks_->run_field(replay);
            return;
        }
        online.adapter.install_field_hook();
        b.cpu.running = 1;
        b.cpu.run();
        f_.game.held_samples().clear();
    };
    a.keep_alive = [this] {
        SDL_PumpEvents();
        // A present may wait for the display's refresh: a few a second keep
        // the window alive without slowing the start down.
        const double now = vfnet::steady_ms();
        // At least 100 ms must pass between presents, so at most about ten a second: after one at
        // 1,000 ms, a call at 1,060 only pumps events and one at 1,100 presents again.
        if (f_.present_black && now - last_alive_ms_ >= 100) {
            last_alive_ms_ = now;
            f_.present_black();
        }
    };
}

void OnlinePlay::identify() {
    // The identity's first part once a run: every Online page builds this,
    // and a start's name (a room's, while it is being entered) must stay.
    OnlineIdentitySources src{online,
                              f_.settings,
                              nearest_shape_mode(f_.fit_aspect ? f_.fit_aspect() : 16.0 / 9),
                              f_.hook_state.card_text_language.load(),
                              f_.looks,
                              f_.unlocks,
                              {},
                              {},
                              shared_.profile,
                              identity_done_,
                              f_.game_set,
                              f_.game_title,
                              vfnet::state_hash(f_.board.media.rom.data(), f_.board.media.rom.size())};
    // Both callbacks dereference looks or unlocks, so they stay empty unless both are there.
    if (f_.looks && f_.unlocks) {
        src.card_panel = [this](std::int32_t profile, bool no_card) {
            return ui::make_card_panel(*f_.looks, *f_.unlocks, f_.settings, profile, no_card);
        };
        // profile and fighter index the table directly and must be within its bounds.
        src.earned_only = [this](const naomi2::Vf4Look& look, std::int32_t profile, std::int32_t fighter) {
            return unlocks::check_look_unlocks(look, f_.unlocks->fighters[std::size_t(profile)][std::size_t(fighter)]);
        };
    }
    make_online_identity(src);
}

// identify runs first so that the page finds the identity ready. auto_opened is a global flag
// raised only while the page is being built, then lowered so that later pages don't inherit it.
ui::menu_page OnlinePlay::make_online_page() {
    identify();
    online_menu::auto_opened = ctx_.state.online_page_auto;
    // settings_changed is tested when a row calls it, so it may be set after the page is built.
    ui::menu_page p = online_menu::page(online, f_.settings.online, f_.menu, [this] {
        if (settings_changed)
            settings_changed();
    });
    online_menu::auto_opened = false;
    return p;
}

void OnlinePlay::match_rows(std::vector<ui::menu_item>& rows) {
    online_menu::match_rows(online, f_.settings.online, f_.menu, [this] {
        if (settings_changed)
            settings_changed();
    }, rows);
}

// Picks at most one start, and direct hosting or joining wins over the lobby code and watching.
// Environment variables count ahead of the launch options. With none of them set it returns before
// the name or identity is touched.
void OnlinePlay::test_starts() {
    OnlineSettings& os = f_.settings.online;
    if (const char* name = std::getenv("OMBREL_NAME"))
        os.name = normalise_player_name(name);
    const char* host_env = std::getenv("OMBREL_HOST");
    const char* join_env = std::getenv("OMBREL_JOIN");
    const bool host = host_env || f_.launch.host;
    const bool join = join_env || !f_.launch.join.empty();
    const bool lobby = lobby_test_hooks_set();
    // Watching by a watch code through the lobby.
    const char* watch_env = std::getenv("OMBREL_WATCH");
    // An empty watch code counts as unset, unlike the host and join variables, whose mere presence
    // is enough.
    const bool watch = watch_env && *watch_env && !host && !join;
    const bool room2 = room2_test_hooks_set();
    if (!host && !join && !lobby && !room2 && !watch)
        return;
    // Only a test start names a nameless player; the Online page asks.
    if (os.name.empty())
        os.name = "TEST";
    // Comes after the name is settled, because the identity is made from these settings.
    identify();
    // A public room's test start logs its own line.
    if (room2 && room2_test_start(online, os))
        return;
    // OMBREL_RANDOM, OMBREL_HOST_CODE and OMBREL_JOIN_CODE: through the lobby.
    if (lobby && !host && !join) {
        lobby_test_start(online, os);
        return;
    }
    tr::line why;
    bool ok = false;
    if (watch) {
        online.take_settings(os);
        // The lobby's address must be accepted before watch is called; otherwise `why` holds the
        // reason for the log.
        ok = online.take_lobby_base(why);
        if (ok)
            online.watch(Online::normalise_code(watch_env));
        std::fprintf(stderr, "online: (test) watching%s%s\n", ok ? "" : ": ", ok ? "" : tr::render(why, 0).c_str());
        return;
    }
    if (host) {
        // The environment's port comes first, then a nonzero launch port, then the saved setting.
        // With no variable and a launch port of 0, the setting stays as it is.
        os.udp_port = host_env ? std::atoi(host_env) : f_.launch.port ? f_.launch.port : os.udp_port;
        ok = online.host(os, why);
    } else {
        os.address = join_env ? join_env : f_.launch.join;
        ok = online.join(os, why);
    }
    std::fprintf(stderr, "online: (test) %s%s%s\n", host ? "hosting" : "joining", ok ? "" : ": ",
                 ok ? "" : tr::render(why, 0).c_str());
}

void OnlinePlay::each_pass(std::uint64_t pass) {
    // The flag is raised before the call, so the start is tried once, on the first pass numbered
    // 60 or more.
    if (!tested_ && pass >= 60) {
        tested_ = true;
        test_starts();
    }
    online.room2_test_watch(pass);
    drive_online_frame(ctx_);
}

bool OnlinePlay::run_fields(std::uint32_t word_p1, std::uint32_t word_p2) {
    // Either player's controls play.
    const auto word = static_cast<unsigned short>(((word_p1 | word_p2) >> 7) & 0x17F);
    // Idle in a room (the game held, the menu closed), Start answers a call
    // to the table; in a match or a watch the step takes it.
    const bool start = (word & 256) != 0;
    // Only a fresh press counts. start_was_ is updated on every call, whatever the mode, so a
    // Start still held on entering a room does not answer a call.
    if (start && !start_was_ && online.room2 && online.mode == online_mode::idle)
        online.room2_start_pressed();
    start_was_ = start;
    if (!online_running_ && online.mode != online_mode::watching) {
        // Resetting while nothing runs keeps idle time from being counted as fields owed when play
        // begins.
        pace_.reset();
        return false;
    }
    const std::uint64_t ran = pace_.run(online, vfnet::steady_ms(), word, carried_);
    // These fields were run here and not by the game thread, so its count has to be told of them.
    if (ran)
        f_.game.add_fields(ran);
    // True means online play has charge of the fields, even when none was due in this call.
    return true;
}

// The order matters: online play stops, the network threads are waited for, and only then is the
// player's backup put back, so that a match still in progress can't write over it.
void OnlinePlay::quit() {
    // For the quit's test: a worker still running when every save is done.
    if (std::getenv("OMBREL_TEST_LATE_REQUEST"))
        start_counted_thread([] { std::this_thread::sleep_for(std::chrono::seconds(4)); });
    if (online.mode != online_mode::idle || online.room2) {  // a held room is left too
        online.shutdown();
        std::fprintf(stderr, "quitting: online stopped\n");
    }
    wait_for_network_threads();
    std::fprintf(stderr, "quitting: the lobby's requests let go (%d still on their way)\n",
                 vfnet::http::in_flight.load());
    // The size test guards the copy, which reads a full kSramBytes from the saved vector. Lowering
    // the flag afterwards makes a second quit leave the board's memory alone.
    if (backup_swapped_ && shared_.saved_backup.size() == naomi2::Board::kSramBytes) {
        std::memcpy(f_.board.maple.eeprom, shared_.saved_eeprom, sizeof shared_.saved_eeprom);
        std::memcpy(f_.board.sram, shared_.saved_backup.data(), naomi2::Board::kSramBytes);
        backup_swapped_ = false;
    }
}

// Meant for after quit: it is true while a counted thread or an HTTP request is still unfinished
// once the wait is over.
bool OnlinePlay::should_end_itself() { return online_threads.load() > 0 || vfnet::http::in_flight.load() > 0; }

}  // namespace frontend
