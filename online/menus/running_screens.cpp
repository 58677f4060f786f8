// The screens of an attempt under way: watching, quick match, room code and
// play by address. STOP and the key hook are the shared ones; each renderer
// reads the online object at every build.
#include "online/menus/copy_note.h"
#include "online/menus/menu_texts.h"
#include "online/menus/screen_texts.h"
#include "online/menus/screens.h"
#include "online/online_text.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"

namespace online_menu {

namespace {

namespace st = screen_text;

// Draws the four screens of a running attempt and builds their pages. A page starts from
// one_stop_page, which gives it the STOP row and the back hook; its screen function then sets the
// renderer and tells it which row each button belongs to. The renderers work out a strip of steps
// from the mode, session, viewer and lobby_phase, so progress shows at the next draw without
// anyone reporting it. The lambdas hold online, settings and menu by reference, so these must
// outlive the page.
std::string s(std::uint16_t id) { return tr::str(tr::text{id}); }
std::string esc(const std::string& t) { return ui::html_escape(t); }

// STOP is row 0 and selected. A screen that puts a row in front of it must give its renderer the
// shifted index, as room_code_screen does.
ui::menu_page one_stop_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    ui::menu_page p;
    p.title = tr::str(tr::text{text_id::P_ONLINE});
    ui::menu_item stop;
    stop.label = s(text_id::BUTTON_STOP);
    stop.action = stop_and_return(online, settings, menu, std::move(changed));
    p.rows.push_back(std::move(stop));
    p.selection = 0;
    p.on_event = close_on_back(menu);
    return p;
}

Step step(std::uint16_t label, int state) { return Step{s(label), state}; }

}  // namespace

render_fn watching_render(Online& online, int stop_row) {
    return [&online, stop_row](int selected, bool pad) {
        int progress = 0;
        // progress is the index of the step under way: 0 without a viewer, 1 while its state is
        // below 2, then 2 until the viewer has caught up and 3 after that. A viewer in state 2
        // that is still behind shows find and start as done, catch up as current and watch as
        // pending.
        if (online.viewer)
            progress = online.viewer->state < 2 ? 1 : 2 + (online.watching.caught_up ? 1 : 0);
        std::string name[2], country[2];
        // In mode 4 both players come from watch_info. Otherwise one of them is this player, and
        // the host stands first: for a guest me is 1, so the own name goes second and the other
        // player's first.
        if (online.mode == 4) {
            name[0] = normalise_player_name(online.watch_info.p1);
            name[1] = normalise_player_name(online.watch_info.p2);
            country[0] = Online::country_code(online.watch_info.c1);
            country[1] = Online::country_code(online.watch_info.c2);
        } else if (online.session) {
            const int me = online.is_host ? 0 : 1;
            name[me] = normalise_player_name(online.local.name);
            country[me] = online.own_country;
            name[1 - me] = online.their_name();
            country[1 - me] = online.their_country;
        }
        std::string out = screen_open();
        out += ui::html_div("title", esc(tr::format(tr::text{st::WATCHING_CODE}, {{"code", online.watch_code_text()}})));
        // Holds the line with a space until the names are known; player one's name decides for
        // both.
        std::string sub = "&nbsp;";
        if (!name[0].empty()) {
            // Names and text are escaped one by one before the flags join them. Escaping the
            // finished line would turn the flag tags into visible text.
            const std::string p1 = flag_html(country[0], "flag") + esc(name[0]);
            const std::string p2 = esc(name[1]) + flag_html(country[1], "flag r");
            sub = tr::format_pairs(esc(s(st::P1_VS_P2)), {{"p1", p1}, {"p2", p2}});
        }
        out += ui::html_div("sub", sub);
        // Steps before progress are done, the one equal to it is current and later ones are
        // pending, so exactly one step is current.
        auto at = [progress](int from) {
            return progress < from ? step_pending : progress == from ? step_now : step_done;
        };
        out += ui::html_div("stepsat", steps_html({step(st::STEP_FIND, at(0)), step(st::STEP_START, at(1)),
                                          step(st::STEP_CATCH_UP, at(2)), step(st::STEP_WATCH, at(3))}));
        out += ui::html_div("status", esc(online.watch_status()));
        out += ui::html_div("btns", button_html(stop_row, selected, text_id::BUTTON_STOP));
        return out + screen_close(pad, st::HINT_CLOSE_MENU);
    };
}

render_fn quick_match_render(Online& online, int stop_row) {
    return [&online, stop_row](int selected, bool pad) {
        const bool started = attempt_started(online);
        // Masking out 4 makes phases 1 and 5 both count as searching: 5 & ~4 is 1. Phase 3 stays 3
        // and 6 becomes 2, so these, like any other phase, show the opponent as found.
        const bool finding = (online.lobby_phase & ~4) == 1;
        std::string out = screen_open();
        out += ui::html_div("title", esc(s(finding ? st::FINDING_OPPONENT : st::OPPONENT_FOUND)));
        if (finding) {
            out += ui::html_div("sub", "&nbsp;");
        } else {
            // The opponent can be found before the name has arrived; a general wording stands in
            // until then.
            const std::string name = other_name(online);
            out += ui::html_div("sub", flag_html(online.their_country, "flag") + esc(name.empty() ? s(st::YOUR_OPPONENT) : name));
        }
        // started is tested first, so a game under way shows connect as done whatever the phase
        // says. In phase 6 before the start, search and found are done, connect is current and
        // fight is pending.
        const int connect = started ? step_done : finding ? step_pending : step_now;
        out += ui::html_div("stepsat", steps_html({step(st::STEP_SEARCH, finding ? step_now : step_done),
                                          step(st::STEP_FOUND, finding ? step_pending : step_done),
                                          step(st::STEP_CONNECT, connect),
                                          step(st::STEP_FIGHT, started ? step_now : step_pending)}));
        out += ui::html_div("status", esc(online.status_text()));
        out += ui::html_div("btns", button_html(stop_row, selected, text_id::BUTTON_STOP));
        // The lobby's room list says whether it offers watching.
        if (online.browse_watch)
            out += "<div class=\"note quiet\">" + esc(s(st::QUICK_WATCHABLE)) + "</div>";
        return out + screen_close(pad, st::HINT_SOLO_WAIT);
    };
}

// host picks the title and the steps and stays as it was when the page was built. A guest has no
// copy row: copy_row is then -1 and button_html returns nothing.
render_fn room_code_render(Online& online, const ui::game_menu& menu, bool host, int copy_row, int stop_row) {
    return [&online, &menu, host, copy_row, stop_row](int selected, bool pad) {
        const int phase = online.lobby_phase;
        const bool started = attempt_started(online);
        const std::string code = online.room_code_text();
        std::string out = screen_open();
        std::vector<Step> steps;
        // Phase 6 is where connecting begins. A host in phase 3 sees the room open as done and the
        // opponent as current; phase 6 moves the mark to connect, and the start of the game moves
        // it to fight.
        const int connect = started ? step_done : phase == 6 ? step_now : step_pending;
        const int fight = started ? step_now : step_pending;
        if (host) {
            out += ui::html_div("title", esc(s(st::YOUR_ROOM_CODE)));
            if (!online.listed_name.empty())
                out += ui::html_div("sub", esc(tr::format(tr::text{st::LISTED_AS}, {{"room", online.listed_name}})));
            // Leaves out the character at index 3, so "ABC-DEF" gives the six letters "ABCDEF" for
            // the entry box. The empty case is handled apart because substr(4) throws on a text
            // shorter than 4, so a code that is not empty must have at least that length.
            const std::string letters = code.empty() ? std::string() : code.substr(0, 3) + code.substr(4);
            out += "<div style=\"margin-top: 28dp\">" + entry_box_html(letters, 6, "big", false, true, "") + "</div>";
            steps = {step(st::STEP_ROOM_OPEN, phase == 3 || phase == 6 ? step_done : step_now),
                     step(st::STEP_OPPONENT, phase == 6 ? step_done : phase == 3 ? step_now : step_pending),
                     step(st::STEP_CONNECT, connect), step(st::STEP_FIGHT, fight)};
        } else {
            out += ui::html_div("title", esc(tr::format(tr::text{st::JOINING_X}, {{"what", code}})));
            const std::string name = other_name(online);
            out += ui::html_div("sub", name.empty() ? std::string("&nbsp;")
                                           : flag_html(online.their_country, "flag") +
                                                 esc(tr::format(tr::text{st::NAMES_ROOM}, {{"name", name}})));
            steps = {step(st::STEP_CODE, step_done), step(st::STEP_ROOM_FOUND, phase == 6 ? step_done : step_now),
                     step(st::STEP_CONNECT, connect), step(st::STEP_FIGHT, fight)};
        }
        out += ui::html_div("stepsat", steps_html(steps));
        // One status is shown and the first match wins: the copied note, then the notice, then the
        // ordinary status text. The first two are for the host, so a guest's notice is left blank
        // and a guest reaches the last branch.
        const std::string notice = host ? tr::render(online.notice, tr::current_language()) : std::string();
        if (host && copy_note_showing(online, menu)) {
            out += "<div class=\"status good\">" + esc(s(st::COPIED)) + "</div>";
        } else if (!notice.empty()) {
            out += "<div class=\"status bad\">" + esc(notice) + "</div>";
        } else {
            std::string line = esc(online.status_text());
            // Added to the line after its text was escaped, since it brings its own tag. It shows
            // only while a guest is connecting and goes once the game has started.
            if (!host && !started && phase == 6)
                line += "<span class=\"why\">" + esc(s(st::DIRECT_THEN_RELAY)) + "</span>";
            out += ui::html_div("status", line);
        }
        out += ui::html_div("btns", button_html(copy_row, selected, st::BUTTON_COPY_CODE_CAPS) +
                               button_html(stop_row, selected, text_id::BUTTON_STOP));
        return out + screen_close(pad, host ? st::HINT_SOLO_WAIT : st::HINT_BACK_TO_GAME);
    };
}

render_fn address_render(Online& online, OnlineSettings& settings, bool hosting, int stop_row) {
    return [&online, &settings, hosting, stop_row](int selected, bool pad) {
        // Asks only in the two modes of play, because attempt_started also answers for mode 4,
        // which is watching.
        const bool started = online.mode == 1 || online.mode == 2 ? attempt_started(online) : false;
        const bool known = !other_name(online).empty();
        // The port is shown only when it differs from 7700: 7701 adds ":7701" to each address,
        // 7700 adds nothing.
        const std::string port = online.port == 7700 ? std::string() : ":" + std::to_string(online.port);
        std::string out = screen_open();
        std::vector<Step> steps;
        const int fight = started ? step_now : step_pending;
        if (hosting) {
            out += ui::html_div("title", esc(s(st::WAITING_FOR_A_PLAYER)));
            const auto& list = online.local_addresses;
            // With fewer than two local addresses the one line comes from host_address and not
            // from the list, and says there is no network when that is empty.
            if (list.size() < 2) {
                out += ui::html_div("sub", esc(s(st::ADDR_HOST_SUB)));
                out += ui::html_div("address", online.host_address.empty() ? esc(s(st::NO_NETWORK))
                                                                  : esc(online.host_address + port));
            } else {
                out += ui::html_div("sub", esc(s(st::ADDR_HOST_SUB_MANY)));
                // Four or more addresses switch to the "many" style.
                out += list.size() >= 4 ? "<div class=\"addresses many\">" : "<div class=\"addresses\">";
                // At most six are drawn: of eight addresses the last two are left out.
                for (std::size_t i = 0; i < list.size() && i < 6; ++i)
                    out += "<div class=\"addr\"><span class=\"ip\">" + esc(list[i].address + port) +
                           "</span><span class=\"nic\">" +
                           (list[i].interface.empty() ? std::string(" ") : esc(list[i].interface)) + "</span></div>";
                out += "</div>";
            }
            // known, the other player's name having arrived, stands for an opponent being there.
            // Until then the first step is current; with the name it is connect, and after the
            // start fight.
            steps = {step(st::STEP_OPPONENT, known ? step_done : step_now),
                     step(st::STEP_CONNECT, started ? step_done : known ? step_now : step_pending),
                     step(st::STEP_FIGHT, fight)};
        } else {
            // Read from the settings at each draw, not kept from when the page opened.
            out += ui::html_div("title", esc(tr::format(tr::text{st::JOINING_X}, {{"what", settings.address}})));
            out += ui::html_div("sub", esc(s(st::BY_ADDRESS)));
            steps = {step(st::STEP_CONNECT, started ? step_done : step_now), step(st::STEP_FIGHT, fight)};
        }
        out += ui::html_div("stepsat", steps_html(steps));
        out += ui::html_div("status", esc(online.status_text()));
        out += ui::html_div("btns", button_html(stop_row, selected, text_id::BUTTON_STOP));
        return out + screen_close(pad, hosting ? st::HINT_SOLO_WAIT : st::HINT_BACK_TO_GAME);
    };
}

ui::menu_page watching_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    ui::menu_page p = one_stop_page(online, settings, menu, std::move(changed));
    p.render = watching_render(online, 0);
    return p;
}

ui::menu_page quick_match_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    ui::menu_page p = one_stop_page(online, settings, menu, std::move(changed));
    p.render = quick_match_render(online, 0);
    return p;
}

// The mode is read once, here, so it must be set before the page is built: the rows and the
// renderer's indices both rest on it.
ui::menu_page room_code_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    const bool host = online.mode == 1;
    ui::menu_page p = one_stop_page(online, settings, menu, std::move(changed));
    if (host) {
        ui::menu_item copy;
        copy.label = s(text_id::BUTTON_COPY_CODE);
        copy.action = [&online, &menu] { copy_room_code(online, menu); };
        // Goes in front of STOP, which becomes row 1. The selection stays 0, so a host's page
        // opens on the copy row.
        p.rows.insert(p.rows.begin(), std::move(copy));
    }
    // These indices must match the rows above: copy 0 and STOP 1 for a host, no copy row and STOP
    // 0 for a guest.
    p.render = room_code_render(online, menu, host, host ? 0 : -1, host ? 1 : 0);
    return p;
}

ui::menu_page address_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    ui::menu_page p = one_stop_page(online, settings, menu, std::move(changed));
    // Mode 1 is the hosting side, as in room_code_screen; it is settled here and not read again at
    // each draw.
    p.render = address_render(online, settings, online.mode == 1, 0);
    return p;
}

}  // namespace online_menu
