// The program: start-up, the main thread's pass and the quit order.
#include "app/frontend/frontend_run.h"

#include "app/frontend/frontend_menu.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "app/data/data_folder.h"
#include "app/frontend/frontend_audio.h"
#include "app/frontend/frontend_cards.h"
#include "app/frontend/frontend_draw.h"
#include "app/frontend/frontend_fps.h"
#include "app/frontend/frontend_game.h"
#include "app/frontend/frontend_input.h"
#include "app/frontend/frontend_online.h"
#include "app/frontend/frontend_rules.h"
#include "app/frontend/frontend_options.h"
#include "app/frontend/frontend_pacing.h"
#include "app/frontend/frontend_signals.h"
#include "app/frontend/frontend_start.h"
#include "app/frontend/frontend_profiles.h"
#include "app/frontend/frontend_preview.h"
#include "app/frontend/frontend_window.h"
#include "app/frontend/free_camera.h"
#include "app/data/rom_folders.h"
#include "ui/cards/swatches.h"
#include "ui/customise/host_fill.h"
#include "ui/customise/page.h"
#include "ui/customise/page_texts.h"
#include "ui/menus/card_panels.h"
#include "ui/menus/game_menus_controls.h"
#include "app/settings/settings.h"
#include "app/version.h"
#include "base/safe_file.h"
#include "board/board.h"
#include "board/romset/romset.h"
#include "cpu/rec/rec.h"
#include "game/card_text.h"
#include "game/offline_hook.h"
#include "game/vf4.h"
#include "ui/menus/emblem_atlas.h"
#include "plat/files.h"
#include "render/geometry/lighting.h"
#include "render/renderer.h"
#include "ui/tr.h"

extern char** environ;

namespace frontend {

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Renderer shapes are numbered 4:3, 16:10, 16:9, 21:9, Fit; the settings' Fit first.
int32_t renderer_aspect(int32_t shape) { return shape <= 0 || shape > 4 ? naomi2::rend::kAspectFit : shape - 1; }

void relaunch(const std::vector<std::string>& argv, const std::string& game) {
    std::fprintf(stderr, "starting again (%s)\n", game.c_str());
    std::vector<std::string> args = relaunch_arguments(argv);
    std::vector<char*> ptrs;
    for (std::string& a : args) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    pid_t pid = 0;
    // An argument vector, never a shell.
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, ptrs.data(), environ) != 0)
        std::fprintf(stderr, "couldn't start the game again: start it yourself\n");
}

// The GPU raster's release may hang in a driver: it runs on a thread of
// its own and the process ends itself after 3 s.
void release_renderer(std::unique_ptr<DrawingThread> drawing) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        drawing.reset();
        done = true;
    });
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
        std::fprintf(stderr, "quitting: the renderer did not let go in 3 s\n");
        std::fflush(stderr);
        _exit(0);
    }
    t.join();
}

}  // namespace

int run_front_end(int argc, char** argv, TestHooks* hooks) {
    std::vector<std::string> args(argv, argv + argc);
    Startup st;
    if (int code = start_up(args, st); code >= 0) return code;
    Settings& s = st.settings;
    naomi2::Board& board = *st.board;

    // The offline per-field hook of the game adaptation.
    naomi2::Vf4HookState hook_state;
    hook_state.aspect_mode = naomi2::vf4_aspect_mode_of_shape(shape_name(s.shape));
    hook_state.red_face = s.red_face;
    hook_state.detail_low = s.detail_low;
    naomi2::soft_highlights_switch().store(s.soft_highlights);
    hook_state.inf_time = s.inf_time;
    hook_state.inf_energy = uint32_t(s.inf_energy);
    hook_state.card_text = s.card_text != 0;
    hook_state.challenge_text = s.challenge_text != 0;
    naomi2::Vf4OfflineHook hook(board, hook_state);
    board.field_hook = [&hook] { hook.run(); };

    // The profiles and what they earned, read before the window opens.
    Profiles profiles;
    if (hooks) profiles.looks_ops = hooks->looks_save_ops;
    bool profiles_changed_settings = false;
    load_profiles(profiles, st.data_folder, s, profiles_changed_settings);
    ui::update_card_panels(hook_state, profiles.looks, profiles.unlocks, s);
    const naomi2::Vf4LookFacts look_facts = naomi2::vf4_look_facts(naomi2::vf4_version(board));

    Window window;
    std::string error;
    if (!window.open(s, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return 1;
    }
    if (hooks && hooks->read_back) window.set_read_back(true);
    naomi2::rend::fit_aspect().store(float(window.fit_aspect()));
    naomi2::set_fit_aspect(float(window.fit_aspect()));
    AudioOut audio;
    audio.volume = s.volume;
    if (!st.launch.no_sound) audio.open();
    if (hooks && hooks->each_sound) audio.watch = hooks->each_sound;

    FrameQueue frames;
    PictureBox pictures;
    DrawSettings draw;
    draw.aspect = renderer_aspect(s.shape);
    draw.scale = s.scale;
    draw.antialiasing = s.antialiasing;
    draw.lower_busy = s.lower_busy;
    draw.gpu_lighting = s.gpu_lighting;
    draw.hide_hud = !s.hud;
    draw.show_boot = st.launch.show_boot;
    draw.gpu = s.renderer3d != 0 && !st.launch.cpu_render;
    draw.graphics_card_only = s.renderer3d == 2;
    draw.crt_colours = s.crt_colours;
    draw.brightness = s.brightness;
    draw.gamma = s.gamma;
    // Display-locked pictures only when the display says its rate.
    draw.refresh_hz = s.smooth_motion && window.refresh_known() ? window.refresh_hz() : 0.0;
    auto drawing = std::make_unique<DrawingThread>(frames, pictures, draw);
    if (hooks) drawing->draw_instead = hooks->draw_instead;
    drawing->start();

    GameThread game(board, frames);
    // The Dural cheat as the settings have it now, read by every field.
    std::atomic<int32_t> dural_live{s.cheat_dural};
    game.before_field = [&board, &hook_state, &dural_live] {
        naomi2::vf4_dural_select(board, uint32_t(dural_live.load()));
        hook_state.field_done = 0;
    };
    game.wants_restart = [&hook_state] {
        if (!hook_state.backup_changed.load()) return false;
        std::fprintf(stderr, "%s\n", naomi2::kBackupFixedLine);
        return true;
    };
    game.fill_record = [&hook_state](DrawRecord& r) {
        const uint32_t bits = hook_state.aspect_bits.load();
        float a;
        std::memcpy(&a, &bits, sizeof a);
        r.game_aspect = a > 0 ? a : 4.0f / 3.0f;
        r.game_wide = hook_state.wider.load();
    };
    game.make_rec = st.make_rec;
    if (hooks) game.on_frame = hooks->each_frame;
    game.on_samples = [&audio](std::vector<int16_t>& samples) { audio.push(samples); };
    game.start(std::move(st.rec));

    Input input;
    input.start(s, st.data_folder);

    // The main thread's pass.
    SavePoint save_point;
    bool settings_changed = profiles_changed_settings;
    const FrontKeys fk;
    bool running = true, user_paused = false, quit_by_fields = false;
    uint64_t last_key = 0, base_fields = 0;
    int64_t base_ns = plat::current_time_ns();
    const double field_hz = 59.94;
    // Pacing: V-Sync waits for the display unless OMBREL_OWN_PACE asks the
    // clock to pace the presents; frame_limit -1 is the display's rate
    // (at most 144), 0 no limit.
    const bool own_pace = env_set("OMBREL_OWN_PACE");
    if (own_pace) {
        window.set_vsync(false);
        std::fprintf(stderr, "display %.2f Hz, vsync off (paced by the clock)\n", window.refresh_hz());
    }
    // The menu may change V-Sync and the limit at any time: both are read each pass.
    auto pacing = [&] {
        const double limit_hz = s.frame_limit < 0 ? std::min(window.refresh_hz(), 144.0) : double(s.frame_limit);
        const bool paced = (own_pace || !s.vsync) && limit_hz > 0;
        return std::pair<bool, int64_t>{paced, paced ? int64_t(1e9 / limit_hz) : 0};
    };
    int64_t next_present = plat::current_time_ns();
    PassClock pass_clock;

    // The menus: while one is open offline the game and its sound stand.
    std::unique_ptr<OnlinePlay> online_play;
    PreviewSlot preview_slot;  // outlives the menus that start it
    MenuLayer menus;
    ArcadePending arcade;
    menus.sync_pause_audio = [&] {
        // Arcade settings edited in the menu: written and the game restarted
        // once it closes; the sound then goes on as usual.
        // Online, the match goes on while the menu is open: so does its sound,
        // and the game restarts for edited arcade settings only offline.
        const bool online_on = online_play && (online_play->running() || online_play->backup_swapped());
        if (!menus.menu.is_open() && arcade.changed && !online_on) restart_game(game, board, st, &arcade);
        const bool stand = !online_on && (menus.menu.is_open() || user_paused);
        audio.pause(stand);
        if (!stand) {
            base_fields = game.field_count();
            base_ns = plat::current_time_ns();
        }
    };
    MenuFront& front = menus.front;
    menus.ordinary_root = preview_starter(preview_slot, board, st.zip, st.set_folder, s, window.sdl());
    // The window's shape reaches the renderer's Fit at once, also while the
    // menu takes the window's events.
    auto publish_fit = [&] {
        naomi2::rend::fit_aspect().store(float(window.fit_aspect()));
        naomi2::set_fit_aspect(float(window.fit_aspect()));
    };
    // --cpu-render holds until the player picks a renderer in the menu.
    int32_t renderer_at_start = s.renderer3d;
    front.apply_window_mode = [&] {
        window.apply_window_mode(s);
        draw.aspect = renderer_aspect(s.shape);
        draw.scale = s.scale;
        draw.antialiasing = s.antialiasing;
        if (s.renderer3d != renderer_at_start) {
            renderer_at_start = -1;
            draw.gpu = s.renderer3d != 0;
            draw.graphics_card_only = s.renderer3d == 2;
        }
        publish_fit();
        settings_changed = true;
    };
    front.apply_window_size = [&] {
        if (window.apply_window_size(s)) settings_changed = true;
        publish_fit();
    };
    front.max_window_scale = [&] { return window.most_window_scale(s); };
    front.set_presentation_pacing = [&](bool on) {
        if (!own_pace) window.set_vsync(on);
    };
    front.gpu_fell_back = [&drawing] { return drawing->gpu_fell_back(); };
    front.hide_hud = &draw.hide_hud;
    front.lower_busy = &draw.lower_busy;
    front.gpu_lighting = &draw.gpu_lighting;
    front.detail_low = &hook_state.detail_low;
    front.soft_highlights = &naomi2::soft_highlights_switch();
    front.data_folder = st.data_folder;
    front.audio_gain = audio.is_open() ? &audio.volume : nullptr;
    front.board_music = &board.aica.music_volume;
    front.board_effects = &board.aica.effects_volume;
    front.busy_level = [&drawing] { return drawing->busy_level(); };
    front.inbetweens_off = [&drawing] { return drawing->inbetweens_off(); };
    front.refresh_hz = [&window] { return window.refresh_known() ? window.refresh_hz() : 0.0; };

    // The Game, Version and Arcade settings pages, and the free camera.
    std::unique_ptr<FileChoice> version_pick;
    std::string add_version_note;
    FreeCamera camera;
    int free_camera_request = -1;
    bool online_match = false;
    uint64_t camera_fields = 0;
    front.relaunch_requested = &st.relaunch_requested;
    front.restart_game = [&] { restart_game(game, board, st, &arcade); };
    front.red_face_live = &hook_state.red_face;
    front.dural_live = &dural_live;
    front.menu_card_language = &hook_state.card_text_language;
    init_game_list();
    front.current_set = find_game_set(st.set);
    front.user_roms = st.choice.user_roms;
    front.version_pick = &version_pick;
    front.add_version_note = &add_version_note;
    front.show_zip_dialog = [](FileChoice& r, const std::string& name) { return show_rom_dialog(r, name); };
    front.arcade_values = &arcade.values;
    front.arcade_changed = &arcade.changed;
    front.arcade_read_ok = &arcade.read_ok;
    front.read_arcade = [&game, &board](naomi2::GameSettings& v) {
        // Read between fields.
        if (!game.hold()) return false;
        const std::vector<uint8_t>& rom = board.media.rom;
        const bool ok = naomi2::game_settings_read(rom.data(), rom.data() + rom.size(), board.sram, v);
        game.release();
        return ok;
    };
    front.item_lists = [&game, &board](MenuFront::ItemLists& lists) {
        // The lists live in the game's RAM: read between fields.
        if (!game.hold()) return;
        for (uint32_t fighter = 0; fighter < 16; ++fighter)
            for (uint32_t slot = 0; slot < 4; ++slot) naomi2::vf4_item_list(lists[fighter][slot], board, fighter, slot);
        game.release();
    };
    // The emblem picker's pictures: made once from the ROM image and the
    // game's texture table, again after a renderer reset or another game.
    EmblemAtlas emblems;
    front.draw_emblem = [&](SDL_Renderer* r, int n, const SDL_FRect& rect) {
        emblems.check(r, board.media.rom.data(), front.emblems_lost, [&]() -> std::vector<uint32_t> {
            if (!front.current_set || front.current_set->set != "vf4tuned" || !game.hold()) return {};
            std::vector<uint32_t> px = emblem_atlas_pixels(board.media.rom.data(), board.media.rom.size(),
                                                           board.system_ram.data(), board.system_ram.size());
            game.release();
            return px;
        });
        return emblems.draw(r, n, rect);
    };
    front.user_paused = &user_paused;
    front.sync_pause_audio = [&menus] { menus.sync_pause_audio(); };
    front.service_request = &game.service_request;
    front.free_camera_request = &free_camera_request;
    front.free_camera_on = &camera.on;
    front.online_match = &online_match;
    auto set_free_camera = [&](bool on) {
        if (camera.on == on) return;
        camera.reset();
        camera.speed = free_camera_speed(std::getenv("OMBREL_FREECAM_SPEED"));
        camera.on = on;
        SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
        draw.set_camera(on, camera.matrix().data());
        camera_fields = game.field_count();
        std::fprintf(stderr, "free camera: %s (speed %g)\n", on ? "on" : "off", double(camera.speed));
    };
    ControlsFront controls;
    controls.connected = [&input] { return input.connected(); };
    controls.open_pad = [&input](int player) -> std::optional<PadInfo> {
        if (const PadInfo* pad = input.open_pad(player)) return *pad;
        return std::nullopt;
    };
    controls.device_index = [&input](int player) { return input.device_index(player); };
    controls.assign_gamepads = [&input, &s] { input.assign(s, false); };
    controls.swap_open_pads = [&input] { input.swap_open_pads(); };
    front.controls = &controls;
    front.looks = &profiles.looks;
    front.unlocks = &profiles.unlocks;
    front.looks_changed = &profiles.looks_changed;
    front.unlocks_changed = &profiles.unlocks_changed;
    front.update_card_panels = [&] { ui::update_card_panels(hook_state, profiles.looks, profiles.unlocks, s); };
    front.inf_time_live = &hook_state.inf_time;
    front.inf_energy_live = &hook_state.inf_energy;
    front.card_text_live = &hook_state.card_text;
    front.rom_serial = naomi2::vf4_serial(board.media.rom.data(), board.media.rom.data() + board.media.rom.size());
    front.gdrom = board.media.gdrom;
    menus.start(s, st.launch.fields != 0, settings_changed);
    hook_state.card_text_language = naomi2::card_text_language(tr::languages[tr::current_language()].code);
    // The cards after the picture and its filter, then the menus.
    CardLayer card_layer;
    window.overlay = [&](SDL_Renderer* r, int w, int h, const SDL_FRect& picture, bool drawn) {
        CardFrame f;
        {
            std::lock_guard<std::mutex> lock(hook_state.phase_mutex);
            f.round = hook_state.round_state;
        }
        f.hud = s.hud;
        f.free_camera = camera.on;
        f.menu_open = menus.menu.is_open();
        f.compact = front.current_set && front.current_set->set == "vf4tuned";
        f.sprites = cards::card_sprites_wanted();
        card_layer.draw(r, picture, drawn, board.media.rom, f, profiles.looks, profiles.unlocks, s, menus.menu);
        menus.menu.draw(r, w, h);
    };
    // Online play: built after the board, with the adapter's hooks into the
    // game thread, the audio and the frame queue.
    bool quit_running = true;
    online_play = std::make_unique<OnlinePlay>(OnlineFront{
        s, board, game, frames, audio, hook_state, menus.menu, st.launch, st.data_folder, st.set,
        front.current_set ? front.current_set->title : st.set, user_paused,
        [&] { return menus.root(s, quit_running, settings_changed); },
        [&] {
            const char* fixed = std::getenv("VF4_CLOCK");
            const bool is_fixed = fixed && std::string(fixed) == "fixed";
            const bool noon = !is_fixed && s.card_panels && s.card_style < 2 && naomi2::vf4_gdrom_class(board) == 2;
            return clock_seed(fixed, naomi2::Aica::seed_rtc(), noon);
        },
        [&menus] { menus.sync_pause_audio(); }, [&window] { window.present_black(); }, &profiles.looks,
        &profiles.unlocks, [&window] { return window.fit_aspect(); }});
    // The pause menu's Online row; what its pages change is saved once the menu closes.
    online_play->settings_changed = [&settings_changed] { settings_changed = true; };
    menus.online_page = [&online_play] { return online_play->make_online_page(); };
    menus.match_rows = [&online_play](std::vector<ui::menu_item>& rows) { online_play->match_rows(rows); };
    uint64_t passes = 0;
    bool menu_was_open = false;
    FpsCounter fps;
    uint64_t shown_pictures = 0;
    // The customise page's host, over the preview slot, the swatch book and
    // the profiles.
    {
        customise::HostParts parts;
        parts.looks = &profiles.looks;
        parts.unlocks = &profiles.unlocks;
        parts.menu = &menus.menu;
        parts.picture = &preview_slot.picture;
        parts.customize_stage = &s.customize_stage;
        parts.settings_changed = [&settings_changed] { settings_changed = true; };
        parts.looks_changed = [&profiles] { profiles.looks_changed = true; };
        parts.update_card_panels = [&front] { front.update_card_panels(); };
        parts.game_item_list = [&game, &board](int fighter, int place) {
            std::vector<unsigned char> out;
            // The lists live in the game's RAM: read between fields.
            if (fighter < 0 || place < 0 || !game.hold()) return out;
            naomi2::vf4_item_list(out, board, uint32_t(fighter), uint32_t(place));
            game.release();
            return out;
        };
        parts.all_items = [&s] { return s.all_items; };
        customise::fill_host(preview_slot.host, parts);
        preview_slot.picture.pictures_per_field = customise::pictures_per_field(window.refresh_hz());
    }
    // The root page's Customize row.
    menus.customise_value = [&board] {
        return naomi2::vf4_version_table(board) ? std::string() : tr::str({customise::text_id::CU_NOT_HERE});
    };
    menus.customise_open = [&] {
        if (!naomi2::vf4_version_table(board)) return;
        if (menus.ordinary_root) menus.ordinary_root();
        customise::refresh_host(preview_slot.host, customise::host_game(board), s.customize_stage);
        preview_slot.picture.state.last_state = -1;
        if (preview_slot.book) swatches::swatches_warm_up(*preview_slot.book);
        customise::page(preview_slot.host);
    };
    while (running) {
        // The swatches learned for this game, read from its folder when the
        // game's Book is made; the preview and the book rest while the page
        // is not drawn.
        read_swatch_book(preview_slot, board, st.zip, st.set_folder);
        customise::picture_idling(preview_slot.picture, SDL_GetTicks64());
        if (quit_signal_seen()) running = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            // The window's events count with the menu open too (its size
            // rows change the window).
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) publish_fit();
            // A moved or resized window is a change settings.ini keeps.
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED ||
                 e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED))
                settings_changed = true;
            if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
                // Our textures are made again from what they showed.
                window.textures_lost();
                menus.menu.textures_lost();
                front.emblems_lost = true;
                card_layer.lost = true;
                std::fprintf(stderr, "display: the renderer's %s were reset; made again\n",
                             e.type == SDL_RENDER_DEVICE_RESET ? "device and textures" : "targets");
            }
            // An open menu takes the input; the game gets none of it.
            if (menus.menu.is_open()) {
                if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEMOTION) {
                    // Clicks come in window points; the menu draws in pixels.
                    int ww = 0, wh = 0, pw = 0, ph = 0;
                    SDL_GetWindowSize(window.sdl(), &ww, &wh);
                    SDL_GetRendererOutputSize(SDL_GetRenderer(window.sdl()), &pw, &ph);
                    if (ww > 0 && wh > 0 && e.type == SDL_MOUSEBUTTONDOWN) {
                        e.button.x = e.button.x * pw / ww;
                        e.button.y = e.button.y * ph / wh;
                    }
                }
                menus.menu.handle_event(e);
                input.handle(e, s);  // keeps held keys right for later
                input.menu_requested = false;
                if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) menus.menu.refresh();
                continue;
            }
            if (camera.on && e.type == SDL_MOUSEMOTION) camera.turn(float(e.motion.xrel), float(e.motion.yrel));
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                const int k = e.key.keysym.scancode;
                if (k == fk.f12) {
                    const std::string path = window.screenshot(st.data_folder + "/Screenshots", s);
                    if (!path.empty()) std::fprintf(stderr, "screenshot: %s\n", path.c_str());
                } else if (k == fk.pause) {
                    user_paused = !user_paused;
                    audio.pause(user_paused);
                    if (!user_paused) {
                        base_fields = game.field_count();
                        base_ns = plat::current_time_ns();
                    }
                    std::fprintf(stderr, "quorvane: %s\n", user_paused ? "paused" : "going on");
                } else if (k == fk.f3) {
                    restart_game(game, board, st, &arcade);
                }
            }
            input.handle(e, s);
        }
        if (input.menu_requested) {
            input.menu_requested = false;
            menus.open_pause(s, running, settings_changed);
        }
        set_up_buttons(front);
        menus.each_pass(s, st.choice, settings_changed);
        online_play->each_pass(++passes);
        if (!quit_running) running = false;
        online_match = online_play->running() || online_play->online.mode == 4;
        menus.online_match = online_match && online_play->online.mode != 4;
        menus.watching = online_play->online.mode == 4;
        menus.online_activity = {online_play->online.mode, online_play->online.room2 ? 1 : 0};
        if (hooks && hooks->each_hook_state) hooks->each_hook_state(hook_state, game.field_count());
        apply_game_reports(profiles, hook_state, s, settings_changed, look_facts, [&menus](const unlocks::Notice& n) {
            menus.menu.show_unlock_card({n.badge.big, n.badge.unit, n.label, n.title, n.sub, n.badge.word});
        });
        take_version_pick(front);
        std::array<uint32_t, 2> words = input.words(s);
        if (menus.menu.is_open()) words = {0, 0};
        if (const int player = pad_profile_step(profiles, s, words, hook_state.selecting.load() != 0, settings_changed);
            player >= 0) {
            ui::update_card_panels(hook_state, profiles.looks, profiles.unlocks, s);
            menus.menu.toast(tr::str({player == 0 ? tr::G_LOOKS_P1 : tr::G_LOOKS_P2}) + ": " +
                                 ui::card_name_text(profiles.looks, s, player),
                             2.0);
        }
        const std::vector<bool>& keys = input.keys();
        if (keys[size_t(fk.f2)]) words[0] |= bit_test;
        if (keys[size_t(fk.nine)]) words[0] |= bit_service;
        game.inputs[0] = words[0];
        game.inputs[1] = words[1];

        const bool online_fields = online_play->run_fields(words[0], words[1]);
        const uint64_t count = game.field_count();
        if (camera.on && !menus.menu.is_open()) {
            // W A S D move, R and F rise and sink, by the fields that ran.
            auto held = [&keys](SDL_Scancode k) { return keys[size_t(k)] ? 1.0f : 0.0f; };
            camera.move(held(SDL_SCANCODE_W) - held(SDL_SCANCODE_S), held(SDL_SCANCODE_D) - held(SDL_SCANCODE_A),
                        held(SDL_SCANCODE_R) - held(SDL_SCANCODE_F), float(count - camera_fields));
            draw.set_camera(true, camera.matrix().data());
        }
        camera_fields = count;
        // The menu may have changed V-Sync or the limit: read once a pass.
        const auto [clock_paced, present_ns] = pacing();
        if (online_fields) {
            base_fields = count;
            base_ns = plat::current_time_ns();
        } else if (!user_paused && !menus.menu.is_open()) {
            // The board runs by the clock, read on the passes' steady line;
            // a board that falls behind is not made to catch up at once (two
            // fields ahead at most), and Tab keeps it eight fields ahead.
            const int64_t line_ns =
                clock_paced ? present_ns : s.vsync && window.refresh_known() ? int64_t(1e9 / window.refresh_hz()) : 0;
            const int64_t at_ns = pass_clock.at(plat::current_time_ns(), line_ns);
            uint64_t allowed = fields_by_clock(base_fields, base_ns, at_ns, field_hz, count);
            const double elapsed = double(at_ns - base_ns) / 1e9;
            if (keys[size_t(fk.tab)]) allowed = count + 8;
            if (allowed < count + 1 && elapsed > 1.0) {
                base_fields = count;
                base_ns = plat::current_time_ns();
            }
            if (st.launch.fields) allowed = std::min(allowed, count + (st.launch.fields - std::min(st.launch.fields, game.fields_run())));
            game.allow(allowed);
        }
        if (st.launch.fields && game.fields_run() >= st.launch.fields) {
            quit_by_fields = true;
            running = false;
        }
        // Wait for a new picture until the present is due when the clock
        // paces it (a picture finished before then is shown at once, not a
        // refresh later), else up to half a refresh; else show the last again.
        int wait_ms = int(500.0 / window.refresh_hz());
        if (clock_paced)
            wait_ms = int(std::max<int64_t>(next_present - plat::current_time_ns(), 0) / 1000000);
        std::unique_ptr<Picture> p = pictures.take(last_key, wait_ms);
        if (p) {
            last_key = p->key;
            ++shown_pictures;
        }
        if (p && hooks && hooks->each_picture) hooks->each_picture(game.field_count(), p->width, p->height);
        if (clock_paced) {
            const int64_t now = plat::current_time_ns();
            if (next_present > now) std::this_thread::sleep_for(std::chrono::nanoseconds(next_present - now));
            next_present = std::max(next_present + present_ns, now);
        }
        // The colours and smooth motion as the menu leaves them, for the next
        // picture; the window brings the picture it has to the same colours.
        draw.crt_colours = s.crt_colours;
        draw.brightness = s.brightness;
        draw.gamma = s.gamma;
        draw.refresh_hz = s.smooth_motion && window.refresh_known() ? window.refresh_hz() : 0.0;
        if (s.show_fps) {
            fps.add(plat::current_time_ns(), shown_pictures, game.field_count());
            window.corner_text = fps.text();
        }
        // An online match is shown in its own shape, on both sides alike.
        {
            const int shape = shown_shape(s.shape, online_play->shape_override());
            window.shape_override = shape != s.shape ? shape : -1;
            draw.aspect = renderer_aspect(shape);
        }
        pictures.give_back(window.present(std::move(p), s));
        if (hooks && hooks->each_pass && !hooks->each_pass(game.field_count(), window.centre_pixel())) running = false;
        if (hooks && hooks->each_menu_pass &&
            !hooks->each_menu_pass(game.field_count(), window.centre_pixel(), window.toast_pixel(), menus.menu))
            running = false;

        const bool menu_open = menus.menu.is_open();
        const bool menu_closed_now = menu_was_open && !menu_open;
        if (camera.on && menu_open != menu_was_open) SDL_SetRelativeMouseMode(menu_open ? SDL_FALSE : SDL_TRUE);
        menu_was_open = menu_open;
        if (menu_closed_now && free_camera_request >= 0) {
            set_free_camera(free_camera_request == 1);
            free_camera_request = -1;
        }
        if (save_point.due(settings_changed, menu_open, menu_closed_now, plat::current_time_ns())) {
            window.remember_placement(s);
            save_profiles(profiles, st.data_folder);
            write_settings(s, settings_path(st.data_folder, "settings.ini"));
            settings_changed = false;
            save_point.saved();
        }
    }

    // The quit order: threads (up to 4 s each), the game's saves, the
    // settings, then the renderer on its own thread.
    std::fprintf(stderr, "quitting: %s after %llu fields\n", quit_by_fields ? "the fields asked for ran" : "asked",
                 static_cast<unsigned long long>(game.fields_run()));
    online_play->quit();
    if (!game.stop(4000)) std::fprintf(stderr, "quitting: the game thread did not stop in 4 s\n");
    frames.stop();
    if (!drawing->stop(4000)) std::fprintf(stderr, "quitting: the drawing thread did not stop in 4 s\n");
    write_arcade_values(board, arcade, "Arcade: the game's settings changed, saved for its next start");
    bool saved = save_backup(board, st);
    saved &= save_rec_lists(game.recompiler(), st);
    saved &= save_profiles(profiles, st.data_folder);
    if (hooks && hooks->at_quit) hooks->at_quit(profiles.looks_changed, profiles.unlocks_changed);
    window.remember_placement(s);
    saved &= write_settings(s, settings_path(st.data_folder, "settings.ini"));
    audio.close();
    menus.quit();
    emblems.release();
    card_layer.release();
    window.overlay = nullptr;
    release_renderer(std::move(drawing));
    std::fprintf(stderr, "quitting: done (%llu pictures shown, %llu sound pairs)\n",
                 static_cast<unsigned long long>(last_key), static_cast<unsigned long long>(audio.pushed_pairs()));
    online_play.reset();
    if (st.relaunch_requested && !env_set("OMBREL_NO_RELAUNCH")) relaunch(args, s.game);
    // A request let go at quit may still be inside libcurl: the exit's
    // destructors could pull its library away under it.
    if (OnlinePlay::should_end_itself()) {
        std::fprintf(stderr, "quitting: online requests still on their way; ending here\n");
        std::fflush(stderr);
        _exit(saved ? 0 : 1);
    }
    // A save that failed ends with an error status, so a caller (a script,
    // a launcher) sees it even when the log could not be written.
    if (!saved) std::fprintf(stderr, "quitting: a save failed (see above); ending with status 1\n");
    return saved ? 0 : 1;
}

}  // namespace frontend
