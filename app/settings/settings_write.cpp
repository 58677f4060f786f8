/*
 * Writes a Settings object out as text, one "key = value" row per setting. write_settings hands
 * save_file_by a callback, and that callback puts the heading line, the rows of write_rows and the
 * controls of both players into the one stream it is given. Writer decides the form of a row and
 * whether a value that needs no row is left out. Rows come out in the order of the calls in
 * write_rows.
 */
#include <cinttypes>
#include <cstdio>

#include "base/safe_file.h"
#include "app/settings/settings.h"
#include "app/version.h"

namespace {

// Borrows the stream and never closes it, so a Writer must not outlive the callback that received
// the file.
class Writer {
public:
    explicit Writer(std::FILE* f) : f_(f) {}

    void text(const char* key, std::string_view value) {
        std::string_view v = one_line(value);
        // A string_view need not end in a null character, so the length goes along as the
        // precision.
        std::fprintf(f_, "%s = %.*s\n", key, static_cast<int>(v.size()), v.data());
    }
    void number(const char* key, std::int64_t value) {
        // PRId64 fits int64_t on every platform, where a fixed %ld or %lld would fit only some.
        std::fprintf(f_, "%s = %" PRId64 "\n", key, value);
    }
    void flag(const char* key, bool value) { number(key, value ? 1 : 0); }
    // An empty value leaves the key out altogether instead of writing a row with nothing after the
    // "=".
    void text_if(const char* key, const std::string& value) {
        if (!value.empty())
            text(key, value);
    }
    // Only true leaves a row, so a missing key stands for false.
    void flag_if(const char* key, bool value) {
        if (value)
            flag(key, value);
    }
    // Negative values are written too; only 0 is left out.
    void number_if_not_0(const char* key, std::int64_t value) {
        if (value != 0)
            number(key, value);
    }

private:
    std::FILE* f_;
};

void write_rows(const Settings& s, Writer& w) {
    w.text("game", s.game);
    w.text("language", s.language);
    w.flag("arcade", s.arcade);
    w.text("shape", shape_name(s.shape));
    // While scale_unchosen is set the row says 0, whatever s.scale holds at that moment.
    w.number("scale", s.scale_unchosen ? 0 : s.scale);
    w.flag("metal", s.metal);
    w.flag("fullscreen", s.fullscreen);
    w.flag("show_fps", s.show_fps);
    w.number("volume", s.volume);
    w.text("roms", s.roms);
    w.number("cabinet_players", s.cabinet_players);
    w.flag("card_panels", s.card_panels);
    w.number("card_style", s.card_style);
    w.number("card_text", s.card_text);
    w.number("challenge_text", s.challenge_text);
    w.flag_if("vs_rounds_3", s.vs_rounds_3);
    w.flag_if("inf_time", s.inf_time);
    w.number_if_not_0("inf_energy", s.inf_energy);
    w.flag_if("no_card_p1", s.no_card_p1);
    w.flag_if("no_card_p2", s.no_card_p2);
    // 0 is a real value here and gets its row, so number_if_not_0 would not do; only negative
    // values are left out.
    if (s.online_profile >= 0)
        w.number("online_profile", s.online_profile);
    w.flag("vsync", s.vsync);
    w.flag("hud", s.hud);
    w.number("screen_filter", s.screen_filter);
    w.number("crt_colours", s.crt_colours);
    w.number("brightness", s.brightness);
    w.number("gamma", s.gamma);
    // The set name becomes part of the key, so it passes through one_line as the values do. The
    // joined key is a temporary that lives until the call ends, which keeps c_str() valid.
    for (const auto& [set, path] : s.zips)  // a std::map: byte order of the set names
        if (!path.empty())
            w.text(("zip_" + std::string(one_line(set))).c_str(), path);

    const OnlineSettings& o = s.online;
    w.text("online_name", o.name);
    w.number("online_delay", o.input_delay);
    w.number("online_connection", o.connection);
    w.number("online_port", o.udp_port);
    w.text_if("online_address", o.address);
    w.text_if("online_lobby", o.lobby);
    w.flag("online_hide_ip", o.hide_ip);
    w.number("online_max_ping", o.max_ping);
    w.text_if("online_room_name", o.room_name);
    w.number("online_room_listed", o.room_listed);
    w.number("online_rooms_show", o.rooms_filter);
    w.flag("online_quick_listed", o.quick_listed);
    char rules[96];
    // Six numbers share one row and are told apart by position alone, so their order matters: all
    // rules on with 4 players gives "1 1 1 4 1 1". Six ints of at most 11 characters, five spaces
    // and the end mark need 72 bytes, which fits in 96.
    std::snprintf(rules, sizeof rules, "%d %d %d %d %d %d", o.rule_side ? 1 : 0, o.rule_dural ? 1 : 0,
                  o.rule_custom ? 1 : 0, static_cast<int>(o.rule_max_players), o.rule_stage ? 1 : 0,
                  o.rule_change ? 1 : 0);
    w.text("online_room_rules", rules);
    w.number("online_room_ranking", o.rule_ranking);

    w.flag("update_check", s.update_check);
    w.number("update_checked", s.update_checked);
    // The tag and its address go together: without a tag the address is not written either.
    if (!s.update_tag.empty()) {
        w.text("update_tag", s.update_tag);
        w.text("update_url", s.update_url);
    }
    w.text_if("update_seen", s.update_seen);
    // Only a feed other than the default gets a row; an empty one differs too, so it is written.
    if (s.update_feed != release_feed_prefix)
        w.text("update_feed", s.update_feed);
    w.number_if_not_0("cheat_dural", s.cheat_dural);
    w.flag("red_face", s.red_face);
    w.flag("detail_low", s.detail_low);
    w.flag("gpu_lighting", s.gpu_lighting);
    w.flag("upscale_sharp", s.upscale_sharp);
    w.number("customize_stage", s.customize_stage);
    w.flag("all_items", s.all_items);
    w.flag("log", s.log);
    w.number("window_scale", s.window_scale);
    w.number("frame_limit", s.frame_limit);
    w.number("antialiasing", s.antialiasing);
    // The width decides for the whole group: at 0 or below, the position and the maximised flag
    // are left out as well.
    if (s.window_w > 0) {
        w.number("window_w", s.window_w);
        w.number("window_h", s.window_h);
        w.number("window_x", s.window_x);
        w.number("window_y", s.window_y);
        w.flag("window_maximised", s.window_maximised);
    }
    w.number("music_volume", s.music_volume);
    w.number("effects_volume", s.effects_volume);
    w.flag("smooth_motion", s.smooth_motion);
    w.flag("lower_busy", s.lower_busy);
    w.flag("timings", s.timings);
    w.number("renderer3d", s.renderer3d);
    w.number_if_not_0("graphics", s.graphics);
    if (!s.gpu_3d_failed.empty()) {
        w.text("gpu_3d_failed", s.gpu_3d_failed);
        // The build comes from the running program, not from s, so each save stamps the build that
        // wrote it.
        w.text("gpu_3d_failed_build", build_identity());
    }
    w.flag_if("fullscreen_window", s.fullscreen_window);
    w.flag_if("fullscreen_exclusive", s.fullscreen_exclusive);
    w.flag("soft_highlights", s.soft_highlights);
    // The key repeats, one row per mapping, in the order s holds them.
    for (const std::string& mapping : s.pad_mapping)
        w.text("pad_mapping", mapping);
}

}  // namespace

// The result is save_file_by's own. The callback holds s by reference, so it has to run before
// this call returns.
bool write_settings(const Settings& s, const std::string& final_path, const SaveFileOps& ops) {
    // A temporary of its own name, so two programs on one folder never
    // write into each other's.
    return save_file_by(
        final_path,
        [&](std::FILE* f) {
            std::fputs("# Quorvane's settings: the menus write them\n", f);
            Writer w(f);
            write_rows(s, w);
            // These write to the stream directly, after the Writer's rows; the last argument is
            // the index of the player's controls.
            write_controls(s.controls[0], f, 0);
            write_controls(s.controls[1], f, 1);
        },
        ops);
}
