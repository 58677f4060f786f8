/*
 * Turns the key map of settings.ini into the typed record, one key or group of keys at a time. A
 * plain key goes through the shared typed reads, which leave the field alone when the key is
 * absent and clamp numbers; the helpers here take the keys that depend on each other, replace
 * older keys or need validating. Order matters in places: an environment variable is looked at
 * after its key so that it wins, and the window and frame limit checks need their values already
 * read.
 */
#include <cstdio>
#include <cstdlib>

#include "app/settings/settings.h"
#include "app/version.h"
#include "app/settings/version_tags.h"

const std::array<const char*, 5> settings_game_sets = {"vf4evoct", "vf4evo", "vf4tuned", "vf4cart", "vf4"};

namespace {

// Indexed by Shape, so the order must stay that of the enum; reading and shape_name both depend on
// it.
constexpr std::array<const char*, 5> shape_names = {"fit", "4:3", "16:10", "16:9", "21:9"};

// Null means the key is absent, which callers tell apart from an empty value. The pointer refers
// into the map and lasts only as long as its entry.
const std::string* find(const SettingsMap& map, std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Takes 64 bits so that the limits apply before narrowing: 4294967297 becomes hi instead of
// wrapping to 1.
std::int32_t clamp(std::int64_t v, std::int32_t lo, std::int32_t hi) {
    return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// The older widescreen key counts only when shape is absent. A shape with an unknown name still
// hides widescreen and leaves the field as it was.
void read_shape(const SettingsMap& map, Settings& s) {
    if (const std::string* v = find(map, "shape")) {
        for (std::size_t i = 0; i < shape_names.size(); ++i)
            if (*v == shape_names[i])
                s.shape = static_cast<std::int32_t>(i);
    } else if (const std::string* w = find(map, "widescreen")) {
        s.shape = settings_number(*w) == 0 ? shape_4_3 : shape_16_9;
    }
}

// An old file knows only metal: 1 meant "use the GPU when it can" (Auto).
void read_renderer(const SettingsMap& map, Settings& s) {
    // The order gives renderer3d the last word: metal first supplies its fallback, then metal is
    // derived again from the result. With metal=0 and renderer3d=1, the fallback 0 is replaced by
    // 1 and metal ends up true.
    settings_bool(map, "metal", s.metal);
    s.renderer3d = s.metal ? 2 : 0;
    settings_int(map, "renderer3d", s.renderer3d, 0, 2);
    s.metal = s.renderer3d != 0;
}

// GPU failures are remembered per build: a different build tries again.
void read_gpu_failed(const SettingsMap& map, Settings& s) {
    settings_string(map, "gpu_3d_failed", s.gpu_3d_failed);
    std::string build;
    settings_string(map, "gpu_3d_failed_build", build);
    // Without a stored build the text stays empty, so it differs from any non-empty identity and
    // the failures are dropped.
    if (s.gpu_3d_failed.empty() || build == build_identity())
        return;
    std::fprintf(stderr,
                 "settings: the GPU's failures remembered by %s forgotten (%s): this build tries the GPU again\n",
                 build.empty() ? "an older build" : build.c_str(), s.gpu_3d_failed.c_str());
    s.gpu_3d_failed.clear();
}

void read_online(const SettingsMap& map, OnlineSettings& o) {
    if (const std::string* v = find(map, "online_name"))
        o.name = clean_online_name(*v);
    if (const std::string* v = find(map, "online_address"))
        o.address = to_address_text(*v);
    if (const std::string* v = find(map, "online_lobby")) {
        // The scheme must stand at the very start in lower case. A present value without it
        // empties the field rather than keeping the earlier address; a longer one is cut to 200
        // bytes.
        bool web = v->rfind("https://", 0) == 0 || v->rfind("http://", 0) == 0;
        o.lobby = web ? v->substr(0, 200) : std::string();
    }
    settings_int(map, "online_delay", o.input_delay, -1, 10);
    settings_int(map, "online_port", o.udp_port, 1024, 65535);
    settings_int(map, "online_connection", o.connection, 0, 2);
    settings_bool(map, "online_hide_ip", o.hide_ip);
    settings_int(map, "online_max_ping", o.max_ping, 0, 1000);
    if (const std::string* v = find(map, "online_room_name"))
        o.room_name = online_menu::clean_room_name(*v);
    settings_int(map, "online_room_listed", o.room_listed, 0, 2);
    // Written from the room browser's filter; read back so it lasts.
    settings_int(map, "online_rooms_show", o.rooms_filter, 0, 2);
    settings_bool(map, "online_quick_listed", o.quick_listed);
    if (const std::string* v = find(map, "online_room_rules")) {
        std::int64_t n[6] = {};
        int count = settings_numbers(*v, n, 6);
        // Five numbers are enough, the sixth being optional: "1 1 0 40 1" turns dural on and
        // custom off, clamps the players to 32, turns stage on and leaves change off. With fewer
        // than five, no rule is touched.
        if (count >= 5) {
            // The side is chosen per room, never remembered.
            o.rule_side = false;
            o.rule_dural = n[1] != 0;
            o.rule_custom = n[2] != 0;
            o.rule_max_players = clamp(n[3], 0, 32);
            o.rule_stage = n[4] != 0;
            o.rule_change = count == 6 && n[5] != 0;
        }
    }
    settings_int(map, "online_room_ranking", o.rule_ranking, 0, 2);
}

void read_release_check(const SettingsMap& map, Settings& s) {
    if (const std::string* v = find(map, "update_checked")) {
        std::int64_t t = settings_number(*v);
        // Negative or unreadable times become 0.
        s.update_checked = t < 1 ? 0 : t;
    }
    version_parts parts;
    const std::string* tag = find(map, "update_tag");
    const std::string* url = find(map, "update_url");
    // Tag and address are taken only as a pair, both valid; otherwise neither field changes. The
    // parts are needed only for the call, as what counts is whether the tag splits.
    if (tag && url && split_version_tags(*tag, parts) && is_release_url(*url, release_repository)) {
        s.update_tag = *tag;
        s.update_url = *url;
    }
    if (const std::string* v = find(map, "update_seen"); v && split_version_tags(*v, parts))
        s.update_seen = *v;
    // Only https: the feed's answer decides what the user is told to fetch.
    if (const std::string* v = find(map, "update_feed"); v && v->rfind("https://", 0) == 0 && v->size() <= 200)
        s.update_feed = *v;
}

void read_looks(const SettingsMap& map, Settings& s) {
    for (int n = 0; n < legacy_look_count; ++n) {
        const std::string* v = find(map, "look_" + std::to_string(n));
        // Exactly ten numbers: an eleventh makes it no look at all.
        std::int64_t x[11];
        if (!v || settings_numbers(*v, x, 11) != 10)
            continue;
        LegacyLook& look = s.looks[static_cast<std::size_t>(n)];
        // The numbers lie as four items, four colours, hair, eyes, so colour i is x[4 + i].
        // Clamping comes before the narrowing cast: an item of 300 is stored as 255, not 44.
        for (int i = 0; i < 4; ++i) {
            look.items[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(clamp(x[i], 0, 255));
            look.colours[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(clamp(x[4 + i], 0, 15));
        }
        look.hair = static_cast<std::uint8_t>(clamp(x[8], 0, 2));
        look.eyes = static_cast<std::uint8_t>(clamp(x[9], 0, 3));
    }
}

}  // namespace

const char* shape_name(std::int32_t shape) {
    // A number outside the table gets the 16:9 name, so the result is never null.
    return shape >= 0 && shape < static_cast<std::int32_t>(shape_names.size()) ? shape_names[static_cast<std::size_t>(shape)]
                                                                               : shape_names[shape_16_9];
}

void fill_settings(const SettingsMap& map, Settings& s) {
    settings_string(map, "game", s.game);
    settings_string(map, "language", s.language);
    settings_bool(map, "arcade", s.arcade);
    // Anything below 2, text without digits included, means 1; anything higher means 2.
    if (const std::string* v = find(map, "cabinet_players"))
        s.cabinet_players = settings_number(*v) < 2 ? 1 : 2;
    read_shape(map, s);
    settings_int(map, "scale", s.scale, 0, 6);
    read_renderer(map, s);
    settings_int(map, "graphics", s.graphics, 0, 1);
    read_gpu_failed(map, s);
    settings_bool(map, "fullscreen", s.fullscreen);
    settings_bool(map, "show_fps", s.show_fps);
    settings_bool(map, "timings", s.timings);
    settings_bool(map, "fullscreen_window", s.fullscreen_window);
    settings_bool(map, "fullscreen_exclusive", s.fullscreen_exclusive);
    settings_bool(map, "vsync", s.vsync);
    settings_bool(map, "smooth_motion", s.smooth_motion);
    settings_bool(map, "lower_busy", s.lower_busy);
    // The variable's presence is enough, whatever its value; it can only switch this on.
    if (std::getenv("OMBREL_GOVERNOR"))
        s.lower_busy = true;
    settings_bool(map, "soft_highlights", s.soft_highlights);
    settings_bool(map, "hud", s.hud);
    settings_bool(map, "card_panels", s.card_panels);
    settings_bool(map, "vs_rounds_3", s.vs_rounds_3);
    settings_bool(map, "inf_time", s.inf_time);
    settings_int(map, "inf_energy", s.inf_energy, 0, 3);
    settings_bool(map, "no_card_p1", s.no_card_p1);
    settings_bool(map, "no_card_p2", s.no_card_p2);
    settings_int(map, "online_profile", s.online_profile, -1, 63);
    settings_int(map, "card_style", s.card_style, 0, 2);
    settings_int(map, "card_text", s.card_text, 0, 1);
    settings_int(map, "challenge_text", s.challenge_text, 0, 1);
    settings_int(map, "screen_filter", s.screen_filter, 0, 2);
    settings_int(map, "window_scale", s.window_scale, 0, 16);
    settings_int(map, "window_w", s.window_w, 0, 65535);
    settings_int(map, "window_h", s.window_h, 0, 65535);
    settings_int(map, "window_x", s.window_x, -65535, 65535);
    settings_int(map, "window_y", s.window_y, -65535, 65535);
    settings_bool(map, "window_maximised", s.window_maximised);
    // A window too small to use is not worth remembering, and its place and
    // maximised state go with its size: the file keeps them only together.
    if (s.window_w < 64 || s.window_h < 48) {
        // All five window keys must be read by now: 800 by 40 fails on its height, and position
        // and maximised state are cleared too.
        s.window_w = s.window_h = s.window_x = s.window_y = 0;
        s.window_maximised = false;
    }
    settings_int(map, "antialiasing", s.antialiasing, 1, 3);
    // The range here is only a coarse bound, the switch picks the allowed values: 75 becomes -1,
    // and 5000 is clamped to 1000 and then also becomes -1.
    settings_int(map, "frame_limit", s.frame_limit, -1, 1000);
    switch (s.frame_limit) {
    case -1: case 0: case 30: case 60: case 120: case 144: break;
    default: s.frame_limit = -1; break;
    }
    settings_int(map, "crt_colours", s.crt_colours, 0, 5);
    settings_int(map, "brightness", s.brightness, 50, 150);
    settings_int(map, "gamma", s.gamma, 50, 200);
    settings_int(map, "volume", s.volume, 0, 100);
    settings_int(map, "music_volume", s.music_volume, 0, 100);
    settings_int(map, "effects_volume", s.effects_volume, 0, 100);
    settings_string(map, "roms", s.roms);
    // Indexing creates an entry for each set, so a set without a key has an empty path unless one
    // was there before.
    for (const char* set : settings_game_sets)
        settings_string(map, std::string("zip_") + set, s.zips[set]);
    read_controls(map, s.controls[0], 0);
    read_controls(map, s.controls[1], 1);
    read_online(map, s.online);
    settings_bool(map, "log", s.log);
    settings_bool(map, "update_check", s.update_check);
    read_release_check(map, s);
    settings_int(map, "cheat_dural", s.cheat_dural, 0, 3);
    settings_bool(map, "red_face", s.red_face);
    settings_bool(map, "detail_low", s.detail_low);
    settings_bool(map, "gpu_lighting", s.gpu_lighting);
    settings_bool(map, "upscale_sharp", s.upscale_sharp);
    // When set, it overrides the file both ways: exactly "cpu" turns GPU lighting off, any other
    // text turns it on.
    if (const char* lighting = std::getenv("VF4_LIGHTING"))
        s.gpu_lighting = std::string_view(lighting) != "cpu";
    settings_int(map, "customize_stage", s.customize_stage, 0, 63);
    // The older items_earned key has the opposite sense and counts only when all_items is absent.
    // It is compared as text, so only a bare "0" gives all items.
    if (find(map, "all_items"))
        settings_bool(map, "all_items", s.all_items);
    else if (const std::string* earned = find(map, "items_earned"))
        s.all_items = *earned == "0";
    read_looks(map, s);
}
