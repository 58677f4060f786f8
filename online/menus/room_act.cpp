// Acting on a listed room: join it, watch its match, or type its code.
// Joining needs a name (through the gate); watching does not.
#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "online/menus/online_starts.h"

namespace online_menu::pages {

namespace {

// Chooses what a press on a listed room leads to: the code page, a join, watching, or a message
// that watching is off. The row is first reduced to one code, and its flags then decide. The join
// runs in name_gate's callback, so it holds the code and the status pointer by copy and does not
// lean on this call's locals. Success returns to the Online page; failure puts the reason in the
// shared status text.
void join(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed,
          const std::string& code, const std::shared_ptr<std::string>& status, bool room2) {
    name_gate(settings, menu, changed, [&online, &settings, &menu, changed, code, status, room2] {
        tr::line why;
        bool ok = room2 ? starts().room2_join_code(online, settings, code, why, false)
                        : starts().join_code(online, settings, code, why, false);
        if (ok)
            back_to_online(online, settings, menu, changed);
        else
            *status = tr::render(why, tr::current_language());
    });
}

}  // namespace

void room_act(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
              const Online::RoomRow& row, std::shared_ptr<std::string> status, bool join_flag) {
    const std::string code = !row.code.empty() ? row.code : row.watch;
    if (code.empty()) {
        name_gate(settings, menu, changed, [&online, &settings, &menu, changed] {
            menu.push(code_page(online, settings, menu, changed));
        });
        return;
    }
    // A room with no match under way has nothing to watch, so it is joined even when join_flag is
    // false.
    if (join_flag || !row.playing) {
        join(online, settings, menu, changed, code, status, row.room2);
        return;
    }
    if (online.browse_watch) {
        // With no watch code, code can only be the room's own here, so the player joins the room
        // instead.
        if (row.room2 && row.watch.empty()) {
            join(online, settings, menu, changed, code, status, true);
            return;
        }
        tr::line why;
        if (starts().watch_code(online, settings, !row.watch.empty() ? row.watch : code, why))
            back_to_online(online, settings, menu, changed);
        else
            *status = tr::render(why, tr::current_language());
        return;
    }
    // With watching off, a busy room can still be joined by its own code. A quick-match pair, or a
    // row with only a watch code, gets the message.
    if (!row.random && !row.code.empty()) {
        join(online, settings, menu, changed, row.code, status, row.room2);
        return;
    }
    *status = tr::str(tr::text{text_id::WATCH_OFF});
}

}  // namespace online_menu::pages
