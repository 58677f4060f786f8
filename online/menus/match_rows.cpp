// The match rows of the pause menu. Which rows is settled when the root page
// is built; each action looks at the online state again when it runs.
#include "online/menus/match_rows.h"

#include "online/menus/menu_texts.h"
#include "online/menus/online_pages.h"
#include "online/menus/online_starts.h"
#include "online/menus/rooms_texts.h"

namespace online_menu {

namespace {

namespace rt = rooms_text;

// Turns the state of Online into menu rows whose actions run later, on the main thread, while the
// menu is open. Actions hold references to online, settings and menu, so these must outlive the
// rows, while the changed callback is held by copy. A held room decides the rows first, then the
// mode. Leaving always ends in stop_everything(), whereas stopping the watch of a room's table
// keeps the room and goes on to its page.
std::string str(std::uint16_t id) { return tr::str(tr::text{id}); }

ui::menu_item row(std::uint16_t label, std::function<void()> action, std::uint16_t help = 0) {
    ui::menu_item it;
    it.label = str(label);
    if (help)
        it.help = str(help);
    it.action = std::move(action);
    return it;
}

void push_room_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed) {
    menu.push(pages::room2_page(online, settings, menu, changed));
}

// Stays in the room: the watch ends and is not asked for again.
void stop_watching_table(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed) {
    // The row was built earlier, so the room may be gone by the time the action runs.
    if (online.room2) {
        online.room2->line_moved = false;
        if (online.mode == online_mode::watching)
            online.stop(false, 0);
        // stop() works on the same Online object, so the room is tested again before it is used.
        if (online.room2) {
            online.room2->watch_not_before = 0;
            online.room2_seat_step();
        }
    }
    push_room_page(online, settings, menu, changed);
}

// Stop watching and Leave: one more attempt, nothing runs, no room held.
void stop_everything(Online& online, ui::game_menu& menu) {
    ++online.attempt;
    online.stop(false, 0);
    if (online.room2)
        online.room2_leave();
    menu.close();
}

// Closes the menu whether or not the join starts. On failure the reason is kept in online.error,
// and page() shows it only once no room is held and the mode is not hosting, joining or watching.
void play_next_join(Online& online, OnlineSettings& settings, ui::game_menu& menu, const std::string& code) {
    tr::line why;
    if (!starts().room2_join_code(online, settings, code, why, true)) {
        // Shown by the Online page's failure screen when it opens next.
        online.error = why;
        online.error_phase = lobby_phases::none;
        online.messages.push_back({online_message::failure, why});
    }
    menu.close();
}

void play_next(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed) {
    // The code is copied before the gate, because the name page can stay open for a while and the
    // join must still go to the room that was being watched.
    const std::string code = online.watch_code_text();
    name_gate(settings, menu, changed,
              [&online, &settings, &menu, code] { play_next_join(online, settings, menu, code); });
}

void playing_rows(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed,
                  std::vector<ui::menu_item>& rows) {
    ui::menu_item playing;
    playing.label = str(rt::MR_PLAYING);
    // A callback rather than a fixed text, so the name, ping and notes are read anew each time the
    // menu asks for the value.
    playing.value = [&online] { return playing_row_label(online); };
    playing.info = true;
    rows.push_back(std::move(playing));
    rows.push_back(pages::delay_row(online, settings, changed));
    rows.push_back(pages::connection_row(settings, changed));
    rows.push_back(row(rt::MR_LEAVE, [&online, &menu] { menu.push(leave_match_dialog(online, menu)); },
                       rt::MR_LEAVE_HELP));
}

}  // namespace

void match_rows(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                std::vector<ui::menu_item>& rows) {
    if (online.room2) {
        rows.push_back(row(text_id::P_ROOM, [&online, &settings, &menu, changed] {
            push_room_page(online, settings, menu, changed);
        }));
        if (online.mode == online_mode::in_match)
            playing_rows(online, settings, menu, changed, rows);
        else if (online.mode == online_mode::watching)
            rows.push_back(row(rt::STOP_WATCHING, [&online, &settings, &menu, changed] {
                stop_watching_table(online, settings, menu, changed);
            }));
        return;
    }
    // Without a room, every mode except watching gets the playing rows.
    if (online.mode != online_mode::watching) {
        playing_rows(online, settings, menu, changed, rows);
        return;
    }
    rows.push_back(row(rt::STOP_WATCHING, [&online, &menu] { stop_everything(online, menu); }, rt::STOP_WATCHING_HELP));
    // A quick match has no room to wait in.
    if (!online.watching.random_match)
        rows.push_back(row(rt::PLAY_NEXT, [&online, &settings, &menu, changed] {
            play_next(online, settings, menu, changed);
        }, rt::PLAY_NEXT_HELP));
}

std::string playing_row_label(const Online& online) {
    const vfnet::Session* s = online.session.get();
    // Adding 0.5 before the cast rounds to the nearest millisecond: 41.6 becomes 42.1 and shows as
    // 42. Without a session the ping shows as 0.
    const int ping = s ? static_cast<int>(s->ping_ms + 0.5) : 0;
    std::string out = online.their_name() + "   " + tr::format(tr::text{text_id::N_MS}, {{"n", std::to_string(ping)}});
    // A match by address has no lobby link, so never shows "relay".
    if (online.room_link && online.room_link->through_relay())
        out += "   " + str(rt::MR_RELAY);
    if (s && s->interrupted)
        out += "   " + str(rt::MR_INTERRUPTED);
    return out;
}

ui::menu_page leave_match_dialog(Online& online, ui::game_menu& menu) {
    ui::menu_page p;
    p.title = str(rt::MR_LEAVE_Q);
    p.help = str(rt::MR_LEAVE_Q_NOTE);
    p.rows.push_back(row(rt::MR_STAY, [&menu] { menu.back(); }));
    // No back() is needed here, since stop_everything() closes the whole menu, this dialog
    // included.
    p.rows.push_back(row(rt::MR_LEAVE_GO, [&online, &menu] { stop_everything(online, menu); }));
    return p;
}

}  // namespace online_menu
