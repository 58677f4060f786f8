// The seven screens of the Online page during and after online play, each
// in its busiest form (eight addresses, long names, a problem line), built
// and laid out; the slowest one's best time. Every start the screens could
// call refuses, so nothing leaves the machine.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/best_time.h"
#include "online/menus/online_page.h"
#include "online/menus/online_starts.h"
#include "plat/png_file.h"

namespace {

// Every replaced start ends here. False tells the caller that the start failed, and the reason is
// long, with forty X's and angle brackets, so the problem line is wide and holds characters that
// mean something in markup.
bool refuse(tr::line& why) {
    why = tr::make_line("refused by the bench: <" + std::string(40, 'X') + ">");
    return false;
}

// starts() hands out a reference to a shared table, so these eight replacements hold until
// screen_build_ms puts default_starts() back at its end. A new start that a pressed row can reach
// has to be added here, or it would really run.
void refuse_all() {
    auto& s = online_menu::starts();
    s.find_random = [](Online&, OnlineSettings&, tr::line& w) { return refuse(w); };
    s.room2_join_code = [](Online&, OnlineSettings&, const std::string&, tr::line& w, bool) { return refuse(w); };
    s.watch_code = [](Online&, OnlineSettings&, const std::string&, tr::line& w) { return refuse(w); };
    s.join_code = [](Online&, OnlineSettings&, const std::string&, tr::line& w, bool) { return refuse(w); };
    s.host_code = [](Online&, OnlineSettings&, const std::string&, tr::line& w) { return refuse(w); };
    s.host = [](Online&, OnlineSettings&, tr::line& w) { return refuse(w); };
    s.join = [](Online&, OnlineSettings&, tr::line& w) { return refuse(w); };
    s.room2_enter = [](Online&, const OnlineSettings&, const std::string&, bool, tr::line& w) { return refuse(w); };
}

// One record serves both end screens. watched picks between them, and the fields of both kinds are
// filled either way: the opponent's name and room code, and the two watched names with their code.
Online::LastMatch record(bool watched) {
    Online::LastMatch m;
    m.valid = true;
    m.watched = watched;
    m.via_lobby = true;
    m.quick_match = true;
    m.was_host = true;
    m.stopped_answering = true;
    m.relayed = true;
    m.their_name = "ABCDEFGHIJ";
    m.room_code = "KXQ4M7";
    // 3,599 seconds is 59 minutes 59 seconds, one short of a full hour.
    m.seconds = 3599;
    m.ping_ms = 187;
    m.wins[0] = 12;
    m.wins[1] = 11;
    m.countries[0] = "JP";
    m.countries[1] = "US";
    m.watched_names[0] = "ABCDEFGHIJKLMN";
    m.watched_names[1] = "NMLKJIHGFEDCBA";
    m.watched_code = "QX7KMP";
    m.line = tr::make_line("The other player stopped answering & the match ended <after a long while>.");
    return m;
}

}  // namespace

// Puts one Online through the forms in turn, times the page for each and returns the slowest
// form's best time in milliseconds. With a null png_prefix no picture is drawn and img stays
// untouched; otherwise each goes to the prefix, the form's name and .png.
double screen_build_ms(ui::game_menu& menu, ui::rgba_image& img, const char* png_prefix) {
    refuse_all();
    Online online;
    online.log_sink = [](const std::string&) {};
    OnlineSettings settings;
    settings.name = "BENCHMARKER";
    settings.address = "192.168.100.200:7701";
    auto changed = [] {};
    const std::string forty(40, 'W');
    // The forms run in order on the same Online and nothing is reset between them, so each set()
    // changes only what differs from the form before. Moving or dropping an entry can carry stale
    // state into the next: room_code turns quick_match off, and address clears the lobby_matched
    // that room_code set.
    struct form {
        const char* name;
        std::function<void()> set;
        int problem_row;  // a failing row run once for the problem line; -1 none
    } forms[] = {
        {"watching",
         [&] {
             online.mode = online_mode::watching;
             online.watch_code = "QX7KMP";
             online.watch_info.p1 = "ABCDEFGHIJKLMN";
             online.watch_info.p2 = forty;
             online.watch_info.c1 = "JP";
             online.watch_info.c2 = "US";
         },
         -1},
        {"quick_match",
         [&] {
             online.mode = online_mode::joining;
             online.quick_match = true;
             online.lobby_phase = lobby_phases::room_open;
             online.peer_name = forty;
             online.their_country = "FR";
         },
         -1},
        {"room_code",
         [&] {
             online.quick_match = false;
             online.mode = online_mode::hosting;
             online.lobby_matched = true;
             online.lobby_phase = lobby_phases::room_open;
             online.room_code = "KXQ4M7";
             online.listed_name = "THE LONGEST ROOM";
         },
         -1},
        {"address",
         [&] {
             online.lobby_matched = false;
             online.port = 7701;
             // The addresses end in 200 to 207 and are appended, so a second call of this set()
             // would leave sixteen.
             for (int i = 0; i < 8; ++i)
                 online.local_addresses.push_back(
                     {"192.168.100." + std::to_string(200 + i), "enp0s31f6-" + std::to_string(i), false});
             online.host_address = online.local_addresses[0].address;
         },
         -1},
        {"failure",
         [&] {
             // The mode stays idle from here on: the two end screens that follow don't set it
             // themselves.
             online.mode = online_mode::idle;
             online.start_kind = 2;
             online.error_phase = lobby_phases::peer_given;
             online.peer_name = forty;
             online.error = tr::make_line("Couldn't connect to " + forty + ", directly or through the relay.");
         },
         0},
        {"watch_over",
         [&] {
             // The failure form's error would otherwise still be there beside the finished match.
             online.error = tr::line{};
             online.last_match = record(true);
         },
         0},
        {"match_over", [&] { online.last_match = record(false); }, 0},
    };
    double slowest = 0;
    for (const form& f : forms) {
        f.set();
        ui::menu_page p = online_menu::page(online, settings, menu, changed);
        menu.replace(p, -1);
        if (f.problem_row >= 0) {
            // A failing row fills the status text the page's copies share;
            // the record or error a failed start emptied comes back.
            const Online::LastMatch kept = online.last_match;
            const tr::line error = online.error;
            menu.select(f.problem_row);
            SDL_Event a{};
            a.type = SDL_CONTROLLERBUTTONDOWN;
            a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
            menu.handle_event(a);
            online.last_match = kept;
            online.error = error;
        }
        // Counts the renders: the first gets selection -1, the second 0, the third -1 again.
        int run = 0;
        // The markup from the live state and its layout; the selection
        // moves each run so the document is never left as it was.
        const double us = best_us(30, [&] {
            menu.screen_doc()->set_inner("screen", p.render(run++ % 2 ? 0 : -1, false));
            menu.screen_doc()->layout();
        });
        std::printf("screen_%s_ms=%.3f\n", f.name, us / 1000.0);
        if (us > slowest)
            slowest = us;
        if (png_prefix) {
            menu.compose(img);
            std::string error;
            const std::string path = std::string(png_prefix) + f.name + ".png";
            // A picture that can't be written is only reported; the timing goes on and the result
            // is unaffected.
            if (!::write_png(path.c_str(), reinterpret_cast<const std::uint32_t*>(img.px.data()),
                             std::uint32_t(img.w), std::uint32_t(img.h), error))
                std::fprintf(stderr, "online_menu: couldn't write %s: %s\n", path.c_str(), error.c_str());
        }
    }
    // The table of starts outlives this call, so the default ones go back in before returning.
    online_menu::starts() = online_menu::default_starts();
    online.last_match = Online::LastMatch{};
    online.mode = online_mode::idle;
    return slowest / 1000.0;
}
